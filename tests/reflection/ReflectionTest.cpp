/*
 * Exercises the reflection layer through engine types. Bound views over Vector2 and Vector3 print
 * their members and write through to the object. The global type registry keeps the first
 * registration of a name. Allocation through New and DeleteType is counted by LiveObjectCount and
 * recorded in memoryTables under MemoryMutex. The tests also cover the Enum name splitter and the
 * exact set of names the engine registers. Every test that allocates through the registry frees
 * what it made, so the count returns to where it started.
 */
#include "reflection/Enum.h"
#include "reflection/Reflection.h"
#include "scene/Color.h"
#include "scene/Vector.h"

#include <gtest/gtest.h>

namespace {

// BodyKindBase is declared from a comma-separated list; the subclass needs the using-declaration
// because its implicit copy assignment would otherwise hide the base's assignment from an unsigned
// index.
LUMORA_ENUM(BodyKindBase, "Static, Dynamic, Kinematic");
struct BodyKind : BodyKindBase {
    using BodyKindBase::operator=;
    // Calls Split again on an enum whose constructor already split its list, so the test can see
    // whether a second split appends or replaces.
    unsigned int SplitAgain(const std::string& list) { return Split(list); }
};

// Built on a bare Reflection::Enum so that names and the returned count hold only what a single
// Split call adds.
struct Probe : Reflection::Enum {
    unsigned int Names(const std::string& list) { return Split(list); }
};

} // namespace

TEST(Reflection, VectorPrintsItsMembers)
{
    // Members print in declaration order as quoted name/value pairs, floats with six decimals;
    // Vector2 prints only X and Y.
    EXPECT_EQ(Vector3(1, 2, 3).ToString(), R"({"X" : "1.000000", "Y" : "2.000000", "Z" : "3.000000"})");
    EXPECT_EQ(Vector2(1, 2).ToString(), R"({"X" : "1.000000", "Y" : "2.000000"})");
}

TEST(Reflection, BoundViewWritesThroughToTheObject)
{
    Vector3 v(1, 2, 3);
    // The view is bound to v, so member addresses reached through it point into v itself.
    Reflection::Type view = v.GetType();
    ASSERT_EQ(view.GetMemberTables().size(), 3u);
    const Reflection::Member& y = view.GetMemberTables()[1];
    EXPECT_EQ(y.GetVarName(), "Y");
    EXPECT_EQ(y.GetType().GetName(), "float");
    *static_cast<float*>(y.GetType().GetValue()->GetAddress()) = 9.0f;
    EXPECT_FLOAT_EQ(v.y, 9.0f);
}

TEST(Reflection, ColorViewHasNoMembersAndPrintsNothing)
{
    Color red(0xFF0000FFu);
    // Color exposes no member tables, so ToString gives an empty string rather than an empty pair
    // of braces.
    EXPECT_TRUE(red.GetType().GetMemberTables().empty());
    EXPECT_EQ(red.ToString(), "");
}

TEST(Reflection, StringValuePrintsInQuotes)
{
    std::string text = "hello";
    // A string value prints with surrounding double quotes, unlike the unquoted member values
    // inside a struct's braces.
    EXPECT_EQ(Reflection::Type(text).ToString(), "\"hello\"");
}

TEST(Reflection, RegisteringANameTwiceKeepsTheFirst)
{
    Reflection::RegisterType<Vector2>("TwiceRegistered");
    // This second registration under the same name is ignored: the entry keeps Vector2's two
    // members, not Vector3's three.
    Reflection::RegisterType<Vector3>("TwiceRegistered");
    EXPECT_EQ(Reflection::Type::GetType("TwiceRegistered").GetMemberTables().size(), 2u);
}

TEST(Reflection, TrackedAllocationIsRecordedUnderTheTypeName)
{
    // The count is taken as a baseline because the engine and other tests may already hold live
    // objects.
    std::size_t before = Reflection::LiveObjectCount();
    Vector2* clone = nullptr;
    {
        Vector2 v(1, 2);
        clone = static_cast<Vector2*>(Reflection::Type::GetType("Vector2").GetValue()->New());
        *clone = v;
    }
    // Checked after v's scope has closed, so the extra object can only be the clone made through
    // New.
    ASSERT_EQ(Reflection::LiveObjectCount(), before + 1);
    {
        // memoryTables is shared state keyed by address; reads take MemoryMutex, and each entry
        // pairs the type name with the object.
        std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
        auto entry = Reflection::memoryTables.find(reinterpret_cast<std::uintptr_t>(clone));
        ASSERT_NE(entry, Reflection::memoryTables.end());
        EXPECT_EQ(entry->second.first, "Vector2");
    }
    // Deleting under the recorded name frees the clone and drops its record, bringing the count
    // back to the baseline.
    Reflection::Type::DeleteType(clone, "Vector2");
    EXPECT_EQ(Reflection::LiveObjectCount(), before);
}

