#pragma once
// A data-defined rendering pipeline, one stored object per renderer. The
// renderer configuration names the current one; it is initialised for the
// output size when it becomes current and uninitialised when another takes
// its place.
#include "core/cObject.h"

class eRenderer : public cObject
{
    C_REFLECTED_CLASS(eRenderer, cObject)
public:
    explicit eRenderer(cBase* owner = nullptr) : cObject(owner) {}
    ~eRenderer() override;
    void AssignCopy(const cBase* source) override;

    // Takes the output size; true when the renderer can draw at it.
    bool Initialize(int width, int height);
    void Uninitialize();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
};
