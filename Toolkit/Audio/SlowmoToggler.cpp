/*
 * Writes one of two fixed time scales outright, so repeating a call with the same argument changes
 * nothing.
 */
#include "Toolkit/Audio/SlowmoToggler.h"

#include "engine/core/Time.h"

void SlowmoToggler::Slowmo(bool slowmo) {
    engine::Time::SetTimeScale(slowmo ? SLOWMO_TIME_SCALE : NORMAL_TIME_SCALE);
}
