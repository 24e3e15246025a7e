/*
 * Reads, copies and visits the header that stored meshes share. Read keeps a snapshot of the
 * fields it may write, reads them in an order that depends on the version, and puts the snapshot
 * back if a step fails. The attached object is owned and goes through SetAttachedObject, while the
 * collision shape is only pointed at.
 */
#include "engine/geom/eMesh.h"

#include "core/cMemPool.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eMesh, "Mesh", 0x0E, &eMesh::New, "Meshes", "msh", 1)

namespace
{
constexpr uint32_t kLODBlockVersion = 1;
// Stored-object flag that meshes stored before the LOD block must not carry.
constexpr unsigned kFlagClearedBeforeLOD = 0x20;
} // namespace

// A field added to Read must be added here and in RestoreTo, or a failed read would leave it
// changed. Fields that Read does not write, such as the bounding sphere, are not held.
eMesh::sStoredFields::sStoredFields(const eMesh& mesh)
    : objectName(mesh.cNamed::m_name), objectFlags(mesh.GetFlags()), materialGroups(mesh.m_nMaterialGroups),
      radius(mesh.m_fRadius), centredVolume(mesh.m_bCentredVolume), positionScale(mesh.m_fPositionScale),
      skinnedOutputScale(mesh.m_fSkinnedOutputScale), headerA(mesh.m_fHeaderA), headerB(mesh.m_nHeaderB),
      headerC(mesh.m_nHeaderC), colorMode(mesh.m_eColorMode), meshId(mesh.m_nMeshId), name(mesh.m_name),
      lodValue(mesh.m_fLODValue), lodScale(mesh.m_fLODScale), ownLODDistances(mesh.m_bOwnLODDistances),
      lodDistances(mesh.m_lodDistances), lodFlag(mesh.m_bLODFlag), lodWord(mesh.m_nLODWord)
{
}

void eMesh::sStoredFields::RestoreTo(eMesh& mesh)
{
    // Qualified because the mesh has an m_name of its own, which hides the object's name.
    mesh.cNamed::m_name = objectName;
    mesh.SetFlags(objectFlags);
    mesh.m_nMaterialGroups = materialGroups;
    mesh.m_fRadius = radius;
    mesh.m_bCentredVolume = centredVolume;
    mesh.m_fPositionScale = positionScale;
    mesh.m_fSkinnedOutputScale = skinnedOutputScale;
    mesh.m_fHeaderA = headerA;
    mesh.m_nHeaderB = headerB;
    mesh.m_nHeaderC = headerC;
    mesh.m_eColorMode = colorMode;
    mesh.m_nMeshId = meshId;
    mesh.m_name = name;
    mesh.m_fLODValue = lodValue;
    mesh.m_fLODScale = lodScale;
    mesh.m_bOwnLODDistances = ownLODDistances;
    // The swap leaves the mesh's part-read distances in the snapshot, so a snapshot can restore
    // only once.
    mesh.m_lodDistances.Swap(lodDistances);
    mesh.m_bLODFlag = lodFlag;
    mesh.m_nLODWord = lodWord;
}

eMesh::eMesh(cBase* owner) : cObject(owner), m_nMeshId(cIRand()), m_boundingSphere(mVec3(0.0f, 0.0f, 0.0f), -1.0f)
{
    m_lodDistances.SetSize(kDefaultLODLevels, 1.0f);
}

eMesh::~eMesh() { SetAttachedObject(nullptr); }

void eMesh::SetAttachedObject(cBase* object)
{
    // Setting the object already held must do nothing, as the delete below would destroy it.
    if (object == m_pAttached)
        return;
    delete m_pAttached;
    m_pAttached = object;
}

