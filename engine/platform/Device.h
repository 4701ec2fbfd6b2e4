#pragma once
// What the game asks of the device beyond input and storage: the platform it runs on, the screen
// orientations it may rotate to, and the system's URL opener.
//
// A desktop window does not rotate: the orientation settings are kept so that code written for
// the phone runs unchanged and tests can read what it asked for. Opening a URL is recorded, and
// handed to the desktop's browser only once the windowed program enables it (headless runs and
// tests never start a browser).
// Main thread only.
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { LINUX_DESKTOP, ANDROID, IOS };
enum class ScreenOrientation { PORTRAIT, PORTRAIT_UPSIDE_DOWN, LANDSCAPE_LEFT, LANDSCAPE_RIGHT, AUTO_ROTATION };

/// Which orientations automatic rotation may choose.
struct AutorotationSet {
    bool portrait = true;
    bool portraitUpsideDown = true;
    bool landscapeLeft = true;
    bool landscapeRight = true;
    bool operator==(const AutorotationSet&) const = default;
};

class Device {
public:
    static RuntimePlatform Platform();

    static void SetAutorotation(const AutorotationSet& allowed);
    static const AutorotationSet& Autorotation();
    static void SetOrientation(ScreenOrientation orientation);
    static ScreenOrientation Orientation();

    /// Asks the system to open `url`. False when it is empty or the system refused it.
    static bool OpenUrl(std::string_view url);
    static void SetUrlOpeningEnabled(bool enabled);
    /// The last URL OpenUrl was given ("" if none).
    static const std::string& LastOpenedUrl();

    /// Back to the start-up state (tests).
    static void Reset();
};

}  // namespace engine
