/*
 * Builds a tree of volume groups from the authored lists and changes their volumes through named
 * parameters. Build must succeed before the look-ups find anything. SetFloat and ClearFloat write
 * one group's own volume, and Gain walks up the parents at each call, so a change reaches the
 * groups below without being passed down. AudioMixerGroupRef names a group by mixer and name and
 * finds it again when its remembered pointer no longer fits.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>
#include <unordered_set>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

float DecibelsToGain(float decibels) {
    if (!(decibels > SILENT_DECIBELS)) return 0.f;  // NaN is silence too
    // 0 dB gives 1, and each 20 dB is a factor of ten, so between the two limits -20 gives 0.1.
    return std::pow(10.f, std::min(decibels, MAX_DECIBELS) / 20.f);
}

float AudioMixerGroup::Gain() const {
    float g = 1.f;
    // Multiplying gains is adding decibels: 0.1 under a parent of 0.1 gives 0.01. One silent
    // ancestor silences the group. The walk ends because Build refuses loops of parents.
    for (const AudioMixerGroup* x = this; x; x = x->parent) g *= DecibelsToGain(x->volume);
    return g;
}

AudioMixer::~AudioMixer() = default;

std::string AudioMixer::DisplayName() const {
    return AssetPath().empty() ? std::string("mixer") : AssetPath();
}

bool AudioMixer::Build(std::string& error) {
    // This destroys the groups of an earlier build, so plain pointers to them do not outlive a
    // rebuild, even one that fails.
    built.clear();
    parameters.clear();
    // Names the place by list, index from 0 and field, as in "groups/2/parent: ...", and empties
    // both lists so that a failed build leaves nothing half linked.
    auto fail = [&](const char* list, size_t i, const char* field, const std::string& why) {
        error = std::string(list) + "/" + std::to_string(i) + "/" + field + ": " + why;
        built.clear();
        parameters.clear();
        return false;
    };
    if (groups.empty()) {
        error = "groups: a mixer needs at least one group (its root)";
        return false;
    }
    std::vector<std::unique_ptr<AudioMixerGroup>> made;
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < groups.size(); ++i) {
        const AudioMixerGroupDesc& d = groups[i];
        if (d.name.empty()) return fail("groups", i, "name", "a group needs a name");
        // Names must differ because FindGroup returns the first match, and parents, parameters and
        // references all go by name.
        if (!names.insert(d.name).second) return fail("groups", i, "name", "another group is called \"" + d.name + "\"");
        if (!std::isfinite(d.volume)) return fail("groups", i, "volume", "not a number");
        if (i == 0 && !d.parent.empty()) return fail("groups", i, "parent", "the first group is the root and has no parent");
        if (i > 0 && d.parent.empty()) return fail("groups", i, "parent", "only the first group may have no parent");
        auto g = std::make_unique<AudioMixerGroup>();
        g->name = d.name;
        g->mixer = this;
        // `authoredVolume` stays as written in the asset; ClearFloat goes back to it.
        g->volume = g->authoredVolume = d.volume;
        made.push_back(std::move(g));
    }
    // Parents are linked only once all groups are in `built`, where FindGroup searches, so a group
    // may be listed before its parent.
    built = std::move(made);
    for (size_t i = 1; i < groups.size(); ++i) {
        AudioMixerGroup* p = FindGroup(groups[i].parent);
        if (!p) return fail("groups", i, "parent", "no group is called \"" + groups[i].parent + "\"");
        built[i]->parent = p;
    }
    // Every chain of parents must reach the root; a loop never does.
    for (size_t i = 1; i < built.size(); ++i) {
        // A sound chain takes at most size - 1 steps, so the bound only stops loops. With three
        // groups where 1 and 2 are each other's parent, the walk from 1 gives up after 4 steps,
        // away from the root.
        size_t steps = 0;
        const AudioMixerGroup* g = built[i].get();
        while (g->parent && steps <= built.size()) {
            g = g->parent;
            ++steps;
        }
        if (g != built.front().get()) return fail("groups", i, "parent", "the parents of \"" + built[i]->name + "\" go round in a loop");
    }
    for (size_t i = 0; i < exposedParameters.size(); ++i) {
        const ExposedParameterDesc& d = exposedParameters[i];
        if (d.name.empty()) return fail("exposedParameters", i, "name", "a parameter needs a name");
        if (FindParameter(d.name)) return fail("exposedParameters", i, "name", "another parameter is called \"" + d.name + "\"");
        AudioMixerGroup* g = FindGroup(d.group);
        if (!g) return fail("exposedParameters", i, "group", "no group is called \"" + d.group + "\"");
        // One parameter per group, so that two names never drive the same volume.
        for (const Parameter& p : parameters)
            if (p.group == g)
                return fail("exposedParameters", i, "group", "the volume of \"" + d.group + "\" is already exposed as \"" + p.name + "\"");
        parameters.push_back({d.name, g});
    }
    return true;
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
    for (const Parameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : built)
        if (g->name == name) return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    const Parameter* p = FindParameter(name);
    if (!p) {
        Log::Warning("Audio mixer {} has no exposed parameter \"{}\"", DisplayName(), name);
        return false;
    }
    if (!std::isfinite(decibels)) {
        Log::Warning("Audio mixer {}: \"{}\" cannot be set to {}", DisplayName(), name, decibels);
        return false;
    }
    // Kept as given, without limits, so GetFloat returns the same number; DecibelsToGain applies
    // the limits.
    p->group->volume = decibels;
    // Reports the group's own gain, without its parents. With no back end the new volume is still
    // kept.
    if (AudioSystem::HasBackend()) AudioSystem::Backend().GroupGainChanged(p->group->name, DecibelsToGain(decibels));
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& out) const {
    const Parameter* p = FindParameter(name);
    if (!p) return false;
    out = p->group->volume;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    const Parameter* p = FindParameter(name);
    // Unlike SetFloat, an unknown name is not logged here.
    if (!p) return false;
    p->group->volume = p->group->authoredVolume;
    if (AudioSystem::HasBackend()) AudioSystem::Backend().GroupGainChanged(p->group->name, DecibelsToGain(p->group->volume));
    return true;
}

// ---- AudioMixerGroupRef ----------------------------------------------------------------------

void AudioMixerGroupRef::Set(const AudioMixerGroup* g) {
    // Mixer and name are the lasting reference; `resolved` only saves Get a search.
    if (!g) {
        mixer = nullptr;
        group.clear();
        resolved = nullptr;
        return;
    }
    mixer = &g->Mixer();
    group = g->Name();
    resolved = g;
}

AudioMixerGroup* AudioMixerGroupRef::Get() const {
    AudioMixer* m = mixer.Get();
    if (!m || group.empty()) return nullptr;
    AudioMixerGroup* g = resolved.Get();
    // The remembered group counts only while it still matches both mixer and name; otherwise it is
    // looked up again, and a name not found gives null.
    if (g && &g->Mixer() == m && g->Name() == group) return g;
    g = m->FindGroup(group);
    resolved = g;
    return g;
}

}  // namespace engine
