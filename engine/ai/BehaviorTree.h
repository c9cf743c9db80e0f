#pragma once

#include "reflection/Reflection.h"

#include <deque>

// The game's data record for its tree leaves. The engine only passes the pointer;
// the game defines the record itself:
//
//     struct BlackBoard { ... };
//
// at global scope, in its own sources.
struct BlackBoard;

// A node of a behaviour tree. Ticking a node returns its result; composites and
// decorators remember where they are and resume their running child on the next
// tick. A node's parent resets it (state Ready) when it finishes.
//
// Ownership: a root node owns its child, a decorator its child, a composite its
// children; deleting a node deletes its subtree (so a node shared between several
// parents must not be deleted through them).
class LUMORA_API BT_Node {
public:
    enum State { Ready = 0, Success = 1, Failure = 2, Running = 3 };

protected:
    virtual void Start() {}
    virtual void End() {}

public:
    virtual ~BT_Node() = default;
    virtual State Tick() = 0;

    void SetState(State value) { state = value; }
    State GetState() const { return state; }

protected:
    BT_Node() = default;
    BT_Node(const BT_Node&) = default;
    BT_Node& operator=(const BT_Node&) = default;

    // Ready -> Running on the first tick (calls Start); false once the node has
    // finished (Success or Failure) and waits for its parent's reset.
    bool Begin();

    State state = Ready;
};

// The top of a tree: ticks its child and resets it whenever it finishes, so the tree
// starts over on the next tick. Its own state stays Ready; without a child it fails.
class LUMORA_API BT_RootNode : public BT_Node {
protected:
    void End() override;

public:
    BT_RootNode() = default;
    BT_RootNode(const BT_RootNode&) = default;
    BT_RootNode& operator=(const BT_RootNode&) = default;
    ~BT_RootNode() override;
    State Tick() override;

    void SetChild(BT_Node* node) { child = node; }
    BT_Node* GetChild() const { return child; }

protected:
    BT_Node* child = nullptr;
};

class LUMORA_API BT_CompositeNode : public BT_Node {
protected:
    // Resets every child and goes back to the first one.
    void End() override;

public:
    ~BT_CompositeNode() override;

    void PushBack(BT_Node* node) { children.push_back(node); }
    void PushFront(BT_Node* node) { children.push_front(node); }
    // Remove without destroying.
    void PopBack()
    {
        if (!children.empty()) children.pop_back();
    }
    void PopFront()
    {
        if (!children.empty()) children.pop_front();
    }
    unsigned GetNumberOfChilderen() const { return static_cast<unsigned>(children.size()); }

protected:
    BT_CompositeNode() = default;
    BT_CompositeNode(const BT_CompositeNode&) = default;
    BT_CompositeNode& operator=(const BT_CompositeNode&) = default;

    std::deque<BT_Node*> children;
    unsigned current = 0;
};

// Ticks its children in order, one per tick; fails at the first failure, succeeds
// after the last success. Without children it keeps running.
class LUMORA_API BT_Sequence : public BT_CompositeNode {
public:
    BT_Sequence() = default;
    BT_Sequence(const BT_Sequence&) = default;
    BT_Sequence& operator=(const BT_Sequence&) = default;
    State Tick() override;
};

// Ticks its children in order, one per tick; succeeds at the first success, fails
// after the last failure. Without children it keeps running.
class LUMORA_API BT_Selector : public BT_CompositeNode {
public:
    BT_Selector() = default;
    BT_Selector(const BT_Selector&) = default;
    BT_Selector& operator=(const BT_Selector&) = default;
    State Tick() override;
};

// Picks one child at random when it starts; that child's result is the node's.
// Without children it fails.
class LUMORA_API BT_Random : public BT_CompositeNode {
public:
    BT_Random() = default;
    BT_Random(const BT_Random&) = default;
    BT_Random& operator=(const BT_Random&) = default;
    State Tick() override;
};

class LUMORA_API BT_DecoratorNode : public BT_Node {
protected:
    // Resets the child.
    void End() override;

public:
    ~BT_DecoratorNode() override;
    void SetChild(BT_Node* node) { child = node; }
    BT_Node* GetChild() const { return child; }

protected:
    BT_DecoratorNode() = default;
    BT_DecoratorNode(const BT_DecoratorNode&) = default;
    BT_DecoratorNode& operator=(const BT_DecoratorNode&) = default;

    // Starts the node; false (with the node failed) when it has no child.
    bool BeginWithChild();

