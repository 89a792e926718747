// Scene files end to end: parse, validate, build dormant objects, adopt them into an engine; and
// every kind of bad file, each naming the file, the JSON pointer and the reason.
#include "platform/scene/scene_loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_data.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

// Names carry a "Scene" prefix: the registry is process-wide and other suites register their own.
struct SceneTestSound : Component {
    // The string a scene file puts under "type" to ask for this component. The loader's errors use
    // it too, as in "object '/Canvas' has no SceneTestSound", so renaming it breaks the JSON and
    // the expected messages below.
    static constexpr const char* kTypeName = "SceneTestSound";
    float volume = 1;
    // Ties each JSON key to a member. A key that is not described here is rejected as an unknown
    // field, so a new member stays out of reach of scene files until it gets a line here.
    static void describe(Describe<SceneTestSound>& d) {
        d.field("volume", &SceneTestSound::volume);
    }
};

// Derived from SceneTestSound so the tests can check two things: a reference to the base type
// accepts it, and a scene may set both its own fields and the inherited ones.
struct SceneTestLoudSound : SceneTestSound {
    static constexpr const char* kTypeName = "SceneTestLoudSound";
    int boost = 0;
    static void describe(Describe<SceneTestLoudSound>& d) {
        // base<SceneTestSound>() brings in the inherited fields. Without it the "volume": 0.75
        // that kPanelsPart gives this type would be an unknown field.
        d.base<SceneTestSound>().field("boost", &SceneTestLoudSound::boost);
    }
};

struct SceneTestShape : Component {
    static constexpr const char* kTypeName = "SceneTestShape";
    // The pure virtual method makes the type abstract. It is registered all the same, so the
    // AbstractComponentType case gets "is abstract" and not "unknown component type".
    virtual float area() const = 0;
    static void describe(Describe<SceneTestShape>&) {}
};

// Has one field of each kind the tests feed through JSON: single values, a vector, a colour, three
// sorts of list, references to an object and to a component, and tables of both. Most of the
// bad-value cases further down aim at one of these fields.
struct SceneTestHolder : Behaviour {
    static constexpr const char* kTypeName = "SceneTestHolder";
    bool flag = false;
    int count = 0;
    float speed = 1;
    std::string label;
    Vec3 offset;
    Color tint;
    std::vector<int> amounts;
    std::vector<float> weights;
    std::vector<std::string> words;
    Ref<SceneObject> target;
    Ref<SceneTestSound> sound;
    Table<SceneObject> panels;
    Table<SceneTestSound> sounds;
    // Counts awake() calls, which shows whether an object is still dormant (0) or has been adopted
    // (1). Neither counter is described below, so scene files cannot set them.
    int awakes = 0;
    int pings = 0;

    void awake() override { ++awakes; }
    void ping() { ++pings; }

    // Describes thirteen fields and one handler. The handler is no field, which is why the parse
    // test expects 13 entries for a component that sets everything. Adding a field here and to
    // kMainScene changes that number.
    static void describe(Describe<SceneTestHolder>& d) {
        d.field("flag", &SceneTestHolder::flag)
            .field("count", &SceneTestHolder::count)
            .field("speed", &SceneTestHolder::speed)
            .field("label", &SceneTestHolder::label)
            .field("offset", &SceneTestHolder::offset)
            .field("tint", &SceneTestHolder::tint)
            .field("amounts", &SceneTestHolder::amounts)
            .field("weights", &SceneTestHolder::weights)
            .field("words", &SceneTestHolder::words)
            .field("target", &SceneTestHolder::target)
            .field("sound", &SceneTestHolder::sound)
            .field("panels", &SceneTestHolder::panels)
            .field("sounds", &SceneTestHolder::sounds)
            .handler("ping", &SceneTestHolder::ping);
    }
};

void registerTestTypes() {
    // A function-local static runs its initialiser on the first call only, so each type is
    // registered once per process however many tests call this. Every test that parses components
    // calls it first, which lets a test run alone or in any order.
    static const bool once = [] {
        registerComponent<SceneTestSound>();
        registerComponent<SceneTestLoudSound>();
        registerComponent<SceneTestShape>();
        registerComponent<SceneTestHolder>();
        return true;
    }();
    (void)once;
}

using testing::TempDir;

void writeFile(const fs::path& path, const std::string& text) {
    // The keys in a Files map may name folders that do not exist yet, such as scenes/parts, and an
    // ofstream does not create them.
    fs::create_directories(path.parent_path());
    // Binary mode keeps "\n" as a single byte on every platform, so the text on disk is the text
    // in the test.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Throwing here makes a failed setup show up as itself, and not as a puzzling "cannot read the
    // file" from the loader.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Files by path relative to the content folder.
using Files = std::map<std::string, std::string>;

void writeFiles(const fs::path& content, const Files& files) {
    // A key may climb out of the folder: "../outside.json" is written beside the content folder,
    // which the IncludeEscapes case relies on.
    for (auto& [rel, text] : files) writeFile(content / rel, text);
}

// `n` objects each inside the one before; the innermost gets `innermostChildren` as children.
std::string chain(int n, const std::string& innermostChildren = "") {
    // The text is built from both ends: `open` grows at its end while `close` grows at its front,
    // so the brackets nest properly. For n = 2, `open` ends in {"name": "L2" and `close` is "}]}",
    // which closes L2, then L1's list, then L1.
    std::string open, close;
    for (int i = 1; i <= n; ++i) {
        open += R"({"name": "L)" + std::to_string(i) + "\"";
        if (i < n) {
            open += R"(, "children": [)";
            // Goes in front of the closers gathered so far, because a deeper level has to be
            // closed before the ones around it.
            close = "]}" + close;
        } else if (!innermostChildren.empty()) {
            // The innermost list is opened and closed right here, so only the object's own brace
            // is left for `close`.
            open += R"(, "children": [)" + innermostChildren + "]";
            close = "}" + close;
        } else {
            close = "}" + close;
        }
    }
    return R"({"objects": [)" + open + close + "]}";
}

