/*
 * Loads, copies and draws a room's hull. Cull leaves a draw record that carries this geom, and
 * Draw hands the drawing on to the room's hull tree with the geom's own frame.
 */
#include "engine/world/eRoomGeom.h"

#include "core/cReadBlock.h"
#include "engine/material/eMaterial.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eBspTree.h"
#include "engine/world/eRoom.h"

C_REFLECTED_TYPE(eRoomGeom, "RoomGeom", 0xC2692D74, &eRoomGeom::New, nullptr, nullptr, 0)

bool eRoomGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // The version is tested first, so the static-geometry part of a block of another version is
    // never parsed.
    if (block.GetVersion() != kVersion || !eStaticGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eRoomGeom::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eGeom::AssignCopy(source);
    m_pRoom = static_cast<const eRoomGeom*>(source)->m_pRoom;
}

void eRoomGeom::Cull(eDrawContext& dc, const eCamera&, unsigned cullId, const eViewport&, const mFrustum&, unsigned,
                     unsigned) const
{
    if (m_drawState.m_nLastCullId == cullId || !m_pRoom || !m_pRoom->IsEnclosed())
        return;
    // Marked before the material is looked up, so a geom without a material also counts as handled
    // for this cull id.
    m_drawState.m_nLastCullId = cullId;
    const eRendererConfig* config = eRendererConfig::Get();
    const eMaterial* material = config ? config->m_roomMaterial.Get() : nullptr;
    if (!material)
        return;
    dc.AddInfo(material, 0, 0, material->GetCullFlags(), 0, this, 0, nullptr, 0.0f, 1.0f);
}

void eRoomGeom::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo&,
                     const eDrawContext::eState& state) const
{
    // Cull asks only whether the room is enclosed, so the hull is checked here.
    if (m_pRoom && m_pRoom->m_pHull)
        m_pRoom->m_pHull->Draw(dc, camera, m_drawState.m_localToWorld, state);
}
