/*
 * Opens the rating page configured for the running platform and, separately, applies Android's
 * rotation lock to the engine's autorotation each time focus returns.
 */
#include "Toolkit/RatingManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Android.h"

namespace ORV::UvelToolkit {

bool RatingManager::OpenRating() {
    if (const RatingConf* c = conf.Get()) {
        // List order decides: with two rows for one platform, the second is never reached. A null
        // conf ends in the same error as a missing row.
        for (const RatingPlatformConf& p : c->platformsConf) {
            if (p.platform == engine::Device::Platform()) {
                engine::Device::OpenUrl(p.ratingUrl);
                return true;
            }
        }
    }
    engine::Log::Error("OpenRating called but no conf defined for current platform.");
    return false;
}

void RatingManager::TryOpenRating() {
    if (RatingManager* m = Instance()) m->OpenRating();
    else engine::Log::Error("TryOpenRating but there is not RatingManager instance in the scene.");
}

void ScreenAutorotation::OnFocusChanged(bool focused) {
    // The player can change the system setting while the application is in the background, so it
    // is read again on return.
    if (!focused) return;
    using namespace engine::android;
    JavaObject activity = JavaClass(PLAYER_CLASS).GetStatic<JavaObject>("currentActivity");
    // Without a current activity there is no resolver to ask, so the previous rotation settings
    // stay.
    if (activity.IsNull()) return;
    JavaObject resolver = activity.Call<JavaObject>("getContentResolver");
    const bool unlocked =
        JavaClass("android.provider.Settings$System").CallStatic<std::int32_t>("getInt", resolver, "accelerometer_rotation") == 1;
    engine::AutorotationSet allowed;
    // One flag drives all four directions: a setting of 1 allows every one, any other value none.
    allowed.portrait = allowed.portraitUpsideDown = allowed.landscapeLeft = allowed.landscapeRight = unlocked;
    engine::Device::SetAutorotation(allowed);
    engine::Device::SetOrientation(engine::ScreenOrientation::AUTO_ROTATION);
}

}  // namespace ORV::UvelToolkit
