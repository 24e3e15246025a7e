// Draw submission through the render-state cache: draws that alternate two
// materials (what reaches the command stream per draw), and a frame of
// quads written into vertex chunks and drawn.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTextureMap.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "bench/engine/GXBenchRecording.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// Measures two ways of sending draws to GX, with the command stream going into a GXBenchRecording
// that is rewound for each frame. The first benchmark applies material and draw state through
// eDrawContext for two alternating TestMaterial objects, then repeats the frame untimed and
// decodes it to count commands per draw. The second fills one eVertChunk per quad and draws it.
// Both call eVideoPlatform::ResetState before drawing, and a frame is kDraws draws in both.
constexpr int kDraws = 10000;

using Recording = GXBenchRecording;

// A material with its template, a texture map of its own and a render
// state that differs from the other one's.
struct TestMaterial
{
    // The texture and the material are given pointers to textureData and data, which are members
    // here, so the struct must stay at one address while they are in use.
    TestMaterial(cMemPool& pool, uint32_t color, int blend, int cull, uint16_t flags)
    {
        materialTemplate = new (&pool) eMaterialTemplate(nullptr);
        eMaterialRenderState* state = materialTemplate->m_renderState.Get();
        state->m_eBlendMode = static_cast<eMaterialRenderState::eBlendMode>(blend);
        state->m_nCullMode = cull;
        state->m_nFlags = flags;
        texture = new (&pool) eTextureMap(nullptr);
        textureData.m_pImage[0] = image;
        GXInitTexObj(&textureData.m_texObj[0], image, 8, 8, GX_TF_CMPR, GX_REPEAT, GX_REPEAT, false);
        texture->m_pPlatformData = &textureData;
        cManager::Add(texture);
        material = new (&pool) eMaterial(nullptr);
        data.m_texture = texture;
        data.m_color = eColor(color);
        material->m_pPlatformData = &data;
    }
    ~TestMaterial()
    {
        // The platform data belongs to this struct and not to the heap, so both pointers are
        // cleared before the deletes and the destructors cannot reach it.
        material->m_pPlatformData = nullptr;
        texture->m_pPlatformData = nullptr;
        delete material;
        delete texture;
        delete materialTemplate;
    }

    // CMPR stores 4 bits a texel, so 8 x 8 texels fill exactly these 32 bytes; GX wants texture
    // data aligned to 32 bytes.
    alignas(32) uint8_t image[32] = {};
    eTextureMap::ePlatformData textureData;
    eMaterial::ePlatformData data;
    eMaterialTemplate* materialTemplate;
    eTextureMap* texture;
    eMaterial* material;
};

