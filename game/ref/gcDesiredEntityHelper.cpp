#include "game/ref/gcDesiredEntityHelper.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEvent.h"

namespace
{
gcEntity* AsEntity(cBase* object)
{
    // gcEntity's type is made before any object of it or of a class derived
    // from it, so its registered pointer serves as the type asked for (null
    // only while no entity can exist, and then no type derives from it).
    return object && object->IsA(gcEntity::s_pType) ? static_cast<gcEntity*>(object) : nullptr;
}

// Parameter object i (0-3) of the running event.
inline gcEntity* ParamEntity(int i)
{
    const gcEventParams* params = gcEvent::GetCurParams();
    return params ? AsEntity(params->m_pObjects[i]) : nullptr;
}

gcEntity* PlayerEntity(int player)
{
    if (player < 0 || player >= gcPlayer::kNumPlayers)
        return nullptr;
    return AsEntity(gcPlayer::s_players[player].GetEntity().cHandle::Get());
}

// The player numbered by local i of the current stack data.
gcEntity* TempPlayerEntity(int local)
{
    const gcEventStackData* data = gcEvent::GetCurStackData();
    return PlayerEntity(cFloatToInt(data ? data->m_fLocals[local] : 0.0f));
}

cBase* StackObject(int slot)
{
    const gcEventStackData* data = gcEvent::GetCurStackData();
    return data ? data->m_pObjects[slot] : nullptr;
}
} // namespace

bool gcDesiredEntityHelper::Read(cReadBlock& block)
{
    cReadBlock nested(block.GetFile(), 2, false);
    uint8_t primary = 0;
    uint8_t hop1 = 0;
    uint8_t hop2 = 0;
    cHandle entity;
    if (!nested.IsValid() || !nested.Read(primary) || !nested.Read(hop1) || !nested.Read(hop2) ||
        !entity.Read(nested, cMemPool::GetPoolFromPtr(this)))
    {
        nested.Skip();
        return false;
    }
    m_primary = static_cast<int8_t>(primary);
    m_hop1 = static_cast<int8_t>(hop1);
    m_hop2 = static_cast<int8_t>(hop2);
    m_explicit = entity;
    return true;
}

gcEntity* gcDesiredEntityHelper::Get(bool flag) const
{
    // A parameter object, the most common source, without the full switch.
    const int param = m_primary - kParam0;
    gcEntity* entity = param >= 0 && param <= kParam3 - kParam0 ? ParamEntity(param) : GetPrimary(flag);
    if (!entity || m_hop1 == kNoHop)
        return entity;
    entity = GetRelative(static_cast<gcRelationship>(m_hop1), entity, flag);
    if (!entity || m_hop2 == kNoHop)
        return entity;
    return GetRelative(static_cast<gcRelationship>(m_hop2), entity, flag);
}

gcEntity* gcDesiredEntityHelper::GetPrimary(bool) const
{
    const int primary = m_primary;
    switch (primary)
    {
    case 1:
    case 2:
    case 3:
    case 4:
        return ParamEntity(primary - kParam0);
    case 5:
    case 6:
    case 7:
    case 8:
        return PlayerEntity(primary - kPlayer1);
    case kExplicit:
        return AsEntity(m_explicit.Get());
    case kIterator:
    {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        return data ? AsEntity(data->m_pIterator) : nullptr;
    }
    case 11:
    case 12:
        return AsEntity(StackObject(primary - kObject0));
    case 13:
    case 14:
    case 15:
        return TempPlayerEntity(primary - kTempPlayer1);
    case 16:
    case 17:
    case 18:
        return AsEntity(StackObject(primary - kObject2 + 2));
    case 19:
    case 20:
        return TempPlayerEntity(primary - kTempPlayer4 + 3);
    case kMap:
        return gcMap::s_pMap ? AsEntity(gcMap::s_pMap->GetEntity().cHandle::Get()) : nullptr;
    default:
        return nullptr;
    }
}

gcEntity* gcDesiredEntityHelper::GetRelative(gcRelationship hop, gcEntity* entity, bool) const
{
    switch (hop)
    {
    case kParent:
        return entity->GetParent();
    case kOriginator:
        return entity->GetOriginator();
    default:
        return entity;
    }
}
