/*
 * Copies both sorting values onto the object's mesh renderer; an object without one is left alone.
 */
#include "Toolkit/SortingLayer.h"

#include "engine/render/MeshRenderer.h"

namespace ORV::UvelToolkit {

void SortingLayer::Apply() {
    if (auto* r = Find<engine::MeshRenderer>()) {
        r->sortingLayerName = SortingLayerName;
        r->sortingOrder = SortingOrder;
    }
}

}  // namespace ORV::UvelToolkit
