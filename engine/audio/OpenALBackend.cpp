/*
 * Carries out the audio back end's calls on one OpenAL device and context. Calls on a voice first
 * look its id up through SourceOf and do nothing for an unknown one, and Check then reads the
 * error flag. `voiceBuffer` and `buffers` record what is alive and which voice holds which buffer;
 * DestroyBuffer and the destructor depend on them to detach and delete in an order OpenAL accepts.
 */
#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int MAX_WARNINGS = 20;
}

std::unique_ptr<OpenALBackend> OpenALBackend::Open() {
    if (const char* env = std::getenv("TR_AUDIO"); env && std::strcmp(env, "off") == 0) return nullptr;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        // The context goes first: a device that still has a context cannot be closed.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    Log::Info("Audio: OpenAL device \"{}\"", alcGetString(device, ALC_DEVICE_SPECIFIER));
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(device, context));
}

OpenALBackend::OpenALBackend(ALCdevice* d, ALCcontext* c) : device(d), context(c) {
    alListener3f(AL_POSITION, 0.f, 0.f, 0.f);
    // Drops a pending error, so that the first Check does not report it as its own.
    alGetError();
}

// The order matters: sources before buffers, because an attached buffer cannot be deleted, then
// the context is made non-current before it is destroyed, and the device closes last.
OpenALBackend::~OpenALBackend() {
    for (auto& [voice, buffer] : voiceBuffer) {
        ALuint s = voice;
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    // Clips still holding these ids see them go stale (the audio system moves to a new epoch).
    for (AudioBufferId b : buffers) {
        ALuint name = b;
        alDeleteBuffers(1, &name);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// Reading the flag also clears it. OpenAL keeps the first error until it is read, so one left by
// an earlier call would be blamed on `what`. Past the cap errors are still cleared and still
// return false, only without a log line.
bool OpenALBackend::Check(const char* what) {
    const ALenum e = alGetError();
    if (e == AL_NO_ERROR) return true;
    if (warnings < MAX_WARNINGS) {
        ++warnings;
        const ALchar* text = alGetString(e);
        Log::Warning("Audio: {} failed ({})", what, text ? text : "unknown OpenAL error");
    }
    return false;
}

unsigned OpenALBackend::SourceOf(AudioVoiceId voice) const {
    return voiceBuffer.Find(voice) ? voice : 0u;
}

// `count` covers the samples of both channels together: one second of stereo at 44100 Hz is 88200
// samples, or 176400 bytes. OpenAL copies them, so the caller may free its array afterwards.
// Returns 0 on failure.
AudioBufferId OpenALBackend::CreateBuffer(const std::int16_t* samples, std::size_t count, int channels, int sampleRate) {
    if (channels < 1 || channels > 2 || sampleRate <= 0 || count == 0) return 0;
    // Clears older errors, since the Check below decides whether the new buffer is kept.
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (!Check("creating a buffer")) return 0;
    alBufferData(b, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(count * sizeof(std::int16_t)), sampleRate);
    if (!Check("filling a buffer")) {
        alDeleteBuffers(1, &b);
        // An error from the clean-up must not reach the next Check.
        alGetError();
        return 0;
    }
    buffers.insert(b);
    return b;
}

void OpenALBackend::DestroyBuffer(AudioBufferId buffer) {
    // Erasing first makes an unknown or already destroyed id a no-op.
    if (buffers.erase(buffer) == 0) return;
    // A buffer still queued on a source cannot be deleted.
    for (auto& [voice, held] : voiceBuffer) {
        if (held != buffer) continue;
        // A source takes no buffer change while it plays or is paused, so it is stopped first. The
        // voice itself stays alive, holding nothing.
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, 0);
        held = 0;
    }
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
    Check("deleting a buffer");
}

AudioVoiceId OpenALBackend::CreateVoice() {
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (!Check("creating a voice") || s == 0) return 0;
    // Two-dimensional: at the listener, whatever the listener does.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
    // With no rolloff, distance never lowers the volume.
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.f);
    Check("setting up a voice");
    // From here on SourceOf accepts the id; buffer 0 means the voice has no clip yet.
    voiceBuffer.Add(s, 0);
    return s;
}

void OpenALBackend::DestroyVoice(AudioVoiceId voice) {
    if (!SourceOf(voice)) return;
    ALuint s = voice;
    alSourceStop(s);
    alDeleteSources(1, &s);
    Check("deleting a voice");
    voiceBuffer.Remove(voice);
}

void OpenALBackend::SetBuffer(AudioVoiceId voice, AudioBufferId buffer) {
    if (!SourceOf(voice)) return;
    // Stopped first, for the same reason as in DestroyBuffer.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    // Recorded only on success; after a refusal the source still has its former buffer and the
    // record still matches.
    if (Check("giving a voice its clip")) *voiceBuffer.Find(voice) = buffer;
}

void OpenALBackend::SetGain(AudioVoiceId voice, float gain) {
    if (!SourceOf(voice)) return;
    alSourcef(voice, AL_GAIN, std::clamp(gain, 0.f, 1.f));
    Check("setting a gain");
}

void OpenALBackend::SetPitch(AudioVoiceId voice, float pitch) {
    if (!SourceOf(voice)) return;
    // OpenAL rejects a negative pitch; zero and below become 0.0001.
    alSourcef(voice, AL_PITCH, std::max(pitch, 0.0001f));
    Check("setting a pitch");
}

void OpenALBackend::SetLooping(AudioVoiceId voice, bool loop) {
    if (!SourceOf(voice)) return;
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    Check("setting a loop");
}

void OpenALBackend::Play(AudioVoiceId voice) {
    if (!SourceOf(voice)) return;
    // Starts from the beginning even if the voice was paused or already playing. It also discards
    // an offset set earlier, so SetOffset has to follow Play.
    alSourceRewind(voice);
    alSourcePlay(voice);
    Check("playing");
}

void OpenALBackend::Stop(AudioVoiceId voice) {
    if (!SourceOf(voice)) return;
    alSourceStop(voice);
    Check("stopping");
}

// A paused voice, an unknown one and a failed read all count as not playing.
bool OpenALBackend::IsPlaying(AudioVoiceId voice) {
    if (!SourceOf(voice)) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return Check("reading a voice's state") && state == AL_PLAYING;
}

float OpenALBackend::Offset(AudioVoiceId voice) {
    if (!SourceOf(voice)) return 0.f;
    ALfloat seconds = 0.f;
    alGetSourcef(voice, AL_SEC_OFFSET, &seconds);
    return Check("reading a voice's offset") ? seconds : 0.f;
}

void OpenALBackend::SetOffset(AudioVoiceId voice, float seconds) {
    if (!SourceOf(voice)) return;
    alSourcef(voice, AL_SEC_OFFSET, std::max(seconds, 0.f));
    Check("setting a voice's offset");
}

void OpenALBackend::SetListenerGain(float gain) {
    alListenerf(AL_GAIN, std::clamp(gain, 0.f, 1.f));
    Check("setting the listener gain");
}

}  // namespace engine
