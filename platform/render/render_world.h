// RenderWorld: what there is to draw, kept up to date by the components themselves, so a frame
// walks only these lists and never the whole scene. Renderers, lights and cameras join when
// they are enabled in an active object and leave when disabled or destroyed. Models are shared
// here by content name: each file is read once per engine.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace wf {

class Renderer;
class Light;
class Camera;
class WeatherParticles;
struct Model;

class RenderWorld : public EngineModule {
  public:
    static RenderWorld& of(Engine& e);  // created on first use
    static RenderWorld* find(const Engine& e);

    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<WeatherParticles*>& weathers() const { return weathers_; }
    // Counts additions and removals: the frontend rebuilds what it keeps per renderer only
    // when this changes.
    unsigned long long changes() const { return changes_; }

    void add(Renderer* r);
    void remove(Renderer* r);
    void add(Light* l);
    void remove(Light* l);
    void add(Camera* c);
    // Directional lights in the scene, shown or not (a scene without any keeps the fixed sun).
    int directionalLights() const { return directional_; }
    void countDirectional(int delta) { directional_ += delta; }
    void remove(Camera* c);
    void add(WeatherParticles* w);
    void remove(WeatherParticles* w);

    // The model content/models/<name>.glb, read on first use. A missing or unreadable file logs
    // one error line naming the file and the problem, and gives the placeholder model.
    std::shared_ptr<const Model> model(const std::string& name);

  private:
    template <class T>
    void drop(std::vector<T*>& list, T* item);
    Engine* engine_ = nullptr;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Camera*> cameras_;
    std::vector<WeatherParticles*> weathers_;
    unsigned long long changes_ = 0;
    int directional_ = 0;
    std::map<std::string, std::shared_ptr<const Model>> models_;
};

}  // namespace wf
