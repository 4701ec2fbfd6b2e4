#pragma once
// Gives the mesh renderer on its object a sorting layer and an order within it.
#include <string>

#include "engine/core/Component.h"

namespace ORV::UvelToolkit {

class SortingLayer : public engine::Component {
public:
    std::string SortingLayerName = "Default";
    int SortingOrder = 0;

    /// Applies the two values to the renderer (also after editing them in code).
    void Apply();

    template <class V> void Visit(V& v) {
        v("SortingLayerName", SortingLayerName);
        v("SortingOrder", SortingOrder);
    }

protected:
    void OnCreate() override { Apply(); }
};

}  // namespace ORV::UvelToolkit
