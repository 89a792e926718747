// Panel views: cameras that draw into a UI panel (minimap, mirrors) through their own textures.
#include <algorithm>
#include <cmath>

#include "frontend/gl_internal.h"
#include "frontend/ui_layer.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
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
    engine.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            auto* cam = dynamic_cast<Camera*>(c.get());
            if (!cam || !cam->enabled()) continue;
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
            if (!m.ensurePanelTarget(t, pw, ph)) continue;
            RenderStats ignored;
            drawView(viewThrough(cam, float(pw) / float(ph), drawDistance_), f, t.fbo, pw, ph,
                     ignored, false);
            panels_.push_back({panel, t.tex, cam->mirror});
        }
    });
    for (auto it = m.panelTargets.begin(); it != m.panelTargets.end();) {
        if (it->second.seen == m.panelGeneration)
            ++it;
        else {
            Impl::release(it->second);
            it = m.panelTargets.erase(it);
        }
    }
}

}  // namespace wf
