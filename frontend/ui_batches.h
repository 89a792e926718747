// UiBatches: the UI's shapes drawn in as few GL draws and program switches as the picture
// allows. On software GL each draw, and each switch between ImGui's program and the plain-colour
// one, costs 10-20 us of the submitting thread: drawn in scene order, a HUD of buttons with icons
// on panels switched some 25 times a frame.
//
// Each shape goes into the earliest batch of its kind (plain colour, or one texture) that comes
// after every batch holding a shape it overlaps: shapes that overlap stay in the order drawn,
// shapes that do not may trade places, which no pixel can show.
#pragma once

#include <memory>
#include <vector>

#include "frontend/ui_flat_fill.h"

struct ImDrawList;
struct ImDrawListSplitter;

namespace wf {

// A shape's extent in window pixels, wide enough for its anti-aliased edges.
struct UiBox {
    float x0, y0, x1, y1;
    bool overlaps(const UiBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where batches may go and what each kind needs, as plain data: the choice is testable
// without a draw list.
class UiBatchPlan {
  public:
    // A shape's kind: plain colour (opaque or blended), or what ImGui's program samples.
    struct Kind {
        bool flat = false;
        void* texture = nullptr;
        bool opaque = false;  // a plain colour of full alpha, drawn without blending
        bool operator==(const Kind& o) const {
            return flat == o.flat && (flat ? opaque == o.opaque : texture == o.texture);
        }
    };
    explicit UiBatchPlan(int maxBatches) : max_(maxBatches) {}
    void clear() { batches_.clear(); }
    // The batch a shape inside `box` of `kind` goes into (a new one at the end when needed).
    // Past the limit, a shape that needs a new batch goes into the last one, after all the
    // others, which then holds more than one kind.
    int place(const UiBox& box, Kind kind);
    int count() const { return int(batches_.size()); }
    Kind kindOf(int batch) const { return batches_[size_t(batch)].kind; }

  private:
    struct Batch {
        Kind kind;
        std::vector<UiBox> boxes;
    };
    int max_;
    std::vector<Batch> batches_;
};

class UiBatches {
  public:
    UiBatches();
    ~UiBatches();
    static constexpr int kMaxBatches = 24;
    static constexpr float kSmallFlat = 40 * 40;  // square pixels, margins included

    // Starts a frame's batching on the draw list.
    void begin(ImDrawList* dl, UiFlatFill& flat);
    // Before drawing a shape inside `box`: makes its batch the one the list draws into. A
    // plain-colour shape draws with ImGui's white texel (AddRectFilled and the like); a textured
    // one with the texture it pushes, or the font's. An opaque plain shape (full alpha, no
    // anti-aliased edges) may be drawn without blending.
    void shape(const UiBox& box, bool flat, void* texture = nullptr, bool opaque = false);
    // A shape over the whole window: after everything drawn so far (overlays above the UI).
    void top(bool flat, void* texture = nullptr);
    // Puts the batches back into the list in their order and leaves ImGui's state as it was.
    void end();

  private:
    ImDrawList* dl_ = nullptr;
    UiFlatFill* flat_ = nullptr;
    std::unique_ptr<ImDrawListSplitter> split_;
    UiBatchPlan plan_{kMaxBatches};
    std::vector<UiFlatFill::Mode> ends_;  // the mode each batch's commands end in
};

}  // namespace wf
