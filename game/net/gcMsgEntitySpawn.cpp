/*
 * Sends an entity as its template reference and object key, and on receipt finds or creates the
 * entity under that key. Create does the lookup and the spawn, while Read decodes the two keys and
 * stores the result, which may be null.
 */
#include "game/net/gcMsgEntitySpawn.h"

#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"

gcEntity* gcMsgEntitySpawn::Create(cHandleT<gcEntityTemplate> entityTemplate, cObjectKey key,
                                   nwConnectionHandle connection)
{
    const gcEntityTemplate* resolved = entityTemplate.Get();
    if (!resolved)
        return nullptr;
    // The lookup comes before the spawn, so a repeated message yields the same entity; a key held
    // by an object that is not an entity yields null rather than a second object.
    if (cObject* existing = cManager::Find(key))
        return existing->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(existing) : nullptr;
    // The key is the exclusive or of the GUID's two words.
    return resolved->CreateDynamicInstance(cGUID(key.GetKey(), 0), gcEntity::tInitialState(),
                                           gcNetReceive::GetConnectionIndex(connection), cHandleT<gcEntity>());
}

void gcMsgEntitySpawn::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    const gcEntity* entity = m_entity.Get();
    if (!entity)
    {
        // Clearing the flag marks the message as not written, before any field of it has gone into
        // the stream.
        out.written = false;
        return;
    }
    cHandle(entity->GetTemplate().Get()).Write(out);
    out.Write(entity->GetKey().GetKey(), 32, true);
}

void gcMsgEntitySpawn::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) ||
        !gcNetEntityReceive::PassGate(in, gcNetEntityReceive::kGateEntity))
        return;
    unsigned templateKey = 0;
    unsigned key = 0;
    in.Read(templateKey, 32, true);
    in.Read(key, 32, true);
    if (in.HasOverrun())
        return;
    const gcEntityTemplate* entityTemplate = gcNetEntityReceive::Resolve<gcEntityTemplate>(templateKey);
    m_entity = cHandleT<gcEntity>(Create(cHandleT<gcEntityTemplate>(entityTemplate), cObjectKey(key), from));
}
