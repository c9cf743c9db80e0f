/*
 * Tests of the scene tree's name lookup, copying, reparenting, active state and component lookup,
 * each run against a level that SetUp writes and loads. The level has P at x=5 with children A, B
 * and C, Q at y=3 holding D, which holds E, and two roots both named Dup. SetUp caches pointers to
 * the named objects in a map, and operator[] reads from it. Each test acts on those pointers
 * through GameObject's static and member calls, then checks parents, child order, world and local
 * positions and log records. ReparentingRules reloads the level and refills the map for every
 * case, so each case starts from the same tree.
 */
#include "SceneFixture.h"

#include <algorithm>
#include <thread>

using namespace SceneTesting;

namespace {

// Keeps list order, so a whole child or root order can be compared with one vector equality.
std::vector<std::string> Names(const std::list<GameObject*>& objects)
{
    std::vector<std::string> names;
    for (const GameObject* object : objects) names.push_back(object->GetName());
    return names;
}

class HierarchyTest : public SceneTest {
public:
    // map::at throws std::out_of_range for a name that was not cached, so a mistyped name fails
    // the test instead of yielding null.
    GameObject* operator[](const char* name) { return objects.at(name); }

protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // P sits at (5,0,0) and Q at (0,3,0); every child has zero local offset, which the world
        // and local position checks below rely on.
        WriteLevel(folder / "h.lumora", "H",
                   {Node("P", {}, {Node("A"), Node("B"), Node("C")}, true, Vector3(5, 0, 0)),
                    Node("Q", {}, {Node("D", {}, {Node("E")})}, true, Vector3(0, 3, 0)), Node("Dup"), Node("Dup")});
        Load(folder / "h.lumora");
        // Dup is not cached because Find returns only one of the two; the tests reach both through
        // FindAll.
        for (const char* name : {"P", "A", "B", "C", "Q", "D", "E"}) objects[name] = GameObject::Find(name);
    }
    // Holds pointers into the loaded level, so it must be refilled after any reload, because a
    // reload creates new objects.
    std::map<std::string, GameObject*> objects;
};

} // namespace

// The roots are P, Q, Dup, Dup, so the first Dup is at index 2 and the second is last; Find must
// return whichever was registered first.
TEST_F(HierarchyTest, FindUsesTheNameIndexInRegistrationOrder)
{
    EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
    std::list<GameObject*> dups = GameObject::FindAll("Dup");
    ASSERT_EQ(dups.size(), 2u);
    EXPECT_EQ(GameObject::Find("Dup"), dups.front());
    auto& roots = SystemEngine::system->lastLoadedLevel->GetRootGameObjectList();
    EXPECT_EQ(dups.front(), *std::next(roots.begin(), 2));
    EXPECT_EQ(dups.back(), roots.back());
    // The level's root is not registered by a normal load.
    EXPECT_EQ(GameObject::Find("H"), nullptr);

    GameObject* first = dups.front();
    // Destroy takes effect only after a frame has run, and then the second Dup becomes the first
    // and only match.
    GameObject::Destroy(first);
    Frames(1);
    EXPECT_EQ(GameObject::Find("Dup"), dups.back());
    EXPECT_EQ(GameObject::FindAll("Dup").size(), 1u);

    // After the level goes, nothing is found.
    LevelManager::Restart();
    // After the pending level is reset and everything is unloaded, no level remains, so lookups
    // give null and an empty list.
    SystemEngine::system->UnloadAll();
    EXPECT_EQ(GameObject::Find("Dup"), nullptr);
    EXPECT_TRUE(GameObject::FindAll("P").empty());
}

// With false only direct children are searched, so E, which sits under D, is found only with true;
// A belongs to P and is never found from Q.
TEST_F(HierarchyTest, FindInChildrenSearchesDepthFirst)
{
    GameObject* q = (*this)["Q"];
    EXPECT_EQ(q->FindInChildren("D", false), (*this)["D"]);
    EXPECT_EQ(q->FindInChildren("E", false), nullptr);
    EXPECT_EQ(q->FindInChildren("E", true), (*this)["E"]);
    EXPECT_EQ(q->FindInChildren("A", true), nullptr);
}