TEST(Reflection, NewZeroFillsThenConstructs)
{
    // New fills the storage with zeros and then constructs, so x reads 0 and the type name is
    // already Vector3.
    auto* v = static_cast<Vector3*>(Reflection::Type::GetType("Vector3").GetValue()->New());
    EXPECT_EQ(v->x, 0.0f);
    EXPECT_EQ(v->GetTypeName(), "Vector3");
    Reflection::Type::DeleteType(v, "Vector3");
}

TEST(Reflection, DeleteTypeOfAnUnknownNameThrowsAndLeavesTheObject)
{
    std::size_t before = Reflection::LiveObjectCount();
    auto* v = static_cast<Vector2*>(Reflection::Type::GetType("Vector2").GetValue()->New());
    try {
        // An unknown name throws "Type not found" before anything is freed, so the object stays
        // counted and is deleted afterwards under its real name.
        Reflection::Type::DeleteType(v, "NoSuchType");
        FAIL() << "expected an exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Type not found");
    }
    EXPECT_EQ(Reflection::LiveObjectCount(), before + 1);
    Reflection::Type::DeleteType(v, "Vector2");
}

TEST(Reflection, CopiesOfATypeAreIndependent)
{
    Vector2 a(1, 2), b(3, 4);
    Reflection::Type view = a.GetType();
    Reflection::Type copy = view;
    EXPECT_EQ(copy.ToString(), view.ToString());
    // Assigning b's view makes copy address b; both views are Vector2, so the member count stays
    // two.
    copy = b.GetType(); // assignment replaces only the value
    EXPECT_EQ(copy.GetMemberTables().size(), 2u);
    EXPECT_EQ(copy.GetValue()->GetAddress(), static_cast<void*>(&b));
}

TEST(Enum, SplitTakesNamesWithAtMostOneDigit)
{
    struct Case {
        const char* list;
        std::vector<std::string> names;
    } cases[] = {
        {"Static, Dynamic, Kinematic", {"Static", "Dynamic", "Kinematic"}},
        {"Layer12, B", {"Layer1", "B"}},
        {"Layer 1", {"Layer"}},
        {"Default, Circle", {"Default", "Circle"}},
        {"", {}},
    };
    // Each name takes letters and at most one digit: "Layer12" gives "Layer1", "Layer 1" gives
    // only "Layer", and an empty list gives no names.
    for (const Case& c : cases) {
        Probe probe;
        EXPECT_EQ(probe.Names(c.list), c.names.size()) << c.list;
        EXPECT_EQ(probe.names, c.names) << c.list;
    }
}

TEST(Enum, SplitTwiceAppendsAgainAndIndexSelectsByPosition)
{
    BodyKind kind;
    // The constructor has already split the three-name list once.
    EXPECT_EQ(kind.count, 3u);
    // Assigning 2 selects the third name by position.
    kind = 2u;
    EXPECT_EQ(kind.GetName(), "Kinematic");
    // A second split appends instead of replacing, so count doubles from 3 to 6.
    EXPECT_EQ(kind.SplitAgain("Static, Dynamic, Kinematic"), 6u);
    EXPECT_EQ(kind.ToString(), "");
    EXPECT_EQ(kind.GetTypeName(), "Enum");
    EXPECT_EQ(Reflection::TypeNameOf<BodyKind>(), "Undefined");
}

// The engine registers the types documents and the editor create by name, and only
// those.
TEST(Reflection, TheEngineRegistersItsDocumentTypes)
{
    // Each name must appear exactly once in typeTable.
    for (const char* name : {"unsigned char",
                             "unsigned int",
                             "unsigned long",
                             "bool",
                             "char",
                             "int",
                             "long",
                             "float",
                             "double",
                             "std::string",
                             "Reflection::Enum",
                             "Vector2",
                             "Vector3",
                             "Vector4",
                             "GameConfig",
                             "Splash",
                             "AnimationState",
                             "Animation",
                             "Color",
                             "Component",
                             "Debug",
                             "GameObject",
                             "Level",
                             "Sprite",
                             "Shader",
                             "Material",
                             "Font",
                             "Audio",
                             "AudioListener",
                             "AudioSource",
                             "Behaviour",
                             "Camera",
                             "Collider",
                             "ParticleEffect",
                             "Renderer",
                             "Rigidbody",
                             "SpriteCollider",
                             "SpriteRenderer",
                             "Transform",
                             "Text",
                             "UIButton",
                             "FontShader",
                             "SpriteShader"})
        EXPECT_EQ(Reflection::typeTable.count(name), 1u) << name;
    // These names must not be in the registry at all.
    for (const char* name : {"Particle", "BehaviorTree", "EngineConfig", "PhysicEngine", "Editor"})
        EXPECT_EQ(Reflection::typeTable.count(name), 0u) << name;
    // A game configuration document names its type and reads through the registry.
    Reflection::Type::Value* kind = Reflection::typeTable.at("GameConfig").GetValue();
    ASSERT_NE(kind, nullptr);
    // Creating a GameConfig by name through the stored value must give an object, which Delete on
    // that same value then frees.
    void* config = kind->New();
    ASSERT_NE(config, nullptr);
    kind->Delete(config);
}
