/*
 * Runs behaviour-tree nodes one tick at a time. BehaviorTree::Tick ticks the root, which ticks its
 * child and restarts it whenever it finishes. Composites keep the index of the child they are on
 * in current, and decorators wrap a single child. Each node returns Running until its child
 * finishes, then stores Success or Failure in state and calls End to reset its children to Ready.
 * A finished node keeps reporting its stored result until its parent resets it, so a tree resumes
 * mid-sequence on the next frame.
 */
#include "ai/BehaviorTree.h"

#include "reflection/Serialiser.h"
#include "core/Random.h"

#include <cstdlib>

LUMORA_OBJECT_IMPL(BehaviorTree)

void BehaviorTree::Serialise(Serialisation::Serialiser&) {}
void BehaviorTree::InitReflection(Reflection::Type&) {}

void BehaviorTree::Tick()
{
    if (root) root->Tick();
}

// ----------------------------------------------------------------------------- BT_Node

bool BT_Node::Begin()
{
    // Start runs only on the step from Ready to Running, so it runs once per run of the node, not
    // once per tick.
    if (state == Ready) {
        state = Running;
        Start();
    }
    return state == Running;
}

// ----------------------------------------------------------------------------- root

BT_RootNode::~BT_RootNode() { delete child; }

void BT_RootNode::End()
{
    if (child) child->SetState(Ready);
}

BT_Node::State BT_RootNode::Tick()
{
    if (!child) return Failure;
    State result = child->Tick();
    // Resetting the finished child makes the next tick start the tree again from its first leaf.
    if (result != Running) End();
    return state;
}

// ----------------------------------------------------------------------------- composites

BT_CompositeNode::~BT_CompositeNode()
{
    for (BT_Node* node : children) delete node;
}

void BT_CompositeNode::End()
{
    for (BT_Node* node : children)
        if (node) node->SetState(Ready);
    current = 0;
}

BT_Node::State BT_Sequence::Tick()
{
    if (!Begin()) return state;
    // An empty sequence, or a null child at the current index, keeps the node Running instead of
    // finishing it.
    if (current >= children.size() || !children[current]) return Running;
    switch (children[current]->Tick()) {
    case Success:
        // Only one child advances per tick: with three children that each succeed at once, the
        // ticks return Running, Running, then Success.
        ++current;
        if (current == children.size()) {
            state = Success;
            End();
        }
        return state;
    case Failure:
        state = Failure;
        End();
        return Failure;
    default:
        return Running;
    }
}

BT_Node::State BT_Selector::Tick()
{
    if (!Begin()) return state;
    if (current >= children.size() || !children[current]) return Running;
    switch (children[current]->Tick()) {
    case Success:
        state = Success;
        End();
        return Success;
    case Failure:
        ++current;
        if (current == children.size()) {
            state = Failure;
            End();
        }
        return state;
    default:
        return Running;
    }
}

BT_Node::State BT_Random::Tick()
{
    // The child is drawn once, when the node starts, so every later tick resumes the same child;
    // with 3 children a draw of 32767 picks child 1.
    if (state == Ready) {
        state = Running;
        Start();
        // The draw is taken as 15 bits wide (the low bits of the engine's random sequence).
        if (!children.empty())
            current = static_cast<unsigned>(Random::Next() & 0x7FFF) % static_cast<unsigned>(children.size());
    }
    if (state != Running) return state;
    // Nothing to pick from (or the picked child was removed since): the node fails.
    if (current >= children.size() || !children[current]) {
        state = Failure;
        End();
        return Failure;
    }
    switch (children[current]->Tick()) {
    case Success:
        state = Success;
        End();
        break;
    case Failure:
        state = Failure;
        End();
        break;
    default:
        break;
    }
    return state;
}

// ----------------------------------------------------------------------------- decorators

BT_DecoratorNode::~BT_DecoratorNode() { delete child; }

void BT_DecoratorNode::End()
{
    if (child) child->SetState(Ready);
}

bool BT_DecoratorNode::BeginWithChild()
{
    if (!Begin()) return false;
    if (child) return true;
    state = Failure;
    return false;
}

BT_Node::State BT_Inverter::Tick()
{
    // A node that has already finished reports its stored child result inverted; with no child it
    // fails.
    if (!BeginWithChild()) return !child ? Failure : (state == Success ? Failure : Success);
    switch (child->Tick()) {
    case Success:
        state = Success;
        End();
        return Failure;
    case Failure:
        state = Failure;
        End();
        return Success;
    default:
        return Running;
    }
}

BT_Node::State BT_Succeeder::Tick()
{
    if (!BeginWithChild()) return child ? Success : Failure;
    switch (child->Tick()) {
    case Success:
        state = Success;
        End();
        return Success;
    case Failure:
        state = Failure;
        End();
        return Success;
    default:
        return Running;
    }
}

BT_Node::State BT_Failer::Tick()
{
    if (!BeginWithChild()) return Failure;
    switch (child->Tick()) {
    case Success:
        state = Success;
        End();
        return Failure;
    case Failure:
        state = Failure;
        End();
        return Failure;
    default:
        return Running;
    }
}

BT_Node::State BT_Repeater::Tick()
{
    // The counter restarts only after the parent has reset the node, because the repeater itself
    // never leaves Running; with repeatCount 3, three child completions give Running, Running,
    // Success.
    if (state == Ready) counter = 0;
    if (!BeginWithChild()) return Failure;
    State result = child->Tick();
    if (result != Success && result != Failure) return Running;
    ++counter;
    // End resets the child, so its next tick starts a fresh run.
    End();
    if (counter == repeatCount) {
        counter = 0;
        return Success;
    }
    return Running;
}

BT_Node::State BT_RepeatUntilSuccess::Tick()
{
    if (!BeginWithChild()) return child ? Success : Failure;
    switch (child->Tick()) {
    case Success:
        state = Success;
        End();
        return Success;
    case Failure:
        // A failure resets the child and keeps this node Running, so the child is retried on the
        // next tick.
        End();
        return Running;
    default:
        return Running;
    }
}

// ----------------------------------------------------------------------------- leaf

BT_Node::State BT_LeafNode::Tick() { return function ? function(blackboard) : Failure; }
