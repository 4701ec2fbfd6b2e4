/*
 * Keeps the device settings the game asks for in one static state and passes URLs to SDL when that
 * is enabled. The orientation setters only store values for their getters to return.
 */
#include "engine/platform/Device.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct DeviceState {
    AutorotationSet autorotation;
    ScreenOrientation orientation = ScreenOrientation::PORTRAIT;
    bool openUrls = false;
    std::string lastUrl;
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

}  // namespace

RuntimePlatform Device::Platform() { return RuntimePlatform::LINUX_DESKTOP; }

void Device::SetAutorotation(const AutorotationSet& allowed) { State().autorotation = allowed; }
const AutorotationSet& Device::Autorotation() { return State().autorotation; }
void Device::SetOrientation(ScreenOrientation orientation) { State().orientation = orientation; }
ScreenOrientation Device::Orientation() { return State().orientation; }

bool Device::OpenUrl(std::string_view url) {
    if (url.empty()) return false;
    DeviceState& s = State();
    // Stored before the attempt, so a URL the system refuses is still recorded, while an empty one
    // leaves the previous in place. The copy also supplies the terminating null SDL needs.
    s.lastUrl = std::string(url);
    Log::Info("Opening URL {}", s.lastUrl);
    if (!s.openUrls) return true;
    if (SDL_OpenURL(s.lastUrl.c_str()) != 0) {
        Log::Warning("Could not open URL {}: {}", s.lastUrl, SDL_GetError());
        return false;
    }
    return true;
}

void Device::SetUrlOpeningEnabled(bool enabled) { State().openUrls = enabled; }
const std::string& Device::LastOpenedUrl() { return State().lastUrl; }

void Device::Reset() { State() = DeviceState{}; }

}  // namespace engine
