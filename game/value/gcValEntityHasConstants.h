#pragma once
// The script test of whether an entity template declares a constant set of
// an enumeration: 0.0 when the template reference names no template or the
// enumeration is null.
//
// Stored form: class-block versions 1 and 2; version 2 holds the template
// reference, version 1 an entity reference in its place (the template of
// the entity it finds is tested); then the enumeration handle.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityHasConstants : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityHasConstants, gcValue)
    GC_NODE_FRAME(gcValEntityHasConstants)
public:
    explicit gcValEntityHasConstants(cBase* owner = nullptr) : gcValue(owner), m_template(this) {}

    float Evaluate() const override;

    gcDesiredEntityTemplate& GetTemplate() { return m_template; }
    void SetEnumeration(cHandleT<cEnumeration> enumeration) { m_enumeration = enumeration; }

    // The entity reference of older stored forms, read into the template
    // reference (it copies and walks with it).
    static bool ReadOldEntity(void* member, cReadBlock& block, cMemPool* pool);
    static void CopyNothing(void*, const void*) {}
    static constexpr gcNodeMemberOps kOldEntityOps = {&ReadOldEntity, &CopyNothing, nullptr};

private:
    gcDesiredEntityTemplate m_template;
    cHandleT<cEnumeration> m_enumeration;
};
