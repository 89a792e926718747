// Panel views: cameras that draw into a UI panel (minimap, mirrors) through their own textures.
#include <algorithm>
#include <cmath>

#include "frontend/gl_internal.h"
#include "frontend/ui_layer.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"

namespace wf {

void GlRenderer::Impl::release(PanelTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.tex) glDeleteTextures(1, &t.tex);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.tex = t.depth = 0;
    t.w = t.h = 0;
}

bool GlRenderer::Impl::ensurePanelTarget(PanelTarget& t, int w, int h) {
    if (t.fbo && t.w == w && t.h == h) return true;
    release(t);
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.tex);
    glGenRenderbuffers(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        release(t);
        return false;
    }
    t.w = w;
    t.h = h;
    return true;
}

void GlRenderer::drawPanelViews(Engine& engine, const Frame& f, int width, int height) {
    Impl& m = *impl_;
    // --- cameras that draw into a UI panel (minimap, mirrors) ---
    ++m.panelGeneration;
    static const std::vector<Camera*> kNone;
    const RenderWorld* world = RenderWorld::find(engine);
    for (Camera* cam : world ? world->cameras() : kNone) {
        SceneObject* panel = cam->targetPanel.get();
        if (!panel || !panel->activeInHierarchy()) continue;  // nobody would see it
        auto* rt = panel->get<RectTransform>();
        if (!rt) continue;
        float cx, cy, cw, ch;
        rt->canvasRect(cx, cy, cw, ch);
        float sx = float(width) / UiLayer::kCanvasWidth,
              sy = float(height) / UiLayer::kCanvasHeight;
        // At the panel's own size, whatever the 3D pass's scale: a map or a mirror is a
        // few pixels, and a stretched one loses its small icons.
        int pw = std::clamp(int(std::lround(cw * sx)), 0, 4096);
        int ph = std::clamp(int(std::lround(ch * sy)), 0, 4096);
        if (pw < 2 || ph < 2) continue;
        Impl::PanelTarget& t = m.panelTargets[cam];
        t.seen = m.panelGeneration;
        const bool kept = t.fbo && t.w == pw && t.h == ph;
        if (!m.ensurePanelTarget(t, pw, ph)) continue;
        View view = viewThrough(cam, float(pw) / float(ph), drawDistance_);
        if (glm::vec3(glm::inverse(view.view)[2]).y < -0.95f) {
            // A map scrolls by a fraction of its pixels a frame (at 60 km/h a third of one)
            // and its icons by as little: drawn every other frame, a player cannot tell, and
            // on software GL its pass (a small scene of its own) costs half.
            if (kept && t.drawn + 1 == m.panelGeneration) {
                panels_.push_back({panel, t.tex, cam->mirror});
                continue;
            }
            t.drawn = m.panelGeneration;
            // A map's ground lies its camera's height below it, which can be beyond the
            // draw distance of the lower quality levels: the map reaches as far as its camera
            // does (what it costs is the cache's, not the distance's).
            view = viewThrough(cam, float(pw) / float(ph), cam->farClip);
            drawMapView(*cam, view, f, t.fbo, pw, ph);
        } else {
            RenderStats ignored;
            drawView(view, f, t.fbo, pw, ph, ignored, false);
        }
        panels_.push_back({panel, t.tex, cam->mirror});
    }
    for (auto it = m.panelTargets.begin(); it != m.panelTargets.end();) {
        if (it->second.seen == m.panelGeneration)
            ++it;
        else {
            Impl::release(it->second);
            if (auto c = m.mapCaches.find(it->first); c != m.mapCaches.end()) {
                Impl::release(c->second.target);
                m.mapCaches.erase(c);
            }
            it = m.panelTargets.erase(it);
        }
    }
}

void GlRenderer::drawMapView(const Camera& cam, const View& mapView, const Frame& f, unsigned fbo,
                             int w, int h) {
    Impl& m = *impl_;
    View v = mapView;
    v.map = true;
    // The cache is laid at the height of the road under the player: the main camera rides a
    // few metres over it. Things far above or below it sit a little off in the map.
    float ground = std::min(m.lastEye.y - 4.0f, v.eye.y - 10.0f);
    float depth = v.eye.y - ground;
    float aspect = float(w) / float(h);
    float viewHalf = depth *
                     std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f) *
                     std::max(aspect, 1.0f) * 1.05f;
    // Far out of a wide view the map is not worth a cache: draw it as any other view.
    if (!(viewHalf > 0) || viewHalf > 2000) {
        RenderStats ignored;
        drawView(v, f, fbo, w, h, ignored, false);
        return;
    }
    Impl::MapCache& c = m.mapCaches[&cam];
    const glm::vec2 at{v.eye.x, v.eye.z};
    constexpr float kViews = 2.5f;  // the texture's side in view widths
    const float half = viewHalf * kViews;
    bool stale =
        c.stamp != m.fixedStamp || std::abs(half - c.half) > 0.2f * half ||
        std::max(std::abs(at.x - c.centre.x), std::abs(at.y - c.centre.y)) + viewHalf > c.half;
    // About as many texels a metre as the panel has pixels.
    int size = std::clamp(int(std::ceil(float(std::max(w, h)) * kViews)), 64, 1024);
    if (stale || c.target.w != size) {
        if (!m.ensurePanelTarget(c.target, size, size)) {
            RenderStats ignored;
            drawView(v, f, fbo, w, h, ignored, false);
            return;
        }
        c.centre = at;
        c.half = half;
        c.stamp = m.fixedStamp;
        View top;
        top.eye = {at.x, v.eye.y, at.y};
        top.view = glm::lookAtLH(top.eye, top.eye + glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
        top.proj = glm::orthoLH_NO(-half, half, -half, half, 0.5f, depth + 400.0f);
        top.reach = std::sqrt((depth + 400.0f) * (depth + 400.0f) + 2 * half * half);
        top.finish();
        c.viewProj = top.viewProj;
        glBindFramebuffer(GL_FRAMEBUFFER, c.target.fbo);
        glViewport(0, 0, size, size);
        glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        RenderStats ignored;
        drawView(top, f, c.target.fbo, size, size, ignored, false, Layer::Fixed);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    // The cache's square covers the whole view at the ground's height (see `stale`): its quad
    // leaves nothing to clear, unless the ground lies beyond the camera's reach.
    if (depth >= v.reach) {
        glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(m.mapProgram);
    glUniformMatrix4fv(m.uMapViewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
    glUniformMatrix4fv(m.uMapCacheViewProj, 1, GL_FALSE, glm::value_ptr(c.viewProj));
    glUniform4f(m.uMapArea, c.centre.x, c.centre.y, c.half, ground);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, c.target.tex);
    glBindVertexArray(m.upscaleVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    RenderStats ignored;
    View moving = v;
    moving.modelsAsBoxes = true;  // a few pixels each: the bus is its box, not its 90 parts
    drawView(moving, f, fbo, w, h, ignored, false, Layer::Moving);
}

}  // namespace wf
