#pragma once
// Vectors of one to four floats, written as (x, y, z, w) with the missing
// components 0. Only the one-float kind copies its value in Set and Get.
#include "engine/material/eMaterialProperty.h"

// The value and behaviour the four kinds share.
template <int N>
class eMaterialPropertyVecT : public eMaterialProperty
{
public:
    explicit eMaterialPropertyVecT(cBase* owner = nullptr) : eMaterialProperty(owner) {}

    // Version 1: the header and N floats.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    void Apply(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
               int slotCount) const override
    {
        ApplyConstants(dc, camera, shaderFlag, slots, slotCount);
    }
    int ComputeConstants(const eDrawContext&, const eCamera&, int, tConstant out[kMaxConstants]) const override
    {
        for (int i = 0; i < 4; ++i)
            out[0][i] = i < N ? m_value[i] : 0.0f;
        return 1;
    }

    float m_value[N] = {};
};

class eMaterialPropertyVec1 : public eMaterialPropertyVecT<1>
{
    C_REFLECTED_CLASS(eMaterialPropertyVec1, eMaterialProperty)
public:
    explicit eMaterialPropertyVec1(cBase* owner = nullptr) : eMaterialPropertyVecT(owner) {}
    ~eMaterialPropertyVec1() override;
    // The float.
    void Set(const void* value) override;
    void Get(void* value) const override;
};

class eMaterialPropertyVec2 : public eMaterialPropertyVecT<2>
{
    C_REFLECTED_CLASS(eMaterialPropertyVec2, eMaterialProperty)
public:
    explicit eMaterialPropertyVec2(cBase* owner = nullptr) : eMaterialPropertyVecT(owner) {}
    ~eMaterialPropertyVec2() override;
};

class eMaterialPropertyVec3 : public eMaterialPropertyVecT<3>
{
    C_REFLECTED_CLASS(eMaterialPropertyVec3, eMaterialProperty)
public:
    explicit eMaterialPropertyVec3(cBase* owner = nullptr) : eMaterialPropertyVecT(owner) {}
    ~eMaterialPropertyVec3() override;
};

class eMaterialPropertyVec4 : public eMaterialPropertyVecT<4>
{
    C_REFLECTED_CLASS(eMaterialPropertyVec4, eMaterialProperty)
public:
    explicit eMaterialPropertyVec4(cBase* owner = nullptr) : eMaterialPropertyVecT(owner) {}
    ~eMaterialPropertyVec4() override;
};
