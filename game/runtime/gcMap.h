#pragma once
// The running level ("Maps", "map"): exactly one runs at a time
// (gcMap::s_pMap). So far the running map and the entity that scripts name as
// the map's own; the world, regions, events, loading and the frame come with
// the map.
#include "core/cHandle.h"
#include "game/runtime/gcRegionBase.h"

class gcEntity;

class gcMap : public gcRegionBase
{
    C_REFLECTED_CLASS(gcMap, gcRegionBase)
public:
    // The new map is the running one.
    explicit gcMap(cBase* owner = nullptr);
    // A map that is the running one leaves no running map behind.
    ~gcMap() override;

    // The factory part and the map entity of a map source.
    void AssignCopy(const cBase* source) override;

    // The map's own entity; null when none.
    cHandleT<gcEntity> GetEntity() const { return m_entity; }
    void SetEntity(cHandleT<gcEntity> entity) { m_entity = entity; }

    // The running map; null between maps.
    static gcMap* s_pMap;

private:
    cHandleT<gcEntity> m_entity;
};
