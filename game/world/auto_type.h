// autoType: types its text out letter by letter each time its object is shown, spreading the
// time left evenly over the letters left, so the whole text takes `typingDuration` however long
// the frames are. Hidden half-way, the whole text is put back.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/ui/ui.h"

namespace wf {

class autoType : public Behaviour {
  public:
    static constexpr const char* kTypeName = "autoType";

    float typingDuration = 8;  // seconds for the whole text
    Ref<Text> targetTextComponent;
    std::string word;  // the full text, taken from the target when shown

    void TypeText();  // starts the typing sequence

    void onEnable() override;
    void onDisable() override;

    static void describe(Describe<autoType>& d) {
        d.field("typingDuration", &autoType::typingDuration)
            .field("targetTextComponent", &autoType::targetTextComponent)
            .field("word", &autoType::word);
        d.handler("TypeText", &autoType::TypeText);
    }

  private:
    Sequence typing();
};

}  // namespace wf
