#include "weapons/GunsHandler.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Trail.h"
#include "platform/Transform.h"
#include "pooling/PoolManager.h"
#include "presentation/audiomanager.h"
#include "units/CharacterHandler.h"
#include "weapons/BulletBaseClass.h"

namespace game {

using platform::Vector3;

namespace {

constexpr float RadToDeg = 57.29577951308232f;

Vector3 Direction(const Vector3& from, const Vector3& to) {
    const Vector3 d = to - from;
    const float len = glm::length(d);
    return len > 0.00001f ? d / len : Vector3(0);
}

platform::Quaternion AboutZ(float degrees) {
    return platform::QuaternionFromEuler(Vector3(0, 0, degrees));
}

}  // namespace

void GunsHandler::FireWeapon(platform::Transform* a_targetPos, float damageCount) {
    _t = a_targetPos;
    _damage = damageCount;
}

float GunsHandler::StepAngle(float currentDegrees, float wantedDegrees, float dt) {
    float diff = std::fmod(wantedDegrees - currentDegrees, 360.f);
    if (diff < 0) diff += 360.f;
    if (diff > 180.f) diff -= 360.f;
    const float fraction = std::clamp(dt * 5.f, 0.f, 1.f);
    return currentDegrees + fraction * diff;
}

void GunsHandler::OnUpdate() {
    platform::Transform* target = _t.get();
    platform::Transform* hand = HandRotatable.get();
    // A stopped clock turns nothing; the Euler round trip below would wear the angle away by itself.
    if (!target || !hand || !(platform::Time::deltaTime() > 0)) return;
    const Vector3 dir = Direction(transform()->Position(), target->Position());
    float wanted = std::atan2(dir.y, dir.x) * RadToDeg;
    // Mirrored gun art points the other way. A sprite is flipped by its world scale, so the gun is
    // mirrored whether its own object or its unit (which turns by mirroring its root) does it; the
    // gun's local scale alone would aim a left-facing unit's gun away from its target.
    if (transform()->LossyScale().x < 0) wanted += 180.f;
    const float current = hand->EulerAngles().z;
    hand->SetRotation(AboutZ(StepAngle(current, wanted, platform::Time::deltaTime())));
}

void GunsHandler::Fire() {
    CharacterHandler* owner = characterHandler.get();
    platform::Transform* muzzle = bulletSpwanPos.get();
    PoolManager* pools = PoolManager::Instance();
    platform::Transform* target = _t.get();
    if (!owner || !muzzle || !pools || !target) return;
    Poolable<IProjectile*>* pool = pools->PoolFor(owner->shootableType);
    if (!pool) return;

    const Vector3 from = muzzle->Position();
    // Every projectile template is a BulletBaseClass; the pool only knows the interface.
    auto* bullet = dynamic_cast<BulletBaseClass*>(pool->Get(from));
    if (!bullet) return;
    bullet->transform()->SetPosition(from);
    if (bullet->trailRenderer) bullet->trailRenderer->Clear();
    bullet->gameObject()->SetActive(true);

    const Vector3 dir = Direction(from, target->Position());
    bullet->transform()->SetRotation(AboutZ(std::atan2(dir.y, dir.x) * RadToDeg));
    bullet->InitThis(target, this, owner, _damage);
    PlayAudio();
}

void GunsHandler::PlayAudio() {
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayWeaponSound(gunType);
}

bool GunsHandler::CallMethod(std::string_view name) {
    if (name == "Fire") return Fire(), true;
    if (name == "PlayAudio") return PlayAudio(), true;
    return Component::CallMethod(name);
}

}  // namespace game
