#pragma once
// A model whose parts move under animation or physics. It owns one rigid
// body per collider; physics reads the world it is in and its current
// collision-mask and surface sets.
#include "core/cHandle.h"

class eCollisionMaskSet;
class eSurfacePropertySet;
class eWorld;

class eDynamicModel
{
public:
    eDynamicModel() = default;
    eDynamicModel(const eDynamicModel&) = delete;
    eDynamicModel& operator=(const eDynamicModel&) = delete;

    // The world the model is in, or null.
    eWorld* GetWorld() const { return m_pWorld; }
    const cHandleT<eCollisionMaskSet>& GetCurrentCollisionMaskSet() const { return m_currentCollisionMaskSet; }
    const cHandleT<eSurfacePropertySet>& GetCurrentSurfaceSet() const { return m_currentSurfaceSet; }

    eWorld* m_pWorld = nullptr;
    cHandleT<eCollisionMaskSet> m_currentCollisionMaskSet;
    cHandleT<eSurfacePropertySet> m_currentSurfaceSet;
};
