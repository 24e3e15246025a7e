#pragma once
// Optional hooks a renderer calls while it draws, when one is set on it.
// Nothing in the runtime sets one; tools and tests may.
#include "core/cHandle.h"

class eMaterialType;
class eRenderPass;
class eRenderSurface;
class eRenderTarget;

class eRendererObserver
{
public:
    virtual ~eRendererObserver() = default;

    // After a step's render target was selected, and before it is released.
    virtual void OnTargetSelected(eRenderTarget* target, int surfaceIndex) = 0;
    virtual void OnTargetUnselected(eRenderTarget* target, int surfaceIndex) = 0;
    // Around a render bin's drawing of its records.
    virtual void OnBinBegin(const cHandleT<eMaterialType>* materialType, const cHandleT<eRenderPass>* renderPass) = 0;
    virtual void OnBinEnd(const cHandleT<eMaterialType>* materialType, const cHandleT<eRenderPass>* renderPass) = 0;
    // A surface for a description; non-null means the renderer uses it and
    // never frees it.
    virtual eRenderSurface* FindSurface(int format, int namedSlot, int width, int height) = 0;
};
