/*
 * Drives Serialisation::Serialiser through Node, a reflected test class whose Serialise has one
 * element per field kind: string, signed and unsigned integers, bool, float, Vector2, Color, a
 * list of owned Node pointers, two plain Node pointers, a fixed bool array and a vector<bool>. The
 * same Element calls write when the Serialiser is built empty and read when it is built from text,
 * so the fixture's Write and Read just wrap a root element named "Serialiser". Pointers are
 * numbered as they are written, and later references carry that number as an id. The tests check
 * that numbering survives skipped elements, that damage is reported with its line and byte, and
 * that cut or corrupted text reads without leaking. The fixture registers Node as "TestNode" and
 * fails any test whose live object count ends differently from how it started.
 */
#include "core/Debug.h"
#include "reflection/Serialiser.h"
#include "scene/Color.h"
#include "scene/Vector.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <set>

namespace {

// A small reflected class with every kind of field the document format knows.
class Node {
    // Gives Node its reflection hooks under the name "TestNode", which is the type attribute the
    // writer puts on every Node element.
    LUMORA_OBJECT(Node, "TestNode")

public:
    Node() = default;
    Node(const Node&) = default;
    virtual ~Node() = default;

    std::string name;
    int count = 0;
    unsigned int flags = 0;
    bool on = false;
    float value = 0.0f;
    Vector2 position;
    Color tint;
    // Children owns its nodes as far as Free is concerned; link and other only refer to nodes and
    // Free never follows them.
    std::list<Node*> children;
    Node* link = nullptr;
    Node* other = nullptr;
    bool pair[2] = {false, false};
    std::vector<bool> bits;
};

LUMORA_OBJECT_IMPL(Node)

void Node::InitReflection(Reflection::Type& type)
{
    // Reflection lists only these two members, while Serialise below writes all twelve fields, so
    // the document holds more than the member tables show.
    type.AddMember<std::string>("Name", LUMORA_OFFSET(Node, name));
    type.AddMember<int>("Count", LUMORA_OFFSET(Node, count));
}

void Node::Serialise(Serialisation::Serialiser& s)
{
    // When reading, a name that is not found is matched by type, in the order the fields are asked
    // for here, so reordering these calls changes which field takes such an element.
    s.Element("Name", name);
    s.Element("Count", count);
    s.Element("Flags", flags);
    s.Element("On", on);
    s.Element("Value", value);
    s.Element("Position", position);
    s.Element("Tint", tint);
    // Reading this list replaces its entries and destroys the objects it held, each distinct
    // object once.
    s.Element("Children", children);
    s.Element("Link", link);
    s.Element("Other", other);
    // A fixed array reads by position: surplus items are skipped and missing ones keep their old
    // values.
    s.Element("Pair", pair);
    s.Element("Bits", bits);
}

// Frees a graph whose nodes are owned by their parents' child lists.
void Free(Node* node)
{
    // Recursion goes through children only, so a graph whose links point back into it is freed
    // once per node.
    if (!node) return;
    for (Node* child : node->children) Free(child);
    delete node;
}

class SerialiserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registering in every SetUp does no harm, since a second registration under the same name
        // keeps the first.
        Reflection::RegisterType<Node>("TestNode");
        baseline = Reflection::LiveObjectCount();
    }
    // Each test must free every object the reader created, or this check reports a leak.
    void TearDown() override { EXPECT_EQ(Reflection::LiveObjectCount(), baseline) << "objects leaked"; }

    template <class T> static std::string Write(T& value)
    {
        // A default-constructed Serialiser writes; GetText returns everything Element emitted,
        // with no line break after the last closing tag.
        Serialisation::Serialiser writer;
        writer.Element("Serialiser", value);
        return writer.GetText();
    }
    template <class T> static void Read(const std::string& text, T& value)
    {
        // Constructing from text puts the Serialiser in reading mode, and the same Element call
        // then fills value.
        Serialisation::Serialiser reader(text);
        reader.Element("Serialiser", value);
    }

    std::size_t baseline = 0;
};

} // namespace

TEST_F(SerialiserTest, WritesEachKindWithItsSpelling)
{
    Node node;
    node.name = "Box";
    node.count = -3;
    node.flags = 7;
    node.on = true;
    node.value = 1.0f;
    node.position = Vector2(1, 2);
    node.tint = Color(0xFF0000FFu);
    node.bits = {true, false};
    // Nested elements open and close on their own lines. Color writes one unsigned Value, where
    // 0xFF0000FF is 4278190335 in decimal. An empty list writes "<Children> </Children>". The
    // first null pointer takes number 0 and writes a full element with an empty body. The second
    // null refers back to 0 on one line. Both arrays write untyped containers of typed Item
    // elements.
    const std::string expected = "<Serialiser type=\"TestNode\">\n"
                                 "<Name type=\"std::string\">Box</Name>\n"
                                 "<Count type=\"int\">-3</Count>\n"
                                 "<Flags type=\"unsigned int\">7</Flags>\n"
                                 "<On type=\"bool\">1</On>\n"
                                 "<Value type=\"float\">1.000000</Value>\n"
                                 "<Position type=\"Vector2\">\n"
                                 "<X type=\"float\">1.000000</X>\n"
                                 "<Y type=\"float\">2.000000</Y>\n"
                                 "</Position>\n"
                                 "<Tint type=\"Color\">\n"
                                 "<Value type=\"unsigned int\">4278190335</Value>\n"
                                 "</Tint>\n"
                                 "<Children> </Children>\n"
                                 "<Link type=\"TestNode\" id=\"0\">\n"
                                 "</Link>\n"
                                 "<Other type=\"TestNode\" id=\"0\"> </Other>\n"
                                 "<Pair>\n"
                                 "<Item type=\"bool\">0</Item>\n"
                                 "<Item type=\"bool\">0</Item>\n"
                                 "</Pair>\n"
                                 "<Bits>\n"
                                 "<Item type=\"bool\">1</Item>\n"
                                 "<Item type=\"bool\">0</Item>\n"
                                 "</Bits>\n"
                                 "</Serialiser>";
    EXPECT_EQ(Write(node), expected);
}

