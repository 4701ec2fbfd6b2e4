// Registers every library's types before any test runs, the same set the program registers:
// the game's templates name engine, rope-layer and toolkit components beside the game's own.
#include <gtest/gtest.h>

#include "game/Registration.h"

namespace {
class ContentTypes : public ::testing::Environment {
public:
    void SetUp() override { RegisterContentTypes(); }
};
const auto* const ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new ContentTypes);
}  // namespace
