// Checked tables and references: a missing entry is a MissingContent naming component, field
// and index; a destroyed object reads as absent.
#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace wf {
namespace {

// Reads scene references through a component's declared fields and checks what happens when the
// target is missing. The names passed to describe label the fields, and those labels come back in
// the MissingContent that a failed access throws. The tests fill the fields with live objects,
// destroy some of them and read again, before and after Engine::flush, since a destroyed target
// has to read as absent from the destroy call on. The last test goes through the ComponentType
// built from the same declaration.
struct Holder : Behaviour {
    static constexpr const char* kTypeName = "Holder";
    Table<SceneObject> panels;
    Ref<SceneObject> backdrop;
    Table<Holder> others;
    static void describe(Describe<Holder>& d) {
        d.field("panels", &Holder::panels).field("backdrop", &Holder::backdrop);
        d.field("others", &Holder::others);
    }
};

TEST(Table, MissingEntriesNameComponentFieldAndIndex) {
    Engine e;
    auto& h = e.createObject("H").add<Holder>();
    auto& p0 = e.createObject("P0");
    auto& p1 = e.createObject("P1");
    h.panels.push_back(&p0);
    // An empty entry keeps its place, so the table has three entries and index 1 fails for a
    // different reason than the out-of-range 3 and -1.
    h.panels.push_back(nullptr);
    h.panels.push_back(&p1);

    EXPECT_EQ(&h.panels[0], &p0);
    struct Case {
        int index;
        const char* message;
    } cases[] = {
        {3, "missing content: Holder.panels[3]: not in the scene (the table has 3 entries)"},
        {-1, "missing content: Holder.panels[-1]: not in the scene (the table has 3 entries)"},
        {1,
         "missing content: Holder.panels[1]: the entry is empty or its object has been destroyed"},
    };
    for (auto& c : cases) {
        try {
            (void)h.panels[c.index];
            ADD_FAILURE() << "no throw for " << c.index;
        } catch (const MissingContent& ex) {
            EXPECT_STREQ(ex.what(), c.message);
            EXPECT_EQ(ex.component(), "Holder");
            EXPECT_EQ(ex.field(), "panels");
            EXPECT_EQ(ex.index(), c.index);
        }
    }
    e.destroy(p1);
    EXPECT_THROW((void)h.panels[2], MissingContent) << "destroyed reads as absent at once";
    e.flush();
    // tryGet reports absence as a null pointer where operator[] throws.
    EXPECT_EQ(h.panels.tryGet(2), nullptr);
}

TEST(Table, SingleReferences) {
    Engine e;
    auto& h = e.createObject("H").add<Holder>();
    EXPECT_FALSE(h.backdrop);
    try {
        // The arrow itself throws, so setActive is never called on a null object.
        h.backdrop->setActive(true);
        ADD_FAILURE();
    } catch (const MissingContent& ex) {
        EXPECT_STREQ(ex.what(), "missing content: Holder.backdrop: nothing is assigned");
    }
    auto& b = e.createObject("B");
    h.backdrop = &b;
    EXPECT_EQ(h.backdrop.get(), &b);
    e.destroy(b);
    e.flush();
    EXPECT_FALSE(h.backdrop);
    EXPECT_THROW(*h.backdrop, MissingContent);
}

TEST(Table, ComponentEntriesReadAbsentWithTheirObject) {
    Engine e;
    auto& h = e.createObject("H").add<Holder>();
    auto& other = e.createObject("O").add<Holder>();
    h.others.push_back(&other);
    EXPECT_EQ(&h.others[0], &other);
    // The table points at the component, yet destroying the object that owns it is enough to make
    // the entry absent.
    e.destroy(other.object());
    e.flush();
    EXPECT_EQ(h.others.tryGet(0), nullptr);
}

TEST(Describe, OneDeclarationServesLookupAndCalls) {
    const ComponentType& t = typeOf<Holder>();
    EXPECT_EQ(t.name, "Holder");
    ASSERT_NE(t.field("panels"), nullptr);
    EXPECT_EQ(t.field("panels")->kind, FieldKind::ObjectTable);
    EXPECT_EQ(t.field("others")->refType(), &t);
    EXPECT_EQ(t.field("nope"), nullptr);
    // make() builds the component without an engine or an owning object, so the labels checked
    // below come from the type's declaration alone.
    auto made = t.make();
    auto* h = dynamic_cast<Holder*>(made.get());
    ASSERT_NE(h, nullptr);
    EXPECT_THROW((void)h->panels[0], MissingContent);
    try {
        (void)h->panels[0];
    } catch (const MissingContent& ex) {
        EXPECT_EQ(ex.component(), "Holder") << "made components are labelled";
    }
}

}  // namespace
}  // namespace wf
