#pragma once
// The fixed-function drawing set-up of a material: blend, cull, depth, alpha
// test, fog, colour and alpha writes, forced alpha blending and the cull
// flags that decide in which cull passes a material takes part.
//
// Render states exist at three levels, each owned by its object: the
// template's (complete), the material's own and the layer's (both optional
// and partial). Bit g of the override mask says that a state sets group g
// of the settings (see eGroup); the groups it leaves clear come from the
// level below. A material's own state fills those groups from its
// template's state when it is reset, so it then holds the material's whole
// state. GetEffective combines the three levels for one draw.
#include "core/cBase.h"

#include <cstdint>

class eMaterialRenderState : public cBase
{
    C_REFLECTED_CLASS(eMaterialRenderState, cBase)
public:
    // A blend mode outside the list draws without blending.
    enum eBlendMode : int
    {
        kBlendNone = 0,
        kBlendAlpha = 1,
        kBlendAdditive = 2,
        kBlendSubtractive = 3, // destination minus source
    };
    // The stencil test and operations of the draw context's stencil setters;
    // callers pass them as numbers.
    enum eStencilFunc : int32_t
    {
    };
    enum eStencilOp : int32_t
    {
    };

    // Cull modes: 0 and 1 cull one side each (exchanged while the draw
    // context draws mirrored), 2 culls nothing.
    static constexpr int32_t kCullNone = 2;

    // Depth functions: 0 is no depth test.
    enum eDepthFunc : int32_t
    {
        kDepthOff = 0,
        kDepthLess = 1,
        kDepthLessEqual = 2,
        kDepthGreater = 3,
        kDepthGreaterEqual = 4,
        kDepthEqual = 5,
    };

    // Render-state flags.
    static constexpr uint16_t kFlagAlphaTest = 0x001;       // alpha at least the reference passes
    static constexpr uint16_t kFlagNoDepthWrite = 0x002;
    static constexpr uint16_t kFlagBinMark04 = 0x004;        // no effect of its own; render bins can exclude by it
    static constexpr uint16_t kFlagNoFog = 0x010;
    static constexpr uint16_t kFlagBinMark20 = 0x020;        // no effect of its own; render bins can exclude by it
    static constexpr uint16_t kFlagNoColorWrite = 0x040;
    static constexpr uint16_t kFlagNoAlphaWrite = 0x080;
    static constexpr uint16_t kFlagForceAlphaBlend = 0x100; // acts only in a layer's state that sets its group

    // The override groups: bit g of the override mask stands for group g.
    enum eGroup : int
    {
        kGroupAlphaTest = 0, // flag 0x001 and the alpha reference
        kGroupDepth = 1,     // flag 0x002 and the depth function
        kGroupFog = 2,       // flags 0x004 and 0x010
        kGroupWrites = 3,    // flags 0x040 and 0x080
        kGroupForceBlend = 4, // flag 0x100
        kGroupBlend = 5,     // the blend mode
        kGroupCull = 6,      // flag 0x020 and the cull mode
        kGroupCullFlags = 7, // the cull flags
        kNumGroups = 8,
    };

    explicit eMaterialRenderState(cBase* owner = nullptr) : cBase(owner) {}
    ~eMaterialRenderState() override;

    // The version-1 block, then Reset (pool, false). A block of another
    // version, or one too short for its fields, is skipped whole and leaves
    // the state as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Inheritance: a state owned by a material takes every group that its
    // override mask leaves clear from its template's state. A template's or
    // a layer's state, or a material's whose template does not resolve,
    // keeps its values.
    void Reset(cMemPool* pool, bool) override;
    // All seven settings.
    void AssignCopy(const cBase* source) override;

    bool Overrides(int group) const { return (m_nOverrideMask >> group) & 1u; }
    // Sets the settings of one group to those of another state.
    void CopyGroup(int group, const eMaterialRenderState& from);

    // The state one draw is drawn with. Group by group it is the layer's
    // (when there is one and it sets the group), else the material's own
    // (likewise), else the template's. A cull mode from the layer gives way
    // to no culling when the material's own state sets the cull group with
    // mode 2, or when the template's mode is 2: a layer never makes a
    // double-sided material or template one-sided. The result sets every
    // group.
    static void GetEffective(const eMaterialRenderState* layer, const eMaterialRenderState* material,
                             const eMaterialRenderState& templateState, eMaterialRenderState* out);

    eBlendMode m_eBlendMode = kBlendNone;
    int32_t m_nCullMode = 0;
    int32_t m_nDepthFunc = kDepthLessEqual;
    uint16_t m_nOverrideMask = 0;
    uint16_t m_nCullFlags = 1;
    uint16_t m_nFlags = 0;
    uint8_t m_nAlphaRef = 64;
};
