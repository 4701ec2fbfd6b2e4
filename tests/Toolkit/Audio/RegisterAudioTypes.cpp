// Registers what the sound and effect tests copy: the audio, render and toolkit audio types.
#include <gtest/gtest.h>

#include "Toolkit/Audio/AudioTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/render/RenderTypes.h"

namespace {
class AudioEffectTypes : public ::testing::Environment {
public:
    void SetUp() override {
        engine::RegisterAudioTypes();
        engine::RegisterRenderTypes();
        ORV::UvelToolkit::RegisterAudioEffectTypes();
    }
};
const auto* const ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new AudioEffectTypes);
}  // namespace
