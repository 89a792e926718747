// UiFlatFill: a draw-list callback that swaps ImGui's program for a colour-only one.
#include "frontend/ui_flat_fill.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "frontend/gl.h"
#include "platform/core/log.h"

namespace wf {

namespace {

// ImGui's vertex layout (its attribute slots are filled in) and projection; the colour is the
// vertex colour, which is what ImGui's shader gives for a shape drawn with its white texel.
const char* const kFlatVS = R"(#version 330 core
uniform mat4 ProjMtx;
layout(location = %d) in vec2 Position;
layout(location = %d) in vec4 Color;
out vec4 Frag_Color;
void main() {
    Frag_Color = Color;
    gl_Position = ProjMtx * vec4(Position.xy, 0.0, 1.0);
}
)";

const char* const kFlatFS = R"(#version 330 core
in vec4 Frag_Color;
layout(location = 0) out vec4 Out_Color;
void main() { Out_Color = Frag_Color; }
)";

}  // namespace

void UiFlatFill::add(ImDrawList* dl, Mode mode) {
    if (failed_) return;
    dl->AddCallback(mode == Mode::Flat     ? &UiFlatFill::beginFlat
                    : mode == Mode::Opaque ? &UiFlatFill::beginOpaque
                                           : ImDrawCallback_ResetRenderState,
                    this);
}

void UiFlatFill::beginFlat(const ImDrawList*, const ImDrawCmd* cmd) {
    static_cast<UiFlatFill*>(cmd->UserCallbackData)->begin(true);
}

void UiFlatFill::beginOpaque(const ImDrawList*, const ImDrawCmd* cmd) {
    static_cast<UiFlatFill*>(cmd->UserCallbackData)->begin(false);
}

void UiFlatFill::begin(bool blend) {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (!program_ || unsigned(current) != program_) {  // from ImGui's program
        if (!ready(unsigned(current))) return;         // ImGui's program stays: the same picture
        float projection[16];
        glGetUniformfv(unsigned(current), imguiProjection_, projection);
        glUseProgram(program_);
        glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    }
    if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

bool UiFlatFill::ready(unsigned imguiProgram) {
    if (failed_) return false;
    if (program_ && imguiProgram == imguiProgram_) return true;
    if (program_) glDeleteProgram(program_);  // ImGui made its objects anew
    program_ = 0;
    imguiProgram_ = imguiProgram;
    imguiProjection_ = glGetUniformLocation(imguiProgram, "ProjMtx");
    GLint pos = glGetAttribLocation(imguiProgram, "Position");
    GLint color = glGetAttribLocation(imguiProgram, "Color");
    std::string why = "ImGui's program has no ProjMtx, Position or Color";
    if (imguiProjection_ >= 0 && pos >= 0 && color >= 0) {
        char vs[512];
        std::snprintf(vs, sizeof vs, kFlatVS, pos, color);
        program_ = gl::program(vs, kFlatFS, why);
        if (program_) projection_ = glGetUniformLocation(program_, "ProjMtx");
    }
    if (!program_) {
        failed_ = true;
        Log::warn("the UI's plain-colour shader does not build (" + why +
                      "); ImGui's own draws those shapes",
                  "ui");
    }
    return program_ != 0;
}

void UiFlatFill::release() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    imguiProgram_ = 0;
}

}  // namespace wf
