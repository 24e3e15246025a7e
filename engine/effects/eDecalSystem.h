#pragma once
// The world's decal system: the one geom that holds the decals projected
// onto the world's models. The renderer configuration owns it; the map's
// update ages it with the scaled step, script actions spawn decals, and
// models drop the decals that lie on them when they are destroyed, hidden or
// change meshes (Invalidate).
//
// A decal is the set of triangles a cube centred on the decal's frame cuts
// out of one triangle list of a model's collision mesh, stored in the model's
// (or, for a skinned model, its collider's) local space with texture
// coordinates made once, at spawn. Decals are grouped in up to 16 lists, one
// per sprite, each drawn as one vertex chunk. Decal and triangle records come
// from the global effects pool (eParticleBin).
//
// The main thread changes the lists while the render thread may be drawing
// the previous frame from them: every operation that changes or reads the
// lists across threads holds the system's stripe of the striped geom locks
// (eGeomLock): spawning, ageing, invalidation, culling, drawing, and the
// deletion of every list by DestroyAllDecals and Reset.
//
// A decal keeps a raw pointer to the geom it lies on. That stays safe only
// because every teardown of a model (destruction, hiding, a change of
// meshes) calls Invalidate first.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/effects/eDecal.h"
#include "engine/geom/eGeom.h"
#include "engine/sprite/eSprite.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mVec2.h"

#include <cstdint>

class eMeshShape;

// The decals of one sprite.
class eDecalList
{
public:
    // Free: the sprite resolves to no object and the ring is empty.
    bool IsFree() const { return m_pFirst == nullptr && m_sprite.Get() == nullptr; }

    cHandleT<eSprite> m_sprite;
    // Decals in the ring.
    int32_t m_nCount = 0;
    // The oldest decal; the ring is circular and doubly linked in order of
    // creation, so its predecessor is the newest. Null when empty.
    eDecal* m_pFirst = nullptr;
};

class eDecalSystem : public eGeom
{
    C_REFLECTED_CLASS(eDecalSystem, eGeom)
public:
    static constexpr unsigned kVersion = 1;
    static constexpr int kNumLists = 16;
    // Room of the clipping buffers; a triangle cut by the six faces of the
    // cube has at most nine corners.
    static constexpr int kMaxClipVertices = 32;
    // Geometry kinds of SpawnDecal.
    static constexpr unsigned kKindStatic = 0x1;
    static constexpr unsigned kKindDynamic = 0x2;
    // Sort flag of the draw records: drawn among the blended.
    static constexpr uint16_t kDecalSortFlags = 0x800;
    // Chunk components: position, texture coordinate, colour, normal,
    // tangent and binormal.
    static constexpr unsigned kDecalVertexComponents = 0x3F;

    // Sixteen free lists, no decals, cull flags 1 and geom flag 0x1000. The
    // triangle limit and the decal life come with Reset.
    explicit eDecalSystem(cBase* owner = nullptr);
    // Every list deleted.
    ~eDecalSystem() override;

    // A block of version 1 holding the geom's block; any other version is
    // skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every list deleted (under the lock), the triangle limit and decal life
    // from the engine configuration, then the pending geom state applied.
    // The arguments are not used.
    void Reset(cMemPool* pool, bool deep) override;
    // The geom part and the settings (triangle limit, decal life). The copy
    // gets empty lists of its own: sharing the source's rings would leave
    // both systems emptying and freeing the same records.
    void AssignCopy(const cBase* source) override;

    // Once per cull id: one draw record for each list that has decals and
    // whose sprite, material and material template resolve, with the list's
    // index as the record's tie-break. Decals are never culled one by one.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // Draws the list the record names as one chunk of triangles, each decal
    // in the current frame of what it lies on and faded at its end of life.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    void OnAddedToWorld() override {}
    void OnRemovedFromWorld() override {}

    // Every list deleted, under the lock.
    void DestroyAllDecals();
    // Every decal of the list emptied, unlinked and given back (the decal
    // count lowered for each); then the list's count, sprite and first decal
    // cleared. Takes no lock: the caller holds it or owns the system alone.
    void DeleteDecalList(eDecalList* list);

