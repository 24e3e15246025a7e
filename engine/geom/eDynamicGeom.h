#pragma once
// The base of scene objects that move or hang from something: animated
// models, lights, particle systems, trails, beams, fluids and user-interface
// geometry. Every dynamic geom carries geom flag 0x2000.
//
// Dynamic geoms form trees: a geom hangs from a sub-object (a model's node,
// for instance) of its parent, and its frame is kept relative to that
// sub-object's world frame. Its parent's geom flags pass down to it, and it
// inherits the parent's opacity and, unless it is independent (dynamic-geom
// flag 0x08), its material variables and activation. Detaching, or losing
// the parent, leaves a geom where it was in the world.
//
// Pending work is a word of update bits that Update consumes; the owner's
// update-needed notification is called whenever the word goes from zero to
// non-zero, so an owner schedules a geom once however many bits are raised.
#include "core/cName.h"
#include "core/cTimeValue.h"
#include "engine/geom/eGeom.h"
#include "math/mVec4.h"

#include <cstdint>

class eModelIkState;

class eDynamicGeom : public eGeom
{
    C_REFLECTED_CLASS(eDynamicGeom, eGeom)
public:
    // Update bits of the base (derived classes define 0x02, 0x04 and 0x20 up).
    static constexpr unsigned kUpdateTransform = 0x01;         // the frame relative to the parent changed
    static constexpr unsigned kUpdateOpacity = 0x08;           // the world opacity must be recomputed
    static constexpr unsigned kUpdateMaterialVariables = 0x10; // take the parent's material variables
    static constexpr unsigned kUpdateAll = 0x1F;

    // Dynamic-geom flags.
    static constexpr unsigned kDynamicPositionOnly = 0x04; // follow the parent sub-object's position only
    static constexpr unsigned kDynamicIndependent = 0x08;  // keeps its own activation and material variables

    using tUpdateNeededNotification = void (*)(eDynamicGeom*);

    // What drawing reads of a dynamic geom, written only at the hand-over.
    class eDynamicGeomDrawState
    {
    public:
        mVec4 m_materialVariables = mVec4::Zero();
        float m_fOpacity = 1.0f;
    };

    explicit eDynamicGeom(cBase* owner = nullptr);
    // Leaves the parent, then lets every child go where it stands in the
    // world. The calls made here reach this class's own versions: a derived
    // class whose sub-object frames differ from its own frame lets its
    // children go in its own destructor.
    ~eDynamicGeom() override;

    // A block of version 1 holding the eGeom block.
    bool Read(cFile& file, cMemPool* pool) override;
    // Raises every base update bit (notification rule); the cBase reset is
    // not run.
    void Reset(cMemPool* pool, bool deep) override;

    void SetGeomFlagsOnOff(unsigned on, unsigned off) override;
    void CopyUpdateToDrawState() override;
    // A world frame: becomes the frame relative to the parent's sub-object.
    void ApplyLocalToWorld(const mOCS& frame) override;
    // The world frame from the frame relative to the parent's sub-object.
    void UpdateLocalToWorld() override;

    // Consumes the pending update bits. The base body (which derived
    // classes call) recomputes the world opacity (0x08), takes the parent's
    // material variables (0x10) and queues the geom's copy; the times are
    // not used.
    virtual void Update(cTimeValue step, cTimeValue time);
    // Stores a frame that differs from the one held (position and the
    // basis rows compared), marks the transform dirty and raises 0x01.
    virtual void SetLocalToParent(const mOCS& frame);
    // The sub-object of a name: the base has none (-1).
    virtual int GetSubObjectIndex(const cName& name, int start) const;
    // A sub-object's world frame: the base answers its own world frame
    // (brought up to date first) for any index.
    virtual void GetSubObjectToWorld(int index, mOCS* frame) const;

