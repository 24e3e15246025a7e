/*
 * Stores one to four floats and shares their reading and copying through a template over the
 * component count. The concrete classes add the reflected types, and the one-float kind also its
 * own Set and Get.
 */
#include "engine/material/eMaterialPropertyVec.h"

#include "core/cReadBlock.h"

#include <cstring>

C_REFLECTED_TYPE(eMaterialPropertyVec1, "Vec1", 0x26D, &eMaterialPropertyVec1::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(eMaterialPropertyVec2, "Vec2", 0x26C, &eMaterialPropertyVec2::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(eMaterialPropertyVec3, "Vec3", 0x26B, &eMaterialPropertyVec3::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(eMaterialPropertyVec4, "Vec4", 0x26A, &eMaterialPropertyVec4::New, nullptr, nullptr, 0)

template <int N>
bool eMaterialPropertyVecT<N>::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    // The size passed follows the component count: Vec3 passes 12, for three 4-byte floats.
    if (!ReadHeader(block, file, 4 * N))
        return false;
    block.Read(N, m_value);
    return true;
}

template <int N>
void eMaterialPropertyVecT<N>::AssignCopy(const cBase* source)
{
    // The same kind: the type, not the shared base, decides.
    if (!source || !source->IsA(this->GetType()))
        return;
    const auto* from = static_cast<const eMaterialPropertyVecT*>(source);
    CopyHeader(*from);
    // m_value is a member array, so sizeof covers all N floats, 16 bytes for Vec4.
    std::memcpy(m_value, from->m_value, sizeof m_value);
}

// The members defined in this source file are instantiated here for each size in use; another size
// needs its own line.
template class eMaterialPropertyVecT<1>;
template class eMaterialPropertyVecT<2>;
template class eMaterialPropertyVecT<3>;
template class eMaterialPropertyVecT<4>;

eMaterialPropertyVec1::~eMaterialPropertyVec1() = default;
eMaterialPropertyVec2::~eMaterialPropertyVec2() = default;
eMaterialPropertyVec3::~eMaterialPropertyVec3() = default;
eMaterialPropertyVec4::~eMaterialPropertyVec4() = default;

void eMaterialPropertyVec1::Set(const void* value)
{
    // Copying bytes puts no alignment demand on value, which must supply four readable bytes.
    std::memcpy(&m_value[0], value, sizeof(float));
}

void eMaterialPropertyVec1::Get(void* value) const
{
    std::memcpy(value, &m_value[0], sizeof(float));
}