// The JSON pointer of the object at a given level of chain(), counted from 1. The loop starts at 1
// because "/objects/0" already is level 1: 3 gives "/objects/0/children/0/children/0".
std::string childPointer(int levels) {
    std::string p = "/objects/0";
    for (int i = 1; i < levels; ++i) p += "/children/0";
    return p;
}

// A scene with one holder on /Holder and a few targets under /Canvas; `fields` goes into the
// holder's component.
std::string holderScene(const std::string& fields) {
    // `fields` lands right after a comma, so it must hold at least one "key": value pair or the
    // JSON is malformed. In pre-order the nodes are Holder 0, Canvas 1, the two Btn 2 and 3, and
    // Speaker 4. The equal Btn names are there to make "/Canvas/Btn" ambiguous.
    return R"({"objects": [
  {"name": "Holder", "components": [{"type": "SceneTestHolder", )" +
           fields + R"(}]},
  {"name": "Canvas", "children": [
    {"name": "Btn"}, {"name": "Btn"},
    {"name": "Speaker", "components": [{"type": "SceneTestSound"}]}
  ]}
]})";
}

template <class F>
std::string missingContentText(F&& access) {
    // Only MissingContent is caught; other exceptions go on and fail the test. If nothing is
    // thrown the fallback text comes back, so the caller's search for a field name fails and
    // prints a readable reason.
    try {
        access();
    } catch (const MissingContent& e) {
        return e.what();
    }
    return "(no MissingContent thrown)";
}

// --- a valid scene, end to end ---

const char* kMainScene = R"({
  "scene": "Main",
  "objects": [
    {"name": "Manager", "keepAlive": true, "tag": "GameController",
     "components": [{"type": "SceneTestHolder",
        "flag": true, "count": -2147483648, "speed": 2.5, "label": "hello",
        "offset": [1, 2, 3], "tint": "#FF8000", "amounts": [1, 2, 2147483647],
        "weights": [0.5, -1], "words": ["a", "b"],
        "target": "/Canvas/PanelB", "sound": "/Canvas/Speaker",
        "panels": ["/Canvas/PanelA", null, "/Canvas/PanelB"],
        "sounds": ["/Canvas/Speaker", "/Canvas/Plain"]}]},
    {"name": "Canvas", "position": [10, 0, -5], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "children": [
       {"name": "PanelA", "active": false},
       {"include": "parts/panels.json"},
       {"name": "Plain", "components": [{"type": "SceneTestSound", "volume": 0.25}]}
     ]}
  ]
})";

// Included by kMainScene in the middle of Canvas's children, so its four roots become children of
// Canvas, between PanelA and Plain. That is why the main scene can refer to "/Canvas/PanelB" and
// "/Canvas/Speaker", which are written only here.
const char* kPanelsPart = R"({"objects": [
  {"name": "PanelB", "children": [{"name": "Label", "tag": "Caption"}]},
  {"name": "Speaker", "components": [
     {"type": "SceneTestLoudSound", "volume": 0.75, "boost": 3, "enabled": false},
     {"type": "SceneTestHolder", "tint": [0.5, 0.25, 0], "target": null,
      "sound": null, "panels": [], "offset": [-1.5, 0, 1e3]}]},
  {"name": "Dup"}, {"name": "Dup"}
]})";

