/*
 * Keeps the process-wide audio state: the back end, its voice pool and the listener count.
 * Backend() opens a device on demand, while SetBackend and Shutdown clear the pool and raise the
 * epoch so that older buffer ids are recognised as stale. The listener count outlives a change of
 * back end and sets the gain of the next one.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/OpenALBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct State {
    std::unique_ptr<AudioBackend> backend;
    VoicePool voices;  // of `backend`
    AudioSystem::DeviceOpener opener;
    std::uint32_t epoch = 1;
    int listeners = 0;
    bool noticeGiven = false;
};

// Never destroyed: clips owned by static asset databases may release their buffers after main()
// returns, and must find this state still there.
State& S() {
    static State* state = new State();
    return *state;
}

// Needs an existing back end, so callers check for one first.
void ApplyListenerGain() {
    S().backend->SetListenerGain(AudioSystem::ListenerGain());
}

}  // namespace

AudioBackend& AudioSystem::Backend() {
    State& s = S();
    if (!s.backend) {
        std::unique_ptr<AudioBackend> opened = s.opener ? s.opener() : OpenALBackend::Open();
        if (!opened) {
            if (!s.noticeGiven) Log::Info("No audio device: the game runs without sound");
            s.noticeGiven = true;
            opened = std::make_unique<SimulatedAudioBackend>();
        }
        // Stored before the gain is applied, because ApplyListenerGain reads it from the shared
        // state.
        s.backend = std::move(opened);
        ++s.epoch;
        ApplyListenerGain();
    }
    return *s.backend;
}

bool AudioSystem::HasBackend() { return S().backend != nullptr; }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    State& s = S();
    s.voices.Clear();
    s.backend = std::move(backend);
    ++s.epoch;
    if (s.backend) ApplyListenerGain();
}

void AudioSystem::SetDeviceOpener(DeviceOpener opener) {
    S().opener = std::move(opener);
    S().noticeGiven = false;
}

void AudioSystem::Shutdown() {
    S().voices.Clear();
    S().backend.reset();
    ++S().epoch;
}

std::uint32_t AudioSystem::Epoch() { return S().epoch; }

void AudioSystem::ReleaseBuffer(AudioBufferId buffer, std::uint32_t epoch) {
    State& s = S();
    // A new back end may hand out the same id again; without the epoch test a late release could
    // destroy another clip's buffer.
    if (buffer != 0 && epoch == s.epoch && s.backend) s.backend->DestroyBuffer(buffer);
}

VoiceLease AudioSystem::AcquireVoice() {
    AudioBackend& backend = Backend();
    return S().voices.Acquire(backend);
}

void AudioSystem::ReleaseVoice(const VoiceLease& lease) {
    State& s = S();
    if (s.backend) s.voices.Release(*s.backend, lease);
}

VoicePool& AudioSystem::Voices() { return S().voices; }

void AudioSystem::ListenerEnabled() {
    // Only the first listener changes the gain. Before a back end exists the count alone is kept,
    // and Backend() applies it on opening.
    if (++S().listeners == 1 && S().backend) ApplyListenerGain();
}

void AudioSystem::ListenerDisabled() {
    State& s = S();
    if (s.listeners > 0 && --s.listeners == 0 && s.backend) ApplyListenerGain();
}

int AudioSystem::EnabledListenerCount() { return S().listeners; }

float AudioSystem::ListenerGain() { return S().listeners > 0 ? 1.f : 0.f; }

}  // namespace engine
