// Registers the audio types before any test runs (templates and asset files name them).
#include <gtest/gtest.h>

#include "engine/audio/AudioTypes.h"

namespace {
class AudioTypes : public ::testing::Environment {
public:
    void SetUp() override { engine::RegisterAudioTypes(); }
};
const auto* const ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new AudioTypes);
}  // namespace
