#pragma once
// Test doubles of the light kinds: a light that answers every kind query
// with fixed values (TestLightOf a light class; TestLightBase for fixtures
// that register their own kind), the registered test kind TestLight and its
// kind template TestLightKind, whose shadow-buffer answers come from its
// fields, and a registered test sun light. The registrations are in
// TestLight.cpp.
#include "engine/geom/eLight.h"
#include "engine/geom/eLightTypeTemplate.h"
#include "engine/geom/eSunLight.h"

template <class Light>
class TestLightOf : public Light
{
public:
    explicit TestLightOf(cBase* owner = nullptr) : Light(owner) {}

    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
    const eMaterial* GetMaterial(eDrawContext&, const eCamera&) const override { return nullptr; }
    void GetLocalFrustum(eDrawContext&, mFrustum*, const eCamera&) const override {}
    cHandleT<eRenderer> GetSubCullInfo(eDrawContext&, const eCamera&, int, bool* flag) const override
    {
        if (flag)
            *flag = false;
        return cHandleT<eRenderer>();
    }
    bool IsSoftShadow(int) const override { return false; }
    void GetCullFrustum(eDrawContext&, const eCamera&, int, mFrustum*, mOCS*) const override {}
    bool UseCubeMapShadowBuffer(int) const override { return false; }
    int GetShadowBufferSize(eDrawContext&, int, const eCamera&) const override { return 0; }
};
using TestLightBase = TestLightOf<eLight>;

class TestLight : public TestLightBase
{
    C_REFLECTED_CLASS(TestLight, eLight)
public:
    explicit TestLight(cBase* owner = nullptr) : TestLightBase(owner) {}
    // The kind's block around the light's, as every kind reads it.
    bool Read(cFile& file, cMemPool* pool) override;
    using eLight::Read;
};

class TestLightKind : public eLightTypeTemplate
{
    C_REFLECTED_CLASS(TestLightKind, eLightTypeTemplate)
public:
    explicit TestLightKind(cBase* owner = nullptr) : eLightTypeTemplate(owner) {}
    const cType* GetInstanceType() const override { return TestLight::Type(); }
    int GetNumShadowBuffers(eDrawContext&) const override { return buffers; }
    int GetShadowBufferType(int) const override { return 1; }
    int GetShadowBufferSize(int) const override { return 256; }
    bool IsShadowBufferSoft(int) const override { return false; }

    int buffers = 1;
};

class TestSunLight : public TestLightOf<eSunLight>
{
    C_REFLECTED_CLASS(TestSunLight, eSunLight)
public:
    explicit TestSunLight(cBase* owner = nullptr) : TestLightOf(owner) {}
};

class TestSunLightKind : public TestLightKind
{
    C_REFLECTED_CLASS(TestSunLightKind, TestLightKind)
public:
    explicit TestSunLightKind(cBase* owner = nullptr) : TestLightKind(owner) {}
    const cType* GetInstanceType() const override { return TestSunLight::Type(); }
};
