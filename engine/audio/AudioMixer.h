#pragma once
// The audio mixer: a tree of groups, each with a volume in decibels, and exposed parameters
// that name a group's volume so game code can turn it up and down by name:
//
//   {"$type": "AudioMixer",
//    "groups": [{"name": "Master"},
//               {"name": "SFX", "parent": "Master"},
//               {"name": "Music", "parent": "Master", "volume": -4}],
//    "exposedParameters": [{"name": "SFXVolume", "group": "SFX"},
//                          {"name": "MusicVolume", "group": "Music"}]}
//
// The first group is the root and has no parent; every other group names a parent. A source
// routed to a group is heard at its own volume times the gain of its group and of every group
// above it. A volume at or below -80 dB is silence.
//
// Unlike other definition assets the mixer carries run-time state: the current volume of each
// group, changed through SetFloat. Sources pick a change up at their next frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Object.h"

namespace engine {

class AudioMixer;

/// Volumes at or below this are silent.
inline constexpr float SILENT_DECIBELS = -80.f;
/// Highest volume a group can have.
inline constexpr float MAX_DECIBELS = 20.f;

/// 10^(dB/20), 0 at or below SILENT_DECIBELS, capped at MAX_DECIBELS.
float DecibelsToGain(float decibels);

class AudioMixerGroup : public Object {
public:
    const std::string& Name() const { return name; }
    AudioMixerGroup* Parent() const { return parent; }
    AudioMixer& Mixer() const { return *mixer; }
    /// Current volume in dB (as last set, unclamped).
    float Volume() const { return volume; }
    /// Linear gain of this group and every group above it.
    float Gain() const;

private:
    friend class AudioMixer;
    std::string name;
    AudioMixerGroup* parent = nullptr;  // owned by the same mixer
    AudioMixer* mixer = nullptr;
    float volume = 0.f;       // dB
    float authoredVolume = 0.f;
};

struct AudioMixerGroupDesc {
    std::string name;
    std::string parent;   // "" only for the first group
    float volume = 0.f;   // dB

    template <class V> void Visit(V& v) {
        v("name", name);
        v("parent", parent);
        v("volume", volume);
    }
};

struct ExposedParameterDesc {
    std::string name;
    std::string group;  // whose volume the parameter is

    template <class V> void Visit(V& v) {
        v("name", name);
        v("group", group);
    }
};

class AudioMixer : public Asset {
public:
    std::vector<AudioMixerGroupDesc> groups;
    std::vector<ExposedParameterDesc> exposedParameters;

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer() override;

    template <class V> void Visit(V& v) {
        v("groups", groups);
        v("exposedParameters", exposedParameters);
    }

    bool OnLoaded(std::string& error) override { return Build(error); }
    /// Builds the groups and parameters from the two lists (mixers made in code call this).
    /// False with "<list>/<index>/<field>: <reason>" for the first bad entry; the mixer then has
    /// no groups.
    bool Build(std::string& error);

    /// Sets the volume (dB) of the group behind the exposed parameter `name`. False, with a
    /// warning, for an unknown name or a value that is not a finite number.
    bool SetFloat(std::string_view name, float decibels);
    /// The current volume behind `name`; false (and `out` untouched) for an unknown name.
    bool GetFloat(std::string_view name, float& out) const;
    /// Puts the group behind `name` back to its authored volume; false for an unknown name.
    bool ClearFloat(std::string_view name);

    /// Null when there is no group of that name.
    AudioMixerGroup* FindGroup(std::string_view name) const;
    /// The root group, null before Build.
    AudioMixerGroup* Root() const { return built.empty() ? nullptr : built.front().get(); }
    std::size_t GroupCount() const { return built.size(); }
    /// A readable name for messages: the asset path, or "mixer" for one made in code.
    std::string DisplayName() const;

private:
    struct Parameter {
        std::string name;
        AudioMixerGroup* group = nullptr;
    };
    const Parameter* FindParameter(std::string_view name) const;
    std::vector<std::unique_ptr<AudioMixerGroup>> built;
    std::vector<Parameter> parameters;
};

/// A field that routes to a mixer group: the mixer asset and the group's name. In JSON:
/// {"mixer": "audio/mixer.json", "group": "SFX"}. Assigning a group fills both.
class AudioMixerGroupRef {
public:
    Ref<AudioMixer> mixer;
    std::string group;

    AudioMixerGroupRef() = default;
    AudioMixerGroupRef(std::nullptr_t) {}
    AudioMixerGroupRef(const AudioMixerGroup* g) { Set(g); }
    AudioMixerGroupRef& operator=(const AudioMixerGroup* g) {
        Set(g);
        return *this;
    }

    /// The group, or null when none is named, the mixer is gone or has no such group.
    AudioMixerGroup* Get() const;
    explicit operator bool() const { return Get() != nullptr; }

    template <class V> void Visit(V& v) {
        v("mixer", mixer);
        v("group", group);
    }

private:
    void Set(const AudioMixerGroup* g);
    mutable Ref<AudioMixerGroup> resolved;  // cache of the look-up by name
};

}  // namespace engine
