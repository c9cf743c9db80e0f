// Hand-made documents that name one object in several owning places: every object
// read must end up with exactly one owner, so destroying the tree frees each once.
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include <gtest/gtest.h>

namespace {

// Joins document pieces (built by appending: GCC 12 misreports chains of operator+).
std::string Cat(std::initializer_list<std::string> parts)
{
    std::string text;
    // Each part is appended in the order given, so the pieces join with no separator added.
    for (const std::string& part : parts) text.append(part);
    return text;
}

// Builds a full GameObject Item with the given name, an empty tag and IsActive 1. Both lists are
// pasted in unchanged, so the default single space gives an empty component list.
std::string Object(const std::string& name, const std::string& children, const std::string& components = " ")
{
    return Cat({"<Item type=\"GameObject\">\n<Name type=\"std::string\">", name,
                "</Name>\n<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n<Childrens>",
                children, "</Childrens>\n<Components>", components, "</Components>\n</Item>\n"});
}

// A Transform Item that sets only IsEnabled. It begins and ends with a line break so it can stand
// as a whole component list.
std::string TransformItem() { return "\n<Item type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n</Item>\n"; }

// Reads a prefab document into a fresh object and returns the names of its children.
std::vector<std::string> ReadChildren(const std::string& children, std::size_t& liveAfterDelete)
{
    // The count is taken before anything is made, so the difference below covers only what this
    // read left alive.
    std::size_t before = Reflection::LiveObjectCount();
    // The holder comes from the GameObject reflection entry, matching the DeleteType call that
    // frees it below.
    auto* holder = static_cast<GameObject*>(Reflection::Type::GetType("GameObject").GetValue()->New());
    // The children are wrapped in a root Serialiser element of type GameObject named Holder, so
    // reading fills the holder itself.
    std::string document = Cat({"<Serialiser type=\"GameObject\">\n<Name type=\"std::string\">Holder</Name>\n"
                                "<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n<Childrens>",
                                children, "</Childrens>\n<Components> </Components>\n</Serialiser>"});
    Serialisation::Serialiser reader(document);
    reader.Element("Serialiser", *holder);
    std::vector<std::string> names;
    // Names are taken before the holder is deleted, because deleting it takes its children with
    // it.
    for (GameObject* child : holder->GetChildrens()) names.push_back(child->GetName());
    // Freeing the holder frees its tree. An object with no owner would stay alive and raise the
    // count below.
    Reflection::Type::DeleteType(holder, "GameObject");
    // Zero here means every object the read created went away with the holder.
    liveAfterDelete = Reflection::LiveObjectCount() - before;
    return names;
}

} // namespace

TEST(DocumentOwnership, EachObjectGetsOneOwner)
{
    // Each case gives a label for failure messages, the children text to read, and the names the
    // holder's children must have afterwards.
    struct Case {
        const char* what;
        std::string children;
        std::vector<std::string> expected;
    } cases[] = {
        {"a child listed twice",
         Cat({"\n", Object("A", " ", TransformItem()), "<Item type=\"GameObject\" id=\"0\"> </Item>\n"}),
         {"A"}},
        {"a grandchild listing its grandparent",
         Cat({"\n", Object("A", Cat({"\n", Object("B", "\n<Item type=\"GameObject\" id=\"0\"> </Item>\n")}),
                           TransformItem())}),
         {"A"}},
        {"a child listing itself", Cat({"\n", Object("A", "\n<Item type=\"GameObject\" id=\"0\"> </Item>\n")}), {"A"}},
        {"a component shared by two objects",
         Cat({"\n", Object("A", " ", TransformItem()),
              Object("B", " ", "\n<Item type=\"Transform\" id=\"1\"> </Item>\n")}),
         {"A", "B"}},
        {"a null entry", Cat({"\n<Item type=\"GameObject\" id=\"5\">\n</Item>\n", Object("A", " ")}), {"A"}},
    };
    for (const Case& c : cases) {
        // It starts at 99, not 0, so a ReadChildren that never set it cannot pass the zero check
        // by chance.
        std::size_t left = 99;
        // The label is streamed into the failure so a failing case can be told apart from the
        // others.
        EXPECT_EQ(ReadChildren(c.children, left), c.expected) << c.what;
        EXPECT_EQ(left, 0u) << c.what;
    }
}
