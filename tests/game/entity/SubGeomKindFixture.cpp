/*
 * Registers TestParticleTemplate as a reflected type, with its New as the factory.
 */
#include "tests/game/entity/SubGeomKindFixture.h"

C_REFLECTED_TYPE(TestParticleTemplate, "Test Particle Template", kTestParticleTemplateId, &TestParticleTemplate::New,
                 nullptr, nullptr, 0)