TEST_F(SerialiserTest, EmptyStringElementStaysOnOneLine)
{
    std::string empty;
    Serialisation::Serialiser writer;
    writer.Element("Tag", empty);
    // With no content and no children, the closing tag follows the opening one directly, with no
    // line break between them.
    EXPECT_EQ(writer.GetText(), "<Tag type=\"std::string\"></Tag>");
}

TEST_F(SerialiserTest, RoundTripKeepsValuesAndSharedObjects)
{
    Node root;
    root.name = "root";
    root.value = 2.5f;
    root.pair[1] = true;
    auto* a = new Node;
    a->name = "a";
    a->count = 42;
    auto* b = new Node;
    b->name = "b\nsecond line";
    // a is written in full as the first list entry, so b's link and root's link both become
    // back-references to a's number.
    b->link = a;  // back-reference to an object written earlier
    a->other = b; // written in full inside a, referred to from the list
    root.children = {a, b};
    root.link = a;

    std::string text = Write(root);
    Node back;
    // back is an object, not a pointer, so the reader fills it in place and creates only the two
    // children.
    Read(text, back);
    ASSERT_EQ(back.children.size(), 2u);
    Node* ra = back.children.front();
    Node* rb = back.children.back();
    EXPECT_EQ(back.name, "root");
    EXPECT_FLOAT_EQ(back.value, 2.5f);
    EXPECT_TRUE(back.pair[1]);
    EXPECT_EQ(ra->count, 42);
    EXPECT_EQ(rb->name, "b\nsecond line");
    // Shared identity survives: every reference to a reads back as the same object that sits first
    // in back's list.
    EXPECT_EQ(back.link, ra);
    EXPECT_EQ(rb->link, ra);
    EXPECT_EQ(ra->other, rb);
    // Writing the read graph reproduces the original text byte for byte, numbering included.
    EXPECT_EQ(Write(back), text);

    // The originals a and b were never owned by root in a way Node's destructor honours, so both
    // graphs are freed by hand.
    for (Node* child : back.children) Free(child);
    Free(a);
    Free(b);
}

TEST_F(SerialiserTest, NullPointersReadBackAsNull)
{
    Node node;
    std::string text = Write(node);
    Node back;
    // A non-null start value shows that reading assigns null rather than leaving the pointer
    // alone.
    back.link = &back; // must be overwritten with null
    Read(text, back);
    EXPECT_EQ(back.link, nullptr);
    EXPECT_EQ(back.other, nullptr);
}

TEST_F(SerialiserTest, ReadingAListReplacesItsEntries)
{
    Node node;
    node.bits = {true, true, true};
    // An element with no items clears the vector, so all three old bits go.
    Read("<Serialiser type=\"TestNode\">\n<Bits> </Bits>\n</Serialiser>", node);
    EXPECT_TRUE(node.bits.empty());

    // Objects the list held are destroyed with the entries they were (the fixture
    // checks that nothing is left behind); an object listed twice goes once.
    Node* held = new Node();
    // held appears twice in the list; the read must destroy it once along with the other node,
    // then create one new entry.
    node.children = {held, new Node(), held};
    const std::size_t before = Reflection::LiveObjectCount();
    Read("<Serialiser type=\"TestNode\">\n<Children>\n<Item type=\"TestNode\">\n<Name type=\"std::string\">new</Name>\n"
         "</Item>\n</Children>\n</Serialiser>",
         node);
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children.front()->name, "new");
    // Two distinct old objects go and one new item is made: before - 2 + 1.
    EXPECT_EQ(Reflection::LiveObjectCount(), before - 2 + 1);
    for (Node* child : node.children) Free(child);
}

