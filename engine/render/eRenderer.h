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
    // The surface index the current view was begun with (the face of a cube
    // being captured); render targets hand it back when they are released.
    int GetSurfaceIndex() const { return m_nSurfaceIndex; }

    // Console half: renderers need no memory or set-up of their own on this
    // console.
    static void AllocateRendererMemory(int bytes);
    bool PlatformInitialize(int width, int height);
    void PlatformUninitialize();

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSurfaceIndex = 0;
};
