#include "platform/Canvas.h"

#include "platform/UI.h"

namespace platform {

namespace {
std::uint64_t g_nextSerial = 1;
}

Canvas::Canvas() : _serial(g_nextSerial++) {}

Canvas::Canvas(const Canvas& o) : Component(o), sortingOrder(o.sortingOrder), _serial(g_nextSerial++) {}

void Canvas::OnEnable() {
    if (UISystem* ui = UISystem::Current()) ui->Register(this);
}

void Canvas::OnDisable() {
    if (UISystem* ui = UISystem::Current()) ui->Unregister(this);
}

}  // namespace platform