// A skipped object element keeps its reference number, so the back-references after
// it still find their objects; references to the skipped element read as null.
TEST_F(SerialiserTest, ReferencesAfterASkippedElementFindTheirObjects)
{
    enum class Skip { UnknownType, UnsuitableType, TooDeep };
    const struct Case {
        const char* what;
        Skip skip;
    } cases[] = {{"an unknown type", Skip::UnknownType},
                 {"a type that is not a node", Skip::UnsuitableType},
                 {"an object nested too deep", Skip::TooDeep}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* root = new Node();
        root->name = "root";
        Node* a = new Node();
        a->name = "a";
        Node* x = new Node();
        x->name = "x";
        Node* b = new Node();
        b->name = "b";
        root->children = {a, x, b};
        Node* skipped = x;
        // For TooDeep, x heads a chain of 199 descendants, and the reader's depth limit of 200
        // leaves out only the last of them.
        if (c.skip == Skip::TooDeep) {
            // Read at nesting depth 200, the 200th node of the chain below the root
            // is the first one the reader leaves out.
            for (int i = 1; i < 200; ++i) {
                Node* next = new Node();
                next->name = "deep" + std::to_string(i);
                skipped->children.push_back(next);
                skipped = next;
            }
        }
        // root.link points past x to b, and root.other to the node that will be skipped; b's two
        // links point back to a and to root, so all but root.other must still resolve after the
        // skip.
        root->link = b;
        root->other = skipped;
        b->link = a;
        b->other = root;
        std::string text = Write(root);
        Free(root);
        // In the first two cases x's item is retyped to an unregistered name or to Vector2, which
        // is not a Node; in TooDeep the chain alone causes the skip.
        if (c.skip != Skip::TooDeep) {
            const std::string from = "<Item type=\"TestNode\">\n<Name type=\"std::string\">x</Name>";
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, from.size(),
                         std::string("<Item type=\"") + (c.skip == Skip::UnknownType ? "NoSuchClass" : "Vector2") +
                             "\">\n<Name type=\"std::string\">x</Name>");
        }

        Node* back = nullptr;
        // back starts null, so the reader creates the root itself from its type attribute.
        Read(text, back);
        ASSERT_NE(back, nullptr);
        std::vector<Node*> children(back->children.begin(), back->children.end());
        // In the retyped cases x is dropped from the list; in TooDeep x itself is kept and only
        // its deepest descendant is cut, so three children remain.
        ASSERT_EQ(children.size(), c.skip == Skip::TooDeep ? 3u : 2u);
        Node* readA = children.front();
        Node* readB = children.back();
        EXPECT_EQ(readA->name, "a");
        EXPECT_EQ(readB->name, "b");
        EXPECT_EQ(back->link, readB);
        // The reference to the skipped object has no object behind it, so it reads as null.
        EXPECT_EQ(back->other, nullptr);
        EXPECT_EQ(readB->link, readA);
        EXPECT_EQ(readB->other, back);
        if (c.skip == Skip::TooDeep) {
            // children[1] is x; 198 steps down its chain reach deep198, one short of the 199 nodes
            // written.
            Node* last = children[1];
            int depth = 0;
            while (!last->children.empty()) {
                last = last->children.front();
                ++depth;
            }
            EXPECT_EQ(depth, 198);
        }
        // Free follows children only, which covers every node read here, the kept chain included.
        Free(back);
    }
}

TEST_F(SerialiserTest, ValueTextRules)
{
    struct Case {
        const char* document;
        std::string name;
        bool on;
        int count;
    } cases[] = {
        // A bool is true only for "1".
        {"<S type=\"TestNode\">\n<On type=\"bool\">true</On>\n</S>", "", false, 0},
        // A string is cut at "<".
        {"<S type=\"TestNode\">\n<Name type=\"std::string\">a<b</Name>\n</S>", "a", false, 0},
        // A primitive without a type attribute is neither read nor consumed, so the
        // positional reader takes nothing after it.
        {"<S type=\"TestNode\">\n<Count>5</Count>\n<On type=\"bool\">1</On>\n</S>", "", false, 0},
        // Elements are matched by name, or failing that by type.
        {"<S type=\"TestNode\">\n<Label type=\"std::string\">x</Label>\n<Number type=\"int\">9</Number>\n</S>", "x",
         false, 9},
        // A missing element leaves its field alone and later ones still read.
        {"<S type=\"TestNode\">\n<Count type=\"int\">4</Count>\n</S>", "", false, 4},
    };
    // Each document reads into a fresh Node, so any field a case does not reach keeps its default.
    for (const Case& c : cases) {
        Node node;
        Read(c.document, node);
        EXPECT_EQ(node.name, c.name) << c.document;
        EXPECT_EQ(node.on, c.on) << c.document;
        EXPECT_EQ(node.count, c.count) << c.document;
    }
}

TEST_F(SerialiserTest, FloatsKeepSixDecimals)
{
    // At six decimals, 4e-7 rounds to zero; 123456.5 is exact in a float and keeps its trailing
    // zeros.
    float tiny = 4e-7f, big = 123456.5f;
    Serialisation::Serialiser writer;
    writer.Element("A", tiny);
    writer.Element("B", big);
    EXPECT_EQ(writer.GetText(), "<A type=\"float\">0.000000</A>\n<B type=\"float\">123456.500000</B>");
}

