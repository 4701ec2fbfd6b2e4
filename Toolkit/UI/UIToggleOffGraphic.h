#pragma once
// A toggle's "off" picture: its object is active exactly while the toggle is off (the crossed-out
// speaker beside the sound switch).
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace ORV::UvelToolkit {

class UIToggleOffGraphic : public engine::Component {
public:
    engine::Ref<engine::ui::Graphic> offGraphic;
    engine::Ref<engine::ui::Toggle> toggle;  // the toggle on the same object when not set

    UIToggleOffGraphic() = default;
    UIToggleOffGraphic(const UIToggleOffGraphic& o) : engine::Component(o), offGraphic(o.offGraphic), toggle(o.toggle) {}

    template <class V> void Visit(V& v) {
        v("offGraphic", offGraphic);
        v("toggle", toggle);
    }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void Refresh();
    engine::Ref<engine::ui::Toggle> subscribed;
    engine::EventToken token = 0;
};

}  // namespace ORV::UvelToolkit
