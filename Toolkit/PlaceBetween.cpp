/*
 * Averages the two world positions, so with x at 2 and 6 it lands at 4.
 */
#include "Toolkit/PlaceBetween.h"

namespace ORV::UvelToolkit {

void PlaceBetween::Place() {
    if (!obj1 || !obj2) return;
    GetTransform().SetPosition((obj1->Position() + obj2->Position()) * 0.5f);
}

void DisableOnStart::OnFirstFrame() { GetSceneObject().SetActive(false); }

}  // namespace ORV::UvelToolkit
