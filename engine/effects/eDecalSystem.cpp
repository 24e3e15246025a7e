/*
 * Projects sprites onto nearby mesh surfaces and keeps, ages and draws the resulting decals.
 * SpawnDecal finds a list for the sprite, queries the meshes in a cube and has GenerateDecal clip
 * their triangles to it; the pieces are stored in the receiver's space, so they follow it when it
 * moves. Update and Invalidate remove decals, Cull submits one entry per list and Draw takes the
 * triangles into the world. The main and render threads share the lists, so spawning, ageing,
 * culling and drawing hold an eGeomLock. The records come from eParticleBin and go back to it.
 */
#include "engine/effects/eDecalSystem.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eMeshShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eFreeRing.h"
#include "engine/effects/eGeomLock.h"
#include "engine/effects/eParticleBin.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eCollisionCullBins.h"
#include "engine/platform/wii/eColor.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eCamera.h"
#include "engine/sprite/eSpriteSimple.h"
#include "math/mMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

C_REFLECTED_TYPE(eDecalSystem, "Decal System", 0x199, &eDecalSystem::New, nullptr, nullptr, 2)

namespace
{
// The geom flag the decal system sets on itself, and its cull flags.
constexpr unsigned kDecalSystemGeomFlag = 0x1000;
constexpr unsigned kDecalSystemCullFlags = 1;

// The sprite of a list as the simple sprite decals show; null otherwise.
const eSpriteSimple* DecalSprite(const cHandleT<eSprite>& handle)
{
    eSprite* sprite = handle.Get();
    return sprite && sprite->IsA(eSpriteSimple::Type()) ? static_cast<const eSpriteSimple*>(sprite) : nullptr;
}

// The frame a decal's triangles are drawn in: the collider's of a dynamic
// model, else the drawn frame of its geom. Both as the hand-over copied
// them: the main thread moves the geom while the render thread draws.
mOCS DecalDrawFrame(const eDecal& decal)
{
    if (decal.m_pGeom->IsExactlyA(eDynamicModel::Type()))
    {
        mOCS frame;
        static_cast<const eDynamicModel*>(decal.m_pGeom)->GetDrawnColliderToWorld(decal.m_nColliderIndex, &frame);
        return frame;
    }
    return decal.m_pGeom->GetGeomDrawState().m_localToWorld;
}

// 255, or the remaining life x 255 / fade in the decal's last fade ticks.
uint8_t DecalFadeAlpha(const eDecal& decal)
{
    // Held in 64 bits so that the product with 255 below cannot overflow.
    const int64_t life = static_cast<int>(decal.m_life);
    const int64_t fade = static_cast<int>(decal.m_fade);
    if (life == 0 || fade <= 0)
        return 255;
    const int64_t remaining = life - static_cast<int>(decal.m_age);
    if (remaining >= fade)
        return 255;
    if (remaining <= 0)
        return 0;
    // With a life of 18000, a fade of 3000 and an age of 16500, 1500 ticks remain and the alpha is
    // 1500 x 255 / 3000 = 127, rounded down.
    return static_cast<uint8_t>(remaining * 255 / fade);
}
} // namespace

eDecalSystem::eDecalSystem(cBase* owner) : eGeom(owner)
{
    SetCullFlags(kDecalSystemCullFlags);
    SetGeomFlagsOnOff(kDecalSystemGeomFlag, 0);
}

// The decal and triangle records belong to the pool, so they are handed back before the lists go.
eDecalSystem::~eDecalSystem()
{
    DeleteAllLists();
}

// Stores nothing of its own beyond the geom's block. A wrong version stops before the geom reads
// anything, and either failure passes over the whole block.
bool eDecalSystem::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

// Drops every decal and takes the limits from the config, or 100 triangles and a life of 18000
// when there is no config. Both arguments are ignored.
void eDecalSystem::Reset(cMemPool*, bool)
{
    {
        eGeomLock lock(this);
        DeleteAllLists();
    }
    const eConfigBase* config = eConfigBase::s_pInstance;
    m_nTriangleLimit = config ? config->m_nMaxTrianglesPerDecal : 100;
    m_decalLife = config ? config->m_maxDecalLife : cTimeValue(18000);
    CopyUpdateToDrawState();
}

// Copies the geom part and the two limits but no decals: the rings are made of pool records owned
// by one list, so this system drops its own and starts empty. A null source, another type or
// itself changes nothing.
void eDecalSystem::AssignCopy(const cBase* source)
{
    const eDecalSystem* from = dcast<const eDecalSystem*>(source);
    if (!from || from == this)
        return;
    eGeom::AssignCopy(source);
    {
        eGeomLock lock(this);
        DeleteAllLists();
    }
    m_nTriangleLimit = from->m_nTriangleLimit;
    m_decalLife = from->m_decalLife;
}

// Takes no lock itself; Reset, AssignCopy and DestroyAllDecals take it around the call.
void eDecalSystem::DeleteAllLists()
{
    for (eDecalList& list : m_lists)
        DeleteDecalList(&list);
    m_nDecalCount = 0;
}

void eDecalSystem::DestroyAllDecals()
{
    eGeomLock lock(this);
    DeleteAllLists();
}

// Empties one list and frees it for another sprite. The loop ends because each unlink moves the
// ring's head on until none is left.
void eDecalSystem::DeleteDecalList(eDecalList* list)
{
    eParticleBin* bin = eParticleBin::Get();
    while (eDecal* decal = list->m_pFirst)
    {
        // The triangles go back first, while the decal still holds their ring.
        decal->Reset();
        eFreeRing<eDecal>::Unlink(list->m_pFirst, decal);
        if (bin)
            bin->FreeDecal(decal);
        // The system's total is kept per decal, as Update deletes a single list while others stay
        // filled.
        --m_nDecalCount;
    }
    list->m_nCount = 0;
    list->m_sprite.Empty();
    list->m_pFirst = nullptr;
}

