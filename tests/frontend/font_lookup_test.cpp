// Fonts through fontconfig: the game's family resolves to an installed scalable file.
#include "frontend/font_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wf {
namespace {

TEST(FontLookup, TheGamesFamilyIsAnInstalledFontFile) {
    std::string file = findFontFile("DejaVu Sans:style=Book");
    ASSERT_FALSE(file.empty()) << "fonts-dejavu-core is one of the packages ./run installs";
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_NE(file.find("DejaVuSans"), std::string::npos) << file;
}

}  // namespace
}  // namespace wf