// Numbers read exactly as the C library reads them (strtof / strtod), bit for bit,
// whatever their spelling; and floating values are written as printf's "%f".
TEST_F(SerialiserTest, FloatingNumbersReadAsStrtodAndWriteAsPrintf)
{
    auto readFloat = [](const std::string& digits) {
        // The value starts at -1 so that a value that is refused or never read stays visible.
        float value = -1.0f;
        Serialisation::Serialiser reader("<V type=\"float\">" + digits + "</V>");
        reader.Element("V", value);
        return value;
    };
    auto readDouble = [](const std::string& digits) {
        double value = -1.0;
        Serialisation::Serialiser reader("<V type=\"double\">" + digits + "</V>");
        reader.Element("V", value);
        return value;
    };
    // Compares bytes, so -0 and 0 are told apart, which == would not do.
    auto sameBits = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::vector<std::string> spellings = {"0.000000",
                                          "-0.000000",
                                          "1.000000",
                                          "-12.500000",
                                          "123456.500000",
                                          "0.1",
                                          ".5",
                                          "5.",
                                          "-.25",
                                          "1e5",
                                          "1E-3",
                                          "2.5e+2",
                                          "1e",
                                          "+3.5",
                                          " 4.5",
                                          "\n6",
                                          "0x1p3",
                                          "-0x1.8p1",
                                          "inf",
                                          "-INF",
                                          "nan",
                                          "-nan",
                                          "1e39",
                                          "-1e39",
                                          "1e400",
                                          "1e-40",
                                          "1e-46",
                                          "1e-400",
                                          "3.4028235e38",
                                          "0.333333333333333333333333333333",
                                          "16777217",
                                          "9007199254740993",
                                          "00012.0",
                                          "1.5x",
                                          "-",
                                          ".",
                                          "",
                                          "abc",
                                          "1,5",
                                          "12 34"};
    std::mt19937 random(99);
    // Random bit patterns are spelled with printf's "%f" and "%.9g" for floats and "%.17g" and
    // "%.6e" for doubles. This covers subnormals, huge magnitudes, infinities and NaNs in both
    // fixed and exponent forms.
    for (int i = 0; i < 3000; ++i) {
        std::uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        char text[512];
        std::snprintf(text, sizeof text, i % 2 ? "%f" : "%.9g", static_cast<double>(f));
        spellings.push_back(text);
        std::uint64_t wide = (static_cast<std::uint64_t>(random()) << 32) | random();
        double d;
        std::memcpy(&d, &wide, sizeof d);
        std::snprintf(text, sizeof text, i % 2 ? "%.17g" : "%.6e", d);
        spellings.push_back(text);
    }
    // Where no number converts, the C library gives zero (MinGW's takes a lone sign
    // for a negative zero).
    auto converts = [](const std::string& text, const char* end) {
        // Whatever strtof consumed counts as a number only if it holds something besides blanks
        // and signs. Input such as "-", "" or "abc" is therefore expected to read as zero,
        // whatever the library returned for it.
        const std::string_view taken(text.c_str(), static_cast<std::size_t>(end - text.c_str()));
        return taken.find_first_not_of(" \t\n+-") != std::string_view::npos;
    };
    auto strtofOrZero = [&](const std::string& text) {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        return converts(text, end) ? value : 0.0f;
    };
    auto strtodOrZero = [&](const std::string& text) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        return converts(text, end) ? value : 0.0;
    };
    // What does not fit (NaN, an infinity: too large a number) is not taken: the value
    // read into stays as it was (-1).
    for (const std::string& digits : spellings) {
        const float f = strtofOrZero(digits);
        const double d = strtodOrZero(digits);
        // A result that is not finite is expected to be refused, leaving the start value of -1 in
        // place.
        EXPECT_TRUE(sameBits(readFloat(digits), std::isfinite(f) ? f : -1.0f)) << digits;
        EXPECT_TRUE(sameBits(readDouble(digits), std::isfinite(d) ? d : -1.0)) << digits;
    }

    // Values for the writer: signed zeros, halfway cases at the sixth decimal, huge magnitudes,
    // the smallest subnormal, infinities and NaNs of both signs.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  2.5,
                                  -2.5,
                                  0.0000005,
                                  0.0000015,
                                  0.0000025,
                                  1e15,
                                  1e300,
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 3000; ++i) {
        std::uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(static_cast<double>(f));
        // A fraction in [0, 1) scaled by 2^-40 up to 2^39 puts many values near the sixth decimal,
        // where rounding is hardest.
        values.push_back(
            std::ldexp(static_cast<double>(random()) / 4294967296.0, static_cast<int>(random() % 80) - 40));
    }
    for (double value : values) {
        Serialisation::Serialiser writer;
        writer.Element("V", value);
        char expected[512];
        // The expected text is snprintf's own "%f" output, so the writer must match its rounding
        // and its spelling of infinities and NaNs.
        std::snprintf(expected, sizeof expected, "<V type=\"double\">%f</V>", value);
        EXPECT_EQ(writer.GetText(), expected);
    }
}

TEST_F(SerialiserTest, UnknownTypeInAListIsSkippedAndTheRestReads)
{
    const std::string document = "<Serialiser type=\"TestNode\">\n"
                                 "<Value type=\"float\">3.000000</Value>\n"
                                 "<Children>\n"
                                 "<Item type=\"NoSuchClass\">\n<Name type=\"std::string\">lost</Name>\n</Item>\n"
                                 "<Item type=\"Vector2\">\n<X type=\"float\">1.000000</X>\n</Item>\n"
                                 "<Item type=\"TestNode\">\n<Name type=\"std::string\">kept</Name>\n</Item>\n"
                                 "</Children>\n"
                                 "<Other type=\"TestNode\">\n<Name type=\"std::string\">after</Name>\n</Other>\n"
                                 "</Serialiser>";
    Node node;
    Read(document, node);
    // Only the TestNode item is kept: the unregistered type and the Vector2, which is not a Node,
    // are skipped without ending the list.
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children.front()->name, "kept");
    EXPECT_FLOAT_EQ(node.value, 3.0f);
    // "Link" is asked for first and takes the element of its type.
    ASSERT_NE(node.link, nullptr);
    EXPECT_EQ(node.link->name, "after");
    // Link has already taken the Other element by type, so other stays null.
    EXPECT_EQ(node.other, nullptr);
    // link holds an object that is outside children, so it is freed on its own.
    Free(node.link);
    for (Node* child : node.children) Free(child);
}

