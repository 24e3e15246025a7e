#pragma once
// A renderer step that draws a list of materials, in order, each on a quad
// that covers the view. It takes no info group.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "engine/render/eRenderEntry.h"

class eMaterial;

class eRenderQuad : public eRenderEntry
{
    C_REFLECTED_CLASS(eRenderQuad, eRenderEntry)
public:
    static constexpr unsigned kNewestVersion = 1;

    explicit eRenderQuad(cBase* owner = nullptr) : eRenderEntry(owner) {}
    ~eRenderQuad() override;

    // Version 1: the step's block, then the material list; then Reset.
    // Another version, a failing step part or data that ends early skips the
    // block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The step part and the list, in storage of this step's own.
    void AssignCopy(const cBase* source) override;
    // Callback (from, this, user) when given; then every material.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Draws each material that resolves over the view; the index is passed
    // on unchanged.
    int Draw(eDrawContext& dc, bool wireframe, const eCamera& camera, const eViewport& viewport,
             eDrawContext::eInfoGroup* group, int groupIndex) const override;
    const char* GetDisplayName() const override { return "Quad"; }

    cArray<cHandleT<eMaterial>> m_materials;
};
