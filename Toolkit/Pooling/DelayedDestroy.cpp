/*
 * Counts remainingDelay down by each frame's time and gives the object back once nothing is left
 * of it.
 */
#include "Toolkit/Pooling/DelayedDestroy.h"

#include "Toolkit/Pooling/PoolsManager.h"
#include "engine/core/Time.h"

namespace ORV::UvelToolkit::Pooling {

void DelayedDestroy::OnFrame() {
    remainingDelay -= unscaledTime ? engine::Time::RealFrameTime() : engine::Time::FrameTime();
    if (remainingDelay <= 0.f) PoolsManager::ReleaseObject(&GetSceneObject());
}

}  // namespace ORV::UvelToolkit::Pooling
