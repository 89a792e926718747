// The generated models: every .glb named in content/models/manifest.json is a well-formed glTF
// 2.0 binary whose accessors stay inside its buffer, whose textures exist, whose nodes form a
// tree and which carries the named nodes scenes and clips address (doors, wheels, lamps, limbs).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kModels = fs::path(WF_TEST_DIR) / ".." / "content" / "models";

// A file that cannot be opened comes back as an empty string, which checkGlb reports as too short
// and manifest() turns into a discarded value.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Copying the bytes avoids an unaligned read, since the offset may fall anywhere in the string.
// Nothing is checked here: the caller must already know that at + 4 lies within s.
uint32_t u32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;  // glb is little-endian, as is every machine we build on
}

// Bytes per component for glTF's numeric type codes. An unknown code gives 0, which makes the
// element size in accessorSpan 0 and so is reported there as an error.
size_t componentSize(int type) {
    switch (type) {
        case 5120:
        case 5121:
            return 1;
        case 5122:
        case 5123:
            return 2;
        case 5125:
        case 5126:
            return 4;
        default:
            return 0;
    }
}

// Multiplied by componentSize this gives the element size: a VEC3 of 5126 (float) is 3 * 4 = 12
// bytes. Types not listed, MAT2 and MAT3 among them, give 0 and are refused by accessorSpan.
size_t componentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    return 0;
}

