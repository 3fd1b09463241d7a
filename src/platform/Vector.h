#pragma once
// Vector and rotation types shared by the engine and the game, and the screen's reference size.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

// The screen is always the 1080x1920 reference canvas, y up, origin bottom-left; windows letterbox it.
constexpr int ReferenceWidth = 1080;
constexpr int ReferenceHeight = 1920;

}  // namespace platform
