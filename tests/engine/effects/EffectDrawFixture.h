#pragma once
// What the effect drawing tests share: the effects pool and particle
// helpers, the graphics stand-in recording (chunks are read back through its
// decoder), per-frame display lists, a draw context whose one cull group
// files the records effects add, two materials of one material type, and a
// perspective camera at the origin looking along +Y.
#include "core/cManager.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "sdk/gx/GXVertex.h"
#include "tests/engine/effects/ParticleSystemFixture.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/engine/render/RegisteredObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class EffectDrawFixture : public ParticleFixtureT<GXRecordingTest>
{
protected:
    static constexpr cGUID kMaterialTypeGUID{0xEFD0001, 0x1};

    EffectDrawFixture() : m_objectPool("effect draw", 1024 * 1024, 0), m_objects(&m_objectPool) {}

    void SetUp() override
    {
        ParticleFixtureT<GXRecordingTest>::SetUp();
        m_config.m_nMaxDrawInfos = 64;
        m_config.m_nDisplayListSize = 0x10000;
        ASSERT_TRUE(eDrawContext::Initialize());
        ASSERT_TRUE(eDisplayList::Initialize());
        eMaterialType* type = m_objects.New<eMaterialType>(kMaterialTypeGUID);
        m_template = m_objects.New<eMaterialTemplate>();
        m_template->m_materialType = type;
        m_template->m_passRecords.SetSize(1, nullptr);
        m_template->m_passRecords[0] = MakeFullPassRecord(&m_objectPool);
        m_material = NewMaterial();
        m_otherMaterial = NewMaterial();
        m_cullContext = std::make_unique<eDrawContext>();
        StartPass();
        m_camera = Camera(mOCS::Identity());
    }
    void TearDown() override
    {
        m_cullContext.reset();
        m_objects.Clear();
        eDisplayList::Uninitialize();
        eDrawContext::Uninitialize();
        ParticleFixtureT<GXRecordingTest>::TearDown();
    }

    eMaterial* NewMaterial()
    {
        eMaterial* material = m_objects.New<eMaterial>();
        material->m_template = cHandleT<eMaterialTemplate>(m_template);
        return material;
    }

    // Empties the records and files into the one group again.
    void StartPass()
    {
        m_cullContext->Reset(0x1, 0);
        m_group = m_cullContext->GetInfoGroup(0);
        m_group->m_materialTypeGUID = kMaterialTypeGUID;
        m_group->m_nPassIndex = 0;
        m_group->m_pInfos = nullptr;
        m_cullContext->SetCullGroups(&m_group, 1);
    }
    std::vector<const eDrawContext::eInfo*> Records() const
    {
        std::vector<const eDrawContext::eInfo*> out;
        for (const eDrawContext::eInfo* info = m_group->m_pInfos; info; info = info->m_pNext)
            out.push_back(info);
        return out;
    }
    // Culls the geom with a fresh cull id and returns what it filed.
    std::vector<const eDrawContext::eInfo*> CullOnce(const eGeom& geom, const eCamera& camera)
    {
        StartPass();
        geom.Cull(*m_cullContext, camera, ++m_nCullId, m_viewport, camera.GetFrustum(), 0, 0);
        return Records();
    }

    // A perspective camera (60 degrees, depth 1 to 1000) at the frame.
    eCamera Camera(const mOCS& frame) const
    {
        eCamera camera;
        camera.SetViewport(&m_viewport, false);
        camera.SetFOV(60.0f, 1.0f, 1000.0f);
        camera.SetCameraToWorld(frame, true, false);
        return camera;
    }
    eCamera OrthoCamera(const mOCS& frame) const
    {
        eCamera camera = Camera(frame);
        camera.SetOrtho(20.0f);
        return camera;
    }

    // A record as the renderer hands it back.
    static eDrawContext::eInfo Info(const eMaterial* material, float opacity = 1.0f)
    {
        eDrawContext::eInfo info{};
        info.m_pMaterial = material;
        info.m_pTemplate = material ? material->m_template.Get() : nullptr;
        info.m_fOpacity = opacity;
        return info;
    }

    // The vertices of a closed chunk as the graphics processor reads them.
    std::vector<GXVertex> Vertices(const eVertChunk& chunk)
    {
        Mark();
        chunk.Draw(m_dc);
        return Drawn();
    }
    // The vertices of every draw since the mark.
    std::vector<GXVertex> Drawn()
    {
        std::vector<GXVertex> out;
        const std::vector<GXCall> calls = Since(true);
        for (const GXCall& call : calls)
        {
            if (call.id != kGXCallDraw)
                continue;
            for (uint32_t i = 0; i < call.U(2); ++i)
            {
                GXVertex v{};
                EXPECT_TRUE(call.ReadVertex(static_cast<int>(i), &v));
                out.push_back(v);
            }
        }
        return out;
    }
    static mVec3 Position(const GXVertex& v) { return mVec3(v.pos[0], v.pos[1], v.pos[2]); }

    cDynamicMemPool m_objectPool;
    RegisteredObjects m_objects;
    eMaterialTemplate* m_template = nullptr;
    eMaterial* m_material = nullptr;
    eMaterial* m_otherMaterial = nullptr;
    std::unique_ptr<eDrawContext> m_cullContext;
    eDrawContext::eInfoGroup* m_group = nullptr;
    const eViewport m_viewport{0, 0, 640, 480};
    eCamera m_camera;
    unsigned m_nCullId = 0;
};
