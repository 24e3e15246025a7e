/*
 * Loads a dynamic model's template and fits it to its mesh. Read gathers the block in a scratch
 * template, TakeReadFields swaps the result in, and Reset then sizes the look-at and IK lists to
 * the mesh's records, names them and has InitializeNodeControllers derive the node controller
 * list. That list is not stored: it records which IK joint, look-at, collider or vehicle support
 * acts on which node, by position in the mesh's node order. The main controller template is a raw
 * pointer owned by this object, so each path that replaces it must delete or hand over the old one
 * exactly once.
 */
#include "engine/anim/eDynamicModelTemplate.h"

#include "core/cReadBlock.h"
#include "core/cSort.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/geom/eMesh.h"
#include "engine/material/eSkin.h"

C_REFLECTED_TYPE(eDynamicModelTemplate, "Dynamic Model Template", 0x2C, &eDynamicModelTemplate::New, nullptr, nullptr,
                 0)

namespace
{
// A stored name takes at least its count, length and checksum.
constexpr unsigned kMinStoredName = 8;

// Reads one stored field that the template does not keep.
template <class T>
bool Ignore(cReadBlock& block)
{
    // T must have the width of the stored field, or the reads that follow start at the wrong
    // place.
    T value{};
    return block.Read(value);
}

// Passes over a u32 count of stored names.
bool IgnoreNames(cReadBlock& block)
{
    // The count is checked against the room left in the block before the loop: 1000 names need at
    // least 8000 bytes, so a damaged count fails here at once.
    uint32_t count = 0;
    if (!block.Read(count) || !block.CanHold(count, kMinStoredName))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Names vary in length, so each must be read to find where the next field starts.
        cName name;
        if (!name.Read(block))
            return false;
    }
    return true;
}

// Gives every element of a list the template as owner.
void Adopt(cBaseArray& list, cBase* owner)
{
    // Needed after a list is swapped out of the scratch template, so that no element still has
    // that template as its owner once it is deleted. Null entries are passed over.
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i])
            list[i]->SetOwner(owner);
}
} // namespace

eDynamicModelTemplate::~eDynamicModelTemplate()
{
    delete m_pMainControllerTemplate;
    m_pMainControllerTemplate = nullptr;
}

const cType* eDynamicModelTemplate::GetInstanceType() const
{
    return eDynamicModel::Type();
}

// The handle can also resolve to a mesh of another type. That gives null, just like no mesh, and
// Reset then empties the look-at and IK lists.
const eDynamicMesh* eDynamicModelTemplate::GetDynamicMesh() const
{
    const eMesh* mesh = m_mesh.Get();
    return mesh && mesh->IsA(eDynamicMesh::Type()) ? static_cast<const eDynamicMesh*>(mesh) : nullptr;
}

// Takes ownership of t and deletes the template it replaces. Setting the present one again must do
// nothing, since it would otherwise be deleted and then kept. Null is allowed and leaves none
// until Reset makes a default.
void eDynamicModelTemplate::SetMainControllerTemplate(ePhysicsControllerTemplate* t)
{
    if (t == m_pMainControllerTemplate)
        return;
    delete m_pMainControllerTemplate;
    m_pMainControllerTemplate = t;
    if (t)
        t->SetOwner(this);
}

