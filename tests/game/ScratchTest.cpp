/*
 * Prints, for each "Laser" object holding both a LaserHazard and a SpriteRenderer, its parent,
 * world x, active flag, timer, interval, alpha and visibility. It does this eight times, 30 steps
 * apart, in book 2 after skipping to 11, and checks nothing.
 */
#include "Playthrough.h"
#include "dialogs/CutSceneDialogManager.h"
#include "scene/Transform.h"
#include "enemies/EnemyShield.h"
#include "hazards/LaserHazard.h"
#include "graphics/SpriteRenderer.h"
#include <algorithm>

namespace GameTesting {
namespace {
class Scratch : public PlaythroughTest {};
TEST_F(Scratch, Lasers)
{
    OpenBook(2);
    SkipTo(11);
    for (int i = 0; i < 8; ++i) {
        Step(30);
        for (GameObject* beam : GameObject::FindAll("Laser")) {
            LaserHazard* l = beam->GetComponent<LaserHazard>();
            SpriteRenderer* r = beam->GetComponent<SpriteRenderer>();
            // Beams lacking either component are skipped rather than dereferenced.
            if (!l || !r) continue;
            std::cerr << beam->GetParent()->GetName() << " x " << Game::WorldPosition(beam).x << " act " << beam->GetIsActive()
                      << " t " << l->timer << " int " << l->interval << " a " << int(r->color.a) << " vis " << r->visibility << " | ";
        }
        std::cerr << "\n";
    }
}
} // namespace
} // namespace GameTesting
