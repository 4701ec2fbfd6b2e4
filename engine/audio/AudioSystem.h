#pragma once
// The program's one audio back end and the listener count that makes the master switch.
//
// The back end is opened on first use: the device opener (OpenAL by default) is asked for one;
// when it has none the game runs on the simulated back end, silent, and says so once at
// information level ("No audio device: the game runs without sound"). Tests install a
// RecordingAudioBackend with SetBackend before creating sources.
//
// Replacing the back end bumps the epoch: buffer ids held by clips belong to the epoch they were
// made in and are re-made on their next use, and the voice pool forgets the old back end's
// voices (a source's lease goes stale), so nothing ever talks to a device that is gone.
//
// Sources borrow their voices from one pool (VoicePool.h) rather than having the back end make
// one per sound.
//
// Master switch: the listener gain is 1 while at least one AudioListener is enabled on an active
// object, 0 otherwise.
//
// Everything here runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoicePool.h"

namespace engine {

class AudioSystem {
public:
    using DeviceOpener = std::function<std::unique_ptr<AudioBackend>()>;

    /// The back end, opening the default one on first use. Never fails (silent at worst).
    static AudioBackend& Backend();
    /// True once a back end exists (opened or installed).
    static bool HasBackend();
    /// Installs `backend` (null: the default is opened again on next use). Voices and buffers of
    /// the previous back end are forgotten with it.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    /// How the default back end is opened (null: back to OpenAL). Also re-arms the "no audio
    /// device" notice, which is given once per opener.
    static void SetDeviceOpener(DeviceOpener opener);
    /// Closes the back end (the program calls this before it exits).
    static void Shutdown();

    /// Grows on every change of back end; ids from another epoch are stale.
    static std::uint32_t Epoch();
    /// Frees a clip's buffer if it still belongs to the current back end.
    static void ReleaseBuffer(AudioBufferId buffer, std::uint32_t epoch);
    /// A voice from the pool (opening the back end if need be); empty when none can be had.
    static VoiceLease AcquireVoice();
    /// Hands a voice back to the pool; a stale or empty lease does nothing.
    static void ReleaseVoice(const VoiceLease& lease);
    /// The pool sources borrow their voices from (for the sources, tests and tools).
    static VoicePool& Voices();

    // Master switch (AudioListener).
    static void ListenerEnabled();
    static void ListenerDisabled();
    static int EnabledListenerCount();
    /// 1 or 0, as the listeners say.
    static float ListenerGain();
};

}  // namespace engine
