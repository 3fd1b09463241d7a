#pragma once
// Draws a whole object (a unit, a castle) in front of everything further up the field and behind
// everything further down: its renderers share one sorting layer taken from its height, and keep
// their own sorting orders for the parts within it. Renderers at OverlayLayer or above (health
// bars) are left where they are.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/RenderSystem.h"

namespace game {

class DepthSorter : public platform::Component {
    PLATFORM_COMPONENT(DepthSorter)
public:
    static constexpr int OverlayLayer = 100000;
    static constexpr float LayersPerUnit = 40;

    int offset = 0;  // added to the layer: a castle stays behind the units at its feet

    // The layer for an object standing at world y.
    static int LayerAt(float y, int offset);
    // Room for the renderers it will sort, made before its first start (a pool's copy at load).
    void Prepare();

protected:
    void OnStart() override;
    void OnBeforeDraw() override;

private:
    std::vector<platform::Ref<platform::Renderer>> _renderers;
    int _layer = 0;  // the layer last written
};

}  // namespace game