// Checks one .glb's bytes; returns "" when sound, else the first problem. `required` node names
// must all be present.
std::string checkGlb(const std::string& bytes, const fs::path& dir,
                     const std::vector<std::string>& required) {
    // 28 bytes are the 12-byte file header plus two 8-byte chunk headers. This check comes first
    // because the fixed offsets read below, up to byte 19, rely on it.
    if (bytes.size() < 28) return "shorter than a glb header";
    if (bytes.compare(0, 4, "glTF") != 0) return "no glTF magic";
    if (u32(bytes, 4) != 2) return "not version 2";
    if (u32(bytes, 8) != bytes.size())
        return "header length " + std::to_string(u32(bytes, 8)) + " but file has " +
               std::to_string(bytes.size());
    // The first chunk has its length at 12, its type at 16 and its content from 20. The length is
    // checked against the file before the text is cut out.
    size_t jsonLen = u32(bytes, 12);
    if (bytes.compare(16, 4, "JSON") != 0 || 20 + jsonLen > bytes.size()) return "bad JSON chunk";
    // The final false turns parse exceptions off, so malformed text gives a discarded value that
    // can be returned as a message.
    json j = json::parse(bytes.substr(20, jsonLen), nullptr, false);
    if (j.is_discarded()) return "JSON chunk does not parse";
    size_t binAt = 20 + jsonLen;
    // The eight bytes of the chunk header must exist before u32 reads the length from them. The
    // explicit length of 4 keeps the trailing zero byte of the type, which a plain literal would
    // lose.
    if (binAt + 8 > bytes.size() || bytes.compare(binAt + 4, 4, std::string("BIN\0", 4)) != 0)
        return "no BIN chunk";
    size_t binLen = u32(bytes, binAt);
    // The BIN chunk has to be the last thing in the file. With 100 bytes of JSON its header is at
    // 120 and its content at 128, so a binLen of 72 fits only a file of exactly 200 bytes.
    if (binAt + 8 + binLen != bytes.size()) return "BIN chunk length does not reach the end";
    std::string_view bin(bytes.data() + binAt + 8, binLen);
    if (j.value("/asset/version"_json_pointer, "") != "2.0") return "asset.version is not 2.0";
    // A missing "buffers" is added as null by [], and its size of 0 fails this check. A byteLength
    // below binLen is accepted, because the chunk may be padded at its end.
    if (j["buffers"].size() != 1 || j["buffers"][0].value("byteLength", size_t(0)) > binLen)
        return "buffer larger than the BIN chunk";

    // As j is not const, a missing list turns into null and the loop runs zero times. The
    // reference stays valid when "accessors" is looked up later, since json keeps its members in a
    // std::map.
    const json& views = j["bufferViews"];
    for (const json& v : views) {
        size_t off = v.value("byteOffset", size_t(0)), len = v.at("byteLength").get<size_t>();
        if (off + len > binLen) return "bufferView past the end of the buffer";
    }
    const json& accessors = j["accessors"];
    // Returns the bytes an accessor covers, or an empty view with the reason in err. It never
    // clears err, so callers must return once it is set. The view points into bytes and owns
    // nothing.
    auto accessorSpan = [&](size_t i, std::string& err) -> std::string_view {
        if (i >= accessors.size()) {
            err = "accessor index out of range";
            return {};
        }
        const json& a = accessors[i];
        size_t vi = a.at("bufferView").get<size_t>();
        if (vi >= views.size()) {
            err = "bufferView index out of range";
            return {};
        }
        size_t n = componentSize(a.at("componentType")) * componentCount(a.at("type"));
        if (n == 0) {
            err = "unknown accessor type";
            return {};
        }
        size_t off = views[vi].value("byteOffset", size_t(0)) + a.value("byteOffset", size_t(0));
        // Elements are taken as tightly packed: 24 VEC3 floats need 24 * 12 = 288 bytes.
        size_t len = n * a.at("count").get<size_t>();
        // Both sides are offsets within the BIN chunk. For a view at 100 with 288 bytes, 24 such
        // elements end at 388 and fit, while 25 end at 400 and do not. As each view was checked
        // against the chunk above, passing here also keeps the substr inside it.
        if (off + len >
            views[vi].value("byteOffset", size_t(0)) + views[vi]["byteLength"].get<size_t>()) {
            err = "accessor past the end of its bufferView";
            return {};
        }
        return bin.substr(off, len);
    };
    std::string err;
    for (const json& mesh : j.value("meshes", json::array())) {
        for (const json& p : mesh.at("primitives")) {
            const json& at = p.at("attributes");
            if (!at.contains("POSITION") || !at.contains("NORMAL"))
                return "primitive without positions or normals";
            // One index picks an element from every attribute, so POSITION's count is the vertex
            // count that the other attributes must match and the indices must stay below.
            size_t verts = accessors.at(at["POSITION"].get<size_t>()).at("count");
            for (auto& [name, idx] : at.items()) {
                // Called only for its checks; the bytes are not used. It must come before
                // accessors[...] below, because it is what proves the index in range.
                accessorSpan(idx, err);
                if (!err.empty()) return name + ": " + err;
                if (accessors[idx.get<size_t>()].at("count") != verts)
                    return name + " count differs from POSITION";
            }
            if (!accessors[at["POSITION"].get<size_t>()].contains("min"))
                return "POSITION without min/max";
            if (p.contains("material") &&
                p["material"].get<size_t>() >= j.value("materials", json::array()).size())
                return "material index out of range";
            // Without indices the vertices are drawn in order, so there is nothing further to
            // check for this primitive.
            if (!p.contains("indices")) continue;
            const json& ia = accessors.at(p["indices"].get<size_t>());
            std::string_view data = accessorSpan(p["indices"], err);
            if (!err.empty()) return "indices: " + err;
            // Primitives are taken as triangle lists, three indices to a triangle.
            if (ia["count"].get<size_t>() % 3) return "index count is not a multiple of 3";
            size_t sz = componentSize(ia["componentType"]);
            for (size_t k = 0; k < ia["count"].get<size_t>(); ++k) {
                // Starting from zero matters, because only sz bytes (1, 2 or 4) are copied in. On
                // a little-endian machine they land in the low end, so the two bytes 05 00 read as
                // 5. With 24 vertices, 23 passes and 24 is refused.
                uint32_t v = 0;
                std::memcpy(&v, data.data() + k * sz, sz);
                if (v >= verts)
                    return "index " + std::to_string(v) + " past the " + std::to_string(verts) +
                           " vertices";
            }
        }
    }
    const json images = j.value("images", json::array());
    for (const json& img : images) {
        // An image without a uri is stored inside the glb, so there is no file to look for.
        if (!img.contains("uri")) continue;
        if (!fs::exists(dir / img["uri"].get<std::string>()))
            return "texture " + img["uri"].get<std::string>() + " is missing";
    }
    for (const json& t : j.value("textures", json::array()))
        if (t.at("source").get<size_t>() >= images.size()) return "texture source out of range";

    // Nodes: a tree (each node has at most one parent, the scene's roots none), names present.
    const json& nodes = j.at("nodes");
    // Counts, for each node, how many child lists name it. The count is raised before it is
    // compared, so a node listed under both 0 and 5 is refused at the second mention.
    std::vector<int> parents(nodes.size(), 0);
    std::set<std::string> names;
    for (const json& n : nodes) {
        names.insert(n.value("name", ""));
        if (n.contains("mesh") &&
            n["mesh"].get<size_t>() >= j.value("meshes", json::array()).size())
            return "mesh index out of range";
        for (const json& c : n.value("children", json::array())) {
            if (c.get<size_t>() >= nodes.size()) return "child index out of range";
            if (++parents[c.get<size_t>()] > 1) return "a node with two parents";
        }
    }
    // This has to wait until the loop above is done, since the parent counts are complete only
    // then. Only the first scene's roots are examined.
    for (const json& r : j.at("scenes").at(0).at("nodes"))
        if (parents.at(r.get<size_t>()) != 0) return "a scene root is also a child";
    // The first missing name, in the caller's order, is reported; an empty list asks for none.
    for (const std::string& want : required)
        if (!names.count(want)) return "no node named " + want;
    for (const json& anim : j.value("animations", json::array())) {
        for (const json& s : anim.at("samplers")) {
            // Both calls can share one check because accessorSpan leaves an earlier err in place,
            // so a bad input is not hidden by a good output.
            accessorSpan(s.at("input"), err);
            accessorSpan(s.at("output"), err);
            if (!err.empty()) return "animation " + anim.value("name", "") + ": " + err;
        }
        for (const json& ch : anim.at("channels"))
            if (ch.at("target").at("node").get<size_t>() >= nodes.size())
                return "animation targets no node";
    }
    return "";
}

