#pragma once
// Opens the store page of the running platform so the player can rate the game.
#include <string>
#include <vector>

#include "Toolkit/UniqueInstance.h"
#include "engine/core/Asset.h"
#include "engine/platform/Device.h"

namespace ORV::UvelToolkit {

struct RatingPlatformConf {
    engine::RuntimePlatform platform = engine::RuntimePlatform::ANDROID;
    std::string ratingUrl;  // the store page to open
    template <class V> void Visit(V& v) {
        v("platform", platform);
        v("ratingUrl", ratingUrl);
    }
};

class RatingConf : public engine::Asset {
public:
    std::vector<RatingPlatformConf> platformsConf;
    template <class V> void Visit(V& v) { v("platformsConf", platformsConf); }
};

class RatingManager : public UniqueInstance<RatingManager> {
public:
    engine::Ref<RatingConf> conf;

    /// Opens the first page configured for the running platform; false (logged) when none is.
    bool OpenRating();
    /// OpenRating on the scene's manager; an error when there is none.
    static void TryOpenRating();

    template <class V> void Visit(V& v) { v("conf", conf); }
};

/// Follows the device's rotation lock each time the application gains focus.
class ScreenAutorotation : public engine::Component {
public:
    template <class V> void Visit(V&) {}

protected:
    void OnFocusChanged(bool focused) override;
};

}  // namespace ORV::UvelToolkit
