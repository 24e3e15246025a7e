#pragma once
// Samples whichever render target the renderer has published for the step
// being drawn: the step's input (source 0) or its output (any other source
// when binding; source 1 when asked for its size).
#include "engine/material/eTexture.h"

#include <cstdint>

class eInstanceTexture : public eTexture
{
    C_REFLECTED_CLASS(eInstanceTexture, eTexture)
public:
    static constexpr uint32_t kSourceInput = 0;
    static constexpr uint32_t kSourceOutput = 1;

    explicit eInstanceTexture(cBase* owner = nullptr) : eTexture(owner, kFlagProcedural) {}
    ~eInstanceTexture() override;

    // Version 1 only: the texture block and the target source.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, every texture field and the source.
    void AssignCopy(const cBase* source) override;
    // It refers to nothing.
    void VisitReferences(unsigned, cBase*, cVisitCallback, void*, unsigned) override {}

    // The published target's size and surface formats; zeros for another
    // source or without a target.
    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    // The published target's first surface, or the default texture without
    // a target; then the texture's own wrap and filter modes.
    void Apply(eDrawContext& dc, int stage) const override;

    static eRenderTarget* GetInstanceOutput() { return s_pInstanceOutput; }

    uint32_t m_nTargetSource = kSourceInput;

    // Set while a step draws, on the drawing thread.
    static eRenderTarget* s_pInstanceInput;
    static eRenderTarget* s_pInstanceOutput;
    static const eViewport* s_pViewport;
};
