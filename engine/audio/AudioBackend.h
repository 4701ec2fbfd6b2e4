#pragma once
// What the audio components need from a sound device: buffers of PCM, voices that play one
// buffer each with a gain, a pitch and a loop flag, and a master gain at the listener. Mixer
// groups are applied above this line (a voice's gain already includes its group chain), so a
// back end stays as thin as the device it wraps.
//
// Back ends:
//   - OpenALBackend (OpenALBackend.h): the real device.
//   - SimulatedAudioBackend: no sound at all, but voices keep time as a device would (a voice
//     that does not loop stops once its buffer has played at its pitch), measured on the current
//     scene's real time. The game runs on it when there is no audio device.
//   - RecordingAudioBackend: the simulated one plus a log of every call that changes what would
//     be heard, for tests.
//
// Ids are never 0; 0 means "none". Calls with an unknown id do nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

using AudioBufferId = std::uint32_t;
using AudioVoiceId = std::uint32_t;

/// The live voices of a back end with what it keeps for each, in one flat list: voices come and
/// go with every sound played, and a list that keeps its room allocates nothing once it has
/// grown (a hash map takes a node per voice). Voices are few; a look-up walks the list.
template <class V>
class VoiceList {
public:
    V* Find(AudioVoiceId id) {
        for (auto& e : entries)
            if (e.first == id) return &e.second;
        return nullptr;
    }
    const V* Find(AudioVoiceId id) const { return const_cast<VoiceList*>(this)->Find(id); }
    void Add(AudioVoiceId id, const V& value) { entries.emplace_back(id, value); }
    /// False for an unknown id. The order of the others may change.
    bool Remove(AudioVoiceId id) {
        for (auto& e : entries) {
            if (e.first != id) continue;
            e = entries.back();
            entries.pop_back();
            return true;
        }
        return false;
    }
    std::size_t size() const { return entries.size(); }
    auto begin() { return entries.begin(); }
    auto end() { return entries.end(); }

private:
    std::vector<std::pair<AudioVoiceId, V>> entries;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Short name for messages ("OpenAL Soft", "silent", "recording").
    virtual std::string_view Name() const = 0;
    /// True when sound actually comes out.
    virtual bool IsAudible() const = 0;

    /// Copies `count` interleaved samples; 0 when the device refuses.
    virtual AudioBufferId CreateBuffer(const std::int16_t* samples, std::size_t count, int channels, int sampleRate) = 0;
    /// Frees a buffer; voices playing it stop first.
    virtual void DestroyBuffer(AudioBufferId buffer) = 0;

    /// A new voice, stopped, gain 1, pitch 1, no loop, no buffer; 0 when none is left.
    virtual AudioVoiceId CreateVoice() = 0;
    virtual void DestroyVoice(AudioVoiceId voice) = 0;
    /// Stops the voice and gives it `buffer` (0: none).
    virtual void SetBuffer(AudioVoiceId voice, AudioBufferId buffer) = 0;
    /// Linear gain, 0..1 (group chain included).
    virtual void SetGain(AudioVoiceId voice, float gain) = 0;
    /// Playback rate: 1 as recorded, 2 an octave up. [Limit: > 0]
    virtual void SetPitch(AudioVoiceId voice, float pitch) = 0;
    virtual void SetLooping(AudioVoiceId voice, bool loop) = 0;
    /// Starts from the beginning (restarts a playing voice).
    virtual void Play(AudioVoiceId voice) = 0;
    virtual void Stop(AudioVoiceId voice) = 0;
    virtual bool IsPlaying(AudioVoiceId voice) = 0;
    /// Seconds into the buffer (of the buffer's own time, whatever the pitch).
    virtual float Offset(AudioVoiceId voice) = 0;
    virtual void SetOffset(AudioVoiceId voice, float seconds) = 0;

    /// Master gain at the listener, 0..1.
    virtual void SetListenerGain(float gain) = 0;
    /// A mixer group's own linear gain changed (informative: voices get the product already).
    virtual void GroupGainChanged(std::string_view /*group*/, float /*gain*/) {}
};

/// Keeps time for voices without making sound (see the banner).
class SimulatedAudioBackend : public AudioBackend {
public:
    /// `now` gives seconds of real time; by default the current scene's real time.
    explicit SimulatedAudioBackend(std::function<double()> now = {});

