// Window test of the gallery: three species looked at, each its own shape against the sky.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

// Leaves and needles: greener than they are red or blue, and not the sky.
bool foliage(int r, int g, int b) {
    return g > r + 8 && g > b + 8 && b < 120;
}

TEST(WindowShowcase, ThreeSpeciesEachShowTheirOwnShape) {
    fs::path dir = scratch("showcase");
    {
        std::ofstream script(dir / "look.wfs");
        for (const char* s : {"Acacia", "Cypress", "Palm"})
            script << "click /Canvas/Species/" << s << "\nframes 3\nscreenshot "
                   << (dir / (std::string(s) + ".png")).string() << "\n";
    }
    Outcome run =
        runWindowed(dir, "--scene Showcase --script '" + (dir / "look.wfs").string() + "'");
    SKIP_WITHOUT_GL(run);
    ASSERT_EQ(run.rc, 0) << run.err;
    Shot acacia, cypress, palm;
    ASSERT_TRUE(acacia.load(dir / "Acacia.png"));
    ASSERT_TRUE(cypress.load(dir / "Cypress.png"));
    ASSERT_TRUE(palm.load(dir / "Palm.png"));

    // Above the horizon: the acacia's flat crown spans the picture, the cypress is one narrow
    // column in the middle, the palm's fronds spread from the top of its trunk.
    double acaciaWide = acacia.shareWhere(foliage, 0.2, 0.08, 0.8, 0.28);
    double cypressWide = cypress.shareWhere(foliage, 0.2, 0.15, 0.8, 0.35);
    double cypressMiddle = cypress.shareWhere(foliage, 0.48, 0.2, 0.52, 0.5);
    double cypressSide = cypress.shareWhere(foliage, 0.3, 0.2, 0.4, 0.38);
    double palmTop = palm.shareWhere(foliage, 0.35, 0.1, 0.65, 0.35);
    EXPECT_GT(acaciaWide, 0.4) << "the acacia's crown";
    EXPECT_LT(cypressWide, 0.2) << "the cypress is slender";
    EXPECT_GT(cypressMiddle, 0.8) << "the cypress's column";
    EXPECT_LT(cypressSide, 0.02) << "sky beside the cypress";
    EXPECT_GT(palmTop, 0.15) << "the palm's fronds";
    EXPECT_LT(palmTop, acacia.shareWhere(foliage, 0.35, 0.1, 0.65, 0.35)) << "fronds, not a crown";
}

}  // namespace