// Leaves both counts alone, because GenerateDecal also unlinks decals that were never counted.
void eDecalSystem::UnlinkDecal(eDecalList* list, eDecal* decal)
{
    eFreeRing<eDecal>::Unlink(list->m_pFirst, decal);
}

// Removes one counted decal. When it was the last of its list, the list also gives up its sprite,
// so a caller walking the ring must fetch the next decal beforehand and check the head afterwards.
void eDecalSystem::RemoveDecal(eDecalList* list, eDecal* decal)
{
    decal->Reset();
    UnlinkDecal(list, decal);
    if (eParticleBin* bin = eParticleBin::Get())
        bin->FreeDecal(decal);
    --list->m_nCount;
    --m_nDecalCount;
    ReleaseEmptyList(list);
}

// Spawning.

void eDecalSystem::SpawnDecal(unsigned collisionMask, const mOCS& frame, float size, bool randomRoll, float roll,
                              cTimeValue life, cTimeValue fade, cHandleT<eSprite> sprite, bool angleFade,
                              unsigned kinds)
{
    // Held through the whole spawn, since a draw on the render thread must not meet a decal that
    // is linked but not yet filled in.
    eGeomLock lock(this);

    // The sprite's list, or the first free one.
    int listIndex = -1;
    // Decals of one sprite share a list, which lets Draw put them into a single chunk with one
    // material.
    for (int i = 0; i < kNumLists && listIndex < 0; ++i)
        if (m_lists[i].m_sprite == sprite)
            listIndex = i;
    if (listIndex < 0)
    {
        for (int i = 0; i < kNumLists && listIndex < 0; ++i)
            if (m_lists[i].IsFree())
                listIndex = i;
        // With every list taken by another sprite, nothing is spawned; no list is evicted to make
        // room.
        if (listIndex < 0)
            return;
        // The list is claimed before anything is known to be hit, so each way out below has to
        // release it if it stayed empty.
        m_lists[listIndex].m_sprite = sprite;
    }
    eDecalList* list = &m_lists[listIndex];

    const eSpriteSimple* simple = DecalSprite(sprite);
    mVec2 textureSize;
    // Without a simple sprite and its texture size no texture coordinates can be worked out.
    if (!simple || !simple->GetTextureSize(&textureSize))
    {
        ReleaseEmptyList(list);
        return;
    }
    const mVec2 corner1 = simple->GetTexCoord1();
    const mVec2 corner2 = simple->GetTexCoord2();

    mOCS decalFrame = frame;
    // The projection volume is a cube centred on the frame: a size of 2 gives h = 1 and reaches
    // from -1 to 1 on each axis, so surfaces both before and behind the frame's origin are caught.
    const float h = size * 0.5f;
    mFrustum localBox;
    localBox.SetOrtho(-h, h, -h, h, h, -h);

    // A random roll replaces the caller's angle.
    if (randomRoll)
        roll = mRandTol() * 180.0f;
    if (roll != 0.0f)
    {
        mBasis turn;
        // Turning about the forward axis leaves the projection direction alone and spins only the
        // picture, so only right and up are recomputed.
        turn.SetAxisAngle(decalFrame.basis.forward, roll);
        // Both axes are worked out before either is written back into the frame.
        mVec3 right, up;
        right.Xform(decalFrame.basis.right, turn);
        up.Xform(decalFrame.basis.up, turn);
        decalFrame.basis.right = right;
        decalFrame.basis.up = up;
    }

    // The same cube in three forms: world planes for clipping, an oriented box for the query, and
    // the local box for the texture projection.
    mFrustum worldBox;
    worldBox.Xform(localBox, decalFrame);
    mVec3 corners[8];
    localBox.GetCorners(corners);
    mBox queryBox;
    // Corners 0 and 7 serve as the two opposite corners that span the box.
    queryBox.Xform(mBox(corners[0], corners[7]), decalFrame);

    eCollisionCullBins bins;
    eBoxCullCollisionIterator query(collisionMask, 0, 0, 0, &bins, queryBox);
    query.Traverse();

    mMatrix4 texture;
    if (kinds & kKindStatic)
    {
        // Neighbouring hits on one geom share its frame, so the texture matrix is rebuilt only
        // when the geom changes.
        const eGeom* previous = nullptr;
        for (int i = 0; i < bins.GetNumStatic(); ++i)
        {
            const eCollisionInfo& info = bins.GetStatic(i);
            // Only mesh shapes carry the triangles a decal is cut from.
            if (!info.shape || !info.geom || !info.shape->IsExactlyA(eMeshShape::Type()))
                continue;
            // The query has brought the geom's transform up to date.
            const mOCS& geomFrame = info.geom->GetUpdateLocalToWorld();
            if (info.geom != previous)
            {
                MakeTextureProjectionMatrix(&texture, decalFrame, geomFrame, localBox, corner1, corner2, textureSize);
                previous = info.geom;
            }
            const eGeomTemplate* t = info.geom->GetTemplate();
            if (!t)
                continue;
            // A static model can refuse decals through its template; other geoms with a template
            // accept them.
            if (t->IsA(eStaticModelTemplate::Type()) && static_cast<const eStaticModelTemplate*>(t)->IsNoDecals())
                continue;
            // Each triangle list hit makes a decal of its own, so one spawn may add several. The
            // collider index is 0, as static geoms have no bones to follow.
            GenerateDecal(listIndex, list, info.geom, static_cast<const eMeshShape*>(info.shape),
                          static_cast<int>(info.subShapeIndex), 0, worldBox, decalFrame, geomFrame, texture, life,
                          fade, angleFade);
        }
    }
    if (kinds & kKindDynamic)
    {
        for (int i = 0; i < bins.GetNumDynamic(); ++i)
        {
            const eCollisionInfo& info = bins.GetDynamic(i);
            // The model must be exactly this type: drawing makes the same test to decide whether
            // to follow a collider or the whole geom.
            if (!info.shape || !info.geom || !info.shape->IsExactlyA(eMeshShape::Type()) ||
                !info.geom->IsExactlyA(eDynamicModel::Type()))
                continue;
            const eDynamicModel* model = static_cast<const eDynamicModel*>(info.geom);
            mOCS geomFrame;
            // Each collider has its own frame, so here the texture matrix is made anew for every
            // hit.
            model->GetColliderToWorld(info.colliderIndex, &geomFrame);
            MakeTextureProjectionMatrix(&texture, decalFrame, geomFrame, localBox, corner1, corner2, textureSize);
            if (!model->GetTemplate())
                continue;
            const eDynamicModelTemplate* t = model->GetModelTemplate();
            if (t && t->m_bNoDecals)
                continue;
            GenerateDecal(listIndex, list, model, static_cast<const eMeshShape*>(info.shape),
                          static_cast<int>(info.subShapeIndex), info.colliderIndex, worldBox, decalFrame, geomFrame,
                          texture, life, fade, angleFade);
        }
    }
    // Nothing may have been hit, or every decal may have been dropped; the list claimed above is
    // then free again.
    ReleaseEmptyList(list);
}

