#pragma once
// A room's hull geometry: a static geom that draws the room's hull for sun
// shadow views of enclosed rooms.
#include "engine/geom/eStaticGeom.h"

class eRoom;

class eRoomGeom : public eStaticGeom
{
    C_REFLECTED_CLASS(eRoomGeom, eStaticGeom)
public:
    explicit eRoomGeom(cBase* owner = nullptr) : eStaticGeom(owner) {}
    ~eRoomGeom() override = default;

    // A block of version 1 holding the static-geometry block.
    bool Read(cFile& file, cMemPool* pool) override;
    // The geom part and the room.
    void AssignCopy(const cBase* source) override;
    // Once per cull id, and only for an enclosed room: one draw record with
    // the renderer configuration's room-hull material, in the cull groups
    // of the material's render state.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;

    // The room's hull with the geom's draw frame.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;

    eRoom* m_pRoom = nullptr;
};
