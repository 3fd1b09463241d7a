#include "presentation/DepthSorter.h"

#include <cmath>
#include <limits>

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "presentation/FoundInChildren.h"

namespace game {

int DepthSorter::LayerAt(float y, int offset) {
    return static_cast<int>(std::lround(-y * LayersPerUnit)) + offset;
}

void DepthSorter::Prepare() {
    _renderers.reserve(FoundInChildren<platform::Renderer>(*gameObject()).size());
}

void DepthSorter::OnStart() {
    const std::vector<platform::Renderer*>& found = FoundInChildren<platform::Renderer>(*gameObject());
    _renderers.clear();  // a copy of a started sorter brings the original's, pointed at its own
    _renderers.reserve(found.size());
    for (platform::Renderer* r : found)
        if (r->sortingLayer < OverlayLayer) _renderers.emplace_back(r);
    _layer = std::numeric_limits<int>::min();
    OnBeforeDraw();
}

void DepthSorter::OnBeforeDraw() {
    const int layer = LayerAt(transform()->Position().y, offset);
    // Most frames a unit stays within its layer: nothing to write.
    if (layer == _layer) return;
    _layer = layer;
    for (const auto& r : _renderers)
        if (platform::Renderer* renderer = r.get()) renderer->sortingLayer = layer;
}

}  // namespace game