void eDecalSystem::ReleaseEmptyList(eDecalList* list)
{
    // A list that holds no decal keeps no sprite: otherwise sprites whose
    // spawns found nothing would hold every list until the next reset.
    if (!list->m_pFirst)
    {
        list->m_nCount = 0;
        list->m_sprite.Empty();
    }
}

void eDecalSystem::MakeTextureProjectionMatrix(mMatrix4* out, const mOCS& decalFrame, const mOCS& geomFrame,
                                               const mFrustum& localBox, mVec2 corner1, mVec2 corner2,
                                               mVec2 textureSize)
{
    // The geom's local space into the decal's.
    mOCS geomInDecal;
    // The matrix is applied to vertices in the receiver's space, so it starts by taking them into
    // the decal's frame.
    geomInDecal.XformInv(geomFrame, decalFrame);
    const mMatrix4 toDecal(geomInDecal);
    // The decal's forward axis becomes the projection depth.
    mBasis pitch;
    pitch.SetHP(0.0f, -90.0f);
    const mMatrix4 turn(mOCS(mVec3::Zero(), pitch));
    mMatrix4 projection;
    eCamera::MakeTextureProjection(localBox, true, &projection);
    // The cube's cross-section onto the sprite's rectangle, corner 1 at
    // (+right, +up).
    const float dx = corner2.x - corner1.x;
    // The scale is negative because projected +1 belongs to corner 1 and -1 to corner 2. With
    // corner 1 at x = 0, corner 2 at x = 64 and a texture 128 wide, the scale is -64 / 256 = -0.25
    // and the offset 32 / 128 = 0.25, so +1 gives 0 and -1 gives 0.5.
    const float dy = corner2.y - corner1.y;
    mMatrix4 scaleOffset = mMatrix4::Identity();
    scaleOffset[0].x = -dx / (2.0f * textureSize.x);
    scaleOffset[1].y = -dy / (2.0f * textureSize.y);
    scaleOffset[3].x = (dx * 0.5f + corner1.x) / textureSize.x;
    scaleOffset[3].y = (dy * 0.5f + corner1.y) / textureSize.y;

    mMatrix4 a, b;
    // Applied left to right: into the decal's space, turned, projected, then fitted to the
    // sprite's rectangle. Another order would give other coordinates.
    a.Xform(toDecal, turn);
    b.Xform(a, projection);
    out->Xform(b, scaleOffset);
}

// Making a decal.

eDecal* eDecalSystem::AllocateDecal(int listIndex, eDecalList* list)
{
    // Takes a decal from the pool, or recycles one in use when the pool is empty. The result is
    // linked into the list but not counted; GenerateDecal counts it once it is known to stay.
    eParticleBin* bin = eParticleBin::Get();
    eDecal* decal = bin ? bin->NewDecal() : nullptr;
    if (!decal)
    {
        // The oldest decal of the fullest list, the lowest index on ties.
        int fullest = -1;
        // A strict comparison keeps the first of equals: counts of 4, 9 and 9 choose index 1.
        for (int i = 0; i < kNumLists; ++i)
            if (m_lists[i].m_pFirst && (fullest < 0 || m_lists[i].m_nCount > m_lists[fullest].m_nCount))
                fullest = i;
        if (fullest < 0)
            return nullptr;
        eDecalList* from = &m_lists[fullest];
        // New decals are pushed at the tail, so the head is the oldest.
        decal = from->m_pFirst;
        // A recycled decal skips the pool, so its triangles must be returned and its old geom
        // forgotten here.
        decal->Reset();
        UnlinkDecal(from, decal);
        --from->m_nCount;
        --m_nDecalCount;
        // The list being spawned into keeps its sprite even if this emptied it, since the decal
        // joins it again just below.
        if (fullest != listIndex)
            ReleaseEmptyList(from);
    }
    eFreeRing<eDecal>::PushTail(list->m_pFirst, decal);
    return decal;
}

