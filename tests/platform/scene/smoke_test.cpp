/*
 * Builds an engine and checks that a fresh one has no roots.
 */
#include <gtest/gtest.h>
#include "platform/loop/engine.h"
TEST(Smoke, Builds) { platform::Engine e; EXPECT_EQ(e.Roots().size(), 0u); }
