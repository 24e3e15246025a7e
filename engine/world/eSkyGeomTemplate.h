#pragma once
// A sub-object stored with sky geometry: a reference, a switch, a vector and
// three values. It is read, copied and visited; nothing reads its values.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "math/mVec3.h"

class alignas(16) eSkyGeomTemplate : public cBase
{
    C_REFLECTED_CLASS(eSkyGeomTemplate, cBase)
public:
    static constexpr unsigned kVersion = 1;

    explicit eSkyGeomTemplate(cBase* owner = nullptr) : cBase(owner) {}
    ~eSkyGeomTemplate() override = default;

    // One block of version 1: the reference, the flag byte, the vector and
    // the three values. Another version or a short block is skipped and
    // leaves the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // The callback for this object, then the referenced object.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cHandleT<cObject> m_reference;
    bool m_bFlag = false;
    mVec3 m_vector = mVec3::Zero();
    float m_fValue1 = 0.0f;
    float m_fValue2 = 0.0f;
    float m_fValue3 = 1.0f;
};