void eDecalSystem::GenerateDecal(int listIndex, eDecalList* list, const eGeom* geom, const eMeshShape* mesh,
                                 int triList, int colliderIndex, const mFrustum& worldBox, const mOCS& decalFrame,
                                 const mOCS& geomFrame, const mMatrix4& texture, cTimeValue life, cTimeValue fade,
                                 bool angleFade)
{
    // An index outside the mesh's triangle lists makes no decal, and is caught before one is
    // allocated and perhaps taken from another list.
    if (triList < 0 || triList >= mesh->m_triLists.GetSize())
        return;
    const eMeshShapeTriList& tl = mesh->m_triLists[triList];
    const int numTris = tl.GetCount();
    const int64_t numTriangles = mesh->m_triangles.GetSize();
    const int64_t numVertices = mesh->m_vertices.GetSize();
    const int64_t numNormals = mesh->m_normals.GetSize();
    // The reader checked every index; a range outside the arrays (a mesh
    // made by hand) makes nothing.
    if (int64_t{tl.firstTriangle} + numTris > numTriangles)
        return;

    // May recycle the oldest decal of any list, this one included, even if the new decal then
    // turns out to be empty.
    eDecal* decal = AllocateDecal(listIndex, list);
    if (!decal)
        return;
    decal->m_nNumTris = 0;
    decal->m_pFirstTri = nullptr;

    mPlane local[mFrustum::kPlaneCount];
    // The six planes are moved into the mesh's space once, which spares transforming every vertex
    // into the world.
    LocalPlanes(worldBox, geomFrame, local);
    const ClipPlanes planes(local);
    mVec3 positions[kMaxClipVertices];
    mVec3 normals[kMaxClipVertices];
    const eMeshShapeTriangle* triangles = mesh->m_triangles.GetData() + tl.firstTriangle;
    const mVec3* vertices = mesh->m_vertices.GetData();
    const eMeshShapeNormal* packed = mesh->m_normals.GetData();
    for (int i = 0; i < numTris; ++i)
    {
        // Indices in a triangle are relative to its list's bases; the sums are made in 64 bits so
        // that they cannot overflow.
        const eMeshShapeTriangle& tri = triangles[i];
        bool inRange = true;
        for (int k = 0; k < 3; ++k)
        {
            const int64_t v = int64_t{tri.vertex[k]} + tl.vertexBase;
            const int64_t n = int64_t{tri.normal[k]} + tl.normalBase;
            inRange = inRange && v < numVertices && n < numNormals;
            if (inRange)
            {
                positions[k] = vertices[v];
                normals[k] = packed[n].Get();
            }
        }
        // One bad index drops only its own triangle, not the decal.
        if (!inRange)
            continue;
        // Clipping works in place: the arrays begin with three corners and may come back with
        // more, or with too few to form a face.
        int count = 3;
        ClipPolygon(planes, positions, normals, count);
        if (count < 3)
            continue;
        GenerateDecalTris(decal, positions, normals, count, angleFade, geomFrame, decalFrame, texture);
        // GenerateDecalTris stops one past the limit so that this test can see the excess: with a
        // limit of 100, a decal of exactly 100 stays and the 101st triangle discards it.
        if (decal->m_nNumTris > m_nTriangleLimit)
        {
            // A decal that needs more than the limit is not made at all.
            decal->Reset();
            // Unlinked by hand rather than through RemoveDecal, which would lower counts this
            // decal was never added to.
            UnlinkDecal(list, decal);
            if (eParticleBin* bin = eParticleBin::Get())
                bin->FreeDecal(decal);
            return;
        }
    }
    // No triangle reached into the cube, all were faded out by their angle, or the pool had none
    // to give.
    if (decal->m_nNumTris == 0)
    {
        UnlinkDecal(list, decal);
        if (eParticleBin* bin = eParticleBin::Get())
            bin->FreeDecal(decal);
        return;
    }
    const int wanted = static_cast<int>(life);
    // The system's life is an upper bound and also the default. With 18000, a request for 600
    // stays 600, while 0 or 20000 becomes 18000. A system life of 0 overrides every request and
    // gives decals that never expire.
    decal->m_life = wanted > 0 && wanted < static_cast<int>(m_decalLife) ? life : m_decalLife;
    decal->m_age = cTimeValue(0);
    decal->m_fade = fade;
    decal->m_frame = decalFrame;
    decal->m_pGeom = geom;
    decal->m_nColliderIndex = colliderIndex;
    // Only now do the counts include the decal. Draw, Update and Invalidate walk the ring by this
    // count, so it has to match the ring whenever the lock is released.
    ++list->m_nCount;
    ++m_nDecalCount;
}

// Moves planes from the world into a geom's space. Putting position + x right + y forward + z up
// into n.p = offset gives the dot products as the new normal and takes n.position off the offset.
// For an unrotated geom at height 3, the plane z = 5 becomes z = 2.
void eDecalSystem::LocalPlanes(const mFrustum& worldBox, const mOCS& geomFrame, mPlane planes[mFrustum::kPlaneCount])
{
    const mBasis& b = geomFrame.basis;
    for (int i = 0; i < mFrustum::kPlaneCount; ++i)
    {
        const mPlane& p = worldBox.planes[i];
        const mVec3 n = p.GetNormal();
        planes[i].Set(mVec3(n.Dot(b.right), n.Dot(b.forward), n.Dot(b.up)), p.offset - n.Dot(geomFrame.position));
    }
}

void eDecalSystem::ClipTriangle(const mFrustum& worldBox, const mOCS& geomFrame, mVec3* positions, mVec3* normals,
                                int& count) const
{
    mPlane planes[mFrustum::kPlaneCount];
    LocalPlanes(worldBox, geomFrame, planes);
    // The plane array converts to ClipPlanes here on each call; GenerateDecal builds its set once
    // for all triangles instead.
    ClipPolygon(planes, positions, normals, count);
}

