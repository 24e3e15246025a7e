#pragma once
// The look of an area: ambient colours, the sun, fog and a sky. The game
// camera hands its values to the camera.
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eEnvironment : public cObject
{
    C_REFLECTED_CLASS(eEnvironment, cObject)
public:
    static constexpr unsigned kMinVersion = 1;
    static constexpr unsigned kVersion = 8;

    // Which sun lights a view: none, or 1-3, one of the renderer
    // configuration's three sun lights.
    enum eSunType : int32_t
    {
        kSunNone = 0,
    };

    explicit eEnvironment(cBase* owner = nullptr) : cObject(owner) {}
    ~eEnvironment() override;

    // A block of versions 1-8; the fields a version lacks keep their
    // defaults. Before version 7 the sun is one byte (non-zero gives sun 2);
    // versions 6 and 7 end with a reference that is passed over. Another
    // version or a failing object part is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // The object part and every field; the sky as the same handle.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cHandle m_sky;
    eColor m_ambient[3] = {eColor(0xFF333333u), eColor(0xFF333333u), eColor(0xFF000000u)};
    eSunType m_eSunType = kSunNone;
    float m_fSunHeading = 45.0f; // degrees
    float m_fSunPitch = -70.0f;  // degrees
    float m_fSunIntensity = 1.0f;
    eColor m_sunColor{0x0FFFF0D0u}; // only the colour bytes are used
    bool m_bFogEnabled = false;
    float m_fFogNear = 20.0f;
    float m_fFogFar = 200.0f;
    eColor m_fogColor{0xFFFFFFFFu};
};