// A missing or malformed manifest gives a discarded value instead of an exception, so each test
// must check is_discarded() before reading from it.
json manifest() {
    std::string text = readFile(kModels / "manifest.json");
    return json::parse(text, nullptr, false);
}

TEST(Models, EveryModelIsSoundAndHasItsNamedNodes) {
    json m = manifest();
    ASSERT_FALSE(m.is_discarded()) << "content/models/manifest.json does not parse";
    // Without this an empty manifest would pass, as the loop would have nothing to check.
    ASSERT_GT(m["models"].size(), 0u);
    for (auto& [name, entry] : m["models"].items()) {
        fs::path file = kModels / (name + ".glb");
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(
            checkGlb(readFile(file), kModels, entry.at("required").get<std::vector<std::string>>()),
            "")
            << name << ".glb";
    }
}

// The reverse of the test above: that one goes from manifest to files, this one from files to
// manifest, so neither can gain a model without the other.
TEST(Models, EveryModelFileIsInTheManifest) {
    json m = manifest();
    ASSERT_FALSE(m.is_discarded());
    for (const auto& e : fs::directory_iterator(kModels)) {
        if (e.path().extension() == ".glb") {
            EXPECT_TRUE(m["models"].contains(e.path().stem().string()))
                << e.path().filename() << " is not in the manifest";
        }
    }
}

