/*
 * Turns an owned texture-coordinate generator into shader constants holding the columns of its
 * matrix. Set and Get exchange the address of the owning pointer field, not of the generator
 * itself.
 */
#include "engine/material/eMaterialPropertyTexGen.h"

#include "core/cReadBlock.h"
#include "engine/render/eDrawContext.h"

C_REFLECTED_TYPE(eMaterialPropertyTexGen, "TexGen", 0xE5ED4604, &eMaterialPropertyTexGen::New, nullptr, nullptr, 0)

eMaterialPropertyTexGen::~eMaterialPropertyTexGen() = default;

bool eMaterialPropertyTexGen::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    if (!ReadHeader(block, file, 4) || !m_generator.Read(block))
        return Fail(block);
    return true;
}

void eMaterialPropertyTexGen::AssignCopy(const cBase* source)
{
    // Self-copy stops here, before the owning pointer would be assigned from itself.
    if (!source || !source->IsA(Type()) || source == this)
        return;
    const auto* from = static_cast<const eMaterialPropertyTexGen*>(source);
    CopyHeader(*from);
    m_generator = from->m_generator;
}

void eMaterialPropertyTexGen::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                              unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_generator.Get(), mark, this, callback, user, pass);
}

int eMaterialPropertyTexGen::ComputeConstants(const eDrawContext& dc, const eCamera&, int slotCount,
                                              tConstant out[kMaxConstants]) const
{
    mMatrix4 m;
    // The identity stands when there is no generator to fill the matrix.
    m.MakeIdentity();
    if (const eTexCoordGen* generator = m_generator.Get())
        generator->GetTextureMatrix(dc.m_materialConstant.x, &m);
    // Limits the count to 0 through kMaxConstants, so out is not overrun; a count of -1 writes
    // nothing.
    const int count = slotCount < 0 ? 0 : slotCount > kMaxConstants ? kMaxConstants : slotCount;
    // The indices are swapped to turn columns into constants: slot 1 of the identity receives (0,
    // 1, 0, 0).
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < 4; ++i)
            out[j][i] = m[i][j];
    return count;
}

void eMaterialPropertyTexGen::Set(const void* value)
{
    const auto* field = static_cast<const cBasePtrT<eTexCoordGen>*>(value);
    if (field == &m_generator)
        return;
    m_generator = *field;
}

// Stores a pointer to the live field, which is valid only while this property exists. That pointer
// itself, not the variable holding it, is what Set expects.
void eMaterialPropertyTexGen::Get(void* value) const
{
    *static_cast<const cBasePtrT<eTexCoordGen>**>(value) = &m_generator;
}
