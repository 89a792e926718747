// autoType: the typewriter.
#include "game/world/auto_type.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {

namespace {

// The text cut into whole UTF-8 characters, so a half-typed text never shows half a letter.
std::vector<std::string> letters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // Bytes of the form 10xxxxxx continue a character: "é" (C3 A9) gives n = 2, "a" gives 1.
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

void autoType::onEnable() {
    if (!targetTextComponent) {
        Log::error("Target Text component is not assigned!");
        return;
    }
    // Saved before the target is cleared, since typing reads the letters from word.
    word = targetTextComponent->text;
    targetTextComponent->text.clear();
    TypeText();
}

void autoType::onDisable() {
    // With the whole text back in place, the next onEnable does not take a half-typed one as the
    // full text.
    if (Text* t = targetTextComponent.get()) t->text = word;
}

void autoType::TypeText() {
    startSequence("TypeText", typing());
}

Sequence autoType::typing() {
    if (word.empty()) {
        Log::error("Target text is empty!");
        co_return;
    }
    const std::vector<std::string> chars = letters(word);
    const double started = engine().clock().time();
    const size_t n = chars.size();
    for (size_t i = 0; i < n; ++i) {
        targetTextComponent->text += chars[i];
        // With 8 s and 4 letters the first wait is 2 s; if it really lasts 2.3 s, the next is 5.7
        // / 3 = 1.9 s. Once the time is used up, the remaining letters follow without a wait.
        double remaining = double(typingDuration) - (engine().clock().time() - started);
        if (remaining > 0) co_await wait(remaining / double(n - i));
    }
}

}  // namespace wf
