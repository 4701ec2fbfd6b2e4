#pragma once
// A sound-effect description kept inside other components: a sound object template, a clip and
// a mixer group, each optional. Play creates a fresh sound object (never pooled) under a parent,
// plays it and hands it back; with the default object it destroys itself when the sound ends.
#include "Toolkit/Audio/SFXInstance.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Transform.h"

namespace ORV::UvelToolkit {

struct SFX {
    engine::Ref<SFXInstance> customPrefab;  // template of the sound object; empty: a plain one
    engine::Ref<engine::AudioClip> clip;    // replaces the template's clip when set
    engine::AudioMixerGroupRef group;       // routes the source there when set

    template <class V> void Visit(V& v) {
        v("customPrefab", customPrefab);
        v("clip", clip);
        v("group", group);
    }

    /// Creates the sound object under `parent` (null: the current scene's top level) at its local
    /// origin, named "SFX_<clip name>" ("SFX_noclip" without a clip), and plays it. Null, creating
    /// nothing, when neither a template nor a clip is set.
    SFXInstance* Play(engine::Transform* parent) const;

private:
    SFXInstance* Instanciate(engine::Transform* parent) const;
    static SFXInstance* createDefaultInstance(engine::Transform* parent);
};

}  // namespace ORV::UvelToolkit