TEST(SceneLoader, ParsesTreeInPreOrderWithIncludesSpliced) {
    registerTestTypes();
    TempDir dir;
    writeFiles(dir.path(),
               {{"scenes/main.json", kMainScene}, {"scenes/parts/panels.json", kPanelsPart}});
    SceneData data = parseSceneFile(dir.path() / "scenes/main.json", dir.path());

    EXPECT_EQ(data.name, "Main");
    EXPECT_EQ(data.file, dir.path() / "scenes/main.json");
    std::vector<std::string> names;
    std::vector<int> parents;
    for (auto& n : data.nodes) {
        names.push_back(n.name);
        parents.push_back(n.parent);
    }
    // Pre-order means a parent, then its whole subtree, then the next sibling. Label (4) therefore
    // comes before Speaker (5), and Plain, written after the include, comes last at 8. The include
    // itself leaves no node behind.
    EXPECT_EQ(names, (std::vector<std::string>{"Manager", "Canvas", "PanelA", "PanelB", "Label",
                                               "Speaker", "Dup", "Dup", "Plain"}));
    // Parents are indexes into the same list, with -1 for a root. Label's parent is 3 (PanelB);
    // the included roots have 1 (Canvas), just like the children written in the main file.
    EXPECT_EQ(parents, (std::vector<int>{-1, -1, 1, 1, 3, 1, 1, 1, 1}));
    EXPECT_EQ(data.roots, (std::vector<int>{0, 1}));
    // Index 4 is left out because Label is a child of PanelB and not of Canvas. The order is that
    // of the file, with the include's objects in the place of the include.
    EXPECT_EQ(data.nodes[1].children, (std::vector<int>{2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(data.nodes[3].children, (std::vector<int>{4}));

    const auto& holder = data.nodes[0].components.at(0);
    // Compares addresses: the parsed component has to point at the registered type description
    // itself, not at an equal copy.
    EXPECT_EQ(holder.type, &typeOf<SceneTestHolder>());
    ASSERT_EQ(holder.fields.size(), 13u);
    // Reference fields hold node indexes; null entries are -1.
    auto refsOf = [&](const std::string& field) {
        for (auto& f : holder.fields)
            if (f.desc->name == field) return f.refs;
        // Neither a node index nor the -1 of a null entry can be -100, so a field that was not
        // parsed at all fails the comparisons below and cannot pass for an empty or null one.
        return std::vector<int>{-100};
    };
    EXPECT_EQ(refsOf("target"), (std::vector<int>{3}));
    EXPECT_EQ(refsOf("sound"), (std::vector<int>{5}));
    // The null keeps its place in the middle. Dropping it would move PanelB from slot 1 + 1 to
    // slot 1, and code that reads the table by position would get the wrong panel.
    EXPECT_EQ(refsOf("panels"), (std::vector<int>{2, -1, 3}));
    EXPECT_EQ(refsOf("sounds"), (std::vector<int>{5, 8}));
}

TEST(SceneLoader, SceneNameDefaultsToFileStem) {
    registerTestTypes();
    TempDir dir;
    // Nothing is written to disk: the text is passed in, and the path only supplies the name, here
    // "Startup" from Startup.json.
    SceneData data =
        parseSceneText(R"({"objects": []})", dir.path() / "scenes/Startup.json", dir.path());
    EXPECT_EQ(data.name, "Startup");
    EXPECT_TRUE(data.nodes.empty());
    EXPECT_TRUE(data.roots.empty());

    // With no nodes there is no work, so the first step must already report the end, and progress
    // must be 1 even though the total it is measured against is zero.
    SceneBuilder builder(std::make_shared<SceneData>(data));
    EXPECT_TRUE(builder.step(1));
    EXPECT_FLOAT_EQ(builder.progress(), 1.0f);
    EXPECT_TRUE(builder.takeRoots().empty());
}

TEST(SceneLoader, BuildsDormantTreeThatAdoptsIntoEngine) {
    registerTestTypes();
    TempDir dir;
    writeFiles(dir.path(),
               {{"scenes/main.json", kMainScene}, {"scenes/parts/panels.json", kPanelsPart}});
    auto data =
        std::make_shared<SceneData>(parseSceneFile(dir.path() / "scenes/main.json", dir.path()));

    SceneBuilder builder(data);
    // The nine nodes make eighteen units of work, nine to make and nine to wire. The budget is far
    // above that, so one call finishes the build.
    EXPECT_TRUE(builder.step(1 << 30));
    auto roots = builder.takeRoots();
    ASSERT_EQ(roots.size(), 2u);
    // A plain pointer into a tree that `roots` still owns. It is used for the dormant checks only;
    // after adoption the objects are looked up again through the engine.
    auto* dormant = roots[0]->get<SceneTestHolder>();
    ASSERT_NE(dormant, nullptr);
    EXPECT_EQ(roots[0]->engine(), nullptr);
    EXPECT_EQ(dormant->awakes, 0) << "built objects must stay dormant until adopted";

    Engine engine(EngineOptions{dir.path()});
    // Hands the ownership of the trees to the engine and wakes them, which is what takes `awakes`
    // from 0 to 1. The `roots` list must not be used after the move.
    engine.adopt(std::move(roots));

    SceneObject* manager = engine.find("/Manager");
    SceneObject* canvas = engine.find("/Canvas");
    // PanelA is inactive in the file, and find() still has to return it: an absolute path reaches
    // inactive objects too.
    SceneObject* panelA = engine.find("/Canvas/PanelA");
    SceneObject* panelB = engine.find("/Canvas/PanelB");
    SceneObject* label = engine.find("/Canvas/PanelB/Label");
    SceneObject* speaker = engine.find("/Canvas/Speaker");
    SceneObject* plain = engine.find("/Canvas/Plain");
    // Checks every pointer before the first use, since the lines below dereference them freely and
    // a null would end the whole test run instead of failing one test.
    for (SceneObject* o : {manager, canvas, panelA, panelB, label, speaker, plain})
        ASSERT_NE(o, nullptr);

    EXPECT_EQ(manager->tag(), "GameController");
    EXPECT_TRUE(manager->keepAlive());
    EXPECT_FALSE(canvas->keepAlive());
    EXPECT_EQ(label->tag(), "Caption");
    // Canvas has no "tag" in the file, so this is the default for a missing key, as is the scale
    // of 1 expected for Label below.
    EXPECT_EQ(canvas->tag(), "Untagged");
    EXPECT_FALSE(panelA->activeSelf());
    EXPECT_TRUE(panelB->activeSelf());
    // PanelA, the four objects from the include and Plain.
    EXPECT_EQ(canvas->childCount(), 6);
    EXPECT_EQ(canvas->localPosition(), (Vec3{10, 0, -5}));
    // The file gives Euler angles while the object keeps a quaternion, so the comparison allows
    // for rounding.
    EXPECT_TRUE(nearlyEqual(canvas->localRotation(), Quat::euler({0, 90, 0})));
    EXPECT_EQ(canvas->localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(label->localScale(), (Vec3{1, 1, 1}));

    auto* h = manager->get<SceneTestHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->awakes, 1);
    EXPECT_TRUE(h->enabled());
    EXPECT_TRUE(h->flag);
    // The lowest int, and INT_MAX in `amounts` below, are the last values accepted. One step
    // further on either side is an error, as the IntBelowRange and IntAboveRange cases check.
    EXPECT_EQ(h->count, INT_MIN);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "hello");
    EXPECT_EQ(h->offset, (Vec3{1, 2, 3}));
    // "#FF8000" splits into FF, 80 and 00, that is 255, 128 and 0, each divided by 255. Six digits
    // carry no alpha, so it becomes 1.
    EXPECT_EQ(h->tint, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(h->amounts, (std::vector<int>{1, 2, INT_MAX}));
    EXPECT_EQ(h->weights, (std::vector<float>{0.5f, -1}));
    EXPECT_EQ(h->words, (std::vector<std::string>{"a", "b"}));

    // References point at the very objects and components the paths name.
    EXPECT_EQ(h->target.get(), panelB);
    auto* loud = speaker->get<SceneTestLoudSound>();
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(h->sound.get(), loud) << "a derived component satisfies a base reference";
    EXPECT_FLOAT_EQ(loud->volume, 0.75f);
    EXPECT_EQ(loud->boost, 3);
    EXPECT_FALSE(loud->enabled());
    ASSERT_EQ(h->panels.size(), 3);
    EXPECT_EQ(h->panels.tryGet(0), panelA);
    // tryGet() gives null for an empty slot, whereas operator[] on the same slot throws
    // MissingContent, as checked at the end of this test.
    EXPECT_EQ(h->panels.tryGet(1), nullptr);
    EXPECT_EQ(&h->panels[2], panelB);
    ASSERT_EQ(h->sounds.size(), 2);
    EXPECT_EQ(&h->sounds[0], loud);
    EXPECT_EQ(&h->sounds[1], plain->get<SceneTestSound>());
    EXPECT_FLOAT_EQ(h->sounds[1].volume, 0.25f);

    // The second holder, from the include: explicit nulls and an empty table.
    auto* h2 = speaker->get<SceneTestHolder>();
    ASSERT_NE(h2, nullptr);
    // Three channels are enough for a colour list; alpha becomes 1 here too.
    EXPECT_EQ(h2->tint, (Color{0.5f, 0.25f, 0, 1}));
    EXPECT_EQ(h2->offset, (Vec3{-1.5f, 0, 1000}));
    EXPECT_EQ(h2->target.get(), nullptr);
    EXPECT_EQ(h2->sound.get(), nullptr);
    EXPECT_EQ(h2->panels.size(), 0);

    // Built components are labelled, so the game's own access names where content is missing.
    std::string missing = missingContentText([&] { (void)h->panels[5]; });
    // Three ways to hit missing content: an index past the end (5 in a table of 3), a slot that is
    // null in the file, and a null reference that is dereferenced. The text has to name the
    // component type and the field, plus the index for a table.
    EXPECT_NE(missing.find("SceneTestHolder.panels[5]"), std::string::npos) << missing;
    missing = missingContentText([&] { (void)h->panels[1]; });
    EXPECT_NE(missing.find("SceneTestHolder.panels[1]"), std::string::npos) << missing;
    missing = missingContentText([&] { (void)h2->sound->volume; });
    EXPECT_NE(missing.find("SceneTestHolder.sound"), std::string::npos) << missing;
}

TEST(SceneLoader, DuplicateSiblingNamesAreFineUntilReferenced) {
    registerTestTypes();
    TempDir dir;
    // The scene holds two objects at "/Canvas/Btn", yet it parses because its one reference goes
    // to Speaker. The AmbiguousReference case below takes the same scene and does refer to Btn.
    SceneData data = parseSceneText(holderScene(R"("target": "/Canvas/Speaker")"),
                                    dir.path() / "scenes/dups.json", dir.path());
    ASSERT_EQ(data.nodes.size(), 5u);
    EXPECT_EQ(data.nodes[2].name, "Btn");
    EXPECT_EQ(data.nodes[3].name, "Btn");
}

TEST(SceneLoader, NestingLimitCountsIncludesAsLevels) {
    registerTestTypes();
    TempDir dir;
    fs::path scenes = dir.path() / "scenes";
    writeFile(scenes / "leaf.json", R"({"objects": [{"name": "Leaf"}]})");
    // 32 objects deep is the limit itself.
    EXPECT_EQ(parseSceneText(chain(kMaxSceneDepth), scenes / "a.json", dir.path()).nodes.size(),
              size_t(kMaxSceneDepth));
    // 30 objects, the include as level 31, its object at 32.
    SceneData data =
        parseSceneText(chain(30, R"({"include": "leaf.json"})"), scenes / "b.json", dir.path());
    // Thirty objects from the chain plus Leaf. The include uses up a level of depth but adds no
    // node.
    ASSERT_EQ(data.nodes.size(), 31u);
    EXPECT_EQ(data.nodes.back().name, "Leaf");
    // Index 29 is L30, the innermost object of the chain, since the indexes start at 0.
    EXPECT_EQ(data.nodes.back().parent, 29);
}

// --- bad files ---

struct BadCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and no
    // two rows may share one.
    std::string label;
    Files files;          // relative to the content folder; the scene is scenes/main.json
    std::string file;     // what the error's file must end with
    // Empty when the problem concerns the file as a whole, such as malformed JSON, an unreadable
    // file or a missing "objects" list.
    std::string pointer;  // exact
    std::string reason;   // fragment
};

std::vector<BadCase> badCases() {
    const std::string main = "scenes/main.json";
    // Builds the common row: a single scene file that is itself at fault, so the expected file is
    // always scenes/main.json.
    auto one = [&](std::string label, std::string text, std::string pointer, std::string reason) {
        return BadCase{std::move(label),
                       {{main, std::move(text)}},
                       main,
                       std::move(pointer),
                       std::move(reason)};
    };
    // Holder is the first object of holderScene() and has one component, so this is the start of
    // the pointer for every row built on that scene.
    const std::string c0 = "/objects/0/components/0";
    // Columns count from 1: in MalformedJson the second line is two spaces and {"name": "A",} so
    // the stray brace sits at column 16. DeepJson has 100000 open brackets, and the error must
    // come at the first one past the limit of 128, at column 129. In tables and lists the
    // pointer's last number counts null entries too, so in BrokenReferenceInTable "/Holder/x" is
    // at 2.
    std::vector<BadCase> cases = {
        one("MalformedJson", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "",
            "malformed JSON at line 2, column 16: unexpected '}'"),
        one("TruncatedJson", "{\"objects\": [\n", "", "malformed JSON at line 2, column 1"),
        one("HugeNumber", holderScene(R"("speed": 1e400)"), c0 + "/speed",
            "malformed JSON: number overflow"),
        one("DuplicateKey", R"({"objects": [{"name": "A", "name": "B"}]})", "/objects/0/name",
            "duplicate key 'name'"),
        one("DeepJson", std::string(100000, '['), "",
            "JSON nested deeper than 128 levels at line 1, column 129"),
        one("NotAnObject", "[]", "", "a scene file wants an object with 'objects', got a list"),
        one("NoObjects", R"({"scene": "X"})", "", "needs an 'objects' list"),
        one("UnknownTopKey", R"({"objects": [], "objcts": []})", "/objcts", "unknown key 'objcts'"),
        one("ObjectsNotList", R"({"objects": {}})", "/objects",
            "'objects' wants a list of objects, got an object"),
        one("ChildrenNotList", R"({"objects": [{"name": "A", "children": "B"}]})",
            "/objects/0/children", "'children' wants a list of objects, got a string"),
        one("NodeNotObject", R"({"objects": [3]})", "/objects/0",
            "an entry of 'objects' wants an object or an include, got a number"),
        one("UnknownNodeKey", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
            "/objects/0/positon", "unknown key 'positon'"),
        one("MissingName", R"({"objects": [{"name": "A"}, {"tag": "B"}]})", "/objects/1",
            "an object needs a 'name'"),
        one("EmptyName", R"({"objects": [{"name": ""}]})", "/objects/0/name",
            "'name' wants a non-empty string without '/'"),
        one("SlashInName", R"({"objects": [{"name": "A/B"}]})", "/objects/0/name", "without '/'"),
        one("ActiveNotBool", R"({"objects": [{"name": "A", "active": "yes"}]})",
            "/objects/0/active", "'active' wants a boolean, got a string"),
        one("PositionTooShort", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
            "/objects/0/position", "'position' wants a vector [x, y, z], got a list of 2"),
        one("ScaleEntryNotNumber", R"({"objects": [{"name": "A", "scale": [1, "2", 3]}]})",
            "/objects/0/scale/1", "'scale' wants a vector [x, y, z], got a string"),
        one("UnknownComponentType",
            R"({"objects": [{"name": "A", "components": [{"type": "SceneTestHoldr"}]}]})",
            c0 + "/type", "unknown component type 'SceneTestHoldr'"),
        one("AbstractComponentType",
            R"({"objects": [{"name": "A", "components": [{"type": "SceneTestShape"}]}]})",
            c0 + "/type", "'SceneTestShape' is abstract"),
        one("ComponentWithoutType", R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})",
            c0, "a component needs a 'type'"),
        one("EnabledNotBool", holderScene(R"("enabled": 0)"), c0 + "/enabled",
            "'enabled' wants a boolean, got a number"),
        one("UnknownField", holderScene(R"("count": 1, "cont": 2)"), c0 + "/cont",
            "unknown field 'cont' of SceneTestHolder"),
        one("UnknownFieldOfDerivedType",
            R"({"objects": [{"name": "A", "components": [
                 {"type": "SceneTestLoudSound", "volume": 1, "bost": 2}]}]})",
            c0 + "/bost", "unknown field 'bost' of SceneTestLoudSound"),
        one("IntGivenString", holderScene(R"("count": "3")"), c0 + "/count",
            "field 'count' of SceneTestHolder wants an integer, got a string"),
        one("IntGivenFraction", holderScene(R"("count": 2.5)"), c0 + "/count",
            "field 'count' of SceneTestHolder wants an integer, got 2.5"),
        one("IntAboveRange", holderScene(R"("count": 2147483648)"), c0 + "/count",
            "2147483648 is out of range for an integer"),
        one("IntBelowRange", holderScene(R"("count": -2147483649)"), c0 + "/count",
            "-2147483649 is out of range for an integer"),
        one("IntListEntry", holderScene(R"("amounts": [1, "two"])"), c0 + "/amounts/1",
            "wants a list of integers, got a string in the list"),
        one("BoolGivenNumber", holderScene(R"("flag": 1)"), c0 + "/flag",
            "wants a boolean, got a number"),
        one("FloatTooLarge", holderScene(R"("speed": 1e39)"), c0 + "/speed",
            "out of range for a number"),
        one("FloatListGivenNumber", holderScene(R"("weights": 1)"), c0 + "/weights",
            "wants a list of numbers, got a number"),
        one("StringListEntry", holderScene(R"("words": ["a", null])"), c0 + "/words/1",
            "wants a list of strings, got null in the list"),
        one("ColourBadHex", holderScene(R"("tint": "#12345g")"), c0 + "/tint", "got '#12345g'"),
        one("ColourChannelOutOfRange", holderScene(R"("tint": [1, 2, 0])"), c0 + "/tint/1",
            "colour channels go from 0 to 1, got 2"),
        one("ColourTooLong", holderScene(R"("tint": [1, 1, 1, 1, 1])"), c0 + "/tint",
            "got a list of 5"),
        one("TableGivenNumber", holderScene(R"("panels": 3)"), c0 + "/panels",
            "field 'panels' of SceneTestHolder wants a list of object paths, got a number"),
        one("RefGivenList", holderScene(R"("target": ["/Canvas"])"), c0 + "/target",
            "wants an object path or null, got a list"),
        one("RelativeReference", holderScene(R"("target": "Canvas/Btn")"), c0 + "/target",
            "wants an absolute object path"),
        one("BrokenReference", holderScene(R"("target": "/Canvas/Nope")"), c0 + "/target",
            "broken reference '/Canvas/Nope': no such object"),
        one("BrokenReferenceInTable", holderScene(R"("panels": ["/Canvas", null, "/Holder/x"])"),
            c0 + "/panels/2", "broken reference '/Holder/x': no such object"),
        one("AmbiguousReference", holderScene(R"("panels": ["/Canvas/Speaker", "/Canvas/Btn"])"),
            c0 + "/panels/1", "ambiguous reference '/Canvas/Btn': 2 objects have that path"),
        one("ComponentRefWithoutComponent", holderScene(R"("sound": "/Canvas")"), c0 + "/sound",
            "object '/Canvas' has no SceneTestSound"),
        one("ComponentTableWithoutComponent",
            holderScene(R"("sounds": [null, "/Canvas/Speaker", "/Holder"])"), c0 + "/sounds/2",
            "object '/Holder' has no SceneTestSound"),
        one("KeepAliveOnChild",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "keepAlive": true}]}]})",
            "/objects/0/children/0/keepAlive", "keepAlive is only allowed on root objects"),
        one("NestingTooDeep", chain(kMaxSceneDepth + 1), childPointer(kMaxSceneDepth + 1),
            "nesting deeper than 32 levels"),
        one("IncludeMissing", R"({"objects": [{"include": "parts/none.json"}]})",
            "/objects/0/include", "cannot read include 'parts/none.json'"),
        one("IncludeWithOtherKeys", R"({"objects": [{"include": "x.json", "name": "A"}]})",
            "/objects/0/name", "unknown key 'name' beside 'include'"),
        one("IncludeSelf",
            R"({"objects": [{"name": "A", "children": [{"include": "main.json"}]}]})",
            "/objects/0/children/0/include", "include cycle: main.json -> main.json"),
        one("IncludeAbsolutePath", R"({"objects": [{"include": "/etc/hostname"}]})",
            "/objects/0/include", "include escapes the content folder"),
    };
    // Cases that need more than the scene file itself, or not even that.
    cases.push_back(BadCase{"MissingFile", {}, main, "", "cannot read the file"});
    // From scenes/ the path climbs twice, once to the content folder and once out of it. The
    // target is a readable, valid file, so the error can only come from the check on the folder
    // and not from a failed read.
    cases.push_back(BadCase{"IncludeEscapes",
                            {{main, R"({"objects": [{"include": "../../outside.json"}]})"},
                             {"../outside.json", R"({"objects": []})"}},
                            main,
                            "/objects/0/include",
                            "include escapes the content folder"});
    // The error belongs to the file whose include closes the loop, here the second entry of
    // b.json. The chain in the message begins at a.json because main.json leads to the loop but is
    // not part of it.
    cases.push_back(
        BadCase{"IncludeCycle",
                {{main, R"({"objects": [{"include": "a.json"}]})"},
                 {"scenes/a.json", R"({"objects": [{"include": "b.json"}]})"},
                 {"scenes/b.json", R"({"objects": [{"name": "B"}, {"include": "a.json"}]})"}},
                "scenes/b.json",
                "/objects/1/include",
                "include cycle: a.json -> b.json -> a.json"});
    // The pointer counts from the top of bad.json, where the mistake is to be found, and not from
    // the place under Root where its objects would be spliced in.
    cases.push_back(BadCase{
        "ErrorInsideInclude",
        {{main, R"({"objects": [{"name": "Root", "children": [{"include": "parts/bad.json"}]}]})"},
         {"scenes/parts/bad.json",
          R"({"objects": [{"name": "Ok"},
                          {"name": "Bad", "components": [
                              {"type": "SceneTestHolder", "cont": 1}]}]})"}},
        "scenes/parts/bad.json",
        "/objects/1/components/0/cont",
        "unknown field 'cont' of SceneTestHolder"});
    // The third line is three spaces and "nul]", so the bracket stands at column 7, where the
    // second "l" of null was due. Blank lines count as lines.
    cases.push_back(BadCase{"MalformedInclude",
                            {{main, R"({"objects": [{"include": "parts/broken.json"}]})"},
                             {"scenes/parts/broken.json", "{\"objects\": [\n\n   nul]}"}},
                            "scenes/parts/broken.json",
                            "",
                            "malformed JSON at line 3, column 7: invalid literal"});
    // "/X" is an object of main.json, and the reference to it from refs.json is accepted: paths
    // are resolved against the whole scene once the includes are in. Only "/Y" fails, and the
    // error still names refs.json, where it is written.
    cases.push_back(BadCase{"BrokenReferenceInsideInclude",
                            {{main, R"({"objects": [{"name": "X"}, {"include": "refs.json"}]})"},
                             {"scenes/refs.json",
                              R"({"objects": [{"name": "R", "components": [
                                   {"type": "SceneTestHolder", "panels": ["/X", "/Y"]}]}]})"}},
                            "scenes/refs.json",
                            "/objects/0/components/0/panels/1",
                            "broken reference '/Y': no such object"});
    // The include stands at the top level of main.json, so K would be a root of the scene, and
    // keepAlive is refused even so. The flag has to be written in the scene file itself.
    cases.push_back(
        BadCase{"KeepAliveOnIncludedRoot",
                {{main, R"({"objects": [{"include": "kept.json"}]})"},
                 {"scenes/kept.json", R"({"objects": [{"name": "K", "keepAlive": true}]})"}},
                "scenes/kept.json",
                "/objects/0/keepAlive",
                "keepAlive is only allowed on root objects"});
    // "scene" is a valid key at the top of a scene file, as kMainScene shows, but an included file
    // may not name a scene.
    cases.push_back(BadCase{"IncludedFileShape",
                            {{main, R"({"objects": [{"include": "shape.json"}]})"},
                             {"scenes/shape.json", R"({"scene": "S", "objects": []})"}},
                            "scenes/shape.json",
                            "/scene",
                            "unknown key 'scene'"});
    // One level more than the include that NestingLimitCountsIncludesAsLevels accepts: 31 objects,
    // the include as level 32 and TooDeep at 33. The error names the object in deep.json and not
    // the include.
    cases.push_back(BadCase{"NestingTooDeepThroughInclude",
                            {{main, chain(kMaxSceneDepth - 1, R"({"include": "deep.json"})")},
                             {"scenes/deep.json", R"({"objects": [{"name": "TooDeep"}]})"}},
                            "scenes/deep.json",
                            "/objects/0",
                            "nesting deeper than 32 levels"});
    return cases;
}

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.label;
}

class SceneLoaderErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(SceneLoaderErrors, NamesFilePointerAndReason) {
    registerTestTypes();
    const BadCase& c = GetParam();
    TempDir root;
    // The content folder sits one level down, so "../outside.json" exists but is outside it.
    fs::path content = root.path() / "content";
    // Made even when the row has no files, so that MissingFile tests an absent scene file in a
    // folder that does exist.
    fs::create_directories(content / "scenes");
    writeFiles(content, c.files);
    try {
        SceneData data = parseSceneFile(content / "scenes/main.json", content);
        FAIL() << "no SceneError; parsed " << data.nodes.size() << " nodes";
    } catch (const SceneError& e) {
        // Only the end is compared, because the start is the temporary folder, which differs from
        // run to run.
        EXPECT_TRUE(e.file().ends_with(c.file)) << e.what();
        EXPECT_EQ(e.pointer(), c.pointer) << e.what();
        EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        // An error inside an included file also names the file that included it.
        bool included = !e.file().ends_with("scenes/main.json");
        EXPECT_EQ(e.includedFrom().empty(), !included) << e.what();
        std::string expected = e.file() +
                               (included ? " (included from " + e.includedFrom() + ")" : "") +
                               ": " + (c.pointer.empty() ? "" : c.pointer + ": ") + e.reason();
        EXPECT_EQ(std::string(e.what()), expected);
    }
}

