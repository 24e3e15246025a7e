#pragma once
// A material: what scene objects, sprites, fonts, effects and full-screen
// quads draw with. It names its template, which supplies the default render
// state, and may hold a render state of its own whose override mask marks
// the groups of settings it sets itself.
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eMaterialTemplate;
class eTexCoordGen;
class eTexture;

class eMaterial : public cObject
{
    C_REFLECTED_CLASS(eMaterial, cObject)
public:
    // The console's fixed-function description of the material, which the
    // draw-state set-up applies.
    struct ePlatformData
    {
        // Texture coordinates from the normals when there is no generator.
        static constexpr uint32_t kFlagEnvironmentMap = 0x10;
        // The material colour as it stands, with a white ambient colour.
        static constexpr uint32_t kFlagUnlit = 0x20;

        uint32_t m_nFlags = 0;
        cHandleT<eTexture> m_texture; // bound to stage 0
        eColor m_color{0xFFFFFFFFu};
        eColor m_ambientColor;
        eTexCoordGen* m_pTexCoordGen = nullptr; // owned; gives stage 0's texture matrix
    };

    explicit eMaterial(cBase* owner = nullptr) : cObject(owner), m_renderState(this) {}
    ~eMaterial() override;

    // The object part, the template and a copy of the own render state
    // (made in this material's pool and owned by it).
    void AssignCopy(const cBase* source) override;

    cHandleT<eMaterialTemplate> m_template;
    // Empty when the material sets nothing itself.
    cBasePtrT<eMaterialRenderState> m_renderState;
    // Made and freed by the console reader; null when the file carries
    // none.
    ePlatformData* m_pPlatformData = nullptr;
};
