// UiBatches: shapes into layered batches over an ImDrawListSplitter, one channel a batch.
#include "frontend/ui_batches.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace wf {

int UiBatchPlan::place(const UiBox& box, Kind kind) {
    // The last batch holding a shape this one overlaps: it must be drawn in or after it.
    int after = 0;
    for (int i = count() - 1; i >= 0 && after == 0; --i)
        for (const UiBox& b : batches_[size_t(i)].boxes)
            if (b.overlaps(box)) {
                after = i;
                break;
            }
    for (int i = after; i < count(); ++i)
        if (batches_[size_t(i)].kind == kind) {
            batches_[size_t(i)].boxes.push_back(box);
            return i;
        }
    if (count() < max_) {
        batches_.push_back({kind, {box}});
        return count() - 1;
    }
    batches_.back().boxes.push_back(box);  // the last batch is after all the others
    return count() - 1;
}

UiBatches::UiBatches() : split_(std::make_unique<ImDrawListSplitter>()) {}
UiBatches::~UiBatches() = default;

void UiBatches::begin(ImDrawList* dl, UiFlatFill& flat) {
    dl_ = dl;
    flat_ = &flat;
    plan_.clear();
    ends_.clear();
    split_->Split(dl, kMaxBatches);
}

void UiBatches::shape(const UiBox& box, bool flat, ImTextureID texture, bool opaque) {
    // A small plain shape (a dot on an icon) costs less drawn by ImGui's program from the font's
    // white texel, the same colour, than a switch of program would.
    if (flat && (box.x1 - box.x0) * (box.y1 - box.y0) <= kSmallFlat) flat = false;
    if (!flat && !texture) texture = ImGui::GetIO().Fonts->TexID;
    int before = plan_.count();
    opaque = flat && opaque;
    int b = plan_.place(box, {flat, flat ? nullptr : texture, opaque});
    split_->SetCurrentChannel(dl_, b);
    // A batch starts in the mode the one before it ends in (ImGui's own before the first);
    // only the last one, past the limit, ever holds more than one kind.
    using Mode = UiFlatFill::Mode;
    Mode want = !flat ? Mode::Imgui : opaque ? Mode::Opaque : Mode::Flat;
    Mode mode = b < before ? ends_[size_t(b)] : b > 0 ? ends_[size_t(b) - 1] : Mode::Imgui;
    if (b >= before) ends_.push_back(mode);
    if (mode != want) flat_->add(dl_, want);
    ends_[size_t(b)] = want;
}

void UiBatches::top(bool flat, ImTextureID texture) {
    shape({-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}, flat, texture);
}

void UiBatches::end() {
    split_->Merge(dl_);
    if (!ends_.empty() && ends_.back() != UiFlatFill::Mode::Imgui)
        flat_->add(dl_, UiFlatFill::Mode::Imgui);
    dl_ = nullptr;
}

}  // namespace wf
