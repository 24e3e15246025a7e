#include "game/entity/gcPlayer.h"

#include "engine/input/eInputJoystick.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/ui/gcViewport.h"

C_REFLECTED_TYPE(gcPlayer, "Player", 0xBE, &gcPlayer::New, nullptr, nullptr, 0)

namespace
{
gcPlayer s_playerList[gcPlayer::kNumPlayers];

gcEntity* AsEntity(cObject* object)
{
    return object && object->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(object) : nullptr;
}
} // namespace

gcPlayer* const gcPlayer::s_players = s_playerList;
int32_t gcPlayer::s_nLocalControllerId[gcPlayer::kNumPlayers] = {-1, -1, -1, -1, -1, -1, -1, -1};

void gcPlayer::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcPlayer::Type()))
        return;
    const gcPlayer* other = static_cast<const gcPlayer*>(source);
    m_entity = other->m_entity;
    m_nViewport = other->m_nViewport;
}

void gcPlayer::SetEntity(cHandleT<gcEntity> entity)
{
    if (entity == m_entity)
        return;
    if (gcEntity* previous = AsEntity(m_entity.cHandle::Get()))
        previous->SetPlayerIndex(-1);
    m_entity = entity;
    if (gcEntity* bound = AsEntity(m_entity.cHandle::Get()))
        bound->SetPlayerIndex(GetSlot());
}

gcCamera* gcPlayer::GetCamera() const
{
    if (m_nViewport < 0 || m_nViewport >= gcViewport::kNumViewports)
        return nullptr;
    gcViewport* viewport = gcViewport::Get(m_nViewport);
    return viewport ? &viewport->GetCamera() : nullptr;
}

int gcPlayer::GetSlot() const
{
    for (int slot = 0; slot < kNumPlayers; ++slot)
        if (&s_players[slot] == this)
            return slot;
    return -1;
}

void gcPlayer::SetController(int controller)
{
    m_nController = controller;
    if (eInputJoystick::ValidController(controller))
        m_bLocalController = true;
}
