#pragma once
// Runs a nested list once for each object related to a subject (an entity,
// an entity template or a user-interface template instance) under one
// relationship enumeration, each as the frame's loop object. At most
// kMaxObjects are visited, gathered into a buffer of the evaluation.
#include "core/cBasePtr.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoObjectForEachRelationship : public gcAction
{
    C_REFLECTED_CLASS(gcDoObjectForEachRelationship, gcAction)
    GC_NODE_FRAME(gcDoObjectForEachRelationship)
public:
    static constexpr int kMaxObjects = 512;

    explicit gcDoObjectForEachRelationship(cBase* owner = nullptr)
        : gcAction(owner), m_subject(this), m_relationship(this), m_body(this)
    {
    }

    // The body's last result; 0.0 without a subject, related objects or a
    // running frame. The loop object is put back after the loop, break and
    // continue are cleared, a return goes on up.
    float Evaluate() const override;

    // Takes the subject (null: none), owned by this action.
    void SetSubject(gcDesiredObject* subject) { gcNodeFrame::Take(m_subject, subject, this); }
    gcDesiredObject* GetSubject() const { return m_subject.Get(); }
    gcDesiredEnumerationEntry& GetRelationship() { return m_relationship; }
    gcExpressionList& GetBody() { return m_body; }

private:
    // A version-1 block names the enumeration by a handle: it becomes the
    // relationship's explicit value.
    static void Convert(cBase& node, uint32_t version);

    cBasePtrT<gcDesiredObject> m_subject;
    // Read from version-1 blocks only; empty after the read.
    cHandleT<cEnumeration> m_oldRelationship;
    gcDesiredEnumerationEntry m_relationship;
    gcExpressionList m_body;
};
