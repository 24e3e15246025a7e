#pragma once
// What every action that puts a game camera into a mode shares: the camera
// to drive, the transition time in seconds and the override-match flag. An
// action acts only when its override-match flag equals the camera's
// override flag; scripts written for the normal camera leave it clear.
//
// Stored form: the camera-mode block, a block of version 1 of its own
// holding the action part, the camera reference's blocks, the transition
// time's value holder and the override-match byte (non-zero is true). Every
// camera-mode class block begins with it; when it is rejected, the class
// block is skipped and the read fails.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcCamera;
class gcDesiredEntity;
class gcEntity;

class gcDoCameraMode : public gcAction
{
    C_REFLECTED_CLASS(gcDoCameraMode, gcAction)
public:
    static const gcNodeMember s_members[];
    static const gcNodeDescription s_frame;

    explicit gcDoCameraMode(cBase* owner = nullptr) : gcAction(owner), m_camera(this), m_time(this) {}

    const gcNodeDescription* GetFrame() const override { return &s_frame; }
    // The camera-mode block alone.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every concrete mode copies its own members after these.
    void AssignCopy(const cBase* source) override = 0;
    // Reports itself, then the camera reference and the transition time.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The override rule: an action acts on a camera only when its
    // override-match flag equals the camera's override flag.
    static bool OverrideMatches(bool overrideMatch, const gcCamera& camera);
    bool OverrideMatches(const gcCamera& camera) const { return OverrideMatches(m_bOverrideMatch, camera); }
    // The transition time as ticks (seconds x 600, truncated toward zero;
    // empty: 0, a cut). Evaluates the operand.
    cTimeValue GetTransitionTime() const;
    // The handle of the entity the reference finds, when that handle still
    // names a live entity; else an empty handle.
    static cHandleT<gcEntity> FindEntity(const gcDesiredEntity& reference);

    gcDesiredCamera m_camera;
    gcDesiredValue m_time;
    bool m_bOverrideMatch = false;

protected:
    // The members' part of a walk (without the node itself): those of
    // frame, visited from this node.
    void VisitMembers(const gcNodeDescription& frame, unsigned mark, cVisitCallback callback, void* user,
                      unsigned pass);
};

// The node-frame members of a camera-mode class: its class block holds the
// camera-mode block, then its own members; the walk visits the camera-mode
// members before its own.
#define GC_CAMERA_MODE_FRAME_DEFINE(Class)                                                                   \
    bool Class::Read(cFile& file, cMemPool*)                                                                 \
    {                                                                                                        \
        return gcNodeFrame::Read(*this, file, s_frame, [](cBase& node, cFile& f, cMemPool* p) {              \
            return static_cast<Class&>(node).gcDoCameraMode::Read(f, p);                                     \
        });                                                                                                  \
    }                                                                                                        \
    void Class::AssignCopy(const cBase* source)                                                              \
    {                                                                                                        \
        gcDoCameraMode::AssignCopy(source);                                                                  \
        if (source && source != this && source->IsA(Class::Type()))                                          \
            gcNodeFrame::AssignCopy(*this, *source, s_frame);                                                \
    }                                                                                                        \
    void Class::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) \
    {                                                                                                        \
        cBase::VisitReferences(mark, from, callback, user, pass);                                            \
        VisitMembers(gcDoCameraMode::s_frame, mark, callback, user, pass);                                   \
        VisitMembers(s_frame, mark, callback, user, pass);                                                   \
    }