namespace
{
// The clipper one plane and one edge at a time, on the callers' arrays; the
// fast path below falls back to it for polygons past its limits.
void ClipDecalPolygonOneByOne(const mPlane* planes, mVec3* positions, mVec3* normals, int& count)
{
    // The planes the polygon crosses; one that has it wholly outside leaves
    // nothing, and one that has it wholly inside cannot cut what the others
    // leave of it (their points lie between its corners).
    unsigned crossed = 0;
    // The first pass only sorts the planes, measuring the uncut polygon; a corner exactly on a
    // plane counts as inside.
    for (int i = 0; i < mFrustum::kPlaneCount; ++i)
    {
        const mPlane& p = planes[i];
        bool anyInside = false, anyOutside = false;
        for (int k = 0; k < count; ++k)
        {
            const float d = p.Distance(positions[k]);
            anyInside = anyInside || d >= 0.0f;
            anyOutside = anyOutside || d < 0.0f;
        }
        if (!anyInside)
        {
            count = 0;
            return;
        }
        if (anyOutside)
            crossed |= 1u << i;
    }
    if (!crossed)
        return;

    // Each cut reads one pair of arrays and writes the other, then the pairs change places, so no
    // vertex is overwritten before it is used.
    mVec3 spareP[eDecalSystem::kMaxClipVertices];
    mVec3 spareN[eDecalSystem::kMaxClipVertices];
    mVec3* inP = positions;
    mVec3* inN = normals;
    mVec3* outP = spareP;
    mVec3* outN = spareN;
    float side[eDecalSystem::kMaxClipVertices];
    for (int i = 0; i < mFrustum::kPlaneCount && count >= 3; ++i)
    {
        if (!(crossed & (1u << i)))
            continue;
        const mPlane& p = planes[i];
        // Distances are taken before the cut because every one is used twice, for the edge that
        // ends at the corner and the edge that starts there.
        for (int k = 0; k < count; ++k)
            side[k] = p.Distance(inP[k]);
        int out = 0;
        for (int k = 0; k < count; ++k)
        {
            const int next = k + 1 == count ? 0 : k + 1;
            const float s0 = side[k];
            const float s1 = side[next];
            // The kept corner is written before the crossing on the edge leaving it, which
            // preserves the winding. The bound on out keeps the writes within the arrays.
            if (s0 >= 0.0f && out < eDecalSystem::kMaxClipVertices)
            {
                outP[out] = inP[k];
                outN[out] = inN[k];
                ++out;
            }
            // Only strictly opposite signs cross: a corner on the plane adds
            // no vertex.
            if (((s0 > 0.0f && s1 < 0.0f) || (s0 < 0.0f && s1 > 0.0f)) && out < eDecalSystem::kMaxClipVertices)
            {
                mVec3 edge;
                edge.Sub(inP[next], inP[k]);
                // The share of the edge before the plane. The divisor is not 0, since the ends lie
                // strictly on opposite sides.
                const float t = (p.offset - p.NormalDot(inP[k])) / p.NormalDot(edge);
                outP[out].Lerp(inP[k], inP[next], t);
                mVec3 n;
                n.Lerp(inN[k], inN[next], t);
                const float length = n.Length();
                if (length != 0.0f)
                    n.Scale(1.0f / length);
                outN[out] = n;
                ++out;
            }
        }
        count = out;
        std::swap(inP, outP);
        std::swap(inN, outN);
    }
    // After an odd number of cuts the result lies in the spare arrays and is copied back to the
    // caller's.
    if (inP != positions)
        for (int k = 0; k < count; ++k)
        {
            positions[k] = inP[k];
            normals[k] = inN[k];
        }
}

typedef float DecalLanes __attribute__((vector_size(16)));

[[gnu::always_inline]] inline DecalLanes DecalLanesOf(const mVec3& v) { return DecalLanes{v.x, v.y, v.z, 0.0f}; }

[[gnu::always_inline]] inline DecalLanes DecalLoadLanes(const float* p)
{
    // Copying the bytes asks no alignment of the plane arrays.
    DecalLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The sides of eight distances as bits: bit p for distance p >= 0, bit 8 + p
// for > 0 and bit 16 + p for < 0.
[[gnu::always_inline]] inline uint32_t DecalSideBits(DecalLanes low, DecalLanes high)
{
    const DecalLanes zero{};
#if defined(__SSE2__)
    // A true comparison fills its lane with ones, which is -1 as a signed number; saturating packs
    // keep -1 and 0 as they are, so eight lanes shrink to eight bytes in order.
    const __m128i inside = _mm_packs_epi32((__m128i)(low >= zero), (__m128i)(high >= zero));
    const __m128i ahead = _mm_packs_epi32((__m128i)(low > zero), (__m128i)(high > zero));
    const __m128i behind = _mm_packs_epi32((__m128i)(low < zero), (__m128i)(high < zero));
    // One bit is taken from each byte: the inside flags fill bits 0 to 7 and the ahead flags bits
    // 8 to 15. The behind flags are packed with themselves, so the mask drops the second copy
    // before the shift.
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(inside, ahead))) |
           static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(behind, behind)) & 0xff) << 16;
#else
    // The same bits lane by lane. A distance of 0 sets only the inside bit, and one that is not a
    // number sets none.
    uint32_t bits = 0;
    for (int l = 0; l < 8; ++l)
    {
        const float d = l < 4 ? low[l] : high[l - 4];
        bits |= (d >= 0.0f ? 1u : 0u) << l | (d > 0.0f ? 1u : 0u) << (8 + l) | (d < 0.0f ? 1u : 0u) << (16 + l);
    }
    return bits;
#endif
}

// A vertex of the clipping: its position, its distances to the six planes
// (lanes 0-5) and their sides as bits, and for a vertex made on an edge the
// edge's ends and where on it it lies.
struct DecalClipVertex
{
    // The lowest bit of each group; shifted by a plane's number it selects that plane, and kPlanes
    // times it covers all six.
    static constexpr uint32_t kInside = 1, kAhead = 1u << 8, kBehind = 1u << 16;
    static constexpr uint32_t kPlanes = (1u << mFrustum::kPlaneCount) - 1;

    DecalLanes position;
    DecalLanes side[2];
    uint32_t sides;
    // Numbers into the array of made vertices, used only for vertices created on an edge. Both
    // ends were made earlier, so their numbers are lower.
    uint8_t from, to;
    float t;
};

// Each lane works out exactly what the plane's scalar distance does.
[[gnu::always_inline]] inline void DecalClassify(const eDecalSystem::ClipPlanes& planes, DecalClipVertex& v)
{
    // Each coordinate is spread over four lanes so that one vertex is measured against four planes
    // at once.
    const DecalLanes x = __builtin_shufflevector(v.position, v.position, 0, 0, 0, 0);
    const DecalLanes y = __builtin_shufflevector(v.position, v.position, 1, 1, 1, 1);
    const DecalLanes z = __builtin_shufflevector(v.position, v.position, 2, 2, 2, 2);
    for (int h = 0; h < 2; ++h)
        v.side[h] = DecalLoadLanes(planes.nx + 4 * h) * x + DecalLoadLanes(planes.ny + 4 * h) * y +
                    DecalLoadLanes(planes.nz + 4 * h) * z - DecalLoadLanes(planes.offset + 4 * h);
    // Lanes 6 and 7 are padding whose distance of 0 would count as inside, so their bits are
    // masked off in all three groups.
    v.sides = DecalSideBits(v.side[0], v.side[1]) &
              DecalClipVertex::kPlanes * (DecalClipVertex::kInside | DecalClipVertex::kAhead | DecalClipVertex::kBehind);
}
} // namespace

