#pragma once
// What the decal tests share: the effect drawing fixture (effects pool,
// graphics recording, cull context), a physics world holding static models
// of the decal meshes, a renderer configuration that owns the decal system
// (so model teardown reaches it), and simple sprites over one textured
// material.
#include "engine/effects/eDecalSystem.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eTextureMap.h"
#include "engine/sprite/eSpriteSimple.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/effects/EffectDrawFixture.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/DecalMeshFixture.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestDecalSystem.h"
#include "tests/support/TestStored.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class DecalFixture : public EffectDrawFixture
{
protected:
    static constexpr int kTextureWidth = 64;
    static constexpr int kTextureHeight = 32;
    static constexpr unsigned kMask = 1; // surface 0

    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        ASSERT_TRUE(Build(100, 100, 4000));
        m_world = std::make_unique<CollisionQueryWorld>();
        ASSERT_TRUE(m_world->StartWorld(m_game.factory, &m_game.pool));
        m_decals = std::make_unique<TestDecalSystem>(&m_objectPool);
        m_texture = m_objects.New<eTextureMap>();
        m_texture->m_nWidth = kTextureWidth;
        m_texture->m_nHeight = kTextureHeight;
        m_material->m_properties.SetSize(1);
        auto* property = new (&m_objectPool) eMaterialPropertyTexture(m_material);
        property->m_texture = m_texture;
        m_material->m_properties.Set(0, property);
    }
    void TearDown() override
    {
        if (m_world)
        {
            m_world->StopWorld();
            EXPECT_EQ(m_world->worldFailures, 0);
            m_world.reset();
        }
        m_decals.reset();
        m_meshes.clear();
        EffectDrawFixture::TearDown();
    }

    eDecalSystem& Decals() { return m_decals->Decals(); }

    // A render thread that draws frames 0 to frames - 1 as the main thread
    // lets it (frameToDraw): each frame, four passes that cull the decals and
    // draw every record (so the draws overlap the main thread's changes),
    // counting the records drawn, then framesDrawn is the frame's number + 1.
    std::thread DrawDecalsOnARenderThread(int frames, std::atomic<int>& frameToDraw, std::atomic<int>& framesDrawn,
                                          std::atomic<int>& records)
    {
        eDecalSystem& decals = Decals();
        return std::thread([this, frames, &frameToDraw, &framesDrawn, &records, &decals, camera = m_camera] {
            for (int frame = 0; frame < frames; ++frame)
            {
                while (frameToDraw.load(std::memory_order_acquire) < frame)
                    std::this_thread::yield();
                for (int pass = 0; pass < 4; ++pass)
                {
                    StartPass();
                    decals.Cull(*m_cullContext, camera, static_cast<unsigned>(4 * frame + pass + 1), m_viewport,
                                camera.GetFrustum(), 0, 0);
                    for (const eDrawContext::eInfo* info : Records())
                    {
                        eDrawContext::eState state(m_dc, &camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
                        info->m_pGeom->Draw(m_dc, camera, *info, state);
                        records.fetch_add(1, std::memory_order_relaxed);
                    }
                }
                framesDrawn.store(frame + 1, std::memory_order_release);
            }
        });
    }

    // A mesh read through the mesh reader from the layout's stored block.
    const eMeshShape* Mesh(const MeshFile::Layout& layout)
    {
        const std::string name = "mesh" + std::to_string(m_meshes.size()) + ".obj";
        m_disc.Write(name, DecalMesh::File(layout));
        cFile file;
        EXPECT_TRUE(file.Open(name.c_str()));
        auto mesh = std::make_unique<eMeshShape>();
        EXPECT_TRUE(mesh->Read(file, &m_game.pool));
        file.Close(false);
        m_meshes.push_back(std::move(mesh));
        return m_meshes.back().get();
    }
    // A static model of the layout at the frame (its drawn frame and the
    // world sphere the queries test are set in place).
    eStaticModel& Static(const MeshFile::Layout& layout, const mOCS& frame = mOCS::Identity())
    {
        return m_world->AddStatic(Mesh(layout), frame);
    }

    // A simple sprite over the textured material, corners in texture
    // fractions.
    eSpriteSimple* Sprite(mVec2 corner1 = mVec2(0.25f, 0.25f), mVec2 corner2 = mVec2(0.75f, 1.0f))
    {
        auto* sprite = m_objects.New<eSpriteSimple>();
        sprite->m_material = cHandleT<eMaterial>(m_material);
        sprite->m_texCoord1 = corner1;
        sprite->m_texCoord2 = corner2;
        return sprite;
    }

    // A frame at the point looking down (-z), right along +x, up along +y.
    static mOCS Down(const mVec3& at)
    {
        return mOCS(at, mBasis(mVec3(1, 0, 0), mVec3(0, 0, -1), mVec3(0, 1, 0)));
    }

    // A static spawn without roll.
    void Spawn(const eSprite* sprite, const mOCS& frame, float size = 1.0f, cTimeValue life = cTimeValue(0),
               cTimeValue fade = cTimeValue(0), bool angleFade = false)
    {
        Decals().SpawnDecal(kMask, frame, size, false, 0.0f, life, fade, cHandleT<eSprite>(sprite), angleFade,
                            eDecalSystem::kKindStatic);
    }

    // The decals of a list, oldest first.
    static std::vector<eDecal*> DecalsOf(const eDecalList& list)
    {
        std::vector<eDecal*> out;
        eDecal* d = list.m_pFirst;
        for (int i = 0; d && i < list.m_nCount; ++i, d = d->m_pNext)
            out.push_back(d);
        return out;
    }
    // The triangles of a decal, in ring order.
    static std::vector<eDecalTri*> TrisOf(const eDecal& decal)
    {
        std::vector<eDecalTri*> out;
        eDecalTri* t = decal.m_pFirstTri;
        for (int i = 0; t && i < decal.m_nNumTris; ++i, t = t->m_pNext)
            out.push_back(t);
        return out;
    }
    int FreeDecals() const
    {
        return static_cast<int>(FreeRing(eParticleBin::Get()->GetFreeDecals(), 100000).size());
    }
    int FreeTris() const { return static_cast<int>(FreeRing(eParticleBin::Get()->GetFreeTris(), 100000).size()); }

    // Culls the system once and draws every record; the vertices drawn.
    std::vector<GXVertex> CullAndDraw()
    {
        Mark();
        for (const eDrawContext::eInfo* info : CullOnce(Decals(), m_camera))
        {
            eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
            info->m_pGeom->Draw(m_dc, m_camera, *info, state);
        }
        return Drawn();
    }

    PooledFactory<cTestGame> m_game{"decal game", nullptr, 4u << 20};
    TempDisc m_disc;
    std::unique_ptr<CollisionQueryWorld> m_world;
    std::vector<std::unique_ptr<eMeshShape>> m_meshes;
    std::unique_ptr<TestDecalSystem> m_decals;
    eTextureMap* m_texture = nullptr;
};