TEST_F(HierarchyTest, InstantiateNamesTheCopyAndCopiesTheTree)
{
    GameObject* q = (*this)["Q"];
    // Each copy adds " (Clone)" to its source's name, so a copy of a copy carries the suffix
    // twice; an explicit name replaces the suffix.
    GameObject* clone = GameObject::Instantiate(q);
    EXPECT_EQ(clone->GetName(), "Q (Clone)");
    EXPECT_EQ(Names(clone->GetChildrens()), (std::vector<std::string>{"D"}));
    GameObject* d = clone->GetChildrens().front();
    // The copy is deep: the child is a new object whose parent is the clone, not the original D.
    EXPECT_NE(d, (*this)["D"]);
    EXPECT_EQ(d->GetParent(), clone);
    EXPECT_EQ(Names(d->GetChildrens()), (std::vector<std::string>{"E"}));
    EXPECT_EQ(GameObject::Instantiate(clone)->GetName(), "Q (Clone) (Clone)");
    EXPECT_EQ(GameObject::Instantiate(q, "Named")->GetName(), "Named");
    // Copies are listed at the top of the level and registered, children included.
    auto& roots = SystemEngine::system->lastLoadedLevel->GetRootGameObjectList();
    // Copies are appended after the four loaded roots in the order they were made.
    EXPECT_EQ(Names(roots),
              (std::vector<std::string>{"P", "Q", "Dup", "Dup", "Q (Clone)", "Q (Clone) (Clone)", "Named"}));
    // Four E objects: the original plus one in each of the three copies of Q.
    EXPECT_EQ(GameObject::FindAll("E").size(), 4u);
    // The clone keeps Q's world place, (0,3,0), and D's zero local offset leaves it at the same
    // point.
    EXPECT_EQ(clone->transform->GetWorldPosition(), Vector3(0, 3, 0));
    EXPECT_EQ(d->transform->GetWorldPosition(), Vector3(0, 3, 0));
    // A copy of a nested object keeps its world place; its local values now refer to
    // the level's root.
    GameObject* a = GameObject::Instantiate((*this)["A"]);
    // A is at zero under P at (5,0,0), so its world place is (5,0,0); the copy sits under the
    // level root, so its local position equals that world position.
    EXPECT_EQ(a->transform->GetWorldPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(a->transform->GetLocalPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(GameObject::Instantiate(nullptr), nullptr);
}

TEST_F(HierarchyTest, ReparentingRules)
{
    // Each case has a label for failure messages, an operation on the freshly loaded tree and the
    // child order expected under P afterwards.
    struct Case {
        const char* what;
        void (*operation)(HierarchyTest&);
        std::vector<std::string> childrenOfP;
    };
    // Where the anchor is null or not a child of P, Before null puts the child first while Before
    // or After a stranger appends it. Indexes past the count clamp to the end, so At 9 and
    // MoveChildTo(A, 7) both place at the end. Inserting a current child changes nothing; only the
    // Move calls reorder.
    const Case cases[] = {
        {"AddChildren appends", [](HierarchyTest& t) { t["P"]->AddChildren(t["E"]); }, {"A", "B", "C", "E"}},
        {"Before null goes first",
         [](HierarchyTest& t) { t["P"]->InsertInChildrenBefore(nullptr, t["E"]); },
         {"E", "A", "B", "C"}},
        {"Before a child",
         [](HierarchyTest& t) { t["P"]->InsertInChildrenBefore(t["B"], t["E"]); },
         {"A", "E", "B", "C"}},
        {"Before a stranger appends",
         [](HierarchyTest& t) { t["P"]->InsertInChildrenBefore(t["D"], t["E"]); },
         {"A", "B", "C", "E"}},
        {"At 0", [](HierarchyTest& t) { t["P"]->InsertInChildrenAt(0, t["E"]); }, {"E", "A", "B", "C"}},
        {"At the count", [](HierarchyTest& t) { t["P"]->InsertInChildrenAt(3, t["E"]); }, {"A", "B", "C", "E"}},
        {"At past the count", [](HierarchyTest& t) { t["P"]->InsertInChildrenAt(9, t["E"]); }, {"A", "B", "C", "E"}},
        {"After a child",
         [](HierarchyTest& t) { t["P"]->InsertInChildrenAfter(t["A"], t["E"]); },
         {"A", "E", "B", "C"}},
        {"After a stranger appends",
         [](HierarchyTest& t) { t["P"]->InsertInChildrenAfter(nullptr, t["E"]); },
         {"A", "B", "C", "E"}},
        {"A current child is not reordered",
         [](HierarchyTest& t) { t["P"]->InsertInChildrenAt(0, t["C"]); },
         {"A", "B", "C"}},
        {"Null child", [](HierarchyTest& t) { t["P"]->AddChildren(nullptr); }, {"A", "B", "C"}},
        {"Itself", [](HierarchyTest& t) { t["P"]->AddChildren(t["P"]); }, {"A", "B", "C"}},
        {"SetParent", [](HierarchyTest& t) { t["E"]->SetParent(t["P"]); }, {"A", "B", "C", "E"}},
        {"MoveChildTo reorders", [](HierarchyTest& t) { t["P"]->MoveChildTo(t["C"], 0); }, {"C", "A", "B"}},
        {"MoveChildTo past the end", [](HierarchyTest& t) { t["P"]->MoveChildTo(t["A"], 7); }, {"B", "C", "A"}},
        {"MoveChildTo the same place", [](HierarchyTest& t) { t["P"]->MoveChildTo(t["B"], 1); }, {"A", "B", "C"}},
        {"MoveChildAfter", [](HierarchyTest& t) { t["P"]->MoveChildAfter(t["C"], t["A"]); }, {"B", "C", "A"}},
        {"MoveChildBefore null", [](HierarchyTest& t) { t["P"]->MoveChildBefore(nullptr, t["B"]); }, {"B", "A", "C"}},
        {"MoveChildTo of a stranger", [](HierarchyTest& t) { t["P"]->MoveChildTo(t["E"], 0); }, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        // Fresh level for each case.
        Load(folder / "h.lumora");
        // The reload created new objects, so the cached pointers must be replaced before the
        // operation runs.
        for (const char* name : {"P", "A", "B", "C", "Q", "D", "E"}) objects[name] = GameObject::Find(name);
        c.operation(*this);
        EXPECT_EQ(Names((*this)["P"]->GetChildrens()), c.childrenOfP) << c.what;
        GameObject* e = (*this)["E"];
        // E counts as moved only if the expected list contains it; otherwise E must still be D's
        // only child, checked from both sides.
        const bool eMoved = std::count(c.childrenOfP.begin(), c.childrenOfP.end(), "E") == 1;
        EXPECT_EQ(e->GetParent(), eMoved ? (*this)["P"] : (*this)["D"]) << c.what;
        EXPECT_EQ((*this)["D"]->GetChildrens().size(), eMoved ? 0u : 1u) << c.what;
    }
}

TEST_F(HierarchyTest, ReparentingKeepsTheWorldPlaceAndRefusesLoops)
{
    // Before the move E's world place is (0,3,0), the sum of Q's (0,3,0) and two zero local
    // offsets.
    GameObject* e = (*this)["E"]; // world (0, 3, 0) under D under Q
    (*this)["P"]->AddChildren(e);
    EXPECT_EQ(e->transform->GetWorldPosition(), Vector3(0, 3, 0));
    // The world place is kept by changing the local one: (0,3,0) minus P's (5,0,0) gives (-5,3,0).
    EXPECT_EQ(e->transform->GetLocalPosition(), Vector3(-5, 3, 0));
    // Moving E under P also gives E P's level.
    EXPECT_EQ(e->GetLevel(), (*this)["P"]->GetLevel());

    // Log records are counted from this mark, so only the refusals that follow are seen.
    std::size_t mark = Debug::GetRecordCount();
    e->AddChildren((*this)["P"]);            // P is E's parent now: refused
    (*this)["E"]->AddChildren((*this)["Q"]); // fine: Q is no ancestor of E any more
    EXPECT_EQ((*this)["Q"]->GetParent(), e);
    (*this)["D"]->AddChildren((*this)["P"]); // D is below Q below E below P: refused
    // Exactly the two refused calls log the descendant message; the accepted middle call logs
    // nothing.
    EXPECT_EQ(CountLogged(mark, "own descendant"), 2u);
    EXPECT_EQ(e->GetParent(), (*this)["P"]);
    // The refusals leave P where it was, directly under the level's root object.
    EXPECT_EQ((*this)["P"]->GetParent(), SystemEngine::system->lastLoadedLevel->GetRoot());
}

TEST_F(HierarchyTest, ActiveInHierarchyFollowsAncestors)
{
    GameObject* q = (*this)["Q"];
    GameObject* e = (*this)["E"];
    // Active in the hierarchy holds only while the object and each ancestor are active; an
    // object's own flag is left untouched by its ancestors.
    EXPECT_TRUE(e->GetActiveInHierachy());
    q->SetActive(false);
    EXPECT_FALSE(e->GetActiveInHierachy());
    EXPECT_FALSE((*this)["D"]->GetActiveInHierachy());
    EXPECT_TRUE(e->GetIsActive());
    q->SetActive(true);
    e->SetActive(false);
    EXPECT_FALSE(e->GetActiveInHierachy());
    // Turning E off does not touch its parent D, because the state flows down the tree and never
    // up.
    EXPECT_TRUE((*this)["D"]->GetActiveInHierachy());
}

TEST_F(HierarchyTest, ComponentsByNameAndType)
{
    GameObject* p = (*this)["P"];
    // Name lookup matches the exact type name, so a Transform is found as "Transform" but not as
    // its base "Component".
    EXPECT_EQ(p->GetComponent("Transform"), p->transform);
    EXPECT_EQ(p->GetComponent<Transform>(), p->transform);
    EXPECT_EQ(p->GetComponent("Component"), nullptr); // a derived class is not found by its base's name
    EXPECT_EQ(p->GetComponent<Behaviour>(), nullptr);
    // A second transform is refused and logged, and the component count stays at one.
    p->AddComponent(*p->transform);
    std::size_t mark = logMark;
    EXPECT_EQ(CountLogged(mark, "No Multiple transform"), 1u);
    EXPECT_EQ(p->GetAllComponents().size(), 1u);
}

TEST_F(HierarchyTest, InstantiateEmptyAndAddToCurrentLevel)
{
    // An empty object carries only its transform, is placed under the current level's root and is
    // registered for Find at once.
    GameObject* empty = GameObject::InstantiateEmpty("Fresh");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetAllComponents().size(), 1u);
    EXPECT_EQ(empty->GetParent(), SystemEngine::system->lastLoadedLevel->GetRoot());
    EXPECT_EQ(GameObject::Find("Fresh"), empty);
    (*this)["E"]->AddChildren(empty);
    // Moves the object from E back to the level root and appends it at the end of the root list.
    empty->AddToCurrentLevel();
    EXPECT_EQ(empty->GetParent(), SystemEngine::system->lastLoadedLevel->GetRoot());
    EXPECT_TRUE((*this)["E"]->GetChildrens().empty());
    EXPECT_EQ(SystemEngine::system->lastLoadedLevel->GetRootGameObjectList().back(), empty);
}
