/*
 * Keeps a canvas registered with the current UI system while it is enabled.
 */
#include "platform/Canvas.h"

#include "platform/UI.h"

namespace platform {

std::uint64_t Canvas::NextSerial() {
    // One counter serves every canvas, so serials follow construction order.
    static std::uint64_t next = 1;
    return next++;
}

void Canvas::OnEnable() {
    if (UISystem* ui = UISystem::Current()) ui->Register(this);
}

void Canvas::OnDisable() {
    if (UISystem* ui = UISystem::Current()) ui->Unregister(this);
}

}  // namespace platform
