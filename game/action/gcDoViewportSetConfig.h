#pragma once
// Arranges the screen: the split-screen layout of viewports 0-3, full
// screen on and off, one viewport's 3-D drawing or projection, and the
// fifth viewport's view shown in an offscreen texture.
#include "core/cHandle.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class eOffscreenTexture;

class gcDoViewportSetConfig : public gcAction
{
    C_REFLECTED_CLASS(gcDoViewportSetConfig, gcAction)
    GC_NODE_FRAME(gcDoViewportSetConfig)
public:
    enum eOperation : int32_t
    {
        kSetConfiguration = 0,
        kFullscreenOn = 1,
        kFullscreenOff = 2,
        kShowInTexture = 3,
        kEnable3D = 4,
        kDisable3D = 5,
        kOrthographic = 6,
        kPerspective = 7,
        kStopShowingInTexture = 8,
    };

    explicit gcDoViewportSetConfig(cBase* owner = nullptr) : gcAction(owner), m_viewport(this) {}

    // 1.0 always. Only ops 4-7 evaluate the viewport operand (truncated; a
    // number outside 0-4 does nothing); only ops 3 and 8 resolve the
    // texture.
    float Evaluate() const override;
    // The texture the handle names; null when it names nothing live or an
    // object that is not an offscreen texture.
    eOffscreenTexture* GetTexture() const;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    void SetConfiguration(int32_t configuration) { m_nConfiguration = configuration; }
    int32_t GetConfiguration() const { return m_nConfiguration; }
    cHandleT<eOffscreenTexture>& GetTextureHandle() { return m_texture; }
    gcDesiredValue& GetViewport() { return m_viewport; }

private:
    int32_t m_nOperation = kSetConfiguration;
    int32_t m_nConfiguration = 0; // a gcViewport::gcConfig
    cHandleT<eOffscreenTexture> m_texture;
    gcDesiredValue m_viewport;
};
