#pragma once
// A renderer step that runs one fixed-function operation of the graphics
// layer. On this console the operations bracket the video layer's emulated
// stencil pass. It takes no info group.
#include "engine/render/eRenderEntry.h"

#include <cstdint>

class eRenderFixedFunction : public eRenderEntry
{
    C_REFLECTED_CLASS(eRenderFixedFunction, eRenderEntry)
public:
    static constexpr unsigned kNewestVersion = 1;
    static constexpr uint32_t kBeginStencil = 0;
    static constexpr uint32_t kEndStencil = 1;
    static constexpr uint32_t kNoOperation = 2; // and any other value

    explicit eRenderFixedFunction(cBase* owner = nullptr) : eRenderEntry(owner) {}
    ~eRenderFixedFunction() override;

    // Version 1: the step's block, then the operation. Another version, a
    // failing step part or data that ends early skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // Console half: the stencil operations act only in a full-screen view
    // (the current viewport 0, 0, 640, 480); the current viewport is then
    // set again as it was. The index is passed on unchanged.
    int Draw(eDrawContext& dc, bool wireframe, const eCamera& camera, const eViewport& viewport,
             eDrawContext::eInfoGroup* group, int groupIndex) const override;
    const char* GetDisplayName() const override { return "FF"; }

    uint32_t m_nOperation = kNoOperation;
};
