/*
 * Reads content values within fixed limits, so that an oversized field, part or list becomes an
 * error on its node. FieldHalf gives the half-size that callers hand to the two position readers.
 * RequiredPoolType checks the form of a name before PoolTypeNamed sees it.
 */
#include "content/ContentLimits.h"

#include <cctype>
#include <optional>
#include <string>

#include "content/BattleContent.h"
#include "core/PoolTypes.h"

namespace game {

using platform::ContentNode;
using platform::Vector2;
using platform::Vector3;

Vector2 FieldHalf(const ContentNode& battleRoot) {
    const ContentNode size = battleRoot["field"]["size"];
    // A size that is not an array counts as the widest field. [20, 30] gives the half (10, 15), so
    // positions run from -10 to 10 and from -15 to 15.
    const Vector2 whole =
        size.IsArray() ? size.Vec2In({1, 1}, {MaxFieldSize, MaxFieldSize}, {MaxFieldSize, MaxFieldSize})
                       : Vector2(MaxFieldSize, MaxFieldSize);
    return whole * 0.5f;
}

Vector2 FieldHalf() {
    const BattleAssets* assets = LoadedBattle();
    return (assets ? assets->fieldSize : Vector2(MaxFieldSize, MaxFieldSize)) * 0.5f;
}

Vector2 RequiredFieldPosition(const ContentNode& node, Vector2 half) {
    return node.RequiredVec2In(-half, half);
}

Vector3 RequiredFieldPosition3(const ContentNode& node, Vector2 half) {
    return node.RequiredVec3In(Vector3(-half, -MaxFieldSize), Vector3(half, MaxFieldSize));
}

Vector2 RequiredSize(const ContentNode& node) {
    return node.RequiredVec2In({MinPartSize, MinPartSize}, {MaxPartSize, MaxPartSize});
}

Vector2 Offset(const ContentNode& node, Vector2 def) {
    return node.Vec2In({-MaxPartSize, -MaxPartSize}, {MaxPartSize, MaxPartSize}, def);
}

Vector2 RequiredOffset(const ContentNode& node) {
    return node.RequiredVec2In({-MaxPartSize, -MaxPartSize}, {MaxPartSize, MaxPartSize});
}

bool AtMost(const ContentNode& list, std::size_t max) {
    if (list.Size() <= max) return true;
    list.Error("expected at most " + std::to_string(max) + " entries, got " + std::to_string(list.Size()));
    return false;
}

ObjectPoolTypes RequiredPoolType(const platform::ContentNode& node) {
    if (!node.IsString()) return node.RequiredEnum<ObjectPoolTypes>();
    const std::string name = node.String("");
    // isalpha and isalnum are undefined for negative chars, hence the casts. "a_9" is plain; "9a"
    // and a name of 33 letters are not, and never reach PoolTypeNamed.
    bool plain = !name.empty() && name.size() <= 32 && std::isalpha(static_cast<unsigned char>(name[0]));
    for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    std::optional<ObjectPoolTypes> type = plain ? PoolTypeNamed(name, true) : std::nullopt;
    if (!type) {
        node.ErrorExpected(plain ? "a pool kind already named (too many new kinds)"
                                 : "a pool kind (a letter, then letters, digits and _)");
        // A placeholder that lets reading go on; the error just reported is what marks the value
        // as bad.
        return ObjectPoolTypes::Shooter;
    }
    return *type;
}

}  // namespace game
