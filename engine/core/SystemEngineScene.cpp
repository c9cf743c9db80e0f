#include "core/SystemEngine.h"

// The scene half of the SystemEngine frame (logic pass, level load and start pass,
// deferred destruction, level teardown).

void SystemEngine::UpdateLogic() {}
void SystemEngine::StartBehaviours() {}
void SystemEngine::DestroyQueuedObjects() {}
void SystemEngine::DestroyLevels() {}
void SystemEngine::LoadPendingLevel() {}
