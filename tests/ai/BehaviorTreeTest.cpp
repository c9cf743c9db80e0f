/*
 * Tests behavior tree nodes by driving their leaves from scripted results kept in a BlackBoard.
 * Each leaf is a Play<I> function pointer that returns the entries of scripts[I] in order and
 * counts its calls in calls[I]. Each test can therefore check both the states a node returns on
 * each Tick and how often each child actually ran. Make builds one composite or decorator over
 * such leaves, and the table test ticks it a fixed number of times. The remaining tests cover the
 * root resetting its finished child, degenerate nodes, and the random node's choice of child after
 * Random::Seed.
 */
#include "ai/BehaviorTree.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

// The game defines the record; the tests keep a script of results per leaf in it.
struct BlackBoard {
    std::vector<std::vector<BT_Node::State>> scripts; // results of leaf i, one per call
    // How many times leaf i has run so far; Play<I> uses it as its position in scripts[I].
    std::vector<int> calls;
};

namespace {

using S = BT_Node::State;

// Leaf I plays scripts[I] in turn and then repeats its last entry.
template <int I> S Play(BlackBoard* board)
{
    auto& script = board->scripts[I];
    int call = board->calls[I]++;
    // Clamped so the last entry repeats: for a script {R, R, OK}, call 5 reads index min(5, 2) =
    // 2, which is OK.
    return script[std::min<std::size_t>(static_cast<std::size_t>(call), script.size() - 1)];
}

// Only three instantiations exist, so Leaf accepts index 0 to 2, and a board may script at most
// three leaves.
BT_Node::State (*const kLeafFunctions[])(BlackBoard*) = {&Play<0>, &Play<1>, &Play<2>};

// Returns a leaf bound to `board` that runs Play<index>; the caller hands it to a parent.
BT_LeafNode* Leaf(BlackBoard& board, int index)
{
    BT_LeafNode* leaf = BehaviorTree::CreateLeafNode();
    leaf->SetBlackBoard(&board);
    leaf->SetFunctionPtr(kLeafFunctions[index]);
    return leaf;
}

std::vector<S> TickTimes(BT_Node& node, int times)
{
    std::vector<S> results;
    for (int i = 0; i < times; ++i) results.push_back(node.Tick());
    return results;
}

enum class Kind { Sequence, Selector, Random, Inverter, Succeeder, Failer, Repeater3, RepeatUntilSuccess };

// A node of the given kind over one leaf per script (decorators take the first).
std::unique_ptr<BT_Node> Make(Kind kind, BlackBoard& board)
{
    // Adds one leaf per script in order, so child i plays scripts[i].
    auto composite = [&](BT_CompositeNode* node) {
        for (std::size_t i = 0; i < board.scripts.size(); ++i) node->PushBack(Leaf(board, static_cast<int>(i)));
        return std::unique_ptr<BT_Node>(node);
    };
    // Decorators wrap leaf 0 only; any further scripts would never be played.
    auto decorator = [&](BT_DecoratorNode* node) {
        node->SetChild(Leaf(board, 0));
        return std::unique_ptr<BT_Node>(node);
    };
    switch (kind) {
    case Kind::Sequence:
        return composite(BehaviorTree::CreateSequenceNode());
    case Kind::Selector:
        return composite(BehaviorTree::CreateSelectorNode());
    case Kind::Random:
        return composite(BehaviorTree::CreateRandomNode());
    case Kind::Inverter:
        return decorator(BehaviorTree::CreateInverterNode());
    case Kind::Succeeder:
        return decorator(BehaviorTree::CreateSucceederNode());
    case Kind::Failer:
        return decorator(BehaviorTree::CreateFailerNode());
    case Kind::Repeater3: {
        BT_Repeater* repeater = BehaviorTree::CreateRepeaterNode();
        repeater->SetRepeatCount(3);
        return decorator(repeater);
    }
    case Kind::RepeatUntilSuccess:
        return decorator(BehaviorTree::CreateRepeatUntilSuccessNode());
    }
    return nullptr;
}

} // namespace

TEST(BehaviorTree, NodeKindsTickedDirectly)
{
    constexpr S R = BT_Node::Running, OK = BT_Node::Success, F = BT_Node::Failure;
    struct Case {
        const char* what;
        Kind kind;
        std::vector<std::vector<S>> scripts;
        std::vector<S> results;
        std::vector<int> calls; // per leaf, after the ticks
    };
    // Traced example: "sequence resumes its running child" ticks leaf 0 (OK, returns R), then leaf
    // 1 three times (R, R, OK, each returning R), then leaf 2 (F, returns F). The sixth tick
    // returns F without calling any leaf, giving calls {1, 3, 1}. The repeater differs: after its
    // OK it starts over, so six ticks make six calls.
    const Case cases[] = {
        {"sequence of successes: one child per tick", Kind::Sequence, {{OK}, {OK}, {OK}}, {R, R, OK, OK}, {1, 1, 1}},
        {"sequence resumes its running child", Kind::Sequence, {{OK}, {R, R, OK}, {F}}, {R, R, R, R, F, F}, {1, 3, 1}},
        {"sequence fails at the first failure", Kind::Sequence, {{F}, {OK}}, {F, F}, {1, 0}},
        {"selector: failure then success", Kind::Selector, {{F}, {OK}}, {R, OK, OK}, {1, 1}},
        {"selector fails after the last failure", Kind::Selector, {{F}, {F}}, {R, F, F}, {1, 1}},
        {"inverter of success", Kind::Inverter, {{OK}}, {F, F}, {1}},
        {"inverter of failure", Kind::Inverter, {{F}}, {OK, OK}, {1}},
        {"inverter of running stays running", Kind::Inverter, {{R}}, {R, R}, {2}},
        {"succeeder of failure", Kind::Succeeder, {{R, F}}, {R, OK, OK}, {2}},
        {"failer of success", Kind::Failer, {{OK}}, {F, F}, {1}},
        {"repeater 3 around success", Kind::Repeater3, {{OK}}, {R, R, OK, R, R, OK}, {6}},
        {"repeater counts failures too", Kind::Repeater3, {{F}}, {R, R, OK}, {3}},
        {"repeat until success", Kind::RepeatUntilSuccess, {{F, F, OK}}, {R, R, OK, OK}, {3}},
        {"random decides by its one child", Kind::Random, {{OK}}, {OK, OK}, {1}},
    };
    for (const Case& c : cases) {
        // A fresh board per case resets every call count to zero.
        BlackBoard board{c.scripts, std::vector<int>(c.scripts.size(), 0)};
        std::unique_ptr<BT_Node> node = Make(c.kind, board);
        EXPECT_EQ(TickTimes(*node, static_cast<int>(c.results.size())), c.results) << c.what;
        EXPECT_EQ(board.calls, c.calls) << c.what;
    }
}

