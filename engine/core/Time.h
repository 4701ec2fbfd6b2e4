#pragma once
// Clock of the running scene. Game time is scaled by the time scale; real time is not. Inside
// a physics step, FrameTime() is the physics step time, so code written for either place reads
// the right duration.
namespace engine {

struct Clock {
    double gameTime = 0.0;       // seconds, scaled
    double realTime = 0.0;       // seconds since the scene started, unscaled
    float frameTime = 0.f;       // scaled seconds of the current frame
    float realFrameTime = 0.f;   // unscaled seconds of the current frame
    float physicsStepTime = 0.02f;  // seconds of game time per physics step
    float timeScale = 1.f;
    float maxFrameTime = 1.f / 3.f;  // longest scaled frame the loop will simulate, seconds
    double physicsAccumulator = 0.0;
    double physicsTime = 0.0;    // game time at the start of the current physics step
    long frameCount = 0;
    bool inPhysicsStep = false;
};

class Time {
public:
    static double GameTime();
    static double RealTime();
    /// Scaled seconds of this frame, or the physics step time inside a physics step.
    static float FrameTime();
    static float RealFrameTime();
    static float PhysicsStepTime();
    static float TimeScale();
    /// Clamped to >= 0; 0 stops physics steps and game time.
    static void SetTimeScale(float scale);
    static long FrameCount();
    static bool InPhysicsStep();

    /// The clock the static accessors read: the current scene's, or a fallback when none runs.
    static Clock& Current();
};

}  // namespace engine
