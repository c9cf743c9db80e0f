#pragma once

// Everything a game uses of the engine, in one include: the entry point and the
// engine core, reflection and documents, the scene model, rendering components,
// physics, sound and behaviour trees. Installed at the top of the engine's include
// folder, so a game includes "Lumora.h" (the other headers are reached the same way,
// as "scene/GameObject.h" and so on). The editor and the platform layer are not part
// of it.

#include "core/Debug.h"
#include "core/GameConfig.h"
#include "core/Input.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "core/Time.h"

#include "reflection/Document.h"
#include "reflection/Enum.h"
#include "reflection/Reflection.h"
#include "reflection/Serialiser.h"

#include "scene/Behaviour.h"
#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/LevelManager.h"
#include "scene/Matrix.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"
#include "scene/Vector.h"

#include "graphics/Animation.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/ParticleEffect.h"
#include "graphics/Renderer.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"

#include "physics/Collider.h"
#include "physics/PhysicEngine.h"
#include "physics/Raycast.h"
#include "physics/Rigidbody.h"

#include "audio/Audio.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"

#include "ai/BehaviorTree.h"