    BT_Node* child = nullptr;
};

// Success <-> Failure.
class LUMORA_API BT_Inverter : public BT_DecoratorNode {
public:
    BT_Inverter() = default;
    BT_Inverter(const BT_Inverter&) = default;
    BT_Inverter& operator=(const BT_Inverter&) = default;
    State Tick() override;
};

// Succeeds whenever the child finishes.
class LUMORA_API BT_Succeeder : public BT_DecoratorNode {
public:
    BT_Succeeder() = default;
    BT_Succeeder(const BT_Succeeder&) = default;
    BT_Succeeder& operator=(const BT_Succeeder&) = default;
    State Tick() override;
};

// Fails whenever the child finishes.
class LUMORA_API BT_Failer : public BT_DecoratorNode {
public:
    BT_Failer() = default;
    BT_Failer(const BT_Failer&) = default;
    BT_Failer& operator=(const BT_Failer&) = default;
    State Tick() override;
};

// Restarts its child whenever it finishes; reports Success once every repeatCount
// completions and Running otherwise (for ever when repeatCount <= 0).
class LUMORA_API BT_Repeater : public BT_DecoratorNode {
public:
    BT_Repeater() = default;
    BT_Repeater(const BT_Repeater&) = default;
    BT_Repeater& operator=(const BT_Repeater&) = default;
    State Tick() override;
    void SetRepeatCount(int count) { repeatCount = count; }
    int GetRepeatCount() const { return repeatCount; }

protected:
    int counter = 0;
    int repeatCount = 0;
};

// Restarts its child until it succeeds.
class LUMORA_API BT_RepeatUntilSuccess : public BT_DecoratorNode {
public:
    BT_RepeatUntilSuccess() = default;
    BT_RepeatUntilSuccess(const BT_RepeatUntilSuccess&) = default;
    BT_RepeatUntilSuccess& operator=(const BT_RepeatUntilSuccess&) = default;
    State Tick() override;
};

// A leaf: the game's function applied to its blackboard (Failure without function).
class LUMORA_API BT_LeafNode : public BT_Node {
public:
    using Function = State (*)(BlackBoard*);

    BT_LeafNode() = default;
    explicit BT_LeafNode(BlackBoard* board) : blackboard(board) {}
    BT_LeafNode(const BT_LeafNode&) = default;
    BT_LeafNode& operator=(const BT_LeafNode&) = default;
    State Tick() override;

    void SetBlackBoard(BlackBoard* board) { blackboard = board; }
    void SetFunctionPtr(Function f) { function = f; }
    BlackBoard* GetBlackBoard() const { return blackboard; }

protected:
    BlackBoard* blackboard = nullptr;
    Function function = nullptr;
};

class Behaviour;

// A behaviour's tree: the root node (not owned; copies share the nodes) and the
// node factory. The engine ticks it once per frame before the behaviour's Update.
class LUMORA_API BehaviorTree {
    LUMORA_OBJECT(BehaviorTree, "BehaviorTree")

public:
    BehaviorTree(BT_RootNode* rootNode = nullptr) : root(rootNode) {}
    BehaviorTree(const BehaviorTree& other) = default;
    BehaviorTree& operator=(const BehaviorTree& other) = default;
    virtual ~BehaviorTree() = default;

    void SetRoot(BT_RootNode* rootNode) { root = rootNode; }
    BT_RootNode* GetRoot() const { return root; }

    // New nodes in their initial state, recorded nowhere.
    static BT_RootNode* CreateRootNode() { return new BT_RootNode(); }
    static BT_LeafNode* CreateLeafNode() { return new BT_LeafNode(); }
    static BT_Sequence* CreateSequenceNode() { return new BT_Sequence(); }
    static BT_Selector* CreateSelectorNode() { return new BT_Selector(); }
    static BT_Random* CreateRandomNode() { return new BT_Random(); }
    static BT_Inverter* CreateInverterNode() { return new BT_Inverter(); }
    static BT_Succeeder* CreateSucceederNode() { return new BT_Succeeder(); }
    static BT_Failer* CreateFailerNode() { return new BT_Failer(); }
    static BT_Repeater* CreateRepeaterNode() { return new BT_Repeater(); }
    static BT_RepeatUntilSuccess* CreateRepeatUntilSuccessNode() { return new BT_RepeatUntilSuccess(); }

private:
    // Ticks the root, when there is one (its result is not used).
    void Tick();

    BT_RootNode* root = nullptr;

    friend struct BehaviourEvents;
};