// What the kits promise to the scenes: every bus the same node names, the passengers their
// joints, the eleven tree species.
TEST(Models, KitsCarryTheNodesScenesUse) {
    json m = manifest();
    ASSERT_FALSE(m.is_discarded());
    const std::vector<std::string> busNodes = {
        "Body",        "Seats",       "DriverSeat",  "Dashboard",   "SteeringWheel", "WheelFL",
        "WheelFR",     "WheelRL",     "WheelRR",     "HeadlightL",  "HeadlightR",    "IndicatorFL",
        "IndicatorFR", "IndicatorRL", "IndicatorRR", "BrakeLightL", "BrakeLightR"};
    const std::vector<std::string> personNodes = {
        "Hips",      "Torso",     "Head",      "UpperLegL", "LowerLegL", "UpperLegR",
        "LowerLegR", "UpperArmL", "LowerArmL", "UpperArmR", "LowerArmR"};
    struct Want {
        std::string model;
        // Points at one of the two local lists above, which outlive wants. The address also tells
        // buses from people in the last loop.
        const std::vector<std::string>* nodes;
    };
    std::vector<Want> wants;
    // Buses are listed by name, so one dropped from the manifest fails below; people are picked by
    // their "kind" in the manifest.
    for (const char* b : {"bus_city", "bus_double", "bus_coach", "bus_mini"})
        wants.push_back({b, &busNodes});
    int people = 0, trees = 0;
    for (auto& [name, entry] : m["models"].items()) {
        if (entry.value("kind", "") == "person") {
            wants.push_back({name, &personNodes});
            ++people;
        }
        if (entry.value("kind", "") == "tree") ++trees;
    }
    // More passengers may be added freely, but the tree count is exact, so a new species means
    // changing this test.
    EXPECT_GE(people, 4);
    EXPECT_EQ(trees, 11);
    for (const Want& w : wants) {
        ASSERT_TRUE(m["models"].contains(w.model)) << w.model;
        std::string bytes = readFile(kModels / (w.model + ".glb"));
        EXPECT_EQ(checkGlb(bytes, kModels, *w.nodes), "") << w.model;
        if (w.nodes == &busNodes) {
            // Door leaves differ from bus to bus, so their names come from the manifest. An empty
            // list would satisfy checkGlb, hence the separate check that there is at least one.
            auto leaves = m["models"][w.model].at("doorLeaves").get<std::vector<std::string>>();
            EXPECT_FALSE(leaves.empty()) << w.model << " has no door";
            EXPECT_EQ(checkGlb(bytes, kModels, leaves), "") << w.model;
        }
    }
}

// The checker itself rejects the faults it exists for.
TEST(Models, CheckerRejectsBrokenFiles) {
    std::string good = readFile(kModels / "bench.glb");
    // The untouched file has to pass first; otherwise the rejections below could come from a fault
    // already in the bench and not from the change made to it.
    ASSERT_EQ(checkGlb(good, kModels, {"Bench"}), "");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> required;
        const char* expect;
    };
    // The header still states the old length, so the length check answers before the chunks are
    // read: a file of 1000 bytes would be reported as 1000 against 984.
    std::string truncated = good.substr(0, good.size() - 16);
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::vector<Case> cases = {
        {"truncated", truncated, {}, "header length"},
        {"magic", badMagic, {}, "no glTF magic"},
        {"empty", "", {}, "shorter than a glb header"},
        {"missing node", good, {"Bench", "DoorFrontA"}, "no node named DoorFrontA"},
    };
    // An index past the vertices: raise the first index of the first primitive.
    {
        std::string b = good;
        size_t jsonLen = u32(b, 12);
        json j = json::parse(b.substr(20, jsonLen));
        const json& ia = j["accessors"][j["meshes"][0]["primitives"][0]["indices"].get<size_t>()];
        const json& view = j["bufferViews"][ia["bufferView"].get<size_t>()];
        // Skips the 12-byte header and 8-byte JSON chunk header (20), the JSON itself and the BIN
        // chunk header (8), then adds the view's offset. This relies on the index accessor
        // starting at the beginning of its view.
        size_t at = 20 + jsonLen + 8 + view.value("byteOffset", size_t(0));
        // As a 16-bit index the two bytes read as 65535, beyond any primitive of up to 65535
        // vertices. No length or offset changes, so the earlier checks still pass and the index
        // loop is reached.
        b[at] = char(0xff);
        b[at + 1] = char(0xff);
        cases.push_back({"index", b, {}, "past the"});
    }
    for (const Case& c : cases) {
        // Messages carry numbers that depend on the file, so only a fixed part of each is looked
        // for.
        std::string err = checkGlb(c.bytes, kModels, c.required);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": got \"" << err << "\"";
    }
}

}  // namespace
