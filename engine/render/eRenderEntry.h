#pragma once
// One step of a renderer: a render bin, a full-screen quad list or a
// fixed-function operation. Before a step draws, the target of the buffer it
// names is selected and cleared as the step asks.
#include "core/cNamed.h"
#include "engine/render/eDrawContext.h"

#include <cstdint>

class eCamera;
class eRenderTarget;
class eRenderer;
class eViewport;

class eRenderEntry : public cNamed
{
    C_REFLECTED_CLASS(eRenderEntry, cNamed)
public:
    static constexpr unsigned kNewestVersion = 3;

    explicit eRenderEntry(cBase* owner = nullptr) : cNamed(owner) {}
    ~eRenderEntry() override = default;

    // Versions 1-3: the named part; the buffer id (version 1 holds two
    // handles and a byte instead, dropped); the two reserved words; the clear
    // flags (version 1: three bytes for colour, depth and stencil); from
    // version 3 the background-colour switch; then the clear values and the
    // two wireframe switches. Then Reset. Another version, a failing named
    // part or data that ends early skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The named part and every stored field.
    void AssignCopy(const cBase* source) override;

    // Draws the step for one view; returns the index of the info group the
    // next step receives.
    virtual int Draw(eDrawContext& dc, bool wireframe, const eCamera& camera, const eViewport& viewport,
                     eDrawContext::eInfoGroup* group, int groupIndex) const = 0;
    // "Bin", "Quad" or "FF".
    virtual const char* GetDisplayName() const = 0;

    // The first renderer up the owner chain; null for a step outside one.
    eRenderer* GetRenderer() const;

    // The id of the renderer's buffer description to draw into; 0 draws into
    // whatever target is current.
    uint32_t m_nBufferId = 0;
    uint32_t m_nReserved1 = 0xFFFF0000u; // stored and copied only
    uint32_t m_nReserved2 = 0;           // stored and copied only
    // Clear flags for the target's selection: bit 0 colour, 1 depth, 2 stencil.
    uint32_t m_nClearFlags = 0;
    // Clears with the draw context's background colour instead of the clear
    // colour.
    bool m_bUseBackgroundColor = false;
    uint32_t m_nClearColor = 0;
    float m_fClearDepth = 1.0f;
    uint8_t m_nClearStencil = 0;
    bool m_bAlwaysWireframe = false;
    bool m_bFollowWireframe = true; // wireframe while the draw context's is on

    // Run time: what was current before this step's target was selected.
    eRenderTarget* m_pSavedTarget = nullptr;
    int m_nSavedSurfaceIndex = 0;

protected:
    // Three stored bytes (colour, depth, stencil clear), each non-zero one
    // setting its clear-flag bit.
    static uint32_t ClearFlagsFromBytes(const uint8_t bytes[3]);
};
