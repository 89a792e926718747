// Scene files: JSON parsing, validation against the component declarations, includes and
// reference resolution. The first problem found is thrown as one SceneError.
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

namespace wf {

// Turns scene JSON into SceneData in two stages: parseJson builds the document while JsonTracker
// follows the parser's events, then SceneParser walks it into one list of nodes, reading includes
// in place, and last of all turns object paths into node indexes. JSON pointers are passed down
// beside the values, so an error can say where it sits. parseFieldText runs the same value checks
// on a single field and hands back the reason instead of throwing it, and readSceneList uses only
// the JSON stage.
SceneError::SceneError(std::string file, std::string pointer, std::string reason,
                       std::string includedFrom)
    : std::runtime_error(file +
                         (includedFrom.empty() ? "" : " (included from " + includedFrom + ")") +
                         ": " + (pointer.empty() ? "" : pointer + ": ") + reason),
      file_(std::move(file)),
      pointer_(std::move(pointer)),
      reason_(std::move(reason)),
      includedFrom_(std::move(includedFrom)) {}

namespace {

namespace fs = std::filesystem;
// Ordered, so that "the first error" is the first one in the file as the designer reads it.
using Json = nlohmann::ordered_json;

// A scene at the object nesting limit needs about 70 levels (two per object, plus the file, the
// component and the value); anything much deeper is not a scene, and stopping early keeps
// everything that walks the document far from the bottom of the stack.
constexpr size_t kMaxJsonDepth = 128;

// JSON Pointer gives '~' and '/' a meaning of their own, so a key holding them is escaped: "a/b~c"
// becomes "a~1b~0c". Going one character at a time keeps the '~' of an inserted "~1" from being
// escaped again.
std::string escapeToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string child(const std::string& pointer, std::string_view key) {
    return pointer + "/" + escapeToken(key);
}
// An index needs no escaping: "/objects" and 2 give "/objects/2".
std::string child(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

// "line L, column C" of a 0-based byte offset; both count from 1 like an editor does.
std::string lineColumn(std::string_view text, size_t offset) {
    // An offset past the end is reported as the end of the text.
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// Where the container that breaks the depth limit opens. Only called once the parser has accepted
// everything before that point, so strings need no more care than their escapes.
size_t tooDeepOffset(std::string_view text, size_t limit) {
    // Brackets inside strings must not count towards the depth, hence the inString state; a
    // backslash skips the next character, so an escaped quote does not end the string.
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[[" reaches depth 3 at the third bracket and gives offset 2.
            // JsonTracker must count the same way, or the error would point at another bracket.
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return text.size();
}

// The library's message without its own prefix, position and echo of the input, which we
// replace with a position counted the way the rest of our messages count.
std::string shortDetail(std::string_view what) {
    if (size_t col = what.find("column "); col != std::string_view::npos) {
        if (size_t colon = what.find(": ", col); colon != std::string_view::npos)
            what.remove_prefix(colon + 2);
    } else if (size_t bracket = what.find("] "); bracket != std::string_view::npos) {
        what.remove_prefix(bracket + 2);
    }
    if (what.starts_with("syntax error")) {
        if (size_t dash = what.find(" - "); dash != std::string_view::npos)
            what.remove_prefix(dash + 3);
    }
    if (size_t last = what.find("; last read"); last != std::string_view::npos)
        what = what.substr(0, last);
    return std::string(what);
}

// Carries nothing, because the parser's callback is not told a byte offset; parseJson finds the
// place by scanning the text again.
struct TooDeep {};
struct DuplicateKey {
    // The tracker knows the pointer when it throws, so it is stored ready for the message.
    std::string pointer, key;
};

// Follows the parser's events so that problems the parser itself cannot place (duplicate keys,
// numbers too large for a double) still get a JSON pointer.
class JsonTracker {
  public:
    void event(Json::parse_event_t ev, const Json& parsed) {
        using E = Json::parse_event_t;
        switch (ev) {
            case E::object_start:
            case E::array_start: {
                // Checked before the push, so kMaxJsonDepth containers may be open at once and the
                // next one throws.
                if (frames_.size() >= kMaxJsonDepth) throw TooDeep{};
                // This has to come before the push: the new container's pointer is made from its
                // parent's frame, and the parent's index moves on at the same time.
                std::string pointer = take();
                frames_.push_back(Frame{ev == E::array_start, 0, {}, {}, std::move(pointer)});
                break;
            }
            case E::key: {
                Frame& f = frames_.back();
                f.key = parsed.get<std::string>();
                // Each frame has its own set, so the same key in two different objects is fine.
                // The library accepts a repeated key and keeps only one of its values, so without
                // this check the other would be lost silently.
                if (!f.keys.insert(f.key).second)
                    throw DuplicateKey{child(f.pointer, f.key), f.key};
                break;
            }
            case E::value:
                // A plain value opens no frame; the call only moves an enclosing list on to its
                // next index.
                take();
                break;
            case E::object_end:
            case E::array_end:
                // The parent's index already moved on when this container opened, so closing it
                // needs nothing more.
                frames_.pop_back();
                break;
        }
    }

    // The pointer of the value the parser is reading now.
    std::string current() const {
        // No open frame means the value is the document itself, whose pointer is the empty string.
        if (frames_.empty()) return "";
        const Frame& f = frames_.back();
        // An index moves on only at a value's own event. A number that fails before its event is
        // therefore still named by its own index, and in an object by the key just read.
        return f.array ? child(f.pointer, f.next) : child(f.pointer, f.key);
    }

  private:
    // One open object or list. Lists use `next`, the index of the element to come; objects use
    // `key`, the latest one read, and `keys`, those seen so far.
    struct Frame {
        bool array;
        size_t next;
        std::string key;
        std::set<std::string> keys;
        std::string pointer;
    };
    // To be called exactly once as each value begins: a second call for the same list element
    // would skip an index and shift every later pointer in that list.
    std::string take() {
        std::string p = current();
        if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
        return p;
    }
    std::vector<Frame> frames_;
};

Json parseJson(std::string_view text, const std::string& file) {
    JsonTracker tracker;
    Json::parser_callback_t cb = [&tracker](int, Json::parse_event_t ev, Json& parsed) {
        tracker.event(ev, parsed);
        // True tells the parser to keep the value; false would drop it from the document.
        return true;
    };
    // The order of the handlers matters: parse_error derives from Json::exception, so the general
    // handler would catch it first if it stood above, and the line and column would be lost.
    try {
        return Json::parse(text.begin(), text.end(), cb);
    } catch (const Json::parse_error& e) {
        // The library counts bytes from 1 and lineColumn from 0. A byte of 0 stays 0 rather than
        // wrapping round to a huge offset.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        throw SceneError(
            file, "",
            "malformed JSON at " + lineColumn(text, offset) + ": " + shortDetail(e.what()));
    } catch (const Json::exception& e) {
        // The parser reports a number too large for a double without a position.
        throw SceneError(file, tracker.current(), "malformed JSON: " + shortDetail(e.what()));
    } catch (const TooDeep&) {
        // The scan uses the same limit as the tracker, so it stops at the very container that made
        // the tracker throw.
        throw SceneError(file, "",
                         "JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                             " levels at " + lineColumn(text, tooDeepOffset(text, kMaxJsonDepth)));
    } catch (const DuplicateKey& d) {
        throw SceneError(file, d.pointer, "duplicate key '" + d.key + "'");
    }
}

// False for a missing file, a folder or a failed read, with `out` left as it was. An empty file is
// read successfully as empty text, which the JSON parser then refuses.
bool readFile(const fs::path& path, std::string& out) {
    // With an error code, the check reports trouble through its result instead of throwing a
    // filesystem exception past the callers, which expect only true or false.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    // Binary mode keeps line endings as they are on disk, so byte offsets in errors match the
    // file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = std::move(ss).str();
    return true;
}

// The phrases carry their own article, to follow "got " in a message. All three number types read
// the same here, so integer() words its refusal of a fraction itself.
std::string kindOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

bool inside(const fs::path& path, const fs::path& dir) {
    // Compares whole path parts, not characters, so "/content2/a" is not inside "/content". All of
    // `dir` must match and something must be left over, so the folder is not inside itself. Both
    // paths need to be resolved beforehand, as ".." is compared like any other name.
    auto [d, p] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
    return d == dir.end() && p != path.end();
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which color() takes as a malformed
// colour.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fills data_ and refs_ in one walk over the top file and its includes, then resolves refs_
// against the finished tree. An instance serves one parse: the result is moved out of it, and
// after an error its include stack is left as it was.
class SceneParser {
  public:
    SceneParser(const fs::path& file, const fs::path& contentDir) {
        std::error_code ec;
        // Includes are compared with this folder part by part, so it is resolved in the same way
        // as they are, links and ".." included. The fallback tidies the path by its text alone
        // when the disk cannot be asked.
        contentDir_ = fs::weakly_canonical(contentDir, ec);
        if (ec) contentDir_ = fs::absolute(contentDir).lexically_normal();
        // "content/" ends in an empty path part that no file's path has at that place; left in, it
        // would make inside() refuse every include.
        if (contentDir_.filename().empty()) contentDir_ = contentDir_.parent_path();
        // Errors show the path as the caller gave it, while includes are found from the resolved
        // one.
        top_.shown = file.string();
        top_.real = fs::weakly_canonical(file, ec);
        if (ec) top_.real = fs::absolute(file).lexically_normal();
        topDir_ = top_.real.parent_path();
    }

    SceneData parse(std::string_view text) {
        Json doc = parseJson(text, top_.shown);
        if (!doc.is_object())
            fail(top_, "", "a scene file wants an object with 'objects', got " + kindOf(doc));
        std::string name;
        // Keys are checked before 'objects' is looked for, so a misspelt "object" is reported as
        // an unknown key rather than as a missing list.
        for (auto& [key, value] : doc.items()) {
            std::string p = child("", key);
            if (key == "scene") {
                if (!value.is_string() || value.get_ref<const std::string&>().empty())
                    fail(top_, p, "'scene' wants a non-empty name, got " + kindOf(value));
                name = value.get<std::string>();
            } else if (key != "objects") {
                fail(top_, p, "unknown key '" + key + "'");
            }
        }
        auto objects = doc.find("objects");
        if (objects == doc.end()) fail(top_, "", "a scene file needs an 'objects' list");
        // The top file goes on the stack first, so an include that leads back to it is caught as a
        // cycle.
        includeStack_.push_back(top_.real);
        objectList(*objects, "/objects", "objects", top_, -1, 1, true);
        // Has to wait for the whole walk, since a reference may name an object that comes later in
        // the file or in a later include.
        resolveReferences();

        data_.file = fs::path(top_.shown);
        // Without a 'scene' key, the name comes from the file: "scenes/GamePlay.json" gives
        // "GamePlay".
        data_.name = name.empty() ? data_.file.stem().string() : name;
        return std::move(data_);
    }

    // One scalar or list value, checked as a scene file's would be; `what` names it in errors.
    static void value(const Json& v, const std::string& what, const FieldDesc& desc,
                      FieldValue& out) {
        scalar(v, "", Source{"value", {}, {}}, what, desc, out);
    }

  private:
    // A file being read: `shown` names it in errors, `real` is where it is on disk, `via` which
    // file included it and where ("" for the top file).
    struct Source {
        std::string shown;
        fs::path real;
        std::string via;
    };
    struct RefEntry {
        std::string path;  // "" for null
        std::string pointer;
    };
    // A reference field waits until the whole tree, includes and all, is known.
    struct PendingRef {
        // Indexes rather than pointers, because the vectors they lead into still grow and move
        // their elements while the file is read.
        size_t node, comp, field;
        // Copies, because the Source of an included file is gone by the time references are
        // resolved.
        std::string file, via;
        std::vector<RefEntry> entries;
    };

    // Throws every time, so the code after a check may rely on the check having passed.
    [[noreturn]] static void fail(const Source& src, std::string pointer, std::string reason) {
        throw SceneError(src.shown, std::move(pointer), std::move(reason), src.via);
    }

    void objectList(const Json& list, const std::string& pointer, const std::string& key,
                    const Source& src, int parent, int level, bool topFile) {
        // An empty list is fine and adds no objects. `parent` is -1 for roots and `level` starts
        // at 1; `topFile` matters only to the keepAlive rule.
        if (!list.is_array())
            fail(src, pointer, "'" + key + "' wants a list of objects, got " + kindOf(list));
        for (size_t i = 0; i < list.size(); ++i)
            entry(list[i], child(pointer, i), key, src, parent, level, topFile);
    }

    void entry(const Json& v, const std::string& pointer, const std::string& key, const Source& src,
               int parent, int level, bool topFile) {
        if (!v.is_object())
            fail(src, pointer,
                 "an entry of '" + key + "' wants an object or an include, got " + kindOf(v));
        // The level is tested before the entry is opened, for includes as well as objects. This
        // bounds the recursion through nested children and through chains of includes alike.
        if (level > kMaxSceneDepth)
            fail(src, pointer, "nesting deeper than " + std::to_string(kMaxSceneDepth) + " levels");
        // 'include' decides the kind of entry by itself: an entry with both 'name' and 'include'
        // is taken as an include, and 'name' is then refused as a key beside it.
        if (v.contains("include"))
            include(v, pointer, src, parent, level);
        else
            node(v, pointer, src, parent, level, topFile);
    }

    void include(const Json& v, const std::string& pointer, const Source& src, int parent,
                 int level) {
        for (auto& [key, value] : v.items())
            if (key != "include")
                fail(src, child(pointer, key), "unknown key '" + key + "' beside 'include'");
        // On a const document, reading a key that is absent is undefined; entry() calls this only
        // after it has found 'include'.
        const Json& relJson = v["include"];
        std::string p = child(pointer, "include");
        if (!relJson.is_string() || relJson.get_ref<const std::string&>().empty())
            fail(src, p, "'include' wants a file path, got " + kindOf(relJson));
        const std::string& rel = relJson.get_ref<const std::string&>();

        std::error_code ec;
        // The path is relative to the file that holds the include, not to the top file. Resolving
        // it first means that the folder and cycle checks below look at where it really leads.
        fs::path real = fs::weakly_canonical(src.real.parent_path() / rel, ec);
        if (ec) fail(src, p, "cannot read include '" + rel + "'");
        if (!inside(real, contentDir_)) fail(src, p, "include escapes the content folder");
        // The stack holds only the files now being read, so one file may be included many times
        // side by side; only a file that is still open makes a cycle.
        if (auto it = std::find(includeStack_.begin(), includeStack_.end(), real);
            it != includeStack_.end()) {
            std::string chain;
            // The chain starts at the repeated file and leaves out those that led to it. If a.json
            // includes b.json and b.json includes a.json, it reads "a.json -> b.json -> a.json".
            for (; it != includeStack_.end(); ++it) chain += shortName(*it) + " -> ";
            fail(src, p, "include cycle: " + chain + shortName(real));
        }
        std::string text;
        if (!readFile(real, text)) fail(src, p, "cannot read include '" + rel + "'");

        // The shown path is built from the includer's: "parts/hud.json" included by
        // "scenes/GamePlay.json" shows as "scenes/parts/hud.json". `via` lists the nearest
        // includer first and then that one's own `via`, back to the top file.
        Source inc{(fs::path(src.shown).parent_path() / rel).lexically_normal().string(), real,
                   src.shown + " at " + p + (src.via.empty() ? "" : ", included from " + src.via)};
        Json doc;
        try {
            // parseJson knows nothing of includes, so its error is thrown again with the same
            // parts and the place of the include added.
            doc = parseJson(text, inc.shown);
        } catch (const SceneError& e) {
            throw SceneError(e.file(), e.pointer(), e.reason(), inc.via);
        }
        if (!doc.is_object())
            fail(inc, "", "an included file wants an object with 'objects', got " + kindOf(doc));
        // Stricter than the top file: 'scene' is refused here, since the scene's name comes from
        // the top file alone.
        for (auto& [key, value] : doc.items())
            if (key != "objects") fail(inc, child("", key), "unknown key '" + key + "'");
        auto objects = doc.find("objects");
        if (objects == doc.end()) fail(inc, "", "an included file needs an 'objects' list");

        includeStack_.push_back(real);
        // The parent is passed on unchanged, so the included objects take the place of the include
        // entry among its siblings. The include still costs a level: an entry at level 3 brings in
        // objects at level 4.
        objectList(*objects, "/objects", "objects", inc, parent, level + 1, false);
        // Taken off again so that a later sibling may include the same file.
        includeStack_.pop_back();
    }

    // Names a file in a cycle message the way the scene files name each other.
    std::string shortName(const fs::path& real) const {
        // The result is empty when no relative path exists, as between two drives; the full path
        // is shown then.
        fs::path rel = real.lexically_relative(topDir_);
        return rel.empty() ? real.string() : rel.generic_string();
    }

    void node(const Json& v, const std::string& pointer, const Source& src, int parent, int level,
              bool topFile) {
        // Looked up before the node is added, since the loop below only sees keys that are there
        // and could not notice a missing name.
        auto nameIt = v.find("name");
        if (nameIt == v.end()) fail(src, pointer, "an object needs a 'name'");

        // The node gets its index before any of its children are read, so a parent's index is
        // always lower than its children's. resolveReferences and SceneBuilder both depend on that
        // order.
        int index = int(data_.nodes.size());
        data_.nodes.emplace_back();
        data_.nodes.back().parent = parent;
        if (parent >= 0)
            data_.nodes[size_t(parent)].children.push_back(index);
        else
            data_.roots.push_back(index);

        // Children grow data_.nodes, so the node is looked up afresh rather than held.
        auto self = [&]() -> SceneData::Node& { return data_.nodes[size_t(index)]; };
        // Goes through the keys in the order written. parseJson has refused duplicates, so each
        // key is handled at most once.
        for (auto& [key, value] : v.items()) {
            std::string p = child(pointer, key);
            if (key == "name") {
                // '/' separates the names in a reference path, so a name containing it could not
                // be told from two nested objects.
                if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
                    value.get_ref<const std::string&>().find('/') != std::string::npos)
                    fail(src, p, "'name' wants a non-empty string without '/'");
                self().name = value.get<std::string>();
            } else if (key == "tag") {
                if (!value.is_string()) fail(src, p, "'tag' wants a string, got " + kindOf(value));
                self().tag = value.get<std::string>();
            } else if (key == "active") {
                if (!value.is_boolean())
                    fail(src, p, "'active' wants a boolean, got " + kindOf(value));
                self().active = value.get<bool>();
            } else if (key == "keepAlive") {
                if (!value.is_boolean())
                    fail(src, p, "'keepAlive' wants a boolean, got " + kindOf(value));
                // Only whole scene roots can outlive their scene; a kept child would dangle.
                if (value.get<bool>() && !(topFile && parent < 0))
                    fail(src, p, "keepAlive is only allowed on root objects of the scene file");
                self().keepAlive = value.get<bool>();
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vec3 vec = vec3(value, p, src, "'" + key + "'");
                if (key == "position")
                    self().position = vec;
                else if (key == "rotation")
                    self().rotation = vec;
                else
                    self().scale = vec;
            } else if (key == "components") {
                if (!value.is_array())
                    fail(src, p, "'components' wants a list, got " + kindOf(value));
                // The component gets the node's index, not a reference to the node.
                for (size_t i = 0; i < value.size(); ++i)
                    component(value[i], child(p, i), src, size_t(index));
            } else if (key == "children") {
                // `topFile` is handed on, but the parent is now a real index, so keepAlive stays
                // refused for children.
                objectList(value, p, "children", src, index, level + 1, topFile);
            } else {
                fail(src, p, "unknown key '" + key + "'");
            }
        }
    }

    void component(const Json& v, const std::string& pointer, const Source& src, size_t node) {
        if (!v.is_object())
            fail(src, pointer, "a component wants an object with a 'type', got " + kindOf(v));
        // The type is looked up ahead of the loop, because the other keys can only be checked
        // against its fields; 'type' may thus stand anywhere in the entry.
        auto typeIt = v.find("type");
        if (typeIt == v.end()) fail(src, pointer, "a component needs a 'type'");
        std::string tp = child(pointer, "type");
        if (!typeIt->is_string())
            fail(src, tp, "'type' wants a component type name, got " + kindOf(*typeIt));
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        const ComponentType* type = ComponentRegistry::instance().find(typeName);
        if (!type) fail(src, tp, "unknown component type '" + typeName + "'");
        if (!type->create)
            fail(src, tp, "component type '" + typeName + "' is abstract and cannot be placed");

        // The index this component will have once it is added at the end. It holds because nothing
        // else adds components to this node in between.
        size_t compIndex = data_.nodes[node].components.size();
        SceneData::Comp comp;
        comp.type = type;
        for (auto& [key, value] : v.items()) {
            std::string p = child(pointer, key);
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean())
                    fail(src, p, "'enabled' wants a boolean, got " + kindOf(value));
                comp.enabled = value.get<bool>();
                continue;
            }
            const FieldDesc* desc = type->field(key);
            // A key that is neither 'type', 'enabled' nor a declared field is an error, so a
            // misspelt field cannot quietly leave its default in place.
            if (!desc) fail(src, p, "unknown field '" + key + "' of " + type->name);
            SceneData::Field f;
            f.desc = desc;
            std::string what = "field '" + key + "' of " + type->name;
            if (desc->isReference()) {
                // comp.fields.size() is the index that `f` gets when it is pushed below. Reference
                // fields are therefore pushed too, with their refs still empty for
                // resolveReferences to fill.
                PendingRef ref{node, compIndex, comp.fields.size(), src.shown, src.via, {}};
                if (desc->kind == FieldKind::Bindings) {
                    if (!value.is_array()) wrong(src, p, what, *desc, value);
                    for (size_t i = 0; i < value.size(); ++i) {
                        const Json& e = value[i];
                        std::string ep = child(p, i);
                        // Splits at the last colon, so an object's name may contain one but a
                        // handler's cannot: "/Canvas/Menu:open" gives the path "/Canvas/Menu" and
                        // the handler "open". An entry that is no string counts as having no
                        // colon.
                        auto colon = e.is_string() ? e.get_ref<const std::string&>().rfind(':')
                                                   : std::string::npos;
                        // The second test runs only when a colon was found, so the entry is known
                        // to be a string by then. It refuses an empty handler name, as in
                        // "/Canvas/Menu:".
                        if (colon == std::string::npos ||
                            colon + 1 == e.get_ref<const std::string&>().size())
                            wrong(src, ep, what, *desc, e, " in the list");
                        const std::string& text = e.get_ref<const std::string&>();
                        // The path is wrapped as a JSON string so that it goes through the same
                        // check as a plain reference; ":open" fails there for its empty path.
                        ref.entries.push_back(
                            refEntry(Json(text.substr(0, colon)), ep, src, what, *desc));
                        // Pushed in step with ref.entries, so that the handler at index i belongs
                        // to the path at index i.
                        f.value.strings.push_back(text.substr(colon + 1));
                    }
                } else if (desc->isTable()) {
                    if (!value.is_array()) wrong(src, p, what, *desc, value);
                    for (size_t i = 0; i < value.size(); ++i)
                        ref.entries.push_back(refEntry(value[i], child(p, i), src, what, *desc));
                } else {
                    // A single reference is kept as a list of one, so resolving needs no case of
                    // its own for it.
                    ref.entries.push_back(refEntry(value, p, src, what, *desc));
                }
                refs_.push_back(std::move(ref));
            } else {
                scalar(value, p, src, what, *desc, f.value);
            }
            comp.fields.push_back(std::move(f));
        }
        // Added only when complete; a component that fails a check never reaches the node.
        data_.nodes[node].components.push_back(std::move(comp));
    }

    [[noreturn]] static void wrong(const Source& src, const std::string& pointer,
                                   const std::string& what, const FieldDesc& desc, const Json& got,
                                   std::string_view where = "") {
        fail(src, pointer,
             what + " wants " + fieldKindName(desc.kind) + ", got " + kindOf(got) +
                 std::string(where));
    }

    static void scalar(const Json& v, const std::string& p, const Source& src,
                       const std::string& what, const FieldDesc& desc, FieldValue& out) {
        auto list = [&](auto&& each) {
            // Elements are handed over with their own pointers, so an error names the one bad
            // element and not the whole list.
            if (!v.is_array()) wrong(src, p, what, desc, v);
            for (size_t i = 0; i < v.size(); ++i) each(v[i], child(p, i));
        };
        // A number in sense for the field: mass above 0, a share from 0 to 1, ...
        auto ranged = [&](double d, const Json& e, const std::string& ep) {
            // A field without a range takes any value. The number is returned unchanged, so the
            // check can wrap the read, as it does for Float.
            if (desc.range && !desc.range->holds(d))
                fail(src, ep,
                     what + ": " + e.dump() + " is out of range: it wants " + desc.range->text());
            return d;
        };
        switch (desc.kind) {
            case FieldKind::Bool:
                if (!v.is_boolean()) wrong(src, p, what, desc, v);
                out.b = v.get<bool>();
                break;
            case FieldKind::Int:
                out.i = integer(v, p, src, what, desc);
                // Every value that integer() lets through fits a double exactly, so the range test
                // loses nothing.
                ranged(double(out.i), v, p);
                break;
            case FieldKind::Float:
                out.f = ranged(number(v, p, src, what, desc), v, p);
                break;
            case FieldKind::String:
                if (!v.is_string()) wrong(src, p, what, desc, v);
                out.s = v.get<std::string>();
                break;
            case FieldKind::Vec3:
                out.v = vec3(v, p, src, what);
                // The range applies to each of the three parts. vec3 has already made sure that v
                // is a list of three, so the indexing holds.
                ranged(out.v.x, v[0], child(p, 0));
                ranged(out.v.y, v[1], child(p, 1));
                ranged(out.v.z, v[2], child(p, 2));
                break;
            case FieldKind::Color:
                out.c = color(v, p, src, what, desc);
                // No range test here: color() limits list channels to 0..1 itself, and hex digits
                // cannot give anything outside that.
                break;
            case FieldKind::IntList:
                list([&](const Json& e, const std::string& ep) {
                    out.ints.push_back(integer(e, ep, src, what, desc, " in the list"));
                    ranged(double(out.ints.back()), e, ep);
                });
                break;
            case FieldKind::FloatList:
                list([&](const Json& e, const std::string& ep) {
                    out.floats.push_back(
                        ranged(number(e, ep, src, what, desc, " in the list"), e, ep));
                });
                break;
            case FieldKind::StringList:
                list([&](const Json& e, const std::string& ep) {
                    if (!e.is_string()) wrong(src, ep, what, desc, e, " in the list");
                    out.strings.push_back(e.get<std::string>());
                });
                break;
            default:
                break;  // references are resolved later
        }
    }

    static long long integer(const Json& v, const std::string& p, const Source& src,
                             const std::string& what, const FieldDesc& desc,
                             std::string_view where = "") {
        auto outOfRange = [&] {
            fail(src, p, what + ": " + v.dump() + " is out of range for an integer");
        };
        // Must come before the signed case: the library stores non-negative whole numbers as
        // unsigned, and is_number_integer is true for those as well. Read as signed, a very large
        // one could turn negative and be judged wrongly.
        if (v.is_number_unsigned()) {
            // The result is a long long, yet only the range of int is accepted: with a 32-bit int,
            // 3000000000 is refused.
            if (v.get<std::uint64_t>() > std::uint64_t(INT_MAX)) outOfRange();
            return (long long)v.get<std::uint64_t>();
        }
        if (v.is_number_integer()) {
            std::int64_t i = v.get<std::int64_t>();
            if (i < INT_MIN || i > INT_MAX) outOfRange();
            return i;
        }
        // 2.0 is refused like 2.5, because it is written as a fraction. The message shows the
        // value itself, as "got a number" would not explain what is wrong.
        if (v.is_number_float())
            fail(src, p, what + " wants " + fieldKindName(desc.kind) + ", got " + v.dump());
        wrong(src, p, what, desc, v, where);
    }

    static double number(const Json& v, const std::string& p, const Source& src,
                         const std::string& what, const FieldDesc& desc,
                         std::string_view where = "") {
        // Whole numbers are welcome too: 3 and 3.0 both read as 3.
        if (!v.is_number()) wrong(src, p, what, desc, v, where);
        double d = v.get<double>();
        // Fields are floats; a value past their range would silently become infinity.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            fail(src, p, what + ": " + v.dump() + " is out of range for a number");
        return d;
    }

    static Vec3 vec3(const Json& v, const std::string& p, const Source& src,
                     const std::string& what) {
        // Node transforms come through here as well and have no FieldDesc, so the wording is taken
        // from the kind directly.
        const char* wants = fieldKindName(FieldKind::Vec3);
        if (!v.is_array() || v.size() != 3)
            fail(src, p,
                 what + " wants " + wants + ", got " +
                     (v.is_array() ? "a list of " + std::to_string(v.size()) : kindOf(v)));
        float xyz[3];
        for (size_t i = 0; i < 3; ++i) {
            const Json& e = v[i];
            std::string ep = child(p, i);
            if (!e.is_number())
                fail(src, ep, what + " wants " + wants + ", got " + kindOf(e) + " in it");
            double d = e.get<double>();
            // Tested on the double, before it is narrowed: converting a value beyond the range of
            // float is undefined.
            if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
                fail(src, ep, what + ": " + e.dump() + " is out of range for a number");
            xyz[i] = float(d);
        }
        return {xyz[0], xyz[1], xyz[2]};
    }

    static Color color(const Json& v, const std::string& p, const Source& src,
                       const std::string& what, const FieldDesc& desc) {
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            // Seven characters are "#rrggbb" and nine "#rrggbbaa". Both lengths are odd, so after
            // the '#' the digits come in whole pairs and s[i + 1] is always within the string.
            bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
            float ch[4] = {1, 1, 1, 1};
            for (size_t i = 1; ok && i < s.size(); i += 2) {
                int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    ch[(i - 1) / 2] = float(hi * 16 + lo) / 255.0f;
            }
            if (!ok)
                fail(src, p, what + " wants " + fieldKindName(desc.kind) + ", got '" + s + "'");
            return {ch[0], ch[1], ch[2], ch[3]};
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
            fail(src, p,
                 what + " wants " + fieldKindName(desc.kind) + ", got " +
                     (v.is_array() ? "a list of " + std::to_string(v.size()) : kindOf(v)));
        }
        // With three channels in the list, the fourth stays 1, which is opaque.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            const Json& e = v[i];
            std::string ep = child(p, i);
            if (!e.is_number()) wrong(src, ep, what, desc, e, " in it");
            double d = e.get<double>();
            if (!(d >= 0 && d <= 1))
                fail(src, ep, what + ": colour channels go from 0 to 1, got " + e.dump());
            ch[i] = float(d);
        }
        return {ch[0], ch[1], ch[2], ch[3]};
    }

    static RefEntry refEntry(const Json& v, const std::string& p, const Source& src,
                             const std::string& what, const FieldDesc& desc) {
        // The empty path stands for null from here on. It cannot be confused with a written "",
        // which the length check below refuses.
        if (v.is_null()) return {"", p};
        std::string_view where = desc.isTable() ? " in the list" : "";
        if (!v.is_string()) wrong(src, p, what, desc, v, where);
        const std::string& path = v.get_ref<const std::string&>();
        // A lone "/" is refused as well, since it names no object.
        if (path.size() < 2 || path[0] != '/')
            fail(src, p,
                 what + " wants an absolute object path like '/Canvas/Panel', got '" + path + "'");
        return {path, p};
    }

    void resolveReferences() {
        // Duplicate sibling names are fine until something refers to them, so keep every match.
        std::map<std::string, std::vector<int>, std::less<>> byPath;
        std::vector<std::string> paths(data_.nodes.size());
        for (size_t i = 0; i < data_.nodes.size(); ++i) {
            const auto& n = data_.nodes[i];
            // The parent's path is ready because parents come before their children. "Panel" below
            // "Canvas" gets "/Canvas" + "/" + "Panel"; a root starts from the empty string and
            // becomes "/Canvas".
            paths[i] = (n.parent >= 0 ? paths[size_t(n.parent)] : std::string()) + "/" + n.name;
            byPath[paths[i]].push_back(int(i));
        }
        for (const PendingRef& ref : refs_) {
            // Holding references is fine now, unlike during the walk: the node, component and
            // field lists no longer grow.
            auto& comp = data_.nodes[ref.node].components[ref.comp];
            SceneData::Field& field = comp.fields[ref.field];
            Source src{ref.file, {}, ref.via};
            for (const RefEntry& e : ref.entries) {
                if (e.path.empty()) {
                    // Null keeps its place in the list, so the later entries do not shift.
                    field.refs.push_back(-1);
                    continue;
                }
                auto it = byPath.find(e.path);
                if (it == byPath.end())
                    fail(src, e.pointer, "broken reference '" + e.path + "': no such object");
                // Objects with the same path are an error only here, where a reference would have
                // to pick one of them. Equal names further up count too, because the whole path is
                // compared.
                if (it->second.size() > 1)
                    fail(src, e.pointer,
                         "ambiguous reference '" + e.path +
                             "': " + std::to_string(it->second.size()) + " objects have that path");
                int target = it->second[0];
                if (field.desc->kind == FieldKind::Bindings) {
                    // Each earlier entry has pushed exactly one index, so the size of refs is this
                    // entry's own index, and the handler name at that index is its partner.
                    const std::string& h = field.value.strings[field.refs.size()];
                    const auto& comps = data_.nodes[size_t(target)].components;
                    // One component of the target with a handler of that name is enough.
                    bool has = std::any_of(comps.begin(), comps.end(), [&](const auto& c) {
                        return c.type->handler(h) != nullptr;
                    });
                    if (!has)
                        fail(src, e.pointer, "object '" + e.path + "' has no handler '" + h + "'");
                }
                // A field without a refType asks only that the object exists; otherwise at least
                // one of the target's components must be of the wanted type.
                if (const ComponentType* want = field.desc->refType()) {
                    const auto& comps = data_.nodes[size_t(target)].components;
                    bool has = std::any_of(comps.begin(), comps.end(),
                                           [&](const auto& c) { return c.type->isA(*want); });
                    if (!has) fail(src, e.pointer, "object '" + e.path + "' has no " + want->name);
                }
                field.refs.push_back(target);
            }
        }
    }

    fs::path contentDir_;
    Source top_;
    fs::path topDir_;
    std::vector<fs::path> includeStack_;  // the files being read, outermost first
    SceneData data_;
    // Filled by component() in reading order, so broken references are also reported in that
    // order.
    std::vector<PendingRef> refs_;
};

}  // namespace

// `file` is not opened here: it names the text in errors, gives the folder that includes start
// from, and supplies the scene's name when the text has none.
SceneData parseSceneText(std::string_view text, const std::filesystem::path& file,
                         const std::filesystem::path& contentDir) {
    return SceneParser(file, contentDir).parse(text);
}

bool parseFieldText(const FieldDesc& desc, std::string_view text, FieldValue& out,
                    std::string& error) {
    // A path means nothing without a scene to look it up in, so reference fields are turned away
    // before any parsing.
    if (desc.isReference()) {
        error = desc.name + " holds object references, not a value";
        return false;
    }
    // Taken as it stands, without JSON quotes or escapes: the text hello is the value, and quotes
    // typed around it would become part of it.
    if (desc.kind == FieldKind::String) {
        out.s = std::string(text);
        return true;
    }
    try {
        // A bare #ff8000 is not JSON, so it is wrapped as a string. A colour written as a list,
        // such as [1, 0.5, 0], goes through the parser like other values.
        Json v = desc.kind == FieldKind::Color && !text.empty() && text[0] == '#'
                     ? Json(std::string(text))
                     : parseJson(text, "value");
        // The text itself stands where a field's name would, so an error begins with what was
        // typed. List elements are added to whatever `out` already holds, so it should come in
        // empty, and after a failure it may hold the elements read before the bad one.
        SceneParser::value(v, "'" + std::string(text) + "'", desc, out);
        return true;
    } catch (const SceneError& e) {
        // Only the reason is passed on; the file and the pointer would name nothing the caller
        // knows.
        error = e.reason();
        return false;
    }
}

SceneData parseSceneFile(const std::filesystem::path& file,
                         const std::filesystem::path& contentDir) {
    std::string text;
    // Only the top file is reported this way; an include that cannot be read is reported at the
    // entry that asked for it.
    if (!readFile(file, text)) throw SceneError(file.string(), "", "cannot read the file");
    return parseSceneText(text, file, contentDir);
}

std::vector<std::string> readSceneList(const std::filesystem::path& contentDir) {
    fs::path path = contentDir / "scenes" / "scenes.json";
    std::string file = path.string();
    std::string text;
    if (!readFile(path, text)) throw SceneError(file, "", "cannot read the scene list");
    Json doc = parseJson(text, file);
    if (!doc.is_object())
        throw SceneError(file, "",
                         "the scene list wants an object with 'scenes', got " + kindOf(doc));
    // As in a scene file, unknown keys are reported before a missing list, so a misspelt 'scenes'
    // is named as such.
    for (auto& [key, value] : doc.items())
        if (key != "scenes") throw SceneError(file, child("", key), "unknown key '" + key + "'");
    auto scenes = doc.find("scenes");
    if (scenes == doc.end()) throw SceneError(file, "", "the scene list needs a 'scenes' list");
    if (!scenes->is_array())
        throw SceneError(file, "/scenes", "'scenes' wants a list of names, got " + kindOf(*scenes));
    // An empty list is an error, so a caller that gets a result has at least one name.
    if (scenes->empty()) throw SceneError(file, "/scenes", "'scenes' is empty");

    std::vector<std::string> names;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const Json& v = (*scenes)[i];
        std::string p = child("/scenes", i);
        // Names become file names under scenes/, so nothing that could leave that folder.
        if (!v.is_string() || v.get_ref<const std::string&>().empty() ||
            v.get_ref<const std::string&>().find('/') != std::string::npos ||
            v.get_ref<const std::string&>().find("..") != std::string::npos)
            throw SceneError(file, p, "a scene name wants a non-empty string without '/' or '..'");
        const std::string& name = v.get_ref<const std::string&>();
        // The comparison is exact, so names that differ only in case count as two scenes.
        if (std::find(names.begin(), names.end(), name) != names.end())
            throw SceneError(file, p, "scene '" + name + "' is listed twice");
        names.push_back(name);
    }
    // The names keep the order in which the file lists them.
    return names;
}

}  // namespace wf