    std::string_view Name() const override { return "silent"; }
    bool IsAudible() const override { return false; }

    AudioBufferId CreateBuffer(const std::int16_t* samples, std::size_t count, int channels, int sampleRate) override;
    void DestroyBuffer(AudioBufferId buffer) override;
    AudioVoiceId CreateVoice() override;
    void DestroyVoice(AudioVoiceId voice) override;
    void SetBuffer(AudioVoiceId voice, AudioBufferId buffer) override;
    void SetGain(AudioVoiceId voice, float gain) override;
    void SetPitch(AudioVoiceId voice, float pitch) override;
    void SetLooping(AudioVoiceId voice, bool loop) override;
    void Play(AudioVoiceId voice) override;
    void Stop(AudioVoiceId voice) override;
    bool IsPlaying(AudioVoiceId voice) override;
    float Offset(AudioVoiceId voice) override;
    void SetOffset(AudioVoiceId voice, float seconds) override;
    void SetListenerGain(float gain) override { listenerGain = gain; }

    // State, for tests and tools.
    struct Voice {
        AudioBufferId buffer = 0;
        float gain = 1.f;
        float pitch = 1.f;
        bool loop = false;
        bool playing = false;
        double offset = 0.0;     // seconds of buffer time
        double lastUpdate = 0.0; // real time the offset was last brought up to date
    };
    /// Null for an unknown voice.
    const Voice* FindVoice(AudioVoiceId voice);
    float ListenerGain() const { return listenerGain; }
    /// Seconds of the buffer, 0 for an unknown one.
    float BufferLength(AudioBufferId buffer) const;
    std::size_t VoiceCount() const { return voices.size(); }
    std::size_t BufferCount() const { return buffers.size(); }

protected:
    Voice* Find(AudioVoiceId voice);
    /// Brings the voice's offset up to now; a voice that does not loop stops at its end.
    void Advance(Voice& v);

private:
    struct Buffer {
        double length = 0.0;  // seconds
    };
    std::function<double()> now;
    std::unordered_map<AudioBufferId, Buffer> buffers;
    VoiceList<Voice> voices;
    AudioBufferId lastBuffer = 0;
    AudioVoiceId lastVoice = 0;
    float listenerGain = 1.f;
};

/// One call to a recording back end.
struct AudioCall {
    enum class Kind { PLAY, STOP, GAIN, PITCH, LOOP, BUFFER, OFFSET, LISTENER_GAIN, GROUP_GAIN, CREATE_VOICE, DESTROY_VOICE };
    Kind kind;
    AudioVoiceId voice = 0;  // 0 for the listener and groups
    float value = 0.f;       // gain, pitch, loop (0/1), buffer id, offset seconds
    std::string group;       // GROUP_GAIN only
};

/// The simulated back end with a log of every call (see the banner).
class RecordingAudioBackend : public SimulatedAudioBackend {
public:
    using SimulatedAudioBackend::SimulatedAudioBackend;

    std::string_view Name() const override { return "recording"; }

    AudioVoiceId CreateVoice() override;
    void DestroyVoice(AudioVoiceId voice) override;
    void SetBuffer(AudioVoiceId voice, AudioBufferId buffer) override;
    void SetGain(AudioVoiceId voice, float gain) override;
    void SetPitch(AudioVoiceId voice, float pitch) override;
    void SetLooping(AudioVoiceId voice, bool loop) override;
    void Play(AudioVoiceId voice) override;
    void Stop(AudioVoiceId voice) override;
    void SetOffset(AudioVoiceId voice, float seconds) override;
    void SetListenerGain(float gain) override;
    void GroupGainChanged(std::string_view group, float gain) override;

    const std::vector<AudioCall>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }
    /// Calls of one kind (for one voice when `voice` is not 0), in order.
    std::vector<AudioCall> CallsOf(AudioCall::Kind kind, AudioVoiceId voice = 0) const;
    int Count(AudioCall::Kind kind, AudioVoiceId voice = 0) const;
    /// Value of the last GROUP_GAIN call for `group`; -1 when there was none.
    float LastGroupGain(std::string_view group) const;

private:
    void Add(AudioCall::Kind kind, AudioVoiceId voice, float value) { calls.push_back({kind, voice, value, {}}); }
    std::vector<AudioCall> calls;
};

}  // namespace engine
