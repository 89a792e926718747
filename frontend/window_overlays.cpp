// The window's overlays: the developer inspector (F12) and the notices drawn over the game.
#include <imgui.h>

#include <string>

#include "frontend/ad_overlay.h"
#include "frontend/window_impl.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/input/key_bindings.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"

namespace wf {

namespace {

// Draws ImGui overlays straight from the engine's live state: a developer inspector, a notice
// taken from the preference store and a full-window error screen. ImGui is immediate mode, so a
// widget call both draws and reports input, and the inspector applies an edit in the same pass
// that draws it. Whatever must outlast a frame belongs to the caller and comes in by reference:
// the open flag, the action being rebound and the quality governor. Begin/End, style pushes and
// tree pushes have to balance on each way out of a function.
void treeNode(SceneObject& o) {
    // A leaf loses its arrow, but ImGui still reports it as open, so it passes through the child
    // loop with nothing to draw and must reach TreePop too.
    ImGuiTreeNodeFlags flags = o.childCount() == 0 ? ImGuiTreeNodeFlags_Leaf : 0;
    // Push and pop test the same condition, which keeps the style stack balanced. Popping before
    // the tooltip and the children greys this label alone.
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
    // The object's address serves as the ImGui ID, so siblings with the same name keep separate
    // open states.
    bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name().c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) {
        std::string kinds;
        for (auto& c : o.components()) kinds += (kinds.empty() ? "" : ", ") + c->typeName();
        Vec3 p = o.position();
        ImGui::SetTooltip("%s\n(%.2f, %.2f, %.2f)\n%s", o.path().c_str(), double(p.x), double(p.y),
                          double(p.z), kinds.empty() ? "no components" : kinds.c_str());
    }
    // ImGui pushes a tree level only when the node is open; calling TreePop for a closed one would
    // unbalance its stack.
    if (!open) return;
    for (auto& child : o.children())
        if (!child->destroyed()) treeNode(*child);
    ImGui::TreePop();
}

// Graphics: the level drawn, the one asked for, the learnt cap; pick a level or start learning
// anew.
void drawGraphicsInspector(Engine& engine, QualityGovernor& governor, int drawn, bool learning) {
    Device& device = engine.device();
    ImGui::Text("drawn at quality %d; asked %d (-1: default); best this machine holds: %d%s", drawn,
                device.qualityLevel(), governor.cap(), learning ? " (learning)" : "");
    // A fresh copy each frame: the slider edits the copy, and the device is told only when the
    // value changes. The lowest position, -1, hands the choice back to the default.
    int asked = device.qualityLevel();
    if (ImGui::SliderInt("quality asked", &asked, -1, Device::kQualityLevels - 1))
        device.setQualityLevel(asked);
    if (ImGui::Button("Learn the best level again")) {
        // Both the caller's governor and the saved key are cleared, since either one left behind
        // would still hold the old cap.
        governor = QualityGovernor();
        engine.prefs().deleteKey(kQualityCapKey);
    }
}

}  // namespace

