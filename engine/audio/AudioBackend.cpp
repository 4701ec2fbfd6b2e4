/*
 * Simulates voices without producing sound, working out each position from the time that has
 * passed. Nothing runs in the background: Advance brings a voice up to date when it is queried or
 * when its pitch, looping or offset changes, so the end of a sound is noticed only then. The
 * recording backend logs calls in one list and passes them on to the simulation, except group
 * gains, which are only logged; its query methods search that list.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

// ---- SimulatedAudioBackend -------------------------------------------------------------------

SimulatedAudioBackend::SimulatedAudioBackend(std::function<double()> nowFunction) : now(std::move(nowFunction)) {
    // Calling an empty std::function throws, so without a clock from the caller the real time is
    // used.
    if (!now) now = [] { return Time::RealTime(); };
}

AudioBufferId SimulatedAudioBackend::CreateBuffer(const std::int16_t*, std::size_t count, int channels, int sampleRate) {
    if (channels < 1 || sampleRate <= 0) return 0;
    Buffer b;
    // `count` covers all channels together: 88200 samples in 2 channels are 44100 frames, which at
    // 44100 per second last 1 second. The integer division drops an incomplete last frame.
    b.length = static_cast<double>(count / static_cast<std::size_t>(channels)) / sampleRate;
    buffers[++lastBuffer] = b;
    return lastBuffer;
}

void SimulatedAudioBackend::DestroyBuffer(AudioBufferId buffer) {
    if (buffers.erase(buffer) == 0) return;
    // Voices still using the buffer are stopped and set to buffer 0, which Play treats as having
    // nothing to play.
    for (auto& [id, v] : voices) {
        if (v.buffer != buffer) continue;
        v.playing = false;
        v.offset = 0.0;
        v.buffer = 0;
    }
}

AudioVoiceId SimulatedAudioBackend::CreateVoice() {
    voices.Add(++lastVoice, Voice{});
    return lastVoice;
}

void SimulatedAudioBackend::DestroyVoice(AudioVoiceId voice) { voices.Remove(voice); }

SimulatedAudioBackend::Voice* SimulatedAudioBackend::Find(AudioVoiceId voice) {
    return voices.Find(voice);
}

// Unlike Find, this advances the voice first, so the caller sees its state as of now.
const SimulatedAudioBackend::Voice* SimulatedAudioBackend::FindVoice(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (v) Advance(*v);
    return v;
}

float SimulatedAudioBackend::BufferLength(AudioBufferId buffer) const {
    auto it = buffers.find(buffer);
    return it == buffers.end() ? 0.f : static_cast<float>(it->second.length);
}

// Example: at offset 1.5 in a 2 second buffer, 1 second at pitch 2 gives 3.5. A looping voice
// wraps to 1.5; any other stops and returns to 0.
void SimulatedAudioBackend::Advance(Voice& v) {
    const double t = now();
    const double elapsed = t - v.lastUpdate;
    // Updated even for a stopped voice, so idle time is never counted later. If the clock steps
    // back, the offset stays as it is.
    v.lastUpdate = t;
    if (!v.playing || elapsed <= 0.0) return;
    const double length = BufferLength(v.buffer);
    v.offset += elapsed * v.pitch;
    if (length <= 0.0) {
        v.playing = false;
        v.offset = 0.0;
    } else if (v.offset >= length) {
        if (v.loop) {
            v.offset = std::fmod(v.offset, length);
        } else {
            v.playing = false;
            v.offset = 0.0;
        }
    }
}

void SimulatedAudioBackend::SetBuffer(AudioVoiceId voice, AudioBufferId buffer) {
    if (Voice* v = Find(voice)) {
        v->playing = false;
        v->offset = 0.0;
        // An unknown buffer id is stored as 0, so a later Play does not start.
        v->buffer = buffers.count(buffer) ? buffer : 0;
    }
}

void SimulatedAudioBackend::SetGain(AudioVoiceId voice, float gain) {
    if (Voice* v = Find(voice)) v->gain = gain;
}

void SimulatedAudioBackend::SetPitch(AudioVoiceId voice, float pitch) {
    if (Voice* v = Find(voice)) {
        Advance(*v);  // the time played so far counts at the old pitch
        v->pitch = pitch;
    }
}

void SimulatedAudioBackend::SetLooping(AudioVoiceId voice, bool loop) {
    if (Voice* v = Find(voice)) {
        // The time so far is judged by the old setting: a voice that has already run past its end
        // stops here, and turning looping on does not revive it.
        Advance(*v);
        v->loop = loop;
    }
}

void SimulatedAudioBackend::Play(AudioVoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->offset = 0.0;
        // Starts the count at this moment; otherwise the next Advance would add the time since the
        // last update.
        v->lastUpdate = now();
        v->playing = v->buffer != 0 && BufferLength(v->buffer) > 0.f;
    }
}

void SimulatedAudioBackend::Stop(AudioVoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->playing = false;
        v->offset = 0.0;
    }
}

bool SimulatedAudioBackend::IsPlaying(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return false;
    Advance(*v);
    return v->playing;
}

float SimulatedAudioBackend::Offset(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return 0.f;
    Advance(*v);
    return static_cast<float>(v->offset);
}

void SimulatedAudioBackend::SetOffset(AudioVoiceId voice, float seconds) {
    if (Voice* v = Find(voice)) {
        // Settles the elapsed time first, so that it is not added to the new offset afterwards.
        // The offset is then held within the buffer: for 2 seconds, 5 becomes 2 and -1 becomes 0.
        Advance(*v);
        const double length = BufferLength(v->buffer);
        v->offset = std::max(0.0, std::min(static_cast<double>(seconds), length));
    }
}

// ---- RecordingAudioBackend -------------------------------------------------------------------

AudioVoiceId RecordingAudioBackend::CreateVoice() {
    // Created before it is logged, because the entry needs the new id.
    AudioVoiceId id = SimulatedAudioBackend::CreateVoice();
    Add(AudioCall::Kind::CREATE_VOICE, id, 0.f);
    return id;
}
void RecordingAudioBackend::DestroyVoice(AudioVoiceId voice) {
    Add(AudioCall::Kind::DESTROY_VOICE, voice, 0.f);
    SimulatedAudioBackend::DestroyVoice(voice);
}
void RecordingAudioBackend::SetBuffer(AudioVoiceId voice, AudioBufferId buffer) {
    Add(AudioCall::Kind::BUFFER, voice, static_cast<float>(buffer));
    SimulatedAudioBackend::SetBuffer(voice, buffer);
}
void RecordingAudioBackend::SetGain(AudioVoiceId voice, float gain) {
    Add(AudioCall::Kind::GAIN, voice, gain);
    SimulatedAudioBackend::SetGain(voice, gain);
}
void RecordingAudioBackend::SetPitch(AudioVoiceId voice, float pitch) {
    Add(AudioCall::Kind::PITCH, voice, pitch);
    SimulatedAudioBackend::SetPitch(voice, pitch);
}
void RecordingAudioBackend::SetLooping(AudioVoiceId voice, bool loop) {
    Add(AudioCall::Kind::LOOP, voice, loop ? 1.f : 0.f);
    SimulatedAudioBackend::SetLooping(voice, loop);
}
void RecordingAudioBackend::Play(AudioVoiceId voice) {
    Add(AudioCall::Kind::PLAY, voice, 0.f);
    SimulatedAudioBackend::Play(voice);
}
void RecordingAudioBackend::Stop(AudioVoiceId voice) {
    Add(AudioCall::Kind::STOP, voice, 0.f);
    SimulatedAudioBackend::Stop(voice);
}
void RecordingAudioBackend::SetOffset(AudioVoiceId voice, float seconds) {
    Add(AudioCall::Kind::OFFSET, voice, seconds);
    SimulatedAudioBackend::SetOffset(voice, seconds);
}
void RecordingAudioBackend::SetListenerGain(float gain) {
    Add(AudioCall::Kind::LISTENER_GAIN, 0, gain);
    SimulatedAudioBackend::SetListenerGain(gain);
}
void RecordingAudioBackend::GroupGainChanged(std::string_view group, float gain) {
    calls.push_back({AudioCall::Kind::GROUP_GAIN, 0, gain, std::string(group)});
}

std::vector<AudioCall> RecordingAudioBackend::CallsOf(AudioCall::Kind kind, AudioVoiceId voice) const {
    std::vector<AudioCall> out;
    // Voice 0 matches every voice, and it is also what listener and group gains are logged under.
    for (const AudioCall& c : calls)
        if (c.kind == kind && (voice == 0 || c.voice == voice)) out.push_back(c);
    return out;
}

int RecordingAudioBackend::Count(AudioCall::Kind kind, AudioVoiceId voice) const {
    int n = 0;
    for (const AudioCall& c : calls) n += (c.kind == kind && (voice == 0 || c.voice == voice)) ? 1 : 0;
    return n;
}

float RecordingAudioBackend::LastGroupGain(std::string_view group) const {
    // Searches from the newest call back, so the latest gain wins; -1 means none was logged for
    // the group.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->kind == AudioCall::Kind::GROUP_GAIN && it->group == group) return it->value;
    return -1.f;
}

}  // namespace engine
