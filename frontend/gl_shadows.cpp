// Shadows: moving things flattened along the sun onto the ground, in one see-through dark.
#include "frontend/gl_internal.h"
#include "platform/render/renderer.h"

namespace wf {

void GlRenderer::drawShadows(const View& v, glm::vec3 sunDir, RenderStats& stats) {
    Impl& m = *impl_;
    // Onto the ground now drawn; the instance buffers still hold this view's batches.
    glUseProgram(m.shadow);
    glUniformMatrix4fv(m.uShadowViewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
    glUniform3fv(m.uShadowSun, 1, glm::value_ptr(sunDir));
    glUniform1f(m.uShadowGround, 0.06f);  // above thin road slabs
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    for (int s = 0; s < kShapeCount; ++s) {
        if (m.batch[s].empty() || s == int(ShapeKind::Plane)) continue;
        glBindVertexArray(m.vao[s]);
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount[s], GLsizei(m.batch[s].size()));
        stats.shadowsDrawn += int(m.batch[s].size());
        ++stats.drawCalls;
    }
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace wf