    // Scene graph. A geom cannot become a child of itself or of one of its
    // descendants: such an AddChild changes nothing.
    void AddChild(eDynamicGeom* child, int subObjectIndex);
    void Detach();
    eDynamicGeom* GetParent() { return m_pParent; }
    const eDynamicGeom* GetParent() const { return m_pParent; }
    // The topmost geom above this one (itself when it has no parent).
    const eDynamicGeom* GetRoot() const;
    int GetAttachedSubIndex() const { return m_nAttachedSubIndex; }
    const mOCS& GetLocalToParent() const { return m_localToParent; }
    // The ring of children, from the first child through the siblings.
    eDynamicGeom* GetFirstChild() const { return m_pFirstChild; }
    eDynamicGeom* GetNextSibling() const { return m_pNextSibling; }
    eDynamicGeom* GetPrevSibling() const { return m_pPrevSibling; }
    // UpdateLocalToWorld on this geom, then on every dirty descendant,
    // parents before children.
    void UpdateLocalToWorldRecurse();

    // Flags and pending updates.
    void SetDynamicGeomFlagsOnOff(unsigned on, unsigned off);
    unsigned GetDynamicGeomFlags() const { return m_nDynamicGeomFlags; }
    uint32_t GetUpdateFlags() const { return m_nUpdateFlags; }
    void DirtyUpdateFlag(unsigned bits);
    // Raises the bits on every descendant that lacks some of them; a
    // descendant that has them all is passed over with its subtree.
    void DirtyChildrenUpdateFlag(unsigned bits);
    // Calls the new notification at once when work is pending.
    void SetUpdateNeededNotification(tUpdateNeededNotification notification);
    tUpdateNeededNotification GetUpdateNeededNotification() const { return m_pUpdateNeededNotification; }

    // Appearance.
    void SetOpacity(float opacity);
    float GetOpacity() const { return m_fOpacity; }
    float GetWorldOpacity() const { return m_fWorldOpacity; }
    void SetMaterialVariables(const mVec4& variables);
    const mVec4& GetMaterialVariables() const { return m_materialVariables; }
    // The opacity drawn (the camera does not matter).
    float GetDrawOpacity(const eCamera&) const { return m_dynamicDrawState.m_fOpacity; }
    const eDynamicGeomDrawState& GetDynamicGeomDrawState() const { return m_dynamicDrawState; }

    // The ring of IK target states that aim at this geom.
    void AddIkTargetState(eModelIkState* state);
    void RemoveIkTargetState(eModelIkState* state);
    eModelIkState* GetIkTargetStates() const { return m_pIkTargetStates; }

protected:
    // The placement and appearance of another dynamic geom (the geom's
    // copy, the frame relative to the parent, dynamic-geom flags, opacities,
    // material variables and the update word). Parent, children, siblings,
    // the attached index, the IK ring and the notification stay this geom's
    // own, so neither geom's rings can be broken by the other leaving them.
    // Derived classes use it in their AssignCopy.
    eDynamicGeom& operator=(const eDynamicGeom& other);

private:
    // The frame this geom hangs from: its parent's sub-object frame, with
    // the identity basis when only the position is followed.
    void GetParentFrame(mOCS* frame) const;
    // Visits the children in ring order (the next one is taken before each
    // visit).
    template <class Visit>
    void ForEachChild(Visit visit) const;
    void UpdateDirtyDescendants();

    eDynamicGeomDrawState m_dynamicDrawState;
    mVec4 m_materialVariables = mVec4::Zero();
    float m_fOpacity = 1.0f;
    float m_fWorldOpacity = 1.0f;
    tUpdateNeededNotification m_pUpdateNeededNotification = nullptr;
    mOCS m_localToParent = mOCS::Identity();
    int16_t m_nAttachedSubIndex = -1;
    uint16_t m_nDynamicGeomFlags = 0;
    uint32_t m_nUpdateFlags = kUpdateAll;
    eDynamicGeom* m_pParent = nullptr;
    eDynamicGeom* m_pFirstChild = nullptr;
    eDynamicGeom* m_pNextSibling = nullptr;
    eDynamicGeom* m_pPrevSibling = nullptr;
    eModelIkState* m_pIkTargetStates = nullptr;
};
