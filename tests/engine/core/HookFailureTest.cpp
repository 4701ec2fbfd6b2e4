// A failure inside a hook abandons that hook only: the message is logged and every other
// component still runs.
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {
// Both hooks count before they throw, so the test can tell a hook that was entered from one that
// was never called.
class Failing : public Component {
public:
    int created = 0, frames = 0, after = 0;
protected:
    void OnCreate() override {
        ++created;
        throw CallbackError("cannot create");
    }
    void OnFrame() override {
        ++frames;
        throw CallbackError("frame failed");
        ++after;  // never reached
    }
};
// Added to the same object after Failing, so its count shows whether a throw stops the components
// behind it.
class Counting : public Component {
public:
    int frames = 0;
protected:
    void OnFrame() override { ++frames; }
};
}  // namespace

TEST(HookFailure, IsLoggedAndTheFrameGoesOn) {
    Scene scene;
    // The capture has to exist before AddComponent, because OnCreate runs, and fails, inside that
    // call.
    LogCapture log;
    SceneObject* o = scene.CreateObject("Broken");
    auto* failing = o->AddComponent<Failing>();
    auto* counting = o->AddComponent<Counting>();
    EXPECT_EQ(failing->created, 1);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "cannot create"));
    // Two frames show that neither the failed creation nor the first failed frame switches the
    // component off: it is called and logged again.
    scene.Frame(1.f / 60.f);
    scene.Frame(1.f / 60.f);
    EXPECT_EQ(failing->frames, 2);
    EXPECT_EQ(failing->after, 0);
    EXPECT_EQ(counting->frames, 2);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "frame failed"), 2);
}
