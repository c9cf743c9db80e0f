#pragma once

#include "enemies/Enemy.h"

#include <vector>

class AudioSource;
class Collider;
class UIManager;

// The leaves of the second boss's tree. Each takes the boss's record and returns
// Success, Failure or Running; a missing part of the arena ("Turrets", "Lasers",
// "Spikes", a warning panel, a wall laser group) counts as an empty one.
namespace Boss02Leaf {

BT_Node::State ShakeCamera(BlackBoard* b);
BT_Node::State Hover(BlackBoard* b);
BT_Node::State RiseAboveBorder(BlackBoard* b);
BT_Node::State RiseToTop(BlackBoard* b);
BT_Node::State SinkBelowBorder(BlackBoard* b);
BT_Node::State SinkToBottom(BlackBoard* b);
BT_Node::State DropToTop(BlackBoard* b);
BT_Node::State EmergeNearPlayer(BlackBoard* b);
BT_Node::State AlignAbove(BlackBoard* b);
BT_Node::State AlignBelow(BlackBoard* b);
BT_Node::State WarnColumn(BlackBoard* b);
BT_Node::State WarnLaserColumns(BlackBoard* b);
BT_Node::State OpenTurrets(BlackBoard* b);
BT_Node::State ChargeLasers(BlackBoard* b);
BT_Node::State FireLasers(BlackBoard* b);
BT_Node::State CloseTurrets(BlackBoard* b);
BT_Node::State AnnounceLasers(BlackBoard* b);
BT_Node::State AnnounceCrush(BlackBoard* b);
BT_Node::State EndLaserMode(BlackBoard* b);
BT_Node::State EndCrushMode(BlackBoard* b);
BT_Node::State ExtendSpikes(BlackBoard* b);
BT_Node::State RetractSpikes(BlackBoard* b);
BT_Node::State ArmBossLasers(BlackBoard* b);
BT_Node::State DisarmBossLasers(BlackBoard* b);
BT_Node::State Stunned(BlackBoard* b);
BT_Node::State Recover(BlackBoard* b);
BT_Node::State SpawnShieldRecovery(BlackBoard* b);
BT_Node::State RestoreShield(BlackBoard* b);

// Index (0 left, 1 middle, 2 right) of the column nearest to `x`; of two equally near
// columns the left-most wins.
int NearestColumn(const BlackBoard* b, float x);
// Winds every lit wall laser down: it fades out at once and stays off.
void WindDownWallLasers();

} // namespace Boss02Leaf

// The second boss: a machine that moves only up and down and jumps between the three
// columns of its arena. Its tree alternates a laser attack (it rises between two
// columns, warns them and fires its lasers) with a crush attack (it crushes down on the
// player's column and re-rolls the wall lasers). A breakable shield protects it; once
// the shield is broken the landing of a crush leaves it stunned, and a stomp on its
// head then costs it one of its 3 hit points. The shield regrows after each crush.
class Boss02 : public Enemy {
    LUMORA_OBJECT(Boss02, "Boss02")

public:
    Boss02() = default;
    // A copy keeps the arena's positions and starts without a tree and with a fresh record.
    Boss02(const Boss02& other)
        : Enemy(other), leftPositionX(other.leftPositionX), middlePositionX(other.middlePositionX),
          rightPositionX(other.rightPositionX), aboveBorderPositionY(other.aboveBorderPositionY),
          topPositionY(other.topPositionY), bottomPositionY(other.bottomPositionY),
          belowBorderPositionY(other.belowBorderPositionY)
    {
    }
    ~Boss02() override { ReleaseNodes(); }

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;

    // Replaces the boss by a fresh copy at its start position that keeps the current
    // health, refills the copy's shield bar from what this boss's shield had left,
    // hides the bars, winds the wall lasers down and brings back the page music.
    void RestartFight();

    // Persistent fields: local X of the three columns and the local Y of the four heights.
    float leftPositionX{0.0f};
    float middlePositionX{0.0f};
    float rightPositionX{0.0f};
    float aboveBorderPositionY{0.0f};
    float topPositionY{0.0f};
    float bottomPositionY{0.0f};
    float belowBorderPositionY{0.0f};

    UIManager* uiManager = nullptr;
    // The damage feedback was spawned for the current "Activate".
    bool feedbackShown = false;
    GameObject* shieldBar = nullptr;
    GameObject* bossGate = nullptr;
    Vector3 startPosition{};
    AudioSource* source = nullptr;
    bool deathStaged = false;
    bool musicStarted = false;

private:
    // Builds the tree; leaves that recur are one node, so the boss owns every node
    // and takes the tree apart itself.
    void BuildTree();
    void ReleaseNodes();
    BT_LeafNode* SharedLeaf(BT_LeafNode::Function function);
    template <class Node> Node* Own(Node* node, std::initializer_list<BT_Node*> children);
    BT_Succeeder* OwnSucceeder(BT_Node* child);

    BT_RootNode* rootNode = nullptr;
    std::vector<BT_Node*> nodes;
    std::vector<BT_CompositeNode*> composites;
    std::vector<BT_DecoratorNode*> decorators;
    std::vector<std::pair<BT_LeafNode::Function, BT_LeafNode*>> leaves;
};