// badCases() runs while gtest sets up its tests, before any test body, so the table must not
// depend on registered components or temporary folders. The last argument turns each row's label
// into its test name.
INSTANTIATE_TEST_SUITE_P(SceneFiles, SceneLoaderErrors, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return info.param.label; });

TEST(SceneError, MessageJoinsFilePointerAndReason) {
    EXPECT_STREQ(SceneError("a.json", "/objects/0", "bad").what(), "a.json: /objects/0: bad");
    EXPECT_STREQ(SceneError("a.json", "", "bad").what(), "a.json: bad");
    SceneError e("f", "/p", "r");
    EXPECT_EQ(e.file(), "f");
    EXPECT_EQ(e.pointer(), "/p");
    EXPECT_EQ(e.reason(), "r");
}

// --- the scene list ---

TEST(SceneList, ReadsNamesInOrder) {
    TempDir dir;
    writeFile(dir.path() / "scenes/scenes.json",
              R"({"scenes": ["Startup", "MainMenu", "GamePlay"]})");
    // The order is part of the result, so this compares the whole list and not just its contents.
    EXPECT_EQ(readSceneList(dir.path()),
              (std::vector<std::string>{"Startup", "MainMenu", "GamePlay"}));
}

struct BadList {
    std::string label;
    std::string text;  // "" writes no file at all
    std::string pointer;
    std::string reason;
};

