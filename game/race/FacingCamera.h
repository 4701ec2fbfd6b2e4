#pragma once
// Keeps its object turned the way the main camera looks (labels and sprites that must read
// square-on whatever the camera does). Without a main camera it leaves the object as it is.
#include "engine/core/Component.h"

class FacingCamera : public engine::Component {
public:
    template <class V> void Visit(V&) {}

protected:
    void OnFrame() override;  // world rotation = the main camera's world rotation
};
