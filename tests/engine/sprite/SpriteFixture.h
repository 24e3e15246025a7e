#pragma once
// Sprites and text drawn for real into the frame's display list, with the
// graphics stand-in recording: materials with a template and a diffuse
// texture of a chosen size, and the quads of every chunk drawn since the
// mark, read back as the graphics processor sees them.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTextureMap.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/render/eCamera.h"
#include "tests/engine/platform/wii/GXRecording.h"

#include <gtest/gtest.h>

#include <vector>

class SpriteFixture : public GXRecordingTest
{
protected:
    struct Vertex
    {
        float x, y, z;
        uint8_t r, g, b, a;
        float u, v;
    };
    // The vertices of one drawn chunk.
    using Chunk = std::vector<Vertex>;

    void SetUp() override
    {
        GXRecordingTest::SetUp();
        m_config.m_nDisplayListSize = 4096;
        ASSERT_TRUE(eDisplayList::Initialize());
        Mark();
    }

    void TearDown() override
    {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
        m_objects.clear();
        eDisplayList::Uninitialize();
        GXRecordingTest::TearDown();
    }

    template <class T>
    T* Make()
    {
        T* object = cPoolNew<T>(&m_pool, nullptr);
        m_objects.push_back(object);
        cManager::Add(object);
        return object;
    }

    // A material whose diffuse map is a texture of the size and filter; no
    // texture for a zero size; no template when asked.
    eMaterial* Material(int width, int height, bool linear = false, bool withTemplate = true)
    {
        auto* m = Make<eMaterial>();
        if (withTemplate)
            m->m_template = Make<eMaterialTemplate>();
        if (width > 0)
        {
            auto* texture = Make<eTextureMap>();
            texture->m_nWidth = static_cast<uint16_t>(width);
            texture->m_nHeight = static_cast<uint16_t>(height);
            texture->m_eFilterMode = linear ? eTexture::kFilterLinear : eTexture::kFilterNearest;
            m->m_properties.SetSize(1);
            auto* p = new (&m_pool) eMaterialPropertyTexture(m);
            p->m_texture = texture;
            m->m_properties.Set(0, p);
        }
        return m;
    }

    // Every chunk drawn since the mark, in drawing order.
    std::vector<Chunk> Drawn()
    {
        std::vector<Chunk> chunks;
        for (const GXCall& call : Since(true))
        {
            if (call.id != kGXCallDraw)
                continue;
            Chunk chunk;
            for (int i = 0; i < static_cast<int>(call.U(2)); ++i)
            {
                GXVertex v{};
                EXPECT_TRUE(call.ReadVertex(i, &v));
                chunk.push_back({v.pos[0], v.pos[1], v.pos[2], v.color[0].r, v.color[0].g, v.color[0].b,
                                 v.color[0].a, v.tex[0][0], v.tex[0][1]});
            }
            chunks.push_back(chunk);
        }
        return chunks;
    }

    eConfigWii m_config;
    eCamera m_camera;
    cDynamicMemPool m_pool{"sprites", 256 * 1024, 0};
    std::vector<cBase*> m_objects;
};
