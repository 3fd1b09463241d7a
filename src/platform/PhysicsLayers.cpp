// The 32 named layers and their collision matrix, from content/physics.json or set at run time.
#include <algorithm>
#include <optional>

#include "platform/Collider2D.h"
#include "platform/ContentFile.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/PhysicsBox2D.h"

namespace platform {

// Linear search in which the lowest index with a matching name wins; -1 means no such layer.
int PhysicsSystem::LayerFromName(std::string_view name) const {
    // Slots past the end of a loaded list hold empty strings, so without this test an empty name
    // would match the first unused slot.
    if (name.empty()) return -1;
    for (int i = 0; i < LayerCount; ++i)
        if (_layerNames[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string_view PhysicsSystem::LayerName(int layer) const {
    if (layer < 0 || layer >= LayerCount) return {};
    return _layerNames[static_cast<std::size_t>(layer)];
}

bool PhysicsSystem::LayersCollide(int a, int b) const {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return false;
    return (_masks[static_cast<std::size_t>(a)] >> b) & 1u;
}

// Writes both directions so the matrix stays symmetric: for a = 2 and b = 5, bit 5 of _masks[2]
// and bit 2 of _masks[5] change together. An index out of range changes nothing.
void PhysicsSystem::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return;
    auto& ma = _masks[static_cast<std::size_t>(a)];
    auto& mb = _masks[static_cast<std::size_t>(b)];
    if (collide) {
        ma |= 1u << b;
        mb |= 1u << a;
    } else {
        ma &= ~(1u << b);
        mb &= ~(1u << a);
    }
    // Box2D keeps contacts it has already accepted, so existing fixtures must be refiltered before
    // they follow the new matrix.
    RefilterAll();
}

float PhysicsSystem::LastWorldStepMs() const {
    return _world ? _world->GetProfile().step : 0.f;
}

std::uint32_t PhysicsSystem::CollisionMask(int layer) const {
    return layer >= 0 && layer < LayerCount ? _masks[static_cast<std::size_t>(layer)] : 0;
}

// An unknown name is logged and skipped, so the mask still covers the other names. If none is
// known the result is 0, which makes a query reject every fixture.
std::uint32_t PhysicsSystem::MaskOf(std::initializer_list<std::string_view> layerNames) const {
    std::uint32_t mask = 0;
    for (std::string_view name : layerNames) {
        const int layer = LayerFromName(name);
        if (layer < 0) {
            Log::Error("physics: unknown layer \"" + std::string(name) + "\" in a layer mask");
            continue;
        }
        mask |= 1u << layer;
    }
    return mask;
}

// Parses into local arrays and commits only at the end, so a failed load leaves the current names
// and masks untouched. A name's position in "layers" becomes its layer index.
bool PhysicsSystem::LoadLayers(const std::string& path) {
    std::optional<ContentFile> file =
        ContentFile::Load(path, path, {.cannotOpen = "cannot read", .badJson = "invalid JSON"});
    if (!file) return false;
    const ContentNode root = file->Root();
    if (!root.RequireObject()) return false;

    const ContentNode layers = root["layers"];
    if (!layers.RequireArray()) return false;
    // The upper bound also keeps names[count++] below inside its fixed array.
    if (layers.Size() == 0 || layers.Size() > static_cast<std::size_t>(LayerCount)) {
        layers.ErrorExpected("an array of 1.." + std::to_string(LayerCount) + " layer names");
        return false;
    }
    std::array<std::string, LayerCount> names;
    std::size_t count = 0;
    for (const ContentNode& n : layers.Elements()) {
        const std::string name = n.IsString() ? n.String("") : std::string();
        if (name.empty()) {
            n.ErrorExpected("a layer name");
            return false;
        }
        // Searches just the first count entries, the ones filled so far. A repeated name would
        // leave the later layer unreachable, since lookups stop at the first match.
        if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(count), name) !=
            names.begin() + static_cast<std::ptrdiff_t>(count)) {
            n.Error(Quoted(name) + " is named twice");
            return false;
        }
        names[count++] = name;
    }
    // Looks in the list being loaded, because _layerNames still holds the previous one until the
    // commit.
    auto indexOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < count; ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    };

    const ContentNode collisions = root["collisions"];
    if (!collisions.RequireObject()) return false;
    std::array<std::uint32_t, LayerCount> masks{};
    for (const auto& [key, list] : collisions.Members()) {
        // Keys with a leading underscore are skipped before their value is looked at, so they can
        // hold anything.
        if (key.starts_with('_')) continue;
        const int a = indexOf(key);
        if (a < 0) {
            list.Error("unknown layer " + Quoted(key));
            return false;
        }
        if (!list.IsArray()) {
            list.ErrorExpected("an array of layer names");
            return false;
        }
        for (const ContentNode& n : list.Elements()) {
            if (!n.IsString()) {
                n.ErrorExpected("a layer name");
                return false;
            }
            const int b = indexOf(n.String(""));
            if (b < 0) {
                n.Error("unknown layer " + Quoted(n.String("")));
                return false;
            }
            // Naming a pair on one side is enough: if layer 0 lists layer 3, masks[0] gains 8 and
            // masks[3] gains 1. Pairs named on neither side stay off, as the masks start at zero.
            masks[static_cast<std::size_t>(a)] |= 1u << b;
            masks[static_cast<std::size_t>(b)] |= 1u << a;
        }
    }
    root.WarnUnknownMembers({"layers", "collisions"});

    _layerNames = names;
    _masks = masks;
    RefilterAll();
    return true;
}

void PhysicsSystem::RefilterAll() {
    for (Collider2D* c : _colliders)
        if (c->_fixture) c->_fixture->Refilter();
}

// Gives an index that is in range for _masks whatever the object holds. The object's own layer is
// not corrected, so each call on a bad one logs again.
int PhysicsSystem::ValidLayer(const GameObject* obj) const {
    if (obj->layer >= 0 && obj->layer < LayerCount) return obj->layer;
    Log::Error("physics: \"" + obj->name + "\" has layer " + std::to_string(obj->layer) + ", outside 0.." +
               std::to_string(LayerCount - 1) + "; using 0");
    return 0;
}

}  // namespace platform