eDecalSystem::ClipPlanes::ClipPlanes(const mPlane* localPlanes)
{
    // Stores the planes by component, padded with zeros to eight so that two four-lane loads cover
    // them. The planes are also kept whole for the one-by-one clipper and for the crossing
    // formula.
    for (int i = 0; i < 8; ++i)
    {
        const bool real = i < mFrustum::kPlaneCount;
        nx[i] = real ? localPlanes[i].nx : 0.0f;
        ny[i] = real ? localPlanes[i].ny : 0.0f;
        nz[i] = real ? localPlanes[i].nz : 0.0f;
        offset[i] = real ? localPlanes[i].offset : 0.0f;
        if (real)
            planes[i] = localPlanes[i];
    }
}

void eDecalSystem::ClipPolygon(const ClipPlanes& planes, mVec3* positions, mVec3* normals, int& count)
{
    // Every vertex is measured against all six planes once, when it is
    // made: the corners up front, each crossing as it is added (unless no
    // plane is left to cut it). Polygons are lists of vertex numbers, so a
    // kept vertex costs a byte a plane, and the made vertices' normals are
    // worked out after the last plane from the two each lies between (a
    // normal never steers the clipping).
    constexpr int kMaxCorners = 8;
    // Room for the corners and every crossing made so far, including vertices that later planes
    // cut away, since entries are never reused.
    constexpr int kMaxMade = 64;
    if (count > kMaxCorners)
    {
        // The vertex masks below have eight bits a group, so larger polygons take the general
        // path.
        ClipDecalPolygonOneByOne(planes.planes, positions, normals, count);
        return;
    }
    DecalClipVertex made[kMaxMade];
    // Gathers the sides of all corners: an inside bit that stays clear marks a plane with the
    // whole polygon outside, a behind bit that is set marks a plane with something to cut.
    uint32_t anySide = 0;
    for (int k = 0; k < count; ++k)
    {
        made[k].position = DecalLanesOf(positions[k]);
        DecalClassify(planes, made[k]);
        anySide |= made[k].sides;
    }
    // A plane with no corner inside leaves nothing; one with every corner
    // inside cannot cut what the others leave (their points lie between
    // its corners).
    if ((anySide & DecalClipVertex::kPlanes) != DecalClipVertex::kPlanes)
    {
        count = 0;
        return;
    }
    // The behind group alone remains, one bit for each plane that has a corner strictly outside.
    unsigned crossed = anySide >> 16;
    if (!crossed)
        return;

    // Two lists of vertex numbers take turns as source and result of a cut.
    uint8_t polygons[2][eDecalSystem::kMaxClipVertices];
    uint8_t* in = polygons[0];
    uint8_t* out = polygons[1];
    for (int k = 0; k < count; ++k)
        in[k] = static_cast<uint8_t>(k);
    int numMade = count;
    const int corners = count;
    // Handles the crossed planes from the lowest number up, clearing one bit a round, and stops
    // early once too few vertices are left for a face.
    for (; crossed && count >= 3; crossed &= crossed - 1)
    {
        // Past these limits (a triangle never has more than eight corners
        // before the last plane) the general clipper starts again from the
        // untouched input.
        if (count > kMaxCorners || numMade + count > kMaxMade)
        {
            // Earlier cuts changed only the number lists, so restoring the corner count is enough
            // to start over from the caller's arrays.
            count = corners;
            ClipDecalPolygonOneByOne(planes.planes, positions, normals, count);
            return;
        }
        const int i = __builtin_ctz(crossed);
        const mPlane& p = planes.planes[i];
        // Turns the view round: from one word per vertex with a bit per plane to one word for this
        // plane with a bit per vertex, in the same three groups.
        uint32_t gathered = 0;
        for (int k = 0; k < count; ++k)
            gathered |= ((made[in[k]].sides >> i) &
                         (DecalClipVertex::kInside | DecalClipVertex::kAhead | DecalClipVertex::kBehind))
                        << k;
        const unsigned inside = gathered & 0xff;
        const unsigned ahead = (gathered >> 8) & 0xff;
        const unsigned behind = gathered >> 16;
        // Only strictly opposite signs cross: a corner on the plane adds no
        // vertex. Edge k runs from vertex k to the next (the last to the
        // first).
        const unsigned last = static_cast<unsigned>(count - 1);
        // The masks rotated by one place, so that bit k speaks of the vertex at the far end of
        // edge k. With vertex 0 ahead and 1 and 2 behind, behindNext is 011 and aheadNext 100,
        // which makes edges 0 and 2 cross.
        const unsigned aheadNext = (ahead >> 1) | ((ahead & 1u) << last);
        const unsigned behindNext = (behind >> 1) | ((behind & 1u) << last);
        const unsigned crossing = (ahead & behindNext) | (behind & aheadNext);
        // The kept vertices in order, a place left after each crossing edge.
        uint8_t place[kMaxCorners];
        int n = 0;
        for (int k = 0; k < count; ++k)
        {
            // Written without a branch: a vertex that is not inside leaves n where it was, and the
            // next write replaces it. In the example above, vertex 0 goes to place 0, the two
            // crossings get places 1 and 2, and the new count is 3.
            out[n] = in[k];
            n += static_cast<int>((inside >> k) & 1u);
            place[k] = static_cast<uint8_t>(n);
            n += static_cast<int>((crossing >> k) & 1u);
        }
        // The last plane's new vertices are never measured again, so their sides may stay unset.
        const bool cutAgain = (crossed & (crossed - 1)) != 0;
        const int lane = i % 4;
        const int half = i / 4;
        // Visits only the crossing edges, lowest first.
        for (unsigned c = crossing; c; c &= c - 1)
        {
            const int k = __builtin_ctz(c);
            const int next = k == static_cast<int>(last) ? 0 : k + 1;
            const DecalClipVertex& a = made[in[k]];
            const DecalClipVertex& b = made[in[next]];
            const DecalLanes edge = b.position - a.position;
            // offset - n.a is the distance negated: the same bits, as the
            // distance is not 0 at a crossing.
            const float t = -a.side[half][lane] / (p.nx * edge[0] + p.ny * edge[1] + p.nz * edge[2]);
            DecalClipVertex& v = made[numMade];
            v.position = a.position + t * edge;
            if (cutAgain)
                DecalClassify(planes, v);
            // Remembered so that the normal can be worked out after the last cut, when it is known
            // which faces survive at all.
            v.from = in[k];
            v.to = in[next];
            v.t = t;
            out[place[k]] = static_cast<uint8_t>(numMade);
            ++numMade;
        }
        count = n;
        std::swap(in, out);
    }

    // The normals: the corners' as given, each made vertex's interpolated
    // between its edge's ends and renormalised (left as it is when of
    // length 0).
    DecalLanes normal[kMaxMade];
    for (int k = 0; k < corners; ++k)
        normal[k] = DecalLanesOf(normals[k]);
    // Rising order matters: a vertex may lie between two made ones, whose normals have to be
    // finished first.
    for (int j = corners; j < numMade; ++j)
    {
        const DecalClipVertex& v = made[j];
        DecalLanes n = normal[v.from] + v.t * (normal[v.to] - normal[v.from]);
        const float length = mSqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length != 0.0f)
            n *= 1.0f / length;
        normal[j] = n;
    }
    // The caller's arrays are written only here, after the last point at which the general clipper
    // could still need the input. The count may be below 3, which callers must test.
    for (int k = 0; k < count; ++k)
    {
        const DecalLanes& pos = made[in[k]].position;
        const DecalLanes& nrm = normal[in[k]];
        positions[k].Set(pos[0], pos[1], pos[2]);
        normals[k].Set(nrm[0], nrm[1], nrm[2]);
    }
}