void PrintTo(const BadList& c, std::ostream* os) {
    *os << c.label;
}

class SceneListErrors : public ::testing::TestWithParam<BadList> {};

TEST_P(SceneListErrors, NamesPointerAndReason) {
    const BadList& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.path() / "scenes");
    // Only the Missing row has empty text. The folder is there in every case, so that row checks
    // for an absent file and not an absent folder.
    if (!c.text.empty()) writeFile(dir.path() / "scenes/scenes.json", c.text);
    try {
        auto names = readSceneList(dir.path());
        FAIL() << "no SceneError; read " << names.size() << " names";
    } catch (const SceneError& e) {
        EXPECT_TRUE(e.file().ends_with("scenes/scenes.json")) << e.what();
        EXPECT_EQ(e.pointer(), c.pointer) << e.what();
        EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
    }
}

// In Malformed the bracket after the stray comma is character 17 of the line. Twice points at the
// repeat (index 2) and not at the first "A". DotDot shows that ".." is refused anywhere in a name,
// even where it would not be a path step by itself.
INSTANTIATE_TEST_SUITE_P(
    SceneLists, SceneListErrors,
    ::testing::Values(
        BadList{"Missing", "", "", "cannot read the scene list"},
        BadList{"Malformed", R"({"scenes": ["A",]})", "", "malformed JSON at line 1, column 17"},
        BadList{"NotAnObject", R"(["A"])", "", "wants an object with 'scenes'"},
        BadList{"NoScenes", R"({})", "", "needs a 'scenes' list"},
        BadList{"UnknownKey", R"({"scenes": ["A"], "scene": ["B"]})", "/scene",
                "unknown key 'scene'"},
        BadList{"NotAList", R"({"scenes": "A"})", "/scenes", "wants a list of names, got a string"},
        BadList{"Empty", R"({"scenes": []})", "/scenes", "'scenes' is empty"},
        BadList{"NotAString", R"({"scenes": ["A", 3]})", "/scenes/1", "non-empty string"},
        BadList{"EmptyName", R"({"scenes": [""]})", "/scenes/0", "non-empty string"},
        BadList{"Slash", R"({"scenes": ["A", "x/y"]})", "/scenes/1", "without '/' or '..'"},
        BadList{"DotDot", R"({"scenes": ["..x"]})", "/scenes/0", "without '/' or '..'"},
        BadList{"Twice", R"({"scenes": ["A", "B", "A"]})", "/scenes/2",
                "scene 'A' is listed twice"}),
    [](const auto& info) { return info.param.label; });