TEST_F(SerialiserTest, AnEntryWhoseOwnListEndsWithAnUnknownTypeIsKept)
{
    const std::string document = "<Serialiser type=\"TestNode\">\n"
                                 "<Children>\n"
                                 "<Item type=\"TestNode\">\n<Name type=\"std::string\">outer</Name>\n"
                                 "<Children>\n<Item type=\"NoSuchClass\">\n</Item>\n</Children>\n</Item>\n"
                                 "</Children>\n"
                                 "</Serialiser>";
    Node node;
    Read(document, node);
    // The outer item's own list ends with an unknown type; skipping that item must not drop the
    // outer item, its name or its closing tag.
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children.front()->name, "outer");
    EXPECT_TRUE(node.children.front()->children.empty());
    for (Node* child : node.children) Free(child);
}

TEST_F(SerialiserTest, IdWithoutAKnownNumberReadsAsNull)
{
    const std::string document = "<Serialiser type=\"TestNode\">\n"
                                 "<Value type=\"float\">2.000000</Value>\n"
                                 "<Link type=\"TestNode\" id=\"7\">\n<Name type=\"std::string\">x</Name>\n</Link>\n"
                                 "<Other type=\"TestNode\" id=\"0\"> </Other>\n"
                                 "<Pair>\n<Item type=\"bool\">1</Item>\n</Pair>\n"
                                 "</Serialiser>";
    Node node;
    Read(document, node);
    // Number 7 was never given to any earlier object, so link reads null even though the element
    // has a body.
    EXPECT_EQ(node.link, nullptr);
    EXPECT_EQ(node.other, nullptr); // the writer's null, which took number 0
    EXPECT_FLOAT_EQ(node.value, 2.0f);
    EXPECT_TRUE(node.pair[0]); // reading went on after both pointers
}

TEST_F(SerialiserTest, FixedArraysSkipSurplusItemsAndKeepMissingOnes)
{
    Node node;
    node.pair[1] = true;
    // A single item fills pair[0]; pair[1] keeps the true it was given before the read.
    Read("<S type=\"TestNode\">\n<Pair>\n<Item type=\"bool\">1</Item>\n</Pair>\n</S>", node);
    EXPECT_TRUE(node.pair[0]);
    EXPECT_TRUE(node.pair[1]);

    Node surplus;
    // Four items go into two slots: the last two are skipped, and Bits, which comes after them,
    // still reads.
    Read("<S type=\"TestNode\">\n<Pair>\n<Item type=\"bool\">1</Item>\n<Item type=\"bool\">0</Item>\n"
         "<Item type=\"bool\">1</Item>\n<Item type=\"bool\">1</Item>\n</Pair>\n"
         "<Bits>\n<Item type=\"bool\">1</Item>\n</Bits>\n</S>",
         surplus);
    EXPECT_TRUE(surplus.pair[0]);
    EXPECT_FALSE(surplus.pair[1]);
    EXPECT_EQ(surplus.bits, std::vector<bool>{true});
}

TEST_F(SerialiserTest, ReadingIntoAConstantThrows)
{
    const int fixed = 3;
    Serialisation::Serialiser writer;
    // Writing a const value is allowed; reading back into it throws an exception whose message is
    // "Const".
    writer.Element("Fixed", fixed);
    EXPECT_EQ(writer.GetText(), "<Fixed type=\"int\">3</Fixed>");
    Serialisation::Serialiser reader(writer.GetText());
    try {
        reader.Element("Fixed", fixed);
        FAIL() << "expected an exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Const");
    }
}

TEST_F(SerialiserTest, EveryTruncationAndCorruptionOfADocumentReadsSafely)
{
    Node root;
    root.name = "root";
    auto* child = new Node;
    child->name = "child";
    child->bits = {true};
    root.children = {child};
    root.link = child;
    // The document holds a child and a back-reference to it; the source graph is then freed so
    // that only objects made by the reader stay live.
    const std::string text = Write(root);
    Free(child);
    root.children.clear();
    root.link = nullptr;

    // Frees every node the reader created, whatever shape the graph took.
    auto readAndFree = [](const std::string& document) {
        // Tracked addresses are recorded beforehand because a damaged read may leave its objects
        // unreachable from node.
        std::set<std::uintptr_t> before;
        {
            std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
            for (const auto& entry : Reflection::memoryTables) before.insert(entry.first);
        }
        {
            // node is destroyed before the scan, and Node's destructor frees nothing, so every
            // object the reader made is still recorded.
            Node node;
            Serialisation::Serialiser reader(document);
            reader.Element("Serialiser", node);
        }
        std::vector<Node*> created;
        {
            std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
            // Only entries added during this read and recorded as TestNode are deleted.
            for (const auto& entry : Reflection::memoryTables)
                if (!before.count(entry.first) && entry.second.first == "TestNode")
                    created.push_back(static_cast<Node*>(entry.second.second));
        }
        for (Node* node : created) delete node;
    };
    // Every proper prefix of the document is read.
    for (std::size_t length = 1; length < text.size(); ++length) readAndFree(text.substr(0, length));
    std::mt19937 random(1234);
    const char noise[] = "<>/\" =\nItemtypeid0123456789";
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = text;
        int edits = 1 + static_cast<int>(random() % 4);
        // One to four bytes are replaced with characters taken from the markup itself, so the
        // edits hit tags, attributes and ids.
        for (int e = 0; e < edits; ++e) mutated[random() % mutated.size()] = noise[random() % (sizeof noise - 1)];
        readAndFree(mutated);
    }
}

