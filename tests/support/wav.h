// A silent WAV file's bytes, for tests that need a sound to play.
#pragma once

#include <cstdint>
#include <string>

namespace wf::testing {

// A silent 8 kHz mono 16-bit WAV of `seconds`.
inline std::string wav(double seconds) {
    std::uint32_t rate = 8000, bytes = std::uint32_t(seconds * rate) * 2;
    std::string s = "RIFF";
    auto u32 = [&](std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    u32(36 + bytes);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    s += "data";
    u32(bytes);
    s.append(bytes, '\0');
    return s;
}

}  // namespace wf::testing
