/*
 * Creates a scene and one object in it, with no engine header but Scene.h.
 */
#include <gtest/gtest.h>
#include "engine/core/Scene.h"
TEST(Smoke, Builds) { engine::Scene s; EXPECT_NE(s.CreateObject("a"), nullptr); }
