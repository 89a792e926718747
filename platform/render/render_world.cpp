// RenderWorld: the lists the frontend draws from, and the shared models.
#include "platform/render/render_world.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"

namespace wf {

RenderWorld& RenderWorld::of(Engine& e) {
    if (auto* w = e.module<RenderWorld>()) return *w;
    auto& w = e.addModule(std::make_unique<RenderWorld>());
    w.engine_ = &e;
    return w;
}

RenderWorld* RenderWorld::find(const Engine& e) {
    return e.module<RenderWorld>();
}

template <class T>
void RenderWorld::drop(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);  // in order: among cameras of one depth the first enabled wins
    ++changes_;
}

void RenderWorld::add(Renderer* r) {
    if (r->listSlot_ >= 0) return;
    r->listSlot_ = int(renderers_.size());
    renderers_.push_back(r);
    ++changes_;
}
void RenderWorld::remove(Renderer* r) {
    // Thousands come and go with a scene: the last one fills the gap (the frontend sorts
    // what it draws, so their order matters to nobody).
    auto& slot = r->listSlot_;
    if (slot < 0 || size_t(slot) >= renderers_.size() || renderers_[size_t(slot)] != r) return;
    renderers_[size_t(slot)] = renderers_.back();
    renderers_[size_t(slot)]->listSlot_ = slot;
    renderers_.pop_back();
    slot = -1;
    ++changes_;
}
void RenderWorld::add(Light* l) {
    lights_.push_back(l);
    ++changes_;
}
void RenderWorld::remove(Light* l) {
    drop(lights_, l);
}
void RenderWorld::add(Camera* c) {
    cameras_.push_back(c);
    ++changes_;
}
void RenderWorld::remove(Camera* c) {
    drop(cameras_, c);
}
void RenderWorld::add(WeatherParticles* w) {
    weathers_.push_back(w);
    ++changes_;
}
void RenderWorld::remove(WeatherParticles* w) {
    drop(weathers_, w);
}

namespace {
// Content names are plain: letters, digits, '_', '-', and '/' between folder names.
bool plainName(const std::string& n) {
    if (n.empty() || n.size() > 200 || n.front() == '/' || n.find("..") != std::string::npos)
        return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '/' || c == '.';
    });
}
}  // namespace

std::shared_ptr<const Model> RenderWorld::model(const std::string& name) {
    if (auto it = models_.find(name); it != models_.end()) return it->second;
    std::string rel = "models/" + name + ".glb";
    std::string error;
    std::shared_ptr<Model> m;
    if (!plainName(name)) {
        error = "not a plain content name";
    } else {
        std::filesystem::path dir =
            engine_ ? engine_->options().contentDir : std::filesystem::path();
        m = loadModelFile(dir / rel, error);
    }
    if (!m) {
        Log::error("model " + rel + ": " + error + "; drawing a placeholder", "render");
        m = placeholderModel(name);
    }
    m->name = name;
    models_[name] = m;
    return m;
}

}  // namespace wf
