#pragma once
// Moves its object to the midpoint of two others.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ORV::UvelToolkit {

class PlaceBetween : public engine::Component {
public:
    engine::Ref<engine::Transform> obj1;
    engine::Ref<engine::Transform> obj2;

    /// Midpoint of the two world positions; nothing when either is missing.
    void Place();

    template <class V> void Visit(V& v) {
        v("obj1", obj1);
        v("obj2", obj2);
    }
};

/// Switches its own object off before its first frame.
class DisableOnStart : public engine::Component {
public:
    template <class V> void Visit(V&) {}

protected:
    void OnFirstFrame() override;
};

}  // namespace ORV::UvelToolkit
