// The renderer's unlit GLSL programs: the sky, weather and the upscale, and
// the compile and link of every program (the lit ones are in gl_materials.cpp).
#include "frontend/gl_internal.h"

namespace wf {
namespace gl {

const char* const kColorFS = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sky: a dome of unit directions around the eye with its gradient in the vertex colours,
// pinned to the far plane so only pixels the world left uncovered pass the depth test.
const char* const kSkyVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 7) in vec3 aColor;
uniform mat4 uViewRotProj;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = (uViewRotProj * vec4(aPos, 1.0)).xyww;
}
)";

// Weather: each particle is a fixed seed; where it is now follows from the time, wrapped into a
// box around the eye but anchored in the world, so drops do not swim along with the camera.
// A drop is a short streak (two vertices), a flake a point that sways as it falls.
const char* const kWeatherVS = R"(#version 330 core
layout(location = 0) in vec4 aSeed;  // xyz in 0..1, w = 1 for the upper end of a streak
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uArea;
uniform float uTime;
uniform float uSpeed;
uniform float uStreak;
uniform float uSnow;
void main() {
    vec3 q = aSeed.xyz * uArea;
    q.y -= uTime * uSpeed;
    if (uSnow > 0.5) {
        float phase = aSeed.x * 40.0 + aSeed.z * 17.0;
        q.x += 0.6 * sin(uTime * 0.9 + phase);
        q.z += 0.6 * cos(uTime * 0.7 + phase);
    }
    // The box sits mostly above the eye: what falls below the ground is never seen.
    vec3 centre = uEye + vec3(0.0, 0.3 * uArea.y, 0.0);
    vec3 rel = mod(q - centre + 0.5 * uArea, uArea) - 0.5 * uArea;
    vec3 world = centre + rel + vec3(0.0, aSeed.w * uStreak, 0.0);
    gl_Position = uViewProj * vec4(world, 1.0);
    gl_PointSize = clamp(60.0 / max(length(world - uEye), 0.5), 1.0, 6.0);
}
)";

// The scaled 3D image stretched over the window, or the rectangles of it the UI leaves to see:
// two triangles a rectangle, whose corners come from gl_VertexID, so no vertex buffer is
// needed. A rectangle is x0, y0, x1, y1 in 0..1 of the window, GL's rows bottom-up.
const char* const kUpscaleVS = R"(#version 330 core
uniform vec4 uRects[32];
out vec2 vUv;
void main() {
    const vec2 corner[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
    vec4 r = uRects[gl_VertexID / 6];
    vec2 p = mix(r.xy, r.zw, corner[gl_VertexID % 6]);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The map's cached fixed world as one quad on the ground: each corner finds its place in the
// texture through the view the texture was drawn with.
const char* const kMapVS = R"(#version 330 core
uniform mat4 uViewProj;
uniform mat4 uCacheViewProj;
uniform vec4 uArea;  // centre x, centre z, half side, ground height
out vec2 vUv;
void main() {
    const vec2 corner[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
    vec2 p = corner[gl_VertexID];
    vec4 world = vec4(uArea.x + p.x * uArea.z, uArea.w, uArea.y + p.y * uArea.z, 1.0);
    vec4 c = uCacheViewProj * world;
    vUv = c.xy / c.w * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

const char* const kUpscaleFS = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texture(uImage, vUv); }
)";

const char* const kWeatherFS = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

namespace {

GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint program(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shaders do not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void instanceLayout(GLintptr offset) {
    for (GLuint col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(kInstanceSlot + col);
        glVertexAttribPointer(kInstanceSlot + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offset + GLintptr(sizeof(glm::vec4) * col)));
        glVertexAttribDivisor(kInstanceSlot + col, 1);
    }
    glEnableVertexAttribArray(kColorSlot);
    glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offset + GLintptr(sizeof(glm::mat4))));
    glVertexAttribDivisor(kColorSlot, 1);
}

}  // namespace gl

}  // namespace wf