// The reader tells a whole document from one cut short or malformed, and says what is
// wrong and where; what can be read is read either way.
TEST_F(SerialiserTest, DamagedDocumentsAreToldFromWholeOnes)
{
    Node node;
    node.name = "x>y<z"; // a string may hold '<' and '>': its content runs to its closing tag
    node.count = 7;
    node.bits = {true};
    const std::string whole = Write(node);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string crlf;
    // Every LF becomes CRLF; the reader must still take the result as a whole document.
    for (char c : whole) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct Case {
        const char* what;
        std::string text;
        const char* damage; // empty: whole
    } cases[] = {
        {"as written", whole, ""},
        {"with a line break after the root", whole + "\n", ""},
        {"with a byte order mark", "\xEF\xBB\xBF" + whole, ""},
        {"with Windows line ends", crlf, ""},
        {"cut after its last element", whole.substr(0, whole.rfind("</Serialiser>")),
         "the root element \"Serialiser\" is not closed: the document ends at line 25 (byte "},
        {"cut inside an element", whole.substr(0, whole.find("</Value>")),
         "the element \"Value\" opened at line 6 is not closed: the document ends at line 6"},
        {"cut inside a tag", whole.substr(0, whole.find("<Tint") + 3), "the document ends inside a tag at line 11"},
        {"a closing tag that does not match", replaced("</Count>", "</Cuont>"),
         "the closing tag </Cuont> does not match the element \"Count\" opened at line 3 at line 3"},
        {"an element that lost its closing tag", replaced("</Tint>", ""),
         "the element \"Tint\" opened at line 11 is not closed before </Serialiser> at line 25"},
        {"an opening tag that lost its '>'", replaced("<On type=\"bool\">", "<On type=\"bool\""),
         "the element \"On\" opened at line 5 is not closed before </Serialiser>"},
        {"text after the root", whole + "\nmore", "text after the root element at line 26 (byte "},
        {"a second element after the root", whole + "<Serialiser> </Serialiser>",
         "text after the root element at line 25"},
        {"text before the root", "garbage" + whole, "text before the root element at line 1 (byte 0)"},
        {"a closing tag first", "</Serialiser>" + whole, "a closing tag before the root element at line 1"},
        {"blank", " \n ", "the document holds no element: the document ends at line 2 (byte 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node back;
        Serialisation::Serialiser reader(c.text);
        reader.Element("Serialiser", back);
        // The message is matched as a substring, so cases can leave out the byte offset that ends
        // it.
        EXPECT_EQ(reader.IsDamaged(), *c.damage != '\0');
        if (*c.damage) EXPECT_NE(reader.GetDamage().find(c.damage), std::string::npos) << reader.GetDamage();
        else EXPECT_EQ(reader.GetDamage(), "");
        // Damaged documents still read what they can, but only whole ones are checked for content.
        if (!reader.IsDamaged()) {
            EXPECT_EQ(back.name, "x>y"); // cut at '<' when read, as ever
            EXPECT_EQ(back.count, 7);
            EXPECT_EQ(back.bits, std::vector<bool>{true});
        }
        for (Node* child : back.children) Free(child);
    }
}

// The document is checked partly while it is read (the tags the reader consumes) and
// partly by a scan of the rest; the verdict and its place are those of a scan alone.
TEST_F(SerialiserTest, TheCheckMadeWhileReadingAgreesWithAScanOfTheText)
{
    Node root;
    root.name = "root";
    auto* child = new Node;
    child->name = "x<y";
    child->bits = {true, false};
    root.children = {child, new Node};
    root.link = child;
    const std::string text = Write(root);
    for (Node* node : root.children) Free(node);
    root.children.clear();
    root.link = nullptr;

    // A Serialiser built from text already reports damage from a scan alone, before any Element
    // call; a full read must end with the same message.
    auto compare = [](const std::string& document) {
        Serialisation::Serialiser scanned(document);
        const std::string alone = scanned.GetDamage();
        Node node;
        Serialisation::Serialiser reader(document);
        reader.Element("Serialiser", node);
        EXPECT_EQ(reader.GetDamage(), alone) << document;
        // Frees whatever this read created, so the fixture sees no leak from damaged input.
        reader.DiscardObjects();
        return !alone.empty();
    };
    EXPECT_FALSE(compare(text));
    std::size_t damaged = 0;
    for (std::size_t length = 1; length < text.size(); ++length) damaged += compare(text.substr(0, length));
    EXPECT_EQ(damaged, text.size() - 1); // every cut is seen
    std::mt19937 random(4321);
    const char noise[] = "<>/\" =\nItemtypeid0123456789";
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = text;
        int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % mutated.size();
            // One edit in three deletes one to six bytes instead of replacing one.
            if (random() % 3 == 0) mutated.erase(at, 1 + random() % 6);
            else mutated[at] = noise[random() % (sizeof noise - 1)];
        }
        compare(mutated);
    }
}

