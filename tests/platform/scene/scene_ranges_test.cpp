// Scene files: numbers outside a field's sense are refused with the file, the JSON pointer and
// the allowed range; errors inside included files name the including file.
#include <gtest/gtest.h>

#include <string>

#include "platform/register.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Feeds scene text with bad numbers to the loader and checks that the error names the file, the
// JSON pointer and the allowed range. This helper wraps component text in a scene with one object,
// so a component's own pointer always starts at /objects/0/components/0. The text is spliced in as
// it stands, which lets a caller pass several components separated by commas. The other tests read
// real files that include each other, and put single values through the text parser that shares
// the same field ranges.
std::string one(const std::string& component) {
    return R"({"objects": [{"name": "Thing", "components": [)" + component + "]}]}";
}

TEST(SceneRanges, NumbersOutsideAFieldsSenseAreRefused) {
    registerPlatformComponents();
    // The pointer is relative to the component, and an empty one means the case expects no
    // particular pointer. The reason is a fragment to be found in the message, so only some rows
    // spell out the range. Bounds can be open or closed: a fieldOfView of 180 is refused while
    // 179.5 loads further down, yet a drag of 0 is accepted.
    const struct {
        const char* component;
        const char* pointer;
        const char* reason;
    } cases[] = {
        {R"({"type": "Rigidbody", "mass": 0})", "/mass",
         "0 is out of range: it wants above 0, up to 1e+07"},
        {R"({"type": "Rigidbody", "mass": -5})", "/mass", "-5 is out of range"},
        {R"({"type": "Rigidbody", "mass": 3e38})", "/mass", "3e+38 is out of range"},
        {R"({"type": "Rigidbody", "drag": -1})", "/drag", "it wants from 0 to 1e+06"},
        {R"({"type": "BoxCollider", "size": [2, 0, 2]})", "/size/1",
         "0 is out of range: it wants above 0"},
        {R"({"type": "BoxCollider", "size": [2, 1, -3]})", "/size/2", "-3 is out of range"},
        {R"({"type": "SphereCollider", "radius": 0})", "/radius", "out of range"},
        {R"({"type": "CapsuleCollider", "height": 3e38})", "/height", "out of range"},
        {R"({"type": "CharacterController", "radius": -0.5})", "/radius", "out of range"},
        {R"({"type": "Camera", "fieldOfView": 0})", "/fieldOfView",
         "it wants above 0 and below 180"},
        {R"({"type": "Camera", "fieldOfView": 180})", "/fieldOfView", "out of range"},
        {R"({"type": "Camera", "nearClip": 0})", "/nearClip", "out of range"},
        {R"({"type": "Camera", "farClip": -10})", "/farClip", "out of range"},
        {R"({"type": "SceneLook", "fogDensity": -0.1})", "/fogDensity", "it wants from 0 to 1"},
        {R"({"type": "SceneLook", "fogDensity": 3e38})", "/fogDensity", "out of range"},
        {R"({"type": "Text", "fontSize": 0})", "/fontSize", "it wants above 0, up to 1000"},
        {R"({"type": "Text", "fontSize": -12})", "/fontSize", "out of range"},
        {R"({"type": "Image", "fillAmount": 1.5})", "/fillAmount", "it wants from 0 to 1"},
        {R"({"type": "AudioSource", "volume": 2})", "/volume", "it wants from 0 to 1"},
        {R"({"type": "Light", "ambientShare": -1})", "/ambientShare", "it wants from 0 to 1"},
        {R"({"type": "LoadingBar", "leadShare": 1.01})", "/leadShare", "it wants from 0 to 1"},
        {R"({"type": "RectTransform", "size": [100, -40, 0]})", "/size/1", "out of range"},
        {R"({"type": "PathMover", "speed": -2})", "/speed", "out of range"},
        {R"({"type": "Vehicle", "highSpeedSteerShare": 1.5})", "/highSpeedSteerShare",
         "it wants from 0 to 1"},
        {R"({"type": "Vehicle", "wheelRadius": 0})", "/wheelRadius", "out of range"},
        // NaN and infinity cannot be written in JSON at all.
        {R"({"type": "Rigidbody", "mass": NaN})", "", "malformed JSON"},
        {R"({"type": "Rigidbody", "mass": 1e400})", "", "malformed JSON"},
    };
    for (auto& c : cases) {
        // Adds the component text to any failure below, since all the cases share the same lines.
        SCOPED_TRACE(c.component);
        try {
            parseSceneText(one(c.component), "scenes/t.json", ".");
            // Does not return, so the remaining cases still run after one is wrongly accepted.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(e.file(), "scenes/t.json");
            // For the BoxCollider of size [2, 0, 2] this gives /objects/0/components/0/size/1, the
            // index of the bad element counting from 0.
            std::string pointer =
                *c.pointer ? std::string("/objects/0/components/0") + c.pointer : "";
            // Text that is not valid JSON is checked by file and reason alone.
            if (*c.pointer) {
                EXPECT_EQ(e.pointer(), pointer) << e.what();
            }
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
    }
    // Values inside the ranges load.
    EXPECT_NO_THROW(parseSceneText(one(R"({"type": "Rigidbody", "mass": 12000, "drag": 0},
        {"type": "BoxCollider", "size": [2.5, 3, 12]}, {"type": "Camera", "fieldOfView": 179.5,
        "nearClip": 0.01}, {"type": "Text", "fontSize": 24}, {"type": "AudioSource", "volume": 0})"),
                                   "scenes/t.json", "."));
}

TEST(SceneRanges, AnErrorInAnIncludedFileNamesTheFilesThatIncludedIt) {
    registerPlatformComponents();
    testing::TempDir dir;
    // Include paths are taken from the folder of the file that holds them: levels/a.json is found
    // under scenes, and b.json, named in a.json, under scenes/levels.
    dir.write("scenes/main.json",
              R"({"objects": [{"name": "Root", "children": [{"include": "levels/a.json"}]}]})");
    // The include is the second entry on purpose, so the expected pointer has index 1 and cannot
    // be mistaken for the first object.
    dir.write("scenes/levels/a.json", R"({"objects": [{"name": "A"}, {"include": "b.json"}]})");
    dir.write(
        "scenes/levels/b.json",
        R"({"objects": [{"name": "Bus", "components": [{"type": "Rigidbody", "mass": 0}]}]})");
    try {
        parseSceneFile(dir / "scenes/main.json", dir.path());
        FAIL() << "accepted";
    } catch (const SceneError& e) {
        std::string main = (dir / "scenes/main.json").string();
        std::string a = (dir / "scenes/levels/a.json").string();
        EXPECT_EQ(e.file(), (dir / "scenes/levels/b.json").string());
        // The chain runs from the nearest including file outwards, each with the pointer to its
        // include entry.
        EXPECT_EQ(e.includedFrom(), a + " at /objects/1/include, included from " + main +
                                        " at /objects/0/children/0/include");
        // The pointer after the chain counts inside b.json itself, not in the scene put together
        // from all three files.
        EXPECT_EQ(std::string(e.what()),
                  e.file() + " (included from " + e.includedFrom() +
                      "): /objects/0/components/0/mass: field 'mass' of Rigidbody: 0 is out of "
                      "range: it wants above 0, up to 1e+07");
    }
}

TEST(SceneRanges, TheScriptRunnersValuesMeetTheSameRanges) {
    registerPlatformComponents();
    const FieldDesc* mass = ComponentRegistry::instance().find("Rigidbody")->field("mass");
    // Stops the test here if the field or its range is absent, because mass is dereferenced below.
    ASSERT_TRUE(mass && mass->range);
    FieldValue v;
    std::string error;
    // This parser reports a refusal through its result and the error text, where the scene loader
    // throws. Zero is refused because the lower bound of mass is itself excluded.
    EXPECT_FALSE(parseFieldText(*mass, "0", v, error));
    EXPECT_NE(error.find("it wants above 0"), std::string::npos) << error;
    EXPECT_TRUE(parseFieldText(*mass, "1200", v, error)) << error;
    // The value is read only after a successful parse. 1200 has an exact floating-point form, so
    // the comparison needs no wider tolerance.
    EXPECT_DOUBLE_EQ(v.f, 1200);
}

}  // namespace
}  // namespace wf