void BM_DrawsAlternatingTwoMaterials(benchmark::State& state)
{
    // The 16 MiB hold one frame at a time, which leaves about 1,677 bytes for each of the 10,000
    // draws.
    Recording recording(16u << 20);
    // Declared before the materials, so it is destroyed after them, once they have deleted the
    // objects made in it.
    cDynamicMemPool pool("bench materials", 64 * 1024, 0);
    TestMaterial a(pool, 0xFFFFFFFF, 0, 0, 0);
    TestMaterial b(pool, 0x80FF8040, 1, 2, eMaterialRenderState::kFlagNoDepthWrite);
    const TestMaterial* materials[2] = {&a, &b};
    eCamera camera;
    eDrawContext dc;
    dc.m_opacity.x = 1.0f;
    dc.m_packedColor = eColor(0xFFFFFFFFu);
    dc.m_fixedPointInvScale[0].x = 1.0f;
    size_t bytes = 0;
    for (auto _ : state)
    {
        recording.Rewind();
        eVideoPlatform::ResetState(dc);
        dc.ApplyCamera(camera);
        // Taken after the reset and the camera, so their commands do not count towards bytes per
        // draw.
        const size_t start = recording.Used();
        for (int i = 0; i < kDraws; ++i)
        {
            // Even draws take a and odd ones b, so no draw follows another with the same material.
            const TestMaterial& m = *materials[i & 1];
            dc.m_localToWorldFrame.position.x = static_cast<float>(i);
            dc.ApplyMaterialStatePlatform(camera, 0, 0, 0, 0, m.material, m.materialTemplate, nullptr);
            dc.ApplyStatePlatform(camera, m.material, m.materialTemplate, 3, 0, 0, 0, 0);
        }
        bytes = recording.Used() - start;
        benchmark::ClobberMemory();
    }
    // What one frame of them sent, decoded once.
    std::vector<GXCall> calls;
    // The reset comes before the rewind here, so its commands are dropped and only those of the
    // draws are decoded.
    eVideoPlatform::ResetState(dc);
    recording.Rewind();
    const GXVtxState start = GXHostGetCpuVtxState();
    for (int i = 0; i < kDraws; ++i)
    {
        const TestMaterial& m = *materials[i & 1];
        dc.ApplyMaterialStatePlatform(camera, 0, 0, 0, 0, m.material, m.materialTemplate, nullptr);
        dc.ApplyStatePlatform(camera, m.material, m.materialTemplate, 3, 0, 0, 0, 0);
    }
    // A GX draw command does not carry its vertex layout, so the decoder needs the vertex state
    // that was in force before the first draw.
    GXDecodeAll(recording.cpu, recording.Used(), start, false, &calls);
    state.counters["commands/draw"] = static_cast<double>(calls.size()) / kDraws;
    state.counters["bytes/draw"] = static_cast<double>(bytes) / kDraws;
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DrawsAlternatingTwoMaterials)->Unit(benchmark::kMillisecond);

void BM_ChunkQuadsPerFrame(benchmark::State& state)
{
    Recording recording(1u << 20);
    eConfigWii config;
    // A quad takes 128 bytes, the room of five and a third vertices.
    config.m_nDisplayListSize = kDraws * 6;
    eDisplayList::Initialize();
    eDrawContext dc;
    eVideoPlatform::ResetState(dc);
    const uint32_t white = eColor(0xFFFFFFFFu).GetABGR();
    int drawn = 0;
    for (auto _ : state)
    {
        eDisplayList::Flip();
        recording.Rewind();
        drawn = 0;
        for (int i = 0; i < kDraws; ++i)
        {
            eVertChunk chunk;
            // A quad that gets no room is skipped and not counted, which the check after the loop
            // reports as an error.
            if (!chunk.Begin(eVertChunk::kQuads, 1, 4, 7, 0))
                continue;
            const float x = static_cast<float>(i);
            // Each vertex goes in as position, colour, texture coordinate. Quad i covers x from i
            // to i + 1 and z from 0 to 1, so quad 3 spans x 3 to 4.
            chunk.AddPosition(mVec3(x, 0.5f, 0.0f));
            chunk.AddColor(white);
            chunk.AddTexCoord(mVec2(0.0f, 0.0f));
            chunk.AddPosition(mVec3(x + 1.0f, 0.5f, 0.0f));
            chunk.AddColor(white);
            chunk.AddTexCoord(mVec2(1.0f, 0.0f));
            chunk.AddPosition(mVec3(x + 1.0f, 0.5f, 1.0f));
            chunk.AddColor(white);
            chunk.AddTexCoord(mVec2(1.0f, 1.0f));
            chunk.AddPosition(mVec3(x, 0.5f, 1.0f));
            chunk.AddColor(white);
            chunk.AddTexCoord(mVec2(0.0f, 1.0f));
            chunk.End();
            chunk.Draw(dc);
            ++drawn;
        }
        benchmark::ClobberMemory();
    }
    eDisplayList::Uninitialize();
    if (drawn != kDraws)
        state.SkipWithError("the display list ran out of room");
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_ChunkQuadsPerFrame)->Unit(benchmark::kMicrosecond);
} // namespace
