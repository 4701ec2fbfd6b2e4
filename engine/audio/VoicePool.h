#pragma once
// The back end's voices, made once and lent to sources again and again. A sound device makes a
// source of its own for every voice asked of it, and the game plays a fresh sound object for
// every click and coin; without the pool each of them would cost the device a new source.
//
// A source borrows a voice when it plays and hands it back when it goes. The pool holds at most
// its capacity of voices. A voice whose sound has ended is taken back from its source before a
// new one is made; when the pool is full and every voice sounds, the one-shot that started first
// is taken: a click never fails to sound, it cuts the oldest sound short. Looping sounds (music)
// are never taken while they play.
//
// A loan is told from a later loan of the same voice by its lease number, so a source whose
// voice was taken back reads as stopped and never touches the sound that plays there now.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// A voice lent to one source. Empty (voice 0) when none could be had.
struct VoiceLease {
    AudioVoiceId voice = 0;
    std::uint32_t lease = 0;  // this loan's number; 0: none
    std::uint32_t slot = 0;   // the voice's place in its pool
};

class VoicePool {
public:
    /// Voices the pool makes at most: more than the game ever plays at once (music, a few
    /// effects), few enough for any device.
    static constexpr std::size_t DEFAULT_CAPACITY = 32;

    explicit VoicePool(std::size_t capacity = DEFAULT_CAPACITY);

    /// A voice for a source about to play, stopped, in this order: one handed back, one whose
    /// sound has ended (taken from its source), a new one while the pool is below its capacity,
    /// the one-shot that started first. Empty when every voice plays a looping sound (or the
    /// back end makes none at all). Allocates nothing once the pool is full.
    VoiceLease Acquire(AudioBackend& backend);
    /// True while `lease` is its voice's latest loan and the voice has not been handed back.
    bool Holds(const VoiceLease& lease) const;
    /// The holder starts its voice now (the order in which one-shots are taken back).
    void Started(const VoiceLease& lease);
    /// The holder's sound loops (never taken back while it plays) or not.
    void SetLooping(const VoiceLease& lease, bool loop);
    /// Stops the voice and puts it back for the next source. A stale lease does nothing.
    void Release(AudioBackend& backend, const VoiceLease& lease);
    /// Forgets every voice, without a call to the back end: the back end is gone, or going.
    void Clear();

    std::size_t Capacity() const { return capacity; }
    /// Voices made so far.
    std::size_t Size() const { return entries.size(); }
    /// Voices lent now.
    std::size_t InUse() const;

private:
    struct Entry {
        AudioVoiceId voice = 0;
        std::uint32_t lease = 0;    // 0: in the pool
        std::uint64_t started = 0;  // when its holder last started it (a count of starts)
        bool loop = false;
    };
    VoiceLease Lend(std::size_t slot);

    std::vector<Entry> entries;
    std::size_t capacity;
    std::uint32_t lastLease = 0;
    std::uint64_t starts = 0;
};

}  // namespace engine