bool eDynamicModelTemplate::Read(cFile& file, cMemPool* pool)
{
    // The block's fields are gathered in a scratch template of the same pool
    // (so stored references resolve through the same factory) and taken
    // over only when the whole block reads; a failure leaves this template
    // as it was. Only the stored-object part is read in place, and put back.
    const cName name = m_name;
    const unsigned flags = GetFlags();
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    const bool versionKnown = version >= kOldestVersion && version <= kNewestVersion;
    // The version is tested first, so the base class reads nothing from a block of an unknown
    // version.
    if (!versionKnown || !eDynamicGeomTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // If no scratch template can be made, ok is false and the read ends on the same failure path
    // as a short block.
    auto* scratch = static_cast<eDynamicModelTemplate*>(Type()->New(cMemPool::GetPoolFromPtr(this), this));
    bool ok = scratch != nullptr;
    if (ok)
    {
        eDynamicModelTemplate& s = *scratch;
        // The stored main template is read over a copy of the present one.
        if (m_pMainControllerTemplate)
        {
            // The copy takes the changes of the stored data, so the present main template stays
            // untouched if a later field fails. A copy of an unexpected type is deleted here
            // because nothing else would own it.
            cBase* copy = m_pMainControllerTemplate->Copy(pool, scratch);
            s.m_pMainControllerTemplate = copy && copy->IsA(ePhysicsControllerTemplate::Type())
                                              ? static_cast<ePhysicsControllerTemplate*>(copy)
                                              : nullptr;
            if (copy && !s.m_pMainControllerTemplate)
                delete copy;
        }
        // These fields are stored only by some versions, yet TakeReadFields assigns them for every
        // version. They start with the present values so that, for example, a version 30 block,
        // which has no ambient flag, does not reset it.
        s.m_fOldValueA = m_fOldValueA;
        s.m_fOldValueB = m_fOldValueB;
        s.m_bNoDecals = m_bNoDecals;
        s.m_bExtraCullFlag = m_bExtraCullFlag;
        s.m_bUpdateAmbient = m_bUpdateAmbient;
        s.m_maxContactImpulse = m_maxContactImpulse;

        // From here the order of reads is the stored layout, and dropped fields must still be
        // consumed to keep the later ones in place. A version 33 block, for example, has an
        // ignored byte after the skins, two after the main controller template and one after the
        // cull flag, then the contact impulse and the IK templates, and ends there.
        ok = block.Read(s.m_mesh) && block.Read(s.m_skins);
        if (ok && version <= 34)
            ok = Ignore<uint8_t>(block);
        if (ok && version <= 26)
            ok = block.Read(s.m_fOldValueA);
        ok = ok && block.Read(s.m_extraAnimationLayers) && s.m_lookAtTemplates.Read(block);
        if (ok && version <= 29)
            ok = IgnoreNames(block);
        if (ok && version <= 21)
            ok = Ignore<uint8_t>(block);
        ok = ok && block.Read(s.m_fStoredValue) && s.m_physicsControllerTemplates.Read(block);
        // The model keeps its current controller's index in 8 signed bits.
        ok = ok && s.m_physicsControllerTemplates.GetSize() <= kMaxPhysicsControllerTemplates;
        if (ok && version <= 26)
            ok = block.Read(s.m_fOldValueB);
        ok = ok && block.ReadBase(pool, scratch, s.m_pMainControllerTemplate);
        if (ok && version <= 36)
            ok = Ignore<uint8_t>(block);
        if (ok && version >= 21 && version <= 34)
            ok = Ignore<uint8_t>(block);
        if (ok && version >= 23)
            ok = block.Read(s.m_bNoDecals);
        if (ok && version >= 24)
            ok = block.Read(s.m_bExtraCullFlag);
        if (ok && version >= 31 && version <= 34)
            ok = Ignore<uint8_t>(block);
        if (ok && version >= 25)
            ok = block.Read(s.m_maxContactImpulse);
        if (ok && version >= 26 && version <= 32)
            ok = Ignore<uint32_t>(block);
        if (ok && version >= 29)
            ok = s.m_ikTemplates.Read(block);
        if (ok && version >= 30 && version <= 31)
            ok = Ignore<uint32_t>(block);
        if (ok && version >= 34)
            ok = block.Read(s.m_blendNodeConfigs);
        if (ok && version >= 36)
            ok = block.Read(s.m_bUpdateAmbient);
        // The first change to this template's own fields, made when no read is left that could
        // fail.
        if (ok)
            TakeReadFields(s, version);
    }
    // Frees the replaced lists and main template after a success, or whatever had been read so far
    // after a failure.
    delete scratch;
    if (!ok)
    {
        block.Skip();
        m_name = name;
        SetFlags(flags);
        return false;
    }
    // Runs on the fields just taken over, since list sizes, names and node controllers follow from
    // the new mesh.
    Reset(pool, false);
    return true;
}

// Moves the fields of a completely read scratch template into this one. Lists are swapped, not
// copied, so each element keeps exactly one holder and the old ones leave with the scratch
// template.
void eDynamicModelTemplate::TakeReadFields(eDynamicModelTemplate& s, unsigned version)
{
    m_mesh = s.m_mesh;
    m_skins.Swap(s.m_skins);
    m_fOldValueA = s.m_fOldValueA;
    m_fStoredValue = s.m_fStoredValue;
    m_fOldValueB = s.m_fOldValueB;
    m_extraAnimationLayers = s.m_extraAnimationLayers;
    m_lookAtTemplates.Swap(s.m_lookAtTemplates);
    Adopt(m_lookAtTemplates, this);
    m_physicsControllerTemplates.Swap(s.m_physicsControllerTemplates);
    Adopt(m_physicsControllerTemplates, this);
    // After the swap each template again holds one pointer of its own, so the scratch template's
    // destructor deletes the old main template and not the new one.
    std::swap(m_pMainControllerTemplate, s.m_pMainControllerTemplate);
    if (m_pMainControllerTemplate)
        m_pMainControllerTemplate->SetOwner(this);
    m_bNoDecals = s.m_bNoDecals;
    m_bExtraCullFlag = s.m_bExtraCullFlag;
    m_maxContactImpulse = s.m_maxContactImpulse;
    // An older block has no IK list, so the scratch list was never read; swapping it in would
    // throw away the present entries. The same holds for the blend node configs below.
    if (version >= 29)
    {
        m_ikTemplates.Swap(s.m_ikTemplates);
        Adopt(m_ikTemplates, this);
    }
    // These are handles and not owned elements, so no owner has to be set.
    if (version >= 34)
        m_blendNodeConfigs.Swap(s.m_blendNodeConfigs);
    m_bUpdateAmbient = s.m_bUpdateAmbient;
    // The scratch template now holds the replaced lists and main template,
    // which go with it.
}

void eDynamicModelTemplate::Reset(cMemPool* pool, bool)
{
    // Comes before the mesh tests, so a template without a usable mesh gets its default main
    // controller too.
    if (!m_pMainControllerTemplate)
    {
        cBase* made = eKeyframedControllerTemplate::New(pool, this);
        m_pMainControllerTemplate = static_cast<ePhysicsControllerTemplate*>(made);
    }

    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
    {
        m_lookAtTemplates.SetSize(0);
        m_ikTemplates.SetSize(0);
        return;
    }
    // The record counts of a mesh that failed to load say nothing about the stored settings, so
    // the lists are not cut to them.
    if (mesh->DidLoadFail())
        return;

    // Templates and mesh records are paired by index alone: entry i serves look-at i, and entries
    // beyond the mesh's count are dropped. A null entry is left null here.
    m_lookAtTemplates.SetSize(mesh->m_lookAts.GetSize());
    for (int i = 0; i < m_lookAtTemplates.GetSize() && i < mesh->m_lookAts.GetSize(); ++i)
        if (eDynamicModelLookAtTemplate* t = m_lookAtTemplates[i])
            t->m_name = mesh->m_lookAts[i].m_name;

    m_ikTemplates.SetSize(mesh->m_ikControls.GetSize());
    for (int j = 0; j < m_ikTemplates.GetSize() && j < mesh->m_ikControls.GetSize(); ++j)
    {
        // Unlike a look-at, an IK control without a template gets one with default settings. With
        // two stored templates and three controls, a null third slot is filled here; if that fails
        // it stays null, so users of the list must test for it.
        if (!m_ikTemplates[j])
        {
            cBase* made = eDynamicModelIkTemplate::New(pool, this);
            if (!made)
                continue;
            m_ikTemplates.Set(j, static_cast<eDynamicModelIkTemplate*>(made));
        }
        eDynamicModelIkTemplate* t = m_ikTemplates[j];
        t->RefreshPropertyNames(mesh, j);
        // Looked up by name on each Reset, because a node's index can differ from mesh to mesh.
        t->m_internalTargetNode = mesh->GetNodeIndex(t->m_internalTargetNodeName, 0);
    }

    // Rebuilt each time, since its entries hold positions and indices that are valid for this mesh
    // only.
    InitializeNodeControllers(mesh);
}

namespace
{
// The work list of one derivation: entries past the limit are dropped, and
// so is an entry whose node has no node-order position.
class NodeControllerList
{
public:
    // Inverts the node order, so that Add finds a node's position without a search. The order 2,
    // 0, 1 gives node 2 position 0, node 0 position 1 and node 1 position 2; nodes that are not
    // listed keep -1.
    explicit NodeControllerList(const eDynamicMesh& mesh)
    {
        for (int& p : m_positions)
            p = -1;
        const int n = mesh.m_nodeOrder.GetSize();
        for (int i = 0; i < n; ++i)
        {
            const int node = mesh.m_nodeOrder[i];
            if (node >= 0 && node < eDynamicModelTemplate::kMaxPositionNodes)
                m_positions[node] = i;
        }
    }

    // The range of node is tested before it indexes m_positions, so callers may pass -1 for a
    // missing node. The entry keeps the node's position in the order, not the node index.
    void Add(int node, int controller, int meshState, int subIndex, int partIndex, int type)
    {
        if (m_count >= eDynamicModelTemplate::kMaxNodeControllers || node < 0 ||
            node >= eDynamicModelTemplate::kMaxPositionNodes || m_positions[node] < 0)
            return;
        m_entries[m_count++] = eNodeControllerInfo(m_positions[node], controller, meshState, subIndex, partIndex, type);
    }

    eNodeControllerInfo* Entries() { return m_entries; }
    int Count() const { return m_count; }

private:
    int m_positions[eDynamicModelTemplate::kMaxPositionNodes];
    eNodeControllerInfo m_entries[eDynamicModelTemplate::kMaxNodeControllers];
    int m_count = 0;
};

// Gives -1 for an index out of range or an empty slot, which Add then drops.
int ColliderNode(const eDynamicMesh& mesh, int collider)
{
    if (collider < 0 || collider >= mesh.m_colliders.GetSize() || !mesh.m_colliders[collider])
        return -1;
    return mesh.m_colliders[collider]->m_nodeIndex;
}

// The colliders of a simulated controller's configs, mesh state by mesh
// state: -1 (every state), then 0, 1, ... while a state matches something.
void AddColliders(NodeControllerList& list, const eDynamicMesh& mesh, const ePhysicsControllerTemplate& t, int k)
{
    const int colliders = mesh.m_colliders.GetSize();
    // Only states from 0 up can end the search, so a mesh with nothing in state -1 is still
    // searched. States must follow on without a gap: with colliders in states 0, 1 and 3, the
    // search stops at 2 and never reaches 3.
    for (int state = -1; state <= eDynamicModelTemplate::kMaxSearchedMeshState; ++state)
    {
        // Numbers the matches of one state across all configs, and also tells whether the state
        // matched anything. It advances even when Add drops the entry, so a missing node does not
        // renumber the parts after it.
        int part = 0;
        for (int b = 0; b < t.GetNumConfigs(); ++b)
        {
            const ePhysicsControllerConfig* config = t.GetConfig(b);
            if (!config)
                continue;
            for (int c = 0; c < colliders; ++c)
            {
                // A collider belongs to a config when their names are equal, so one config can
                // gather several colliders.
                const eShape* shape = mesh.m_colliders[c];
                if (!shape || shape->m_meshState != state || !(shape->m_name == config->m_name))
                    continue;
                if (shape->IsA(eConstrainedShape::Type()))
                {
                    // A constrained shape stands for the colliders it lists: each listed one gets
                    // an entry at its own node, and the shape's own node is not used. An empty
                    // list adds nothing and does not count as a match.
                    const cArray<int32_t>& parts = static_cast<const eConstrainedShape*>(shape)->m_meshShapeIndices;
                    for (int g = 0; g < parts.GetSize(); ++g)
                        list.Add(ColliderNode(mesh, parts[g]), k, state, b, part++,
                                 eNodeControllerInfo::kPhysicsCollider);
                }
                else
                {
                    list.Add(shape->m_nodeIndex, k, state, b, part++, eNodeControllerInfo::kPhysicsCollider);
                }
            }
        }
        if (part == 0 && state >= 0)
            break;
    }
}

void AddSupports(NodeControllerList& list, const eDynamicMesh& mesh, const ePhysicsControllerTemplate& t, int k)
{
    for (int l = 0; l < t.GetNumConfigs(); ++l)
    {
        const ePhysicsControllerConfig* config = t.GetConfig(l);
        if (!config || !config->IsA(eGroundVehicleControllerConfig::Type()))
            continue;
        const auto& supports = static_cast<const eGroundVehicleControllerConfig*>(config)->m_supports;
        for (int m = 0; m < supports.GetSize(); ++m)
        {
            const eGroundVehicleSupportConfig* support = supports[m];
            // Only a support that uses mesh animation takes control of a node. Its entry holds the
            // config index l and the support's index m within that config, which together lead
            // back to it.
            if (!support || !support->UsesMeshAnimation())
                continue;
            const int node = mesh.GetNodeIndex(support->m_wheelNodeName, 0);
            if (node >= 0)
                list.Add(node, k, -1, l, m, eNodeControllerInfo::kVehicleSupport);
        }
    }
}
} // namespace

void eDynamicModelTemplate::InitializeNodeControllers(const eDynamicMesh* mesh)
{
    if (!mesh)
        return;
    // A fixed work list on the stack (about 24 KB), copied at the end into
    // an array of exactly the size needed.
    NodeControllerList list(*mesh);

    // The order of these loops decides what is lost when the work list is full: IK joints go in
    // first, then look-ats, then the colliders and supports of the physics controllers.
    for (int k = 0; k < mesh->m_ikControls.GetSize(); ++k)
    {
        const cArray<int32_t>& chain = mesh->m_ikControls[k].m_chainNodes;
        for (int l = 0; l < chain.GetSize(); ++l)
            list.Add(chain[l], k, -1, l, 0, eNodeControllerInfo::kIkJoint);
    }
    for (int j = 0; j < mesh->m_lookAts.GetSize(); ++j)
        list.Add(mesh->m_lookAts[j].m_node, j, -1, 0, 0, eNodeControllerInfo::kLookAt);
    // The index k is the controller's slot in the list, so null slots are skipped without being
    // closed up. The two type tests are independent, and a template that passes both adds its
    // colliders as well as its supports.
    for (int k = 0; k < m_physicsControllerTemplates.GetSize(); ++k)
    {
        const ePhysicsControllerTemplate* t = m_physicsControllerTemplates[k];
        if (!t)
            continue;
        if (t->IsA(eSimulatedControllerTemplate::Type()))
            AddColliders(list, *mesh, *t, k);
        if (t->IsA(eGroundVehicleControllerTemplate::Type()))
            AddSupports(list, *mesh, *t, k);
    }

    // Sorting waits until every source has added its entries, and covers only the filled part of
    // the array.
    cSort(list.Entries(), static_cast<unsigned>(list.Count()), eCompareNodeControllerOrder());
    m_nodeControllers.SetSize(list.Count());
    // The copy is bounded by the size the array really has, in case SetSize gave fewer elements
    // than asked for.
    const int n = m_nodeControllers.GetSize() < list.Count() ? m_nodeControllers.GetSize() : list.Count();
    for (int i = 0; i < n; ++i)
        m_nodeControllers[i] = list.Entries()[i];
}

// A null source, this object itself or an object of another type changes nothing.
void eDynamicModelTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eDynamicGeomTemplate::AssignCopy(source);
    const auto* other = static_cast<const eDynamicModelTemplate*>(source);
    m_mesh = other->m_mesh;
    m_skins = other->m_skins;
    m_fOldValueA = other->m_fOldValueA;
    m_fStoredValue = other->m_fStoredValue;
    m_fOldValueB = other->m_fOldValueB;
    m_extraAnimationLayers = other->m_extraAnimationLayers;
    m_bNoDecals = other->m_bNoDecals;
    m_bExtraCullFlag = other->m_bExtraCullFlag;
    m_bUpdateAmbient = other->m_bUpdateAmbient;
    m_maxContactImpulse = other->m_maxContactImpulse;
    m_blendNodeConfigs = other->m_blendNodeConfigs;
    m_lookAtTemplates = other->m_lookAtTemplates;
    m_ikTemplates = other->m_ikTemplates;
    m_physicsControllerTemplates = other->m_physicsControllerTemplates;
    // Each template owns its own main controller template, so each deletes
    // only its own.
    ePhysicsControllerTemplate* main = nullptr;
    if (other->m_pMainControllerTemplate)
    {
        // The copy is made in this template's pool with this template as owner. If it is missing
        // or of the wrong type, main stays null, and SetMainControllerTemplate still deletes the
        // old one.
        cBase* copy = other->m_pMainControllerTemplate->Copy(cMemPool::GetPoolFromPtr(this), this);
        if (copy && copy->IsA(ePhysicsControllerTemplate::Type()))
            main = static_cast<ePhysicsControllerTemplate*>(copy);
        else
            delete copy;
    }
    SetMainControllerTemplate(main);
    // The entries describe the source's mesh, which this template now shares, so they hold without
    // a Reset.
    m_nodeControllers = other->m_nodeControllers;
}

void eDynamicModelTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                            unsigned pass)
{
    // The base class gets the from it was called with; the calls below name this template as the
    // referrer. Handles are resolved first, while list elements are passed as they are. The node
    // controller entries are built from plain numbers and have nothing to visit.
    eDynamicGeomTemplate::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_mesh.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_skins.GetSize(); ++i)
        cObject::VisitReference(m_skins[i].Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_blendNodeConfigs.GetSize(); ++i)
        cObject::VisitReference(m_blendNodeConfigs[i].Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_lookAtTemplates.GetSize(); ++i)
        cObject::VisitReference(m_lookAtTemplates[i], mark, this, callback, user, pass);
    for (int i = 0; i < m_ikTemplates.GetSize(); ++i)
        cObject::VisitReference(m_ikTemplates[i], mark, this, callback, user, pass);
    for (int i = 0; i < m_physicsControllerTemplates.GetSize(); ++i)
        cObject::VisitReference(m_physicsControllerTemplates[i], mark, this, callback, user, pass);
}