TEST(BehaviorTree, RootResetsItsChildWhenItFinishes)
{
    BlackBoard board{{{BT_Node::Success}, {BT_Node::Success}, {BT_Node::Success}}, {0, 0, 0}};
    BT_RootNode* root = BehaviorTree::CreateRootNode();
    BT_Sequence* sequence = BehaviorTree::CreateSequenceNode();
    for (int i = 0; i < 3; ++i) sequence->PushBack(Leaf(board, i));
    root->SetChild(sequence);
    BehaviorTree tree(root);
    // The copy points at the same root, so root is deleted exactly once at the end.
    BehaviorTree copy(tree); // copies share the nodes
    EXPECT_EQ(copy.GetRoot(), root);
    // Each tick runs one child of the sequence, yet the root reports Ready on each of them.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(root->Tick(), BT_Node::Ready);
    EXPECT_EQ(sequence->GetState(), BT_Node::Ready); // finished, and reset by the root
    EXPECT_EQ(board.calls, (std::vector<int>{1, 1, 1}));
    // After the reset the sequence starts again at leaf 0, so only that count grows.
    root->Tick(); // the fourth tick starts it over
    EXPECT_EQ(board.calls, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(sequence->GetState(), BT_Node::Running);
    delete root;
}

TEST(BehaviorTree, DegenerateTreesFailOrWaitInsteadOfCrashing)
{
    BT_RootNode root;
    EXPECT_EQ(root.Tick(), BT_Node::Failure);

    BT_Random emptyRandom;
    EXPECT_EQ(emptyRandom.Tick(), BT_Node::Failure);
    EXPECT_EQ(emptyRandom.Tick(), BT_Node::Failure);

    BT_Sequence emptySequence;
    BT_Selector emptySelector;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(emptySequence.Tick(), BT_Node::Running);
        EXPECT_EQ(emptySelector.Tick(), BT_Node::Running);
    }

    // A leaf without a function fails rather than calling through null.
    BT_LeafNode leaf(nullptr);
    EXPECT_EQ(leaf.Tick(), BT_Node::Failure);
    // The default repeat count of 0 means the repeater never reaches a count to finish on.
    BT_Repeater forever; // repeat count 0 around a success: running for ever
    BlackBoard board{{{BT_Node::Success}}, {0}};
    forever.SetChild(Leaf(board, 0));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(forever.Tick(), BT_Node::Running);
    BT_Inverter childless;
    EXPECT_EQ(childless.Tick(), BT_Node::Failure);
}

TEST(BehaviorTree, RandomPicksEachChildFromRand)
{
    BlackBoard board{{{BT_Node::Success}, {BT_Node::Failure}}, {0, 0}};
    BT_Random random;
    std::unique_ptr<BT_LeafNode> first(Leaf(board, 0)), second(Leaf(board, 1));
    random.PushBack(first.get());
    random.PushBack(second.get());
    EXPECT_EQ(random.GetNumberOfChilderen(), 2u);
    // Seeding makes the split between the two leaves reproducible from run to run.
    Random::Seed(7);
    int successes = 0;
    for (int i = 0; i < 200; ++i) {
        BT_Node::State result = random.Tick();
        ASSERT_NE(result, BT_Node::Running);
        successes += result == BT_Node::Success;
        // Each pass starts from Ready, so every tick makes a new choice instead of keeping a
        // finished result.
        random.SetState(BT_Node::Ready); // what a parent's reset does
    }
    EXPECT_EQ(board.calls[0] + board.calls[1], 200);
    // Leaf 0 always succeeds and leaf 1 always fails, so successes must equal leaf 0's calls.
    EXPECT_EQ(successes, board.calls[0]);
    // A loose bound: over 200 picks, each child is expected to be chosen well over 50 times.
    EXPECT_GT(board.calls[0], 50);
    EXPECT_GT(board.calls[1], 50);
    random.PopFront(); // removed, not destroyed: the unique pointers free them
    random.PopBack();
    random.PopBack(); // popping an empty node does nothing
    EXPECT_EQ(random.GetNumberOfChilderen(), 0u);
}
