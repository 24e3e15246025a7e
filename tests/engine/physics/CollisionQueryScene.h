#pragma once
// The physics world with collision geometry as a test fixture.
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/MeshFileWriter.h"

#include <memory>

class CollisionQueryFixture : public CollisionFixture, public CollisionQueryWorld
{
protected:
    void SetUp() override { ASSERT_TRUE(StartWorld(game.factory, &game.pool)); }
    void TearDown() override
    {
        StopWorld();
        EXPECT_EQ(worldFailures, 0);
    }

    std::unique_ptr<eMeshShape> ReadMesh(const MeshFile::Layout& layout)
    {
        auto mesh = std::make_unique<eMeshShape>();
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, layout); });
        EXPECT_TRUE(mesh->Read(*file, &game.pool));
        return mesh;
    }
};