    // Projects one decal: collision mask of the box query, decal frame
    // (forward is the projection direction), size (edge of the projection
    // cube), random roll, roll in degrees, life, fade time, sprite, angle
    // fade and the geometry kinds (kKindStatic, kKindDynamic). One decal is
    // made per triangle list the cube meets, all in the sprite's list; a
    // spawn that finds no triangle makes nothing.
    void SpawnDecal(unsigned collisionMask, const mOCS& frame, float size, bool randomRoll, float roll,
                    cTimeValue life, cTimeValue fade, cHandleT<eSprite> sprite, bool angleFade, unsigned kinds);
    // A decal record linked at the newest end of the list's ring, not yet
    // counted: a free one, else the oldest decal of the fullest list (the
    // lowest index on ties), whose list is freed when it empties. Null when
    // the pool is empty and no list holds a decal.
    eDecal* AllocateDecal(int listIndex, eDecalList* list);
    // At most one decal on one triangle list of the mesh: list index, list,
    // geom, mesh, triangle-list index, collider index, world projection box,
    // decal frame, geom frame, texture matrix, life, fade and angle fade.
    void GenerateDecal(int listIndex, eDecalList* list, const eGeom* geom, const eMeshShape* mesh, int triList,
                       int colliderIndex, const mFrustum& worldBox, const mOCS& decalFrame, const mOCS& geomFrame,
                       const mMatrix4& texture, cTimeValue life, cTimeValue fade, bool angleFade);
    // Clips one triangle (count 3) in place to the world box, in the
    // geom's local space; positions and normals hold kMaxClipVertices. The
    // count becomes that of the polygon left, below 3 when nothing is.
    void ClipTriangle(const mFrustum& worldBox, const mOCS& geomFrame, mVec3* positions, mVec3* normals,
                      int& count) const;
    // The polygon as a fan of triangles appended to the decal.
    void GenerateDecalTris(eDecal* decal, mVec3* positions, mVec3* normals, int count, bool angleFade,
                           const mOCS& geomFrame, const mOCS& decalFrame, const mMatrix4& texture);
    // The matrix from geom-local positions to texture coordinates (its
    // first two columns): result, decal frame, geom frame, local projection
    // box, sprite corners 1 and 2 and the texture size, in texels.
    static void MakeTextureProjectionMatrix(mMatrix4* out, const mOCS& decalFrame, const mOCS& geomFrame,
                                            const mFrustum& localBox, mVec2 corner1, mVec2 corner2,
                                            mVec2 textureSize);

    // Ages every decal by the step, under the lock: a decal whose positive
    // life is reached goes, and a list whose sprite no longer resolves is
    // deleted whole.
    void Update(cTimeValue step);
    // Removes every decal that lies on the geom, under the lock.
    void Invalidate(const eGeom* geom);

    // The six planes of the world box in the geom's local space.
    static void LocalPlanes(const mFrustum& worldBox, const mOCS& geomFrame, mPlane planes[mFrustum::kPlaneCount]);
    // The six local planes as the clipper reads them (made once for all the
    // triangles of a tri-list): each component of the six in a row of eight
    // (the last two empty planes), and the planes themselves.
    struct alignas(16) ClipPlanes
    {
        float nx[8], ny[8], nz[8], offset[8];
        mPlane planes[mFrustum::kPlaneCount];

        explicit ClipPlanes(const mPlane* localPlanes);
    };
    // The clipping itself, against planes already in local space.
    static void ClipPolygon(const ClipPlanes& planes, mVec3* positions, mVec3* normals, int& count);
    static void ClipPolygon(const mPlane* planes, mVec3* positions, mVec3* normals, int& count)
    {
        ClipPolygon(ClipPlanes(planes), positions, normals, count);
    }

    const eDecalList& GetList(int i) const { return m_lists[i]; }
    int32_t GetDecalCount() const { return m_nDecalCount; }
    int32_t GetTriangleLimit() const { return m_nTriangleLimit; }
    cTimeValue GetDecalLife() const { return m_decalLife; }

private:
    // Unlinks the decal from the list's ring (not counted).
    static void UnlinkDecal(eDecalList* list, eDecal* decal);
    // Empties, unlinks and frees a counted decal; a list left empty is
    // freed.
    void RemoveDecal(eDecalList* list, eDecal* decal);
    void DeleteAllLists();
    // Frees the list when its ring is empty.
    static void ReleaseEmptyList(eDecalList* list);

    eDecalList m_lists[kNumLists];
    int32_t m_nDecalCount = 0;
    int32_t m_nTriangleLimit = 0;
    cTimeValue m_decalLife;
};
