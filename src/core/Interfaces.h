#pragma once
// The small interfaces components reach each other through; found with GetComponent<Interface>().
#include "core/Enums.h"
#include "platform/Vector.h"

namespace platform {
class Transform;
}

namespace game {

class CharacterHandler;
class DraggableItem;

class IDamagable {
public:
    virtual ~IDamagable() = default;
    // Attackers aim at and measure distance to this transform.
    virtual platform::Transform* Transform() const = 0;
    // `characterHandler` is the unit that dealt the blow, or nullptr for contact, gates and blasts.
    virtual void TakeDamage(float damageCount, CharacterHandler* characterHandler) = 0;
};

class IDraggable {
public:
    virtual ~IDraggable() = default;
    // Positions are world coordinates.
    virtual void OnStartDrag(platform::Vector2 mousePosition) = 0;
    virtual void OnDrag(platform::Vector2 mousePosition) = 0;
    virtual void OnEndDrag() = 0;
    // Named with Get: a member may not share its name with the class that implements it.
    virtual game::DraggableItem* GetDraggableItem() = 0;
};

// The kind is plain data on the implementer, set on its template and copied with it; the pool
// registry reads it to file an object back into its pool.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    ObjectPoolTypes objectPoolType = ObjectPoolTypes::Shooter;
};

class INPCState {
public:
    virtual ~INPCState() = default;
    virtual INPCState* DoState() = 0;
};

}  // namespace game
