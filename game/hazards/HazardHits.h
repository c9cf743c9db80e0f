#pragma once

// What the falling hazards and kill zones share: who they hurt, how hard, and when a
// falling one has landed.

class Collider;
class GameObject;
class Player;

namespace Hazards {

// The player behind a collider (objects merely named like it, such as its turret, are not).
Player* PlayerOf(Collider& other);
// Every hazard hits for 1 with a knockback of (0.5, 0.5) away from the hazard.
void Hurt(Player* player, GameObject* hazard);
// A landing: touching something named like a platform that lies below the hazard.
bool IsLanding(Collider& other, GameObject* hazard);

} // namespace Hazards