// After a damaged read every object the reader created can be dropped at once.
TEST_F(SerialiserTest, DiscardingADamagedReadFreesWhatItCreated)
{
    Node root;
    auto* a = new Node;
    auto* b = new Node;
    a->link = b; // b is written in full inside a, then referred to from the list
    root.children = {a, b};
    root.other = new Node;
    const std::string text = Write(root);
    Free(a);
    Free(b);
    Free(root.other);
    root.children.clear();

    const std::size_t before = Reflection::LiveObjectCount();
    Node* back = nullptr;
    // The last 40 bytes are cut off, which damages the document.
    Serialisation::Serialiser reader(text.substr(0, text.size() - 40));
    reader.Element("Serialiser", back);
    ASSERT_TRUE(reader.IsDamaged());
    ASSERT_NE(back, nullptr);
    // The reader is expected to have created more than two objects, the root back among them,
    // before reaching the cut.
    EXPECT_GT(Reflection::LiveObjectCount(), before + 2);
    // Every object this reader created is freed, back included, so back is not used after this
    // call.
    reader.DiscardObjects();
    EXPECT_EQ(Reflection::LiveObjectCount(), before);
}

// Numbers that do not fit the member's kind (NaN, infinities, integers out of range)
// are refused with the element's name and line: the member keeps its value.
TEST_F(SerialiserTest, NumbersOutOfRangeAreRefusedAndTheMemberKeepsItsValue)
{
    const struct Case {
        const char* type;
        const char* text;
        bool taken;
    } cases[] = {
        {"float", "1e400", false},
        {"float", "1e39", false},
        {"float", "nan", false},
        {"float", "-inf", false},
        {"float", "3.4028235e38", true},
        {"float", "-2.5", true},
        {"double", "1e400", false},
        {"double", "NAN", false},
        {"double", "1e300", true},
        {"int", "99999999999999999999", false},
        {"int", "2147483648", false},
        {"int", "-2147483649", false},
        {"int", "2147483647", true},
        {"int", "-2147483648", true},
        {"unsigned int", "4294967296", false},
        {"unsigned int", "-1", false},
        {"unsigned int", "4294967295", true},
        {"unsigned int", "-0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        // The element on the third line of its document.
        const std::string document = std::string("\n\n<V type=\"") + c.type + "\">" + c.text + "</V>";
        // Only log records made after this mark are counted, so messages from earlier cases do not
        // interfere.
        const std::size_t mark = Debug::GetRecordCount();
        Serialisation::Serialiser reader(document);
        bool read = false;
        const std::string type = c.type;
        if (type == "float") {
            float value = 7.0f;
            reader.Element("V", value);
            // No accepted text in the cases reads as 7, so a changed value means the number was
            // taken.
            read = value != 7.0f;
        } else if (type == "double") {
            double value = 7.0;
            reader.Element("V", value);
            read = value != 7.0;
        } else if (type == "int") {
            int value = 7;
            reader.Element("V", value);
            read = value != 7;
        } else {
            unsigned int value = 7;
            reader.Element("V", value);
            read = value != 7u;
        }
        // "-0" reads as 0, which is taken.
        EXPECT_EQ(read, c.taken);
        const std::size_t refusals = TestSupport::CountLogged(
            mark, std::string("the value \"") + c.text + "\" of element \"V\" at line 3 does not fit a " + c.type);
        EXPECT_EQ(refusals, c.taken ? 0u : 1u);
    }
}

// A reference to a number the writer never gave names no object: it reads as empty,
// takes no number (the references after it still find their objects) and is logged
// once per document.
TEST_F(SerialiserTest, AReferenceToANumberNotGivenNamesNoObjectAndShiftsNothing)
{
    Node* root = new Node();
    Node* a = new Node();
    Node* b = new Node();
    Node* c = new Node();
    a->name = "a";
    b->name = "b";
    c->name = "c";
    root->children = {a, b, c};
    b->link = a;
    b->other = root;
    c->link = b;
    root->link = c;
    root->other = b;
    std::string text = Write(root);
    Free(root);
    // b's references to a (1) and to the root (0) become numbers no object has.
    const std::string bFirst = "<Name type=\"std::string\">b</Name>";
    const std::size_t at = text.find(bFirst);
    ASSERT_NE(at, std::string::npos);
    for (const char* from :
         {"<Link type=\"TestNode\" id=\"1\"> </Link>", "<Other type=\"TestNode\" id=\"0\"> </Other>"}) {
        const std::size_t found = text.find(from, at);
        ASSERT_NE(found, std::string::npos) << from;
        std::string changed = from;
        // The one-digit id becomes 99999 for Link and 12 for Other; neither number was given to
        // any of the four objects.
        changed.replace(changed.find("id=\"") + 4, 1,
                        std::string(from).find("Link") != std::string::npos ? "99999" : "12");
        text.replace(found, std::strlen(from), changed);
    }

    const std::size_t mark = Debug::GetRecordCount();
    Node* back = nullptr;
    Read(text, back);
    ASSERT_NE(back, nullptr);
    std::vector<Node*> children(back->children.begin(), back->children.end());
    ASSERT_EQ(children.size(), 3u);
    // b's two edited references read null, while c's reference to b and root's to c and b still
    // resolve, so the bad ids took no numbers.
    EXPECT_EQ(children[1]->link, nullptr);
    EXPECT_EQ(children[1]->other, nullptr);
    EXPECT_EQ(children[2]->link, children[1]);
    ASSERT_NE(back->link, nullptr);
    EXPECT_EQ(back->link->name, "c");
    EXPECT_EQ(back->other, children[1]);
    // Both bad references produce a single record: it names the first one and counts the rest.
    EXPECT_EQ(TestSupport::CountLogged(mark, "names no object"), 1u);
    EXPECT_EQ(TestSupport::CountLogged(mark, "the reference \"Link\" at line"), 1u);
    EXPECT_EQ(TestSupport::CountLogged(mark, "to object 99999 names no object (and 1 more)"), 1u);
    Free(back);
}

// An element of a class since removed, standing in a list of pointers and holding
// registered objects whose own pointers are null or refer back: every object written
// inside it took its number, so the references after it find their own objects. Inside
// such an element, an item of a list of pointers is numbered whatever its class.
TEST_F(SerialiserTest, ReferencesAfterARemovedClassHoldingObjectsFindTheirObjects)
{
    const struct Case {
        const char* what;
        const char* innerType; // the class the first object inside it has now
    } cases[] = {{"objects of a known class inside", "TestNode"},
                 {"an object of a removed class too, beside one of a known class", "RemovedInner"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* root = new Node();
        root->name = "root";
        std::vector<Node*> made;
        for (const char* name : {"a", "x", "p1", "p2", "p3", "p4"}) {
            made.push_back(new Node());
            made.back()->name = name;
            root->children.push_back(made.back());
        }
        Node* x = made[1];
        Node* inner1 = new Node();
        inner1->name = "inner1";
        Node* inner2 = new Node();
        inner2->name = "inner2";
        x->children = {inner1, inner2};
        inner1->other = made[0]; // back to a; its link is null
        inner2->link = inner1;   // back; its other is null
        root->link = made[4];    // the third object past x
        std::string text = Write(root);
        Free(root);
        auto retype = [&](const std::string& name, const std::string& type) {
            const std::string from = "<Item type=\"TestNode\">\n<Name type=\"std::string\">" + name + "</Name>";
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << name;
            text.replace(at, from.size(),
                         "<Item type=\"" + type + "\">\n<Name type=\"std::string\">" + name + "</Name>");
        };
        // x's item now names an unregistered class; in the second case inner1 does too, while
        // inner2 keeps a known class.
        retype("x", "RemovedNode");
        retype("inner1", c.innerType);

        const std::size_t mark = Debug::GetRecordCount();
        Node* back = nullptr;
        Read(text, back);
        ASSERT_NE(back, nullptr);
        std::vector<std::string> names;
        for (Node* child : back->children) names.push_back(child->name);
        // x is dropped together with its contents.
        EXPECT_EQ(names, (std::vector<std::string>{"a", "p1", "p2", "p3", "p4"}));
        ASSERT_NE(back->link, nullptr);
        // The objects inside x were still counted, so root.link reaches p3 and not one of its
        // neighbours.
        EXPECT_EQ(back->link->name, "p3");
        // No message about uncertain numbering may be logged.
        EXPECT_EQ(TestSupport::CountLogged(mark, "may be numbered wrongly"), 0u);
        Free(back);
    }
}

// A document nested deeper than the reader goes is cut there, and the log says where.
TEST_F(SerialiserTest, ADocumentNestedTooDeepSaysWhereItIsCut)
{
    Node* root = new Node();
    Node* last = root;
    // A chain of 205 nodes below the root goes past the reader's depth of 200.
    for (int i = 1; i <= 205; ++i) {
        Node* next = new Node();
        next->name = "deep" + std::to_string(i);
        last->children.push_back(next);
        last = next;
    }
    const std::string text = Write(root);
    Free(root);
    const std::size_t mark = Debug::GetRecordCount();
    Node* back = nullptr;
    Read(text, back);
    ASSERT_NE(back, nullptr);
    // The first element left out is the first field of the last node read (deep199,
    // read at depth 200); the message names it and its line, once for the document.
    const std::size_t cut = text.find("<Position", text.find(">deep199<"));
    // The line number is one plus the count of newlines before the cut Position element.
    const std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(cut), '\n'));
    EXPECT_EQ(TestSupport::CountLogged(mark, "element \"Position\" at line " + line + " is nested deeper than 200"), 1u)
        << TestSupport::LogSince(mark).back();
    // Only one depth message is logged for the whole document, even though later elements lie
    // deeper still.
    EXPECT_EQ(TestSupport::CountLogged(mark, "nested deeper"), 1u);
    Free(back);
}

// Names from a document go into messages escaped and shortened: a NUL byte does not cut
// the message, and a type name of a megabyte is not written whole.
TEST_F(SerialiserTest, NamesInMessagesAreEscapedAndShortened)
{
    const struct Case {
        std::string type;
        std::string shown;
    } cases[] = {
        {std::string("Odd\0Type", 8), "\"Odd\\0Type\""},
        {std::string(1 << 20, 'T'), "\"" + std::string(80, 'T') + "... (1048576 bytes)\""},
    };
    for (const Case& c : cases) {
        const std::string document =
            "<S type=\"TestNode\">\n<Children>\n<Item type=\"" + c.type + "\">\n</Item>\n</Children>\n</S>";
        const std::size_t mark = Debug::GetRecordCount();
        Node node;
        Read(document, node);
        EXPECT_TRUE(node.children.empty());
        const std::vector<std::string> logged = TestSupport::LogSince(mark);
        // The unknown item type yields exactly one record, which must stay under 300 characters.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("cannot create an object of type " + c.shown), std::string::npos) << logged[0];
        EXPECT_LT(logged[0].size(), 300u);
    }
}
