#pragma once

#include "enemies/Enemy.h"

#include <string>
#include <vector>

class AudioSource;
class Collider;
class UIManager;

// The first boss, an ink monster. It sleeps until it sees the player, roars its intro,
// then cycles: a run, three punches or shots, and a charge that it starts only once
// the player stands near the middle of the page. The charge ends against a wall; the
// boss raises the platform on its back and stands stunned while debris rains down,
// and only a stomp on its head during the stun hurts it. Ten stomps defeat it.
class Boss01 : public Enemy {
    LUMORA_OBJECT(Boss01, "Boss01")

public:
    Boss01() = default;
    // A copy starts unset, like a fresh boss (its tree is built by its own Start).
    Boss01(const Boss01& other) : Enemy(other) {}
    ~Boss01() override;

    // The hints it shows: step into its span to lure its charge, the fight against its
    // ink monsters, the stomp while it is stunned, the way on once it is beaten.
    static constexpr const char* LureHint = "Step out to lure its charge!";
    static constexpr const char* FightHint = "Defeat the ink monsters";
    static constexpr const char* StompHint = "Jump on its head!";
    static constexpr const char* DefeatedHint = "Proceed to the right.";

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    // Replaces this boss by a fresh copy at its start position that keeps the damage
    // dealt so far; hides the health bar, brings back the page music and clears the
    // small monsters and the fallen debris. Called when the player respawns.
    void RestartFight();

    UIManager* uiManager = nullptr;
    GameObject* inkblobs = nullptr;
    GameObject* barrierBlob = nullptr;
    std::string spammablePrefabs[5];
    AudioSource* source = nullptr;
    std::string introRoarClip{};
    std::string wakeupRoarClip{};
    bool introStarted = false;
    bool roarStarted = false;
    bool confuseStarted = false;
    float spawnTimer = 0.0f;
    float spawnInterval = 0.0f;
    Vector3 startPosition{};

private:
    // `found` if it still exists, else the object now named `name` (kept in `found`).
    static GameObject* Looked(GameObject*& found, const char* name);
    // Records a node of the tree (each node once) so that the tree can be taken apart.
    template <class Node> Node* Keep(Node* node)
    {
        nodes.push_back(node);
        return node;
    }
    BT_LeafNode* BossLeaf(BT_LeafNode::Function function);
    // Detaches every node from its parents and deletes each one once: the tree shares
    // its leaves between several parents.
    void DropTree();
    void BuildTree();

    // One falling object at a random place above the arena.
    void DropSpammable();
    // The stomp that was accepted: splashes, the bar, and the defeat on the last one.
    void Stomped();

    BT_RootNode* root = nullptr;
    std::vector<BT_Node*> nodes;
};

// The boss's own tree leaves (the shared ones are in EnemyLeaf).
namespace BossLeaf {

BT_Node::State ShakeCamera(BlackBoard* b);
BT_Node::State Intro(BlackBoard* b);
BT_Node::State IsIntroDone(BlackBoard* b);
BT_Node::State IsPlayerLured(BlackBoard* b);
BT_Node::State CanShoot(BlackBoard* b);
BT_Node::State Shoot(BlackBoard* b);
BT_Node::State PostShoot(BlackBoard* b);
BT_Node::State Punch(BlackBoard* b);
BT_Node::State PostPunch(BlackBoard* b);
BT_Node::State PostCharge(BlackBoard* b);
BT_Node::State Confuse(BlackBoard* b);
BT_Node::State Roar(BlackBoard* b);

// Launches a shot from the boss's feet in the direction it faces.
void Fire(BlackBoard* b);

} // namespace BossLeaf
