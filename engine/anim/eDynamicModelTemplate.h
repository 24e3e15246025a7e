#pragma once
// The read-only description from which dynamic models are made: the
// skeletal mesh, the skins, the blend-node configurations whose weights
// scripts set, one look-at template per look-at record of the mesh, one IK
// template per IK control, the template of the model's main physics
// controller and those of its further controllers. From the mesh and these
// it derives the node-controller list: one entry per node that a look-at, an
// IK chain, a physics collider or a vehicle support drives, sorted by the
// node's position in the mesh's node order.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "engine/anim/eNodeControllerInfo.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/geom/eDynamicGeomTemplate.h"

class eAnimationBlendNodeConfig;
class eDynamicMesh;
class eMesh;
class eSkin;

class eDynamicModelTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eDynamicModelTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 20;
    static constexpr unsigned kNewestVersion = 37;
    // What one derivation of the node-controller list holds at most.
    static constexpr int kMaxNodeControllers = 1024;
    // Node indices the node-order table covers.
    static constexpr int kMaxPositionNodes = 126;
    // Collider mesh states searched after -1 (every state).
    static constexpr int kMaxSearchedMeshState = 9;
    // A model keeps the index of its current controller in 8 signed bits.
    static constexpr int kMaxPhysicsControllerTemplates = 127;

    explicit eDynamicModelTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    // Deletes the main controller template, then the owned lists.
    ~eDynamicModelTemplate() override;

    // The template block, versions 20 to 37, field by field as each version
    // stores them (fields a version does not store keep their values); then
    // Reset. A version outside that range, a failing geom-template block,
    // data that ends first or breaks, a count the block cannot hold, or more
    // than 127 physics-controller templates passes over the block with the
    // template as it was (no Reset) and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Fits the template to its mesh: makes a keyframed main controller
    // template when there is none; without a mesh (or one that is no
    // skeletal mesh) empties the look-at and IK lists and stops; stops for a
    // mesh whose load failed; else sizes the look-at list to the mesh's
    // look-ats (each named after its record), the IK list to its IK controls
    // (empty slots get a new template; each looks up its internal target
    // node) and rebuilds the node-controller list.
    void Reset(cMemPool* pool, bool) override;
    // The cObject part and every field; the lists as copies owned by this
    // template, the main controller template as a copy of its own.
    void AssignCopy(const cBase* source) override;
    // The cObject part, then the mesh, skins, blend-node configurations and
    // the look-at, IK and physics-controller templates.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    const cType* GetInstanceType() const override;

    // Rebuilds the node-controller list for the mesh: IK chain joints,
    // look-ats, physics colliders by mesh state and mesh-animated vehicle
    // supports, at most 1024 (later ones are dropped), sorted by node-order
    // position. A node outside the node-order table adds nothing.
    void InitializeNodeControllers(const eDynamicMesh* mesh);

    const cHandleT<eMesh>& GetMesh() const { return m_mesh; }
    void SetMesh(cHandleT<eMesh> mesh) { m_mesh = mesh; }
    // The mesh when it resolves to a skeletal mesh, else null.
    const eDynamicMesh* GetDynamicMesh() const;

    // Entry i configures the look-at of the mesh's look-at record i (owned).
    const cBaseArrayT<eDynamicModelLookAtTemplate>& GetLookAtTemplates() const { return m_lookAtTemplates; }
    cBaseArrayT<eDynamicModelLookAtTemplate>& GetLookAtTemplates() { return m_lookAtTemplates; }
    // Entry i configures the IK controller of the mesh's IK control i
    // (owned).
    const cBaseArrayT<eDynamicModelIkTemplate>& GetIkTemplates() const { return m_ikTemplates; }
    cBaseArrayT<eDynamicModelIkTemplate>& GetIkTemplates() { return m_ikTemplates; }
    // The model's further physics controllers, one per entry (owned).
    const cBaseArrayT<ePhysicsControllerTemplate>& GetPhysicsControllerTemplates() const
    {
        return m_physicsControllerTemplates;
    }
    cBaseArrayT<ePhysicsControllerTemplate>& GetPhysicsControllerTemplates() { return m_physicsControllerTemplates; }
    // The template of the controller that owns the model's bodies by
    // default (owned).
    const ePhysicsControllerTemplate* GetMainControllerTemplate() const { return m_pMainControllerTemplate; }
    // Takes ownership of t (deleting the one held before).
    void SetMainControllerTemplate(ePhysicsControllerTemplate* t);
    const cArray<eNodeControllerInfo>& GetNodeControllers() const { return m_nodeControllers; }

    cArray<cHandleT<eSkin>> m_skins;
    // Stored by the file but used by nothing: a value of versions 20 to 26,
    // one of every version, and another of versions 20 to 26.
    float m_fOldValueA = 1000.0f;
    float m_fStoredValue = 0.0f;
    float m_fOldValueB = 3.0f;
    // The model has this many animation layers beyond the first.
    int32_t m_extraAnimationLayers = 0;
    // Decals project nothing onto the model's colliders.
    bool m_bNoDecals = false;
    // The model adds cull flag 0x10 to its material set's.
    bool m_bExtraCullFlag = true;
    // The model updates its ambient lighting when it moves.
    bool m_bUpdateAmbient = false;
    // The most impulse one contact of the models' bodies takes in a step
    // (negative: no limit).
    float m_maxContactImpulse = -1.0f;
    // The model keeps one blend-node state list per entry.
    cArray<cHandleT<eAnimationBlendNodeConfig>> m_blendNodeConfigs;

private:
    // Moves what a successful read gathered in scratch into this template.
    void TakeReadFields(eDynamicModelTemplate& scratch, unsigned version);

    cHandleT<eMesh> m_mesh;
    cBaseArrayT<eDynamicModelLookAtTemplate> m_lookAtTemplates{this};
    cBaseArrayT<eDynamicModelIkTemplate> m_ikTemplates{this};
    cBaseArrayT<ePhysicsControllerTemplate> m_physicsControllerTemplates{this};
    ePhysicsControllerTemplate* m_pMainControllerTemplate = nullptr;
    cArray<eNodeControllerInfo> m_nodeControllers;
};
