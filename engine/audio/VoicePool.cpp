/*
 * Lends a limited set of back end voices as numbered loans. Acquire chooses a slot and Lend stamps
 * it with a new lease number; earlier leases of that slot then fail Holds, which turns their
 * Started, SetLooping and Release into no-ops. Slots stay valid indexes because `entries` grows
 * only at its end and is emptied only by Clear.
 */
#include "engine/audio/VoicePool.h"

#include <algorithm>

namespace engine {

VoicePool::VoicePool(std::size_t cap) : capacity(std::max<std::size_t>(1, cap)) { entries.reserve(capacity); }

VoiceLease VoicePool::Lend(std::size_t slot) {
    Entry& e = entries[slot];
    if (++lastLease == 0) lastLease = 1;  // 0 means "no loan"
    e.lease = lastLease;
    e.loop = false;
    return {e.voice, e.lease, static_cast<std::uint32_t>(slot)};
}

VoiceLease VoicePool::Acquire(AudioBackend& backend) {
    const std::size_t none = entries.size();
    std::size_t ended = none, oneShot = none;  // the earliest started of each kind
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.lease == 0) return Lend(i);
        // A voice lent but not yet started also counts as ended, so a holder should play it before
        // the next Acquire.
        if (!backend.IsPlaying(e.voice)) {
            if (ended == none || e.started < entries[ended].started) ended = i;
        } else if (!e.loop && (oneShot == none || e.started < entries[oneShot].started)) {
            oneShot = i;
        }
    }
    // A voice whose sound is over serves before the device is asked for another.
    if (ended == none && entries.size() < capacity) {
        if (const AudioVoiceId voice = backend.CreateVoice(); voice != 0) {
            // Enters with lease 0, which Lend replaces at once.
            entries.push_back({voice, 0, 0, false});
            return Lend(entries.size() - 1);
        }
        // The device makes no more: share out the ones it made.
    }
    const std::size_t slot = ended != none ? ended : oneShot;
    if (slot == none) return {};
    // The former holder's sound may still be running.
    backend.Stop(entries[slot].voice);
    return Lend(slot);
}

bool VoicePool::Holds(const VoiceLease& lease) const {
    return lease.lease != 0 && lease.slot < entries.size() && entries[lease.slot].lease == lease.lease &&
           entries[lease.slot].voice == lease.voice;
}

void VoicePool::Started(const VoiceLease& lease) {
    if (Holds(lease)) entries[lease.slot].started = ++starts;
}

void VoicePool::SetLooping(const VoiceLease& lease, bool loop) {
    if (Holds(lease)) entries[lease.slot].loop = loop;
}

void VoicePool::Release(AudioBackend& backend, const VoiceLease& lease) {
    if (!Holds(lease)) return;
    Entry& e = entries[lease.slot];
    backend.Stop(e.voice);
    e.lease = 0;
    e.loop = false;
}

// `lastLease` keeps counting, so leases from before do not match voices made afterwards.
void VoicePool::Clear() { entries.clear(); }

std::size_t VoicePool::InUse() const {
    std::size_t n = 0;
    for (const Entry& e : entries) n += e.lease != 0 ? 1 : 0;
    return n;
}

}  // namespace engine
