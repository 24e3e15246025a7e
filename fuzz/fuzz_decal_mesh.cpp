// Decals over any mesh: the input's first 16 bytes place four decals (per
// decal a position of three signed bytes over 32 and a size byte over 16),
// the rest is a mesh shape's block (an object file) read through the mesh
// reader. A mesh that reads stands as a static model in a physics world and
// takes the four decals, looking down, up, sideways and with a random roll,
// with and without the angle fade; they are aged, the model's decals are
// invalidated and the model leaves. Whatever the mesh holds, the decal
// system stays inside its arrays and gives every record back. Replayed
// without libFuzzer (the committed seeds), the run fails unless the inputs
// made decals.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/collision/eMeshShape.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/effects/eParticleBin.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTextureMap.h"
#include "engine/sprite/eSpriteSimple.h"
#include "fuzz/support/FuzzDisc.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/TestStored.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr size_t kPlacementBytes = 16;
constexpr int kFuzzDecals = 64;
constexpr int kFuzzDecalTris = 2000;

// The world, the effects pool, a textured sprite and the decal system, made
// once for every input.
struct DecalFuzzScene
{
    DecalFuzzScene()
    {
        if (!world.StartWorld(game.factory, &game.pool) ||
            !eParticleBin::InitializeCapacities(0, kFuzzDecals, kFuzzDecalTris))
            return;
        texture = new (&game.pool) eTextureMap(nullptr);
        texture->m_nWidth = 64;
        texture->m_nHeight = 64;
        materialTemplate = new (&game.pool) eMaterialTemplate(nullptr);
        material = new (&game.pool) eMaterial(nullptr);
        sprite = new (&game.pool) eSpriteSimple(nullptr);
        // Handles name only managed objects: the objects are added before
        // anything refers to them. A material shows its texture only with
        // a template.
        if (!cManager::Add(texture) || !cManager::Add(materialTemplate) || !cManager::Add(material) ||
            !cManager::Add(sprite))
            return;
        material->m_template = cHandleT<eMaterialTemplate>(materialTemplate);
        material->m_properties.SetSize(1);
        auto* property = new (&game.pool) eMaterialPropertyTexture(material);
        property->m_texture = texture;
        material->m_properties.Set(0, property);
        sprite->m_material = cHandleT<eMaterial>(material);
        mVec2 size;
        if (!sprite->GetTextureSize(&size))
            return;
        decals.Reset(nullptr, true);
        ready = true;
    }

    PooledFactory<cTestGame> game{"fuzz decals", nullptr, 1 << 20};
    CollisionQueryWorld world;
    eTextureMap* texture = nullptr;
    eMaterialTemplate* materialTemplate = nullptr;
    eMaterial* material = nullptr;
    eSpriteSimple* sprite = nullptr;
    eDecalSystem decals;
    bool ready = false;
    // Decals the inputs made, over the whole run.
    int64_t decalsMade = 0;
};

DecalFuzzScene& Scene()
{
    static DecalFuzzScene* scene = new DecalFuzzScene();
    return *scene;
}

#ifdef GAME_FUZZ_REPLAY
// The committed seeds lie under their decals: a replay of them that made
// none would show a scene that never reaches the projection and clipping,
// so every input would pass unseen.
struct DecalReplayCheck
{
    ~DecalReplayCheck()
    {
        if (Scene().decalsMade == 0)
        {
            std::fprintf(stderr, "fuzz_decal_mesh: the replayed inputs made no decal\n");
            std::_Exit(1);
        }
        std::printf("fuzz_decal_mesh: %lld decals made\n", static_cast<long long>(Scene().decalsMade));
    }
} s_decalReplayCheck;
#endif

int CountFree(eDecal* head)
{
    int n = 0;
    for (eDecal* d = head; d; d = d->m_pNext == head ? nullptr : d->m_pNext)
        ++n;
    return n;
}
int CountFree(eDecalTri* head)
{
    int n = 0;
    for (eDecalTri* t = head; t; t = t->m_pNext == head ? nullptr : t->m_pNext)
        ++n;
    return n;
}

void SpawnOver(DecalFuzzScene& scene, const uint8_t* placement, const eGeom& model)
{
    const mBasis looks[4] = {
        mBasis(mVec3(1, 0, 0), mVec3(0, 0, -1), mVec3(0, 1, 0)),
        mBasis(mVec3(1, 0, 0), mVec3(0, 0, 1), mVec3(0, -1, 0)),
        mBasis(mVec3(1, 0, 0), mVec3(0, 1, 0), mVec3(0, 0, 1)),
        mBasis(mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1)),
    };
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t* p = placement + 4 * i;
        const mVec3 at(static_cast<int8_t>(p[0]) / 32.0f, static_cast<int8_t>(p[1]) / 32.0f,
                       static_cast<int8_t>(p[2]) / 32.0f);
        const float size = static_cast<float>(p[3]) / 16.0f;
        scene.decals.SpawnDecal(1, mOCS(at, looks[i]), size, i == 3, 15.0f * static_cast<float>(i), cTimeValue(600),
                                cTimeValue(60), cHandleT<eSprite>(scene.sprite), (i & 1) != 0,
                                eDecalSystem::kKindStatic | eDecalSystem::kKindDynamic);
    }
    scene.decals.Update(cTimeValue(20));
    // Every decal lies on the one model, and the counts hold together.
    int sum = 0;
    for (int l = 0; l < eDecalSystem::kNumLists; ++l)
    {
        const eDecalList& list = scene.decals.GetList(l);
        const eDecal* d = list.m_pFirst;
        for (int n = 0; n < list.m_nCount; ++n, d = d->m_pNext)
            if (!d || d->m_pGeom != &model || d->m_nNumTris <= 0 || d->m_nNumTris > scene.decals.GetTriangleLimit())
                abort();
        sum += list.m_nCount;
    }
    if (sum != scene.decals.GetDecalCount())
        abort();
    scene.decalsMade += sum;
    scene.decals.Invalidate(&model);
    if (scene.decals.GetDecalCount() != 0)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPlacementBytes)
        return 0;
    DecalFuzzScene& scene = Scene();
    if (!scene.ready)
        abort();
    cFile file;
    if (!FuzzOpenDiscFile(file, data + kPlacementBytes, size - kPlacementBytes))
        return 0;
    {
        cDynamicMemPool pool("fuzz decal mesh", 256 * 1024, 0);
        auto* mesh = static_cast<eMeshShape*>(eMeshShape::New(&pool, nullptr));
        if (mesh && mesh->Read(file, &pool) && mesh->GetRootBox())
        {
            eStaticModel& model = scene.world.AddStatic(mesh);
            SpawnOver(scene, data, model);
            scene.world.statics.pop_back();
        }
        delete mesh;
    }
    file.Close(false);
    // Every record is back in the pool.
    eParticleBin* bin = eParticleBin::Get();
    if (CountFree(bin->GetFreeDecals()) != kFuzzDecals || CountFree(bin->GetFreeTris()) != kFuzzDecalTris)
        abort();
    return 0;
}
