#include "economy/ParametersManager.h"

namespace game {

void ParametersManager::InitializeParameters() {}

}  // namespace game
