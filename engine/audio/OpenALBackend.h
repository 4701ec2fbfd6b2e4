#pragma once
// The sound device through OpenAL Soft: one context on the default device, a buffer per clip and
// an OpenAL source per voice. Every voice is two-dimensional (relative to the listener, at its
// position), which is all the game's sounds need. Device errors are logged as warnings and the
// call is dropped; the game goes on.
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/AudioBackend.h"

// OpenAL's own names for its device and context types (alc.h), declared without its header.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace engine {

class OpenALBackend final : public AudioBackend {
public:
    /// Opens the default device; null when there is none (or TR_AUDIO is "off").
    static std::unique_ptr<OpenALBackend> Open();
    ~OpenALBackend() override;
    OpenALBackend(const OpenALBackend&) = delete;
    OpenALBackend& operator=(const OpenALBackend&) = delete;

    std::string_view Name() const override { return "OpenAL Soft"; }
    bool IsAudible() const override { return true; }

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
    void SetListenerGain(float gain) override;

private:
    OpenALBackend(ALCdevice_struct* device, ALCcontext_struct* context);
    /// Logs the pending OpenAL error, if any, naming `what`; true when there was none.
    bool Check(const char* what);
    /// The OpenAL source of a live voice, 0 for an unknown one.
    unsigned SourceOf(AudioVoiceId voice) const;

    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;
    // Voice ids are OpenAL source names and buffer ids OpenAL buffer names; this lists the live
    // voices with the buffer each holds, so a buffer can be taken off its voices before deletion.
    VoiceList<AudioBufferId> voiceBuffer;
    std::unordered_set<AudioBufferId> buffers;  // live buffers, deleted with the back end
    int warnings = 0;  // device errors logged so far (capped, a broken device must not flood the log)
};

}  // namespace engine