void drawInspector(Engine& engine, bool& open, std::string& rebinding, QualityGovernor& governor,
                   int drawn, bool learning) {
    // FirstUseEver applies only while ImGui has no stored placement for the window, so a position
    // or size the user has chosen is kept.
    ImGui::SetNextWindowPos(ImVec2(40, 40), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(620, 640), ImGuiCond_FirstUseEver);
    // Begin returns false when the window is collapsed, yet End is still required, unlike TreePop
    // for a closed node.
    if (!ImGui::Begin("Inspector", &open)) {
        ImGui::End();
        return;
    }
    ImGui::SetWindowFontScale(0.6f);
    GameClock& clock = engine.clock();
    ImGui::Text("scene %s, game time %.2f s, real time %.2f s",
                engine.scenes().activeScene().c_str(), clock.time(), clock.realTime());
    float scale = float(clock.timeScale());
    // Setting the scale only on a change leaves alone what other code has set, such as the freeze
    // before an ad. Dragging to 0 stops game time.
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) clock.setTimeScale(scale);
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen))
        for (SceneObject* root : engine.roots()) treeNode(*root);
    if (ImGui::CollapsingHeader("Running sequences", ImGuiTreeNodeFlags_DefaultOpen)) {
        auto running = engine.scheduler().running();
        if (running.empty()) ImGui::TextDisabled("none");
        for (auto& r : running)
            ImGui::BulletText("%s on %s", r.name.c_str(),
                              r.owner ? r.owner->object().path().c_str() : "(engine)");
    }
    if (ImGui::CollapsingHeader("Saved keys", ImGuiTreeNodeFlags_DefaultOpen)) {
        auto entries = engine.prefs().entries();
        if (entries.empty()) ImGui::TextDisabled("none");
        for (auto& e : entries) {
            switch (e.type) {
                case PrefType::Int:
                    ImGui::BulletText("%s = %lld", e.key.c_str(), e.intValue);
                    break;
                case PrefType::Float:
                    ImGui::BulletText("%s = %g", e.key.c_str(), e.floatValue);
                    break;
                case PrefType::String:
                    ImGui::BulletText("%s = \"%s\"", e.key.c_str(), e.stringValue.c_str());
                    break;
            }
        }
    }
    if (ImGui::CollapsingHeader("Ads")) drawAdsInspector(engine);
    if (ImGui::CollapsingHeader("Graphics"))
        drawGraphicsInspector(engine, governor, drawn, learning);
    if (ImGui::CollapsingHeader("Key bindings")) {
        KeyBindings& keys = KeyBindings::of(engine);
        for (const std::string& action : KeyBindings::actions()) {
            std::string list;
            for (const std::string& k : keys.keys(action)) list += (list.empty() ? "" : ", ") + k;
            bool waiting = rebinding == action;
            // ImGui shows only the text before ## but builds the ID from the whole label:
            // "change##jump" reads "change" and stays distinct from the other actions' buttons.
            // Clicking a waiting button cancels the wait; clicking another action moves it there,
            // as one string holds one action.
            if (ImGui::SmallButton(((waiting ? "press a key##" : "change##") + action).c_str()))
                rebinding = waiting ? "" : action;
            ImGui::SameLine();
            ImGui::Text("%s: %s", action.c_str(), list.c_str());
        }
        if (ImGui::SmallButton("defaults")) keys.resetToDefaults(engine.prefs());
    }
    ImGui::End();
}

// The pivot (0.5, 1) pins the window by the middle of its lower edge: at 1280 x 720 that point is
// (640, 712), and longer text makes the box grow upwards.
void drawStoreNotice(Engine& engine, int width, int height) {
    const std::string notice = engine.prefs().notice();
    if (notice.empty()) return;
    // Bottom centre: the menus keep their balance and profile at the top.
    ImGui::SetNextWindowPos(ImVec2(float(width) * 0.5f, float(height) - 8.0f), ImGuiCond_Always,
                            ImVec2(0.5f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.78f, 0.42f, 0.05f, 0.92f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
    // NoInputs lets clicks through to whatever lies below, and NoFocusOnAppearing keeps the notice
    // from taking focus when it pops up.
    ImGui::Begin("store notice", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(0.6f);
    ImGui::TextUnformatted(notice.c_str());
    ImGui::End();
    ImGui::PopStyleColor(2);
}

// The game stops; closing the window ends it with a failing exit code.
void drawContentError(const std::string& failure, int width, int height) {
    // The background list is drawn behind every ImGui window, so this fill hides the game but not
    // the message.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(float(width), float(height)), IM_COL32(24, 26, 32, 255));
    float margin = float(width) * 0.08f;
    ImGui::SetNextWindowPos(ImVec2(margin, float(height) * 0.2f));
    // A height of 0 fits the window to its content. At a width of 1280 the margin is 102.4 and the
    // window 1075.2 wide.
    ImGui::SetNextWindowSize(ImVec2(float(width) - 2 * margin, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("content error", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(float(height) / 720.0f);
    ImGui::TextColored(ImVec4(1, 0.55f, 0.45f, 1),
                       "The game cannot go on: a content file is damaged.");
    ImGui::Spacing();
    ImGui::PushTextWrapPos(0);
    // Text scales with window height against 720: at 1080 the heading is drawn at 1.5 and this
    // smaller text at 1.05.
    ImGui::SetWindowFontScale(float(height) / 720.0f * 0.7f);
    ImGui::TextUnformatted(failure.c_str());
    ImGui::Spacing();
    ImGui::TextUnformatted(
        "Reinstalling the game brings the file back. Close this window to quit.");
    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleColor();
}

}  // namespace wf