bool eMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    sStoredFields before(*this);
    bool ok = cObject::Read(file, pool) && block.Read(m_nMaterialGroups) && block.Read(m_fRadius);
    if (ok && version >= 11)
        ok = block.Read(m_bCentredVolume);
    ok = ok && block.Read(m_fPositionScale) && block.Read(m_fSkinnedOutputScale);
    // Version 6 stores none of these. Versions 7 to 9 store one word that serves as both B and C:
    // a version 9 block holding 5 gives B = 5 and C = 5. From version 10 each has its own word.
    if (ok && version >= 7)
    {
        ok = block.Read(m_fHeaderA);
        if (version >= 10)
            ok = ok && block.Read(m_nHeaderB) && block.Read(m_nHeaderC);
        else if (ok && (ok = block.Read(m_nHeaderB)))
            m_nHeaderC = m_nHeaderB;
    }
    if (ok && version >= 13)
        ok = block.ReadEnum(m_eColorMode);
    // Blocks of version 6 or 7 hold no id, so the fixed one replaces the random id from the
    // constructor.
    if (version >= 8)
        ok = ok && block.Read(m_nMeshId);
    else
        m_nMeshId = kOldMeshId;
    if (ok && version >= 9)
        ok = block.Read(m_name);
    // This must follow the stored-object read, which brings in the flags.
    if (version < 12)
        ClearFlags(kFlagClearedBeforeLOD);
    else if (ok)
        ok = ReadLODBlock(block);
    block.Skip();
    if (!ok)
        before.RestoreTo(*this);
    return ok;
}

// The level-of-detail values sit in a nested block with its own version. Fields written before a
// failure are put back by Read's snapshot.
bool eMesh::ReadLODBlock(cReadBlock& outer)
{
    cReadBlock block(outer.GetFile(), kLODBlockVersion, true);
    if (!block.IsVersionKnown(kLODBlockVersion))
    {
        block.Skip();
        return false;
    }
    const bool ok = block.Read(m_fLODValue) && block.Read(m_fLODScale) && block.Read(m_bOwnLODDistances) &&
                    block.Read(m_lodDistances) && block.Read(m_bLODFlag) && block.Read(m_nLODWord);
    block.Skip();
    return ok;
}

eMesh& eMesh::operator=(const eMesh& source)
{
    if (&source == this)
        return *this;
    // Qualified on purpose: the virtual call would reach eMesh::AssignCopy, which calls this
    // operator again without end.
    cObject::AssignCopy(&source);
    m_bCentredVolume = source.m_bCentredVolume;
    m_fHeaderA = source.m_fHeaderA;
    m_nHeaderB = source.m_nHeaderB;
    m_nHeaderC = source.m_nHeaderC;
    m_bInCullType10Views = source.m_bInCullType10Views;
    m_bOutOfCullType08Views = source.m_bOutOfCullType08Views;
    m_name = source.m_name;
    m_nPlatformWord = source.m_nPlatformWord;
    m_fLODScale = source.m_fLODScale;
    m_fLODValue = source.m_fLODValue;
    m_bOwnLODDistances = source.m_bOwnLODDistances;
    m_lodDistances = source.m_lodDistances;
    m_bLODFlag = source.m_bLODFlag;
    m_nLODWord = source.m_nLODWord;
    m_nMaterialGroups = source.m_nMaterialGroups;
    m_fRadius = source.m_fRadius;
    // Each mesh deletes its attached object, so the copy needs one of its own; sharing the pointer
    // would delete it twice.
    SetAttachedObject(source.m_pAttached ? source.m_pAttached->Copy(cMemPool::GetPoolFromPtr(this), this) : nullptr);
    m_eColorMode = source.m_eColorMode;
    m_fPositionScale = source.m_fPositionScale;
    m_fSkinnedOutputScale = source.m_fSkinnedOutputScale;
    m_nMeshId = source.m_nMeshId;
    m_boundingSphere = source.m_boundingSphere;
    // The shape is shared, not copied, so it must outlive both meshes.
    m_pCollisionMeshShape = source.m_pCollisionMeshShape;
    return *this;
}

void eMesh::AssignCopy(const cBase* source)
{
    if (source && source->IsA(eMesh::Type()))
        *this = *static_cast<const eMesh*>(source);
}

void eMesh::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_pAttached, mark, this, callback, user, pass);
}