void eDecalSystem::GenerateDecalTris(eDecal* decal, mVec3* positions, mVec3* normals, int count, bool angleFade,
                                     const mOCS& geomFrame, const mOCS& decalFrame, const mMatrix4& texture)
{
    uint32_t alpha[kMaxClipVertices];
    mVec2 uv[kMaxClipVertices];
    mVec3 away;
    // Points back towards the projector: a surface facing it squarely gives a dot product of 1 and
    // full alpha, and one edge-on or turned away gives 0.
    away.Scale(decalFrame.basis.forward, -1.0f);
    for (int k = 0; k < count; ++k)
    {
        alpha[k] = 255;
        if (angleFade)
        {
            mVec3 n;
            // Normals are in the receiver's space while the projection direction is in the
            // world's, so they are turned before being compared.
            n.Xform(normals[k], geomFrame.basis);
            const float length = n.Length();
            if (length != 0.0f)
                n.Scale(1.0f / length);
            // A normal made of data that is not finite gives a fade that is
            // not a number, which the clamp passes on: it saturates to 0.
            const float a = mClamp(255.0f * n.Dot(away), 0.0f, 255.0f);
            alpha[k] = cSaturate<uint32_t>(a);
        }
        const mVec3& p = positions[k];
        // The position is a row vector times the matrix. The projection is orthographic, so no
        // division by a fourth component follows.
        uv[k].Set(p.x * texture[0].x + p.y * texture[1].x + p.z * texture[2].x + texture[3].x,
                  p.x * texture[0].y + p.y * texture[1].y + p.z * texture[2].y + texture[3].y);
    }
    eParticleBin* bin = eParticleBin::Get();
    // A fan around vertex 0, which suits the convex result of clipping: five vertices give the
    // triangles 0 1 2, 0 2 3 and 0 3 4.
    for (int i = 1; i + 1 < count; ++i)
    {
        const int corner[3] = {0, i, i + 1};
        // A triangle invisible at all three corners takes no pool record and does not count
        // towards the limit.
        if (angleFade && alpha[0] == 0 && alpha[i] == 0 && alpha[i + 1] == 0)
            continue;
        eDecalTri* tri = bin ? bin->NewTri() : nullptr;
        // With the pool exhausted, the decal keeps the triangles it already has.
        if (!tri)
            return;
        eFreeRing<eDecalTri>::PushTail(decal->m_pFirstTri, tri);
        for (int k = 0; k < 3; ++k)
        {
            const int c = corner[k];
            tri->m_positions[k] = positions[c];
            tri->m_normals[k] = normals[c];
            // An alpha of 128 is stored as 0x80FFFFFF; the fade at the end of life is multiplied
            // in when drawing, so the stored colour never changes.
            tri->m_colors[k] = alpha[c] << 24 | 0xFFFFFFu;
            tri->m_texCoords[k] = uv[c];
        }
        // The triangle past the limit is still linked and counted, which tells GenerateDecal to
        // discard the decal.
        if (++decal->m_nNumTris > m_nTriangleLimit)
            return;
    }
}

// Ageing and invalidation.

void eDecalSystem::Update(cTimeValue step)
{
    eGeomLock lock(this);
    if (m_nDecalCount == 0)
        return;
    for (eDecalList& list : m_lists)
    {
        if (!list.m_pFirst)
            continue;
        // Without its sprite the list cannot be drawn, so all its decals go at once.
        if (!list.m_sprite.Get())
        {
            DeleteDecalList(&list);
            continue;
        }
        eDecal* decal = list.m_pFirst;
        // The ring never ends in null, so the walk is bounded by the count taken before any
        // removal.
        for (int n = list.m_nCount; n > 0 && decal; --n)
        {
            // Fetched first, because removing the decal hands its record back to the pool.
            eDecal* const next = decal->m_pNext;
            decal->m_age += step;
            const int64_t remaining = int64_t{static_cast<int>(decal->m_life)} - static_cast<int>(decal->m_age);
            // Decals with a life of 0 age as well but are never removed. With a life of 600 and an
            // age of 608, -8 ticks remain and the decal goes.
            if (static_cast<int>(decal->m_life) > 0 && remaining <= 0)
                RemoveDecal(&list, decal);
            // When the last decal was removed, next is that same decal, as a ring of one points to
            // itself; the empty head ends the walk instead.
            decal = list.m_pFirst ? next : nullptr;
        }
    }
}

