// Occlusion culling's hot paths: a view's occluders recorded, rasterized
// into an 80 x 60 depth buffer and reduced to the pyramid; box tests against
// the pyramid; and, for comparison, OSMesa's software renderer drawing the
// same triangles depth-only at 80 x 60.
#include "engine/geom/eGeom.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eOcclusionCmdBuffer.h"
#include "engine/render/eOcclusionMesh.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// OSMesa keeps a few allocations of its own until the process ends; the
// leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer takes one suppression per line; "leak:" drops leaks whose call stack passes
    // through a matching function, file or module, so leaks from elsewhere are still reported.
    return "leak:libOSMesa.so\n";
}

namespace
{
constexpr int kMeshes = 200;
// The first two vertices of a strip make no triangle and each later one adds one, so the item
// counts use kStripVertices - 2: 200 meshes x 100 = 20,000 triangles an iteration.
constexpr int kStripVertices = 102; // 100 triangles

// 200 strips of 100 triangles in front of a camera at the origin looking
// along +Y; every second one reaches past the frustum's sides and is
// recorded for clipping.
struct OcclusionScene
{
    OcclusionScene()
    {
        eGeom::Initialize();
        const eViewport viewport(0, 0, 640, 480);
        camera.SetViewport(&viewport, false);
        camera.SetFOV(60.0f, 1.0f, 200.0f);
        camera.SetCameraToWorld(mOCS::Identity(), true, false);
        buffer.Initialize(camera);

        // The fixed seed gives each scene built in one run the same strips, which is what makes
        // OcclusionRender and OSMesaDepthOnly comparable.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(-25.0f, 25.0f), depth(10.0f, 120.0f), size(1.0f, 4.0f);
        meshes.resize(kMeshes);
        frames.resize(kMeshes, mOCS::Identity());
        for (int m = 0; m < kMeshes; ++m)
        {
            const bool clipped = m % 2 == 1;
            eOcclusionMesh& mesh = meshes[static_cast<size_t>(m)];
            mesh.m_vertices.SetSize(kStripVertices);
            const float w = clipped ? 60.0f : size(rng), h = size(rng);
            for (int i = 0; i < kStripVertices; ++i)
            {
                // Vertices come in pairs sharing an x, so i / 2 counts 51 columns from 0 to 50 and
                // the divisor is 50: i = 0 gives -w, i = 50 gives 0 and i = 101 gives +w.
                const float x = -w + 2.0f * w * static_cast<float>(i / 2) / (kStripVertices / 2 - 1);
                const float z = i % 2 ? h : -h;
                // From i = 2 on, each vertex closes a triangle, and w flips sign with it, as a
                // strip's winding does: 1 at i = 2, -1 at i = 3. The first two close none and
                // carry 0.
                mesh.m_vertices[i] = mVec4(x, 0.0f, z, i < 2 ? 0.0f : (i % 2 ? -1.0f : 1.0f));
            }
            // A wide strip is centred on x = 0, so it spreads equally to both sides of the view.
            frames[static_cast<size_t>(m)].position = mVec3(clipped ? 0.0f : across(rng), depth(rng), across(rng) * 0.5f);
            masks.push_back(clipped ? 0x40u : 0x7Fu);
        }
    }

    void Render()
    {
        // The viewport below is a scale and an offset. At 80 x 60 they are (40, -30) and (40, 30):
        // x from -1 to 1 lands on 0 to 80, and the negative y scale puts y = 1 at row 0 and y = -1
        // at row 60. Depth passes unchanged.
        const float w = static_cast<float>(buffer.GetWidth()), h = static_cast<float>(buffer.GetHeight());
        eOcclusionCmdBuffer cmds;
        cmds.Begin();
        cmds.SetTarget(buffer.GetDepth(), buffer.GetWidth(), buffer.GetHeight());
        cmds.SetClear(1.0f);
        cmds.SetViewport(mVec4(0.5f * w, -0.5f * h, 1, 1), mVec4(0.5f * w, 0.5f * h, 0, 0));
        cmds.SetWorldToClip(camera.GetWorldToProjection());
        for (int m = 0; m < kMeshes; ++m)
            buffer.CullOcclusionMesh(cmds, &meshes[static_cast<size_t>(m)], frames[static_cast<size_t>(m)],
                                     masks[static_cast<size_t>(m)]);
        cmds.End();
        // The calls between Begin and End record the work and this runs it; the pyramid is reduced
        // from the depth it leaves, so it has to come after.
        cmds.RunCmdBuffer();
        buffer.GenerateHierarchalDepthMaps();
    }

