// KeyRebinding: the settings' key and pad list. One row per bound action shows its keys and its
// pad controls; pressing a row waits for the next key or pad control, which then does that
// action (one another action had is swapped, so nothing is left without one); Escape keeps the
// old one. Saved at once, read at every start.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class KeyRebinding : public Behaviour {
  public:
    static constexpr const char* kTypeName = "KeyRebinding";

    Table<Text> keyTexts;  // entry i: the row of KeyBindings::actions()[i]
    Table<Text> padTexts;  // the same rows' pad controls; may be left out
    Ref<Text> hint;        // what the list waits for, when it waits; may be left out

    static void describe(Describe<KeyRebinding>& d);

    void rebind(int row);  // waits for the key of row's action
    void ResetKeys();      // every action back to its default keys and pad controls
    // The words a player reads for an action ("Accelerate" for throttle).
    static std::string actionTitle(const std::string& action);

    void update() override;

  private:
    template <int N>
    void rebindN() {
        rebind(N);
    }
};

}  // namespace wf
