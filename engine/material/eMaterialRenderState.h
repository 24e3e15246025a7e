#pragma once
// Render-state settings of materials, templates and layers.
class eMaterialRenderState
{
public:
    enum eBlendMode : int
    {
        kBlendNone = 0,
        kBlendAlpha = 1,
        kBlendAdditive = 2,
        kBlendSubtractive = 3, // destination minus source
    };
};