    eCamera camera;
    eOcclusionBuffer buffer;
    std::vector<eOcclusionMesh> meshes;
    std::vector<mOCS> frames;
    std::vector<unsigned> masks;
};

void OcclusionRender(benchmark::State& state)
{
    // Building the scene stays outside the timed loop, which covers recording, running and
    // reducing.
    OcclusionScene scene;
    for (auto _ : state)
    {
        scene.Render();
        benchmark::DoNotOptimize(scene.buffer.GetDepth()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * (kStripVertices - 2));
}
BENCHMARK(OcclusionRender)->Unit(benchmark::kMicrosecond);

void OcclusionIsOccluded10000(benchmark::State& state)
{
    OcclusionScene scene;
    // One render fills the pyramid; the timed loop only tests against it.
    scene.Render();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-1.0f, 1.0f), ext(0.01f, 0.5f), z(0.0f, 1.0f);
    std::vector<mVec3> boxes;
    for (int i = 0; i < 10000; ++i)
    {
        // Boxes are made before timing and stored as pairs, low corner then high corner, hence the
        // step of 2 below. A box may reach past the view's edge: x = 0.9 with an extent of 0.5
        // ends at 1.4.
        const mVec3 lo(pos(rng), pos(rng), z(rng));
        boxes.push_back(lo);
        boxes.push_back(mVec3(lo.x + ext(rng), lo.y + ext(rng), lo.z + 0.05f));
    }
    for (auto _ : state)
    {
        // The sum makes every test's result count, so the compiler can't drop the calls.
        int sum = 0;
        for (size_t i = 0; i < boxes.size(); i += 2)
            sum += scene.buffer.IsOccluded(boxes[i], boxes[i + 1]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(OcclusionIsOccluded10000)->Unit(benchmark::kMicrosecond);

// The same strips, world-space, drawn by OSMesa with depth writes only.
void OSMesaDepthOnly(benchmark::State& state)
{
    OcclusionScene scene;
    std::vector<float> verts;
    for (int m = 0; m < kMeshes; ++m)
        for (int i = 0; i < kStripVertices; ++i)
        {
            const mVec4& v = scene.meshes[static_cast<size_t>(m)].m_vertices[i];
            mVec3 p;
            // The strips are moved to world space once here, so one matrix serves them all and the
            // modelview matrix can stay identity. The vertices' w is left out.
            p.Xform(mVec3(v.x, v.y, v.z), scene.frames[static_cast<size_t>(m)]);
            verts.insert(verts.end(), {p.x, p.y, p.z});
        }
    // OSMesa needs a colour buffer to make a context current, at 4 bytes a pixel for RGBA, even
    // though colour writes are masked off below.
    std::vector<uint8_t> color(80 * 60 * 4);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, color.data(), GL_UNSIGNED_BYTE, 80, 60))
    {
        state.SkipWithError("no OSMesa context");
        return;
    }
    glViewport(0, 0, 80, 60);
    glMatrixMode(GL_PROJECTION);
    // glLoadMatrixf reads 16 floats in a row from this address, so the matrix's vectors must lie
    // one after another in memory.
    glLoadMatrixf(&scene.camera.GetWorldToProjection()[0].x);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps this pointer and reads the array at each draw, so verts must not grow or be freed
    // before the loop ends.
    glVertexPointer(3, GL_FLOAT, 0, verts.data());
    for (auto _ : state)
    {
        glClear(GL_DEPTH_BUFFER_BIT);
        // One draw per strip, starting at vertex m * 102, keeps triangles from joining the end of
        // one strip to the start of the next.
        for (int m = 0; m < kMeshes; ++m)
            glDrawArrays(GL_TRIANGLE_STRIP, m * kStripVertices, kStripVertices);
        // Waits for the drawing to complete, so its whole cost falls inside the iteration.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * (kStripVertices - 2));
    OSMesaDestroyContext(ctx);
}
BENCHMARK(OSMesaDepthOnly)->Unit(benchmark::kMicrosecond);
} // namespace
