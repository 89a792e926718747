// Shared bits of the store tests: a temporary folder and the store file inside it.
#pragma once

#include <filesystem>

#include "platform/store/pref_store.h"
#include "tests/support/temp_dir.h"

namespace wf::testing {

inline std::filesystem::path storeFile(const TempDir& dir) { return dir.path() / PrefStore::kFileName; }

}  // namespace wf::testing
