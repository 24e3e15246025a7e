// Any bytes as the stored block of a scene object: the first byte picks the
// reader (0 geom, 1 dynamic geom, 2 dynamic geom template, 3 mesh, 4 static
// mesh, 5 lighting object, 6 lighting record), the rest is the file. Each
// input is read into a fresh object; one that reads is copied into another
// fresh object, and both are destroyed. A static mesh that reads first
// draws every triangle group once through the graphics stand-in, with the
// arrays' limits set to what the mesh holds: a read past them means the
// reader let an index through.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// The smallest dynamic geom that can be made: it draws nothing and copies
// itself as derived classes do.
class FuzzDynamicGeom : public eDynamicGeom
{
public:
    FuzzDynamicGeom() : eDynamicGeom(nullptr) {}
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
    void AssignCopy(const cBase* source) override
    {
        if (source && source != this && source->IsA(eDynamicGeom::Type()))
            eDynamicGeom::operator=(*static_cast<const eDynamicGeom*>(source));
    }
};

// The objects are made with the pool's operator new and deleted through the
// class's destroying delete, which hands them back to that pool; GCC, inlining
// the destructors here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T, class Read>
void ReadAndCopy(cMemPool* pool, Read read)
{
    T* object = cPoolNew<T>(pool);
    if (read(*object))
    {
        T* copy = cPoolNew<T>(pool);
        copy->AssignCopy(object);
        delete copy;
    }
    delete object;
}
#pragma GCC diagnostic pop

// Bytes of an array from a list's first element to its end.
size_t Remaining(uint32_t count, int32_t first, uint32_t size)
{
    return static_cast<uint32_t>(first) < count ? (count - static_cast<uint32_t>(first)) * size : 0;
}

void DrawEveryGroup(eStaticMesh& mesh)
{
    const eStaticMeshVisData* vis = mesh.GetVisData();
    if (!vis || !cManager::Add(&mesh))
        return;
    eStaticModelTemplate modelTemplate;
    modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
    eStaticModel model;
    model.SetTemplatePointer(&modelTemplate);
    eDrawContext dc;
    eCamera camera;
    alignas(32) static uint8_t fifo[64 * 1024];
    GXHostReset();
    GXHostSetRasterize(true);
    const bool ownColors = mesh.GetBakeMode() == eMesh::kBakedWithMesh;
    for (int group = 0; group < vis->m_triGroups.GetSize(); ++group)
    {
        const int index = vis->m_triGroups[group].m_nFirstList;
        if (index >= vis->m_triLists.GetSize())
            continue;
        const eStaticMeshVisTriList& list = vis->m_triLists[index];
        GXInit(fifo, sizeof fifo);
        GXSetScissor(0, 0, 64, 64);
        eVideoPlatform::ConfigureVertexFormats();
        eVideoPlatform::s_rstate.m_eVertexFormat = eVideoPlatform::kVertexFormatNone;
        GXHostSetArrayLimit(GX_VA_POS, Remaining(vis->m_nPositions / 3, list.m_nFirstVertex, 6));
        GXHostSetArrayLimit(GX_VA_TEX0, Remaining(vis->m_nTexCoords / 2, list.m_nFirstTexCoord, 4));
        GXHostSetArrayLimit(GX_VA_CLR0, ownColors ? Remaining(vis->m_nColors, list.m_nFirstVertex, 2) : 2);
        GXHostSetArrayLimit(GX_VA_NRM, eNormalTable::kNumNormals * 16);
        eDrawContext::eInfo info{};
        info.m_nTieBreak = static_cast<uint32_t>(group) << 16;
        info.m_fOpacity = 1.0f;
        eDrawContext::eState state(dc, &camera, nullptr, nullptr, 0, 0, 1, 0, nullptr, eDrawContext::kChangeAll);
        model.Draw(dc, camera, info, state);
        GXDrawDone();
        if (GXHostGetStats().unsupportedMask & kGXUnsupportedIndex)
            std::abort();
    }
    GXHostReset();
    cManager::Remove(&mesh);
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz scene", 1024 * 1024, 0);
    cDynamicMemPool video("fuzz scene video", 1024 * 1024, 0);
    pool.SetValue(eVideo::GetVideoPoolId(), &video);
    switch (selector % 7)
    {
    case 0:
        ReadAndCopy<FuzzDynamicGeom>(&pool, [&](FuzzDynamicGeom& g) { return g.eGeom::Read(file, &pool); });
        break;
    case 1:
        ReadAndCopy<FuzzDynamicGeom>(&pool, [&](FuzzDynamicGeom& g) { return g.Read(file, &pool); });
        break;
    case 2:
        ReadAndCopy<eDynamicGeomTemplate>(&pool, [&](eDynamicGeomTemplate& t) { return t.Read(file, &pool); });
        break;
    case 3:
        ReadAndCopy<eMesh>(&pool, [&](eMesh& m) { return m.Read(file, &pool); });
        break;
    case 4:
        ReadAndCopy<eStaticMesh>(&pool, [&](eStaticMesh& m) {
            const bool ok = m.Read(file, &pool);
            if (ok)
                DrawEveryGroup(m);
            return ok;
        });
        break;
    case 5:
        ReadAndCopy<eMeshInstanceDataManager>(&pool, [&](eMeshInstanceDataManager& m) {
            const bool ok = m.Read(file, &pool);
            m.CleanUnused();
            return ok;
        });
        break;
    default:
        ReadAndCopy<eMeshInstanceData>(&pool, [&](eMeshInstanceData& e) { return e.Read(file, &pool); });
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
