#pragma once
// The simulated-model scene as a test fixture.
#include "tests/engine/controller/SimulatedModelScene.h"

#include <gtest/gtest.h>

class SimulatedModelFixture : public SimulatedModelScene, public ::testing::Test
{
};
