// The saved-key table and its two key families.
#include "game/level/saved_keys.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// Builds the names of indexed saved keys, looks keys up, and reads an empty store against the
// defaults in the key table. A family has one table entry whose name ends in N, and a real key
// puts a decimal index in place of that N: levels(4) gives "Levels4", which find maps to the entry
// "LevelsN".
TEST(SavedKeys, FamiliesAppendTheDecimalIndex) {
    EXPECT_EQ(keys::levels(0), "Levels0");
    EXPECT_EQ(keys::levels(4), "Levels4");
    EXPECT_EQ(keys::vehicle(0), "Vehicle0");
    EXPECT_EQ(keys::vehicle(12), "Vehicle12");
}

// Matching is exact and case-sensitive, and a family index must be in the form the builders write:
// "Levels01" is refused because index 1 gives "Levels1". In the rows with a null family the type
// is a filler that is never compared.
TEST(SavedKeys, LookupFindsKeysAndFamilyMembersOnly) {
    struct Case {
        const char* key;
        const char* family;  // nullptr: not a game key
        PrefType type;
    } cases[] = {
        {"sco", "sco", PrefType::Int},
        {"Levels0", "LevelsN", PrefType::Int},
        {"Levels4", "LevelsN", PrefType::Int},
        {"Vehicle3", "VehicleN", PrefType::Int},
        {"Vehicle10", "VehicleN", PrefType::Int},
        {"Music", "Music", PrefType::Float},
        {"UserName", "UserName", PrefType::String},
        {"LastClaimTime", "LastClaimTime", PrefType::String},
        {"Levels", nullptr, PrefType::Int},
        {"Levels01", nullptr, PrefType::Int},
        {"LevelsX", nullptr, PrefType::Int},
        {"levels0", nullptr, PrefType::Int},
        {"SCO", nullptr, PrefType::Int},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        const keys::KeyInfo* k = keys::find(c.key);
        if (!c.family) {
            EXPECT_EQ(k, nullptr);
            continue;
        }
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->key, c.family);
        EXPECT_EQ(k->type, c.type);
    }
}

TEST(SavedKeys, AFreshStoreReadsTheTableDefaults) {
    auto store = PrefStore::openInMemory();
    for (auto& k : keys::table()) {
        // A family's pattern is no key itself, so its last character is swapped for an index:
        // "LevelsN" becomes "Levels0".
        std::string key = k.family ? k.key.substr(0, k.key.size() - 1) + "0" : k.key;
        SCOPED_TRACE(key);
        EXPECT_FALSE(store->has(key));
        switch (k.type) {
            case PrefType::Int:
                // Defaults are held as text, so the number is converted before comparing.
                EXPECT_EQ(std::to_string(store->getInt(key)), k.defaultText);
                break;
            case PrefType::Float:
                EXPECT_EQ(store->getFloat(key), 0.0f);
                break;
            case PrefType::String:
                EXPECT_EQ(store->getString(key, k.defaultText), k.defaultText);
                break;
        }
    }
    EXPECT_EQ(keys::find("LastClaimTime")->defaultText, "0001-01-01T00:00:00");
}

}  // namespace
}  // namespace wf