// --- building a little at a time ---

TEST(SceneBuilder, SmallBudgetSpreadsWorkAndWiresForwardReferences) {
    registerTestTypes();
    TempDir dir;
    // The first object refers to the last, which does not exist yet when the first is made.
    const char* text = R"({"objects": [
        {"name": "A", "components": [{"type": "SceneTestHolder", "target": "/E",
                                      "sound": "/E", "panels": ["/B/C", "/D"], "enabled": false}]},
        {"name": "B", "children": [{"name": "C"}]},
        {"name": "D"},
        {"name": "E", "components": [{"type": "SceneTestSound"}]}]})";
    // The nodes come out as A 0, B 1, C 2, D 3 and E 4, so each reference held by A points to a
    // node with a higher index.
    auto data =
        std::make_shared<SceneData>(parseSceneText(text, dir.path() / "scenes/s.json", dir.path()));
    ASSERT_EQ(data->nodes.size(), 5u);

    SceneBuilder builder(data);
    EXPECT_FLOAT_EQ(builder.progress(), 0.0f);
    // The roots cannot be taken before the build is done, so a caller never gets objects whose
    // references are not wired yet.
    EXPECT_THROW(builder.takeRoots(), std::logic_error);
    std::vector<float> seen;
    int steps = 0;
    // step() returns true on the call that finishes the work, so the body runs only for the four
    // calls that leave something to do. The fifth ends the loop, which is why the count and the
    // progress are recorded once more after it.
    while (!builder.step(2)) {
        seen.push_back(builder.progress());
        EXPECT_FALSE(builder.done());
        // Stops a builder that makes no headway from hanging the test run; a correct build stays
        // well below ten.
        ASSERT_LT(++steps, 10) << "the build never finishes";
    }
    ++steps;
    seen.push_back(builder.progress());
    // Ten units of work (five nodes made, five wired), two per step.
    EXPECT_EQ(steps, 5);
    // This compares floats exactly, so progress has to be worked out afresh from the units done,
    // as in 6 / 10. Adding 0.2f at every step could drift in the last bits and fail here.
    EXPECT_EQ(seen, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_TRUE(builder.done());
    EXPECT_TRUE(builder.step(2)) << "stepping a finished build is harmless";

    auto roots = builder.takeRoots();
    // C is a child of B, so the roots are A, B, D and E. E is therefore roots[3] although its node
    // index is 4.
    ASSERT_EQ(roots.size(), 4u);
    auto* h = roots[0]->get<SceneTestHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->target.get(), roots[3].get());
    EXPECT_EQ(h->sound.get(), roots[3]->get<SceneTestSound>());
    ASSERT_EQ(h->panels.size(), 2);
    // The slots follow the order in the file: "/B/C" is the first child of the second root, and
    // "/D" is the third root.
    EXPECT_EQ(h->panels.tryGet(0), roots[1]->child(0));
    EXPECT_EQ(h->panels.tryGet(1), roots[2].get());
    EXPECT_FALSE(h->enabled());
    EXPECT_TRUE(builder.takeRoots().empty()) << "the roots have one owner";

    Engine engine(EngineOptions{dir.path()});
    engine.adopt(std::move(roots));
    // Adoption moves the ownership and not the objects, so pointers wired by the builder stay
    // valid and equal what the engine finds.
    EXPECT_EQ(engine.find("/B/C"), h->panels.tryGet(0));
    EXPECT_EQ(h->awakes, 1) << "a disabled behaviour still wakes";
}

TEST(SceneBuilder, ZeroBudgetStillMovesOn) {
    registerTestTypes();
    TempDir dir;
    auto data =
        std::make_shared<SceneData>(parseSceneText(R"({"objects": [{"name": "A"}, {"name": "B"}]})",
                                                   dir.path() / "scenes/z.json", dir.path()));
    SceneBuilder builder(data);
    float last = builder.progress();
    // Two nodes make four units of work. Each call with a budget of 0 must still do exactly one,
    // so three calls return false at 0.25, 0.5 and 0.75 and the fourth finishes. If a zero budget
    // did nothing, a caller that passes 0 over and over would never see the scene finished.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(builder.step(0));
        EXPECT_GT(builder.progress(), last);
        last = builder.progress();
    }
    EXPECT_TRUE(builder.step(0));
    EXPECT_FLOAT_EQ(builder.progress(), 1.0f);
}

}  // namespace
}  // namespace wf
