// KeyRebinding: the settings' key list. One row per bound action shows its keys; pressing a row
// waits for the next key, which then does that action (a key another action had is swapped, so
// nothing is left without a key); Escape keeps the old key. Saved at once, read at every start.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class KeyRebinding : public Behaviour {
  public:
    static constexpr const char* kTypeName = "KeyRebinding";

    Table<Text> keyTexts;  // entry i: the row of KeyBindings::actions()[i]
    Ref<Text> hint;        // what the list waits for, when it waits; may be left out

    static void describe(Describe<KeyRebinding>& d);

    void rebind(int row);  // waits for the key of row's action
    void ResetKeys();      // every action back to its default keys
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
