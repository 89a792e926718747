// The fuzz targets' bodies, shared by the libFuzzer binaries (tests/fuzz/entry/) and the
// regression test that replays the committed corpora in the normal suite.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wf::fuzz {

// A scene file from bytes: parsed, and when valid, built and run for two frames.
void sceneLoader(const std::uint8_t* data, std::size_t size);
// The store opening arbitrary bytes as its database file, then reading and writing it.
void prefStore(const std::uint8_t* data, std::size_t size);
// A scenario's text through the script runner's parser.
void scriptParser(const std::uint8_t* data, std::size_t size);

}  // namespace wf::fuzz
