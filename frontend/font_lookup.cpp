// Fonts through fontconfig.
#include "frontend/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace wf {

// Loads a fontconfig configuration for this one call and destroys it again, so nothing is kept
// between lookups.
std::string findFontFile(const std::string& pattern) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return "";
    std::string file;
    if (FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
        // Both substitutions must come before the match: the first applies the user's and system's
        // rules, the second fills in what the pattern left unset.
        FcConfigSubstitute(config, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, want, &result)) {
            FcChar8* path = nullptr;
            // The path belongs to `match`, so it is copied into `file` before the pattern is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(want);
    }
    FcConfigDestroy(config);
    std::error_code ec;
    // Only the scalable kinds ImGui's rasteriser reads.
    auto ext = std::filesystem::path(file).extension().string();
    if (file.empty() || !std::filesystem::exists(file, ec) || (ext != ".ttf" && ext != ".otf"))
        return "";
    return file;
}

}  // namespace wf
