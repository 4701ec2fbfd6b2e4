#pragma once
// A visual effect: an animation trigger, particle systems, a sound and a camera kick, played
// together. The component sits on an effect template; PlayInstance (called on the template)
// takes a copy from the object pool, places it at the spawner and plays it. Whoever spawned it
// gives it back to the pool (or a timed release on the template does).
#include <string>
#include <vector>

#include "Toolkit/Audio/SFX.h"
#include "Toolkit/Audio/SFXInstance.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/anim/Animator.h"

namespace ORV::UvelToolkit {

class FX : public engine::Component {
public:
    /// The animation trigger fired on `animator` when the effect plays.
    static constexpr const char* PLAY_TRIGGER = "Play";

    engine::Ref<engine::Animator> animator;                         // optional
    std::vector<engine::Ref<engine::ParticleSystem>> particlesArray;  // played and stopped together
    engine::Ref<engine::ParticleSystem> particles;                  // optional extra system
    SFX soundFx;
    std::string cameraTrigger;                      // "" sends nothing to the camera
    engine::Ref<engine::Transform> defaultSpawningCont;  // spawner when none is given

    FX() = default;
    /// The copy keeps the settings; it has played no sound yet.
    FX(const FX& other);

    template <class V> void Visit(V& v) {
        v("animator", animator);
        v("particlesArray", particlesArray);
        v("particles", particles);
        v("soundFx", soundFx);
        v("cameraTrigger", cameraTrigger);
        v("defaultSpawningCont", defaultSpawningCont);
    }

    /// The sound object of the last play (empty once it has gone).
    SFXInstance* SfxInstance() const { return sfxInstance.Get(); }

    /// PlayInstance at the default spawning place.
    FX* PlayNow();
    /// On the template: a pooled copy under `otherParent` (default: `spawnerObj`), played, at the
    /// world position and rotation of `spawnerObj` (default: `defaultSpawningCont`). Null when
    /// the pool cannot make one.
    FX* PlayInstance(engine::Transform* spawnerObj, engine::Transform* otherParent);
    /// `fx->PlayInstance(...)` when `fx` is set; null otherwise.
    static FX* TryPlayInstance(FX* fx, engine::Transform* spawnerObj, engine::Transform* otherParent);

protected:
    /// Fires the animation, the particles, the sound and the camera trigger.
    virtual void PlayInternal();
    void PlayParticles();
    void StopParticles();

private:
    engine::Ref<SFXInstance> sfxInstance;
};

}  // namespace ORV::UvelToolkit