void eDecalSystem::Invalidate(const eGeom* geom)
{
    // Only the main thread changes the count, and this is the main thread.
    if (m_nDecalCount == 0 || !geom)
        return;
    eGeomLock lock(this);
    for (eDecalList& list : m_lists)
    {
        eDecal* decal = list.m_pFirst;
        for (int n = list.m_nCount; n > 0 && decal; --n)
        {
            eDecal* const next = decal->m_pNext;
            // Decals hold a bare pointer to their geom, which Draw follows, so those on this geom
            // have to go before the pointer stops being valid.
            if (decal->m_pGeom == geom)
                RemoveDecal(&list, decal);
            decal = list.m_pFirst ? next : nullptr;
        }
    }
}

// Culling and drawing.

void eDecalSystem::Cull(eDrawContext& dc, const eCamera&, unsigned cullId, const eViewport&, const mFrustum&,
                        unsigned, unsigned) const
{
    // A second call with the same cull id adds nothing, so the lists are not submitted twice.
    if (cullId == m_drawState.m_nLastCullId)
        return;
    m_drawState.m_nLastCullId = cullId;
    eGeomLock lock(this);
    if (m_nDecalCount == 0)
        return;
    for (int i = 0; i < kNumLists; ++i)
    {
        const eDecalList& list = m_lists[i];
        if (!list.m_pFirst)
            continue;
        // A list whose sprite, material or material template is gone is passed over here but keeps
        // its decals.
        const eSpriteSimple* sprite = DecalSprite(list.m_sprite);
        const eMaterial* material = sprite ? sprite->m_material.Get() : nullptr;
        if (!material || !material->m_template.Get())
            continue;
        // The list's index travels as the tie-break value, and Draw reads it back to find the
        // list.
        dc.AddInfo(material, 1, 0, m_drawState.m_nCullFlags, kDecalSortFlags, this, static_cast<uint32_t>(i),
                   nullptr, 0.0f, 1.0f);
    }
}

void eDecalSystem::Draw(eDrawContext& dc, const eCamera&, const eDrawContext::eInfo& info,
                        const eDrawContext::eState& state) const
{
    // The lock was released after culling, so the list may have been emptied or given up since;
    // its state is checked again below.
    eGeomLock lock(this);
    if (info.m_nTieBreak >= static_cast<uint32_t>(kNumLists))
        return;
    const eDecalList& list = m_lists[info.m_nTieBreak];
    if (!list.m_pFirst || !list.m_sprite.Get())
        return;

    // The total has to be known before the chunk begins, since Begin is told the number of
    // triangles.
    int64_t numTris = 0;
    {
        const eDecal* decal = list.m_pFirst;
        for (int n = list.m_nCount; n > 0; --n, decal = decal->m_pNext)
            numTris += decal->m_nNumTris;
    }
    auto setState = [&](bool full) {
        // The vertices are already in the world when they enter the chunk, so the local frame is
        // the identity.
        dc.SetLocalToWorld(mOCS::Identity(), mVec3::One());
        dc.SetInstanceValue(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
        dc.SetFixedPointInvScale(1.0f, 1.0f, 1.0f, 0.0f);
        dc.SetColor(eColor(0xFFFFFFFFu));
        dc.SetOpacity(info.m_fOpacity);
        if (full)
        {
            dc.SetLightEnvOffsetScale(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
            dc.SetUVAtlasTextureArray(nullptr, true);
        }
        dc.ApplyConstantState(state);
    };
    // With no triangles the constant state is still applied, but no chunk is made.
    if (numTris == 0)
    {
        setState(false);
        return;
    }
    // Three vertices a triangle: a list that would pass the vertex limit is not drawn at all,
    // rather than in part.
    if (numTris > eDisplayList::kMaxVertices / 3)
        return;

    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kTriangles, static_cast<int>(numTris), 0, kDecalVertexComponents, 0))
        return;
    const eDecal* decal = list.m_pFirst;
    // Oldest first, so later decals of a list come after earlier ones in the chunk.
    for (int n = list.m_nCount; n > 0; --n, decal = decal->m_pNext)
    {
        // Read afresh at each draw, which is what makes a decal follow a moving geom or bone.
        const mOCS frame = DecalDrawFrame(*decal);
        const uint8_t alpha = DecalFadeAlpha(*decal);
        mVec3 tangent, binormal;
        tangent.XformVec(decal->m_frame.basis.right, frame);
        binormal.XformVec(decal->m_frame.basis.forward, frame);
        const eDecalTri* tri = decal->m_pFirstTri;
        for (int t = decal->m_nNumTris; t > 0 && tri; --t, tri = tri->m_pNext)
            for (int k = 0; k < 3; ++k)
            {
                mVec3 position, normal;
                position.Xform(tri->m_positions[k], frame);
                normal.XformVec(tri->m_normals[k], frame);
                eColor color(tri->m_colors[k]);
                // Combines the angle fade stored in the corner with the decal's fade at the end of
                // its life.
                color.ModulateAlpha(alpha);
                chunk.AddPosition(position);
                chunk.AddColor(color.GetABGR());
                chunk.AddTexCoord(tri->m_texCoords[k]);
                chunk.AddTangent(tangent);
                chunk.AddNormal(normal);
                chunk.AddBinormal(binormal);
            }
    }
    chunk.End();
    setState(true);
    chunk.Draw(dc);
}
