/*
 * Answers the static time queries from the current scene's clock, or from a fallback clock when no
 * scene is current.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace engine {

Clock& Time::Current() {
    if (Scene* s = Scene::Current()) return s->GetClock();
    // Persists between calls, so a time scale set without a scene can be read back.
    static Clock idle;
    return idle;
}

double Time::GameTime() { return Current().gameTime; }
double Time::RealTime() { return Current().realTime; }
float Time::FrameTime() {
    const Clock& c = Current();
    return c.inPhysicsStep ? c.physicsStepTime : c.frameTime;
}
float Time::RealFrameTime() { return Current().realFrameTime; }
float Time::PhysicsStepTime() { return Current().physicsStepTime; }
float Time::TimeScale() { return Current().timeScale; }
// Negative scales become 0, and so does NaN, since it fails the comparison inside std::max.
void Time::SetTimeScale(float scale) { Current().timeScale = std::max(0.f, scale); }
long Time::FrameCount() { return Current().frameCount; }
bool Time::InPhysicsStep() { return Current().inPhysicsStep; }

}  // namespace engine
