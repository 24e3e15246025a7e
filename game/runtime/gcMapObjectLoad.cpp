// Objects that scripts load into the running map and delete again during
// play, the objects loaded together with the map, and the checkpoint record
// of the loaded entity templates.
#include "core/cGroup.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"

// Runs the scripted loading and deletion of objects as a small state machine that
// HandleObjectLoading advances call by call. Begin, Add and End fill a shared static list under
// kFlagObjectBatch; the handler passes it to the background loader, waits, and reports the results
// to the entity that opened the batch. Deletion goes by category, takes two handler calls and is
// held back while a load runs. OnObjectsLoaded reports from the same list for the map's own
// objects, and WriteDynamicallyLoadedObjects records the templates that carry a load mark.
int32_t gcMap::s_nObjectDeleteGroup = 0;

namespace
{
// Empties the map's object-load list.
void ClearObjectLoadList()
{
    gcMap::s_nObjectsToLoad = 0;
    for (gcMap::cObjectLoad& record : gcMap::s_objectsToLoad)
        record = gcMap::cObjectLoad();
}

// Takes the entity out of the handle (which is cleared) and resolves it.
gcEntity* TakeEntity(cHandleT<gcEntity>& handle)
{
    // The handle is emptied before the caller sends its event, so a handler that opens a new batch
    // or schedules a deletion can store its own entity there.
    gcEntity* entity = handle.Get();
    handle = cHandleT<gcEntity>();
    return entity;
}
} // namespace

void gcMap::LoadObjectBackgroundBegin(cHandleT<gcEntity> entity)
{
    if (GetFlag(kFlagObjectBatch))
        return;
    m_objectLoadEntity = entity;
    s_nObjectsToLoad = 0;
    m_nFlags |= kFlagObjectBatch;
}

void gcMap::LoadObjectBackgroundAdd(int category, const cType* type, const cGUID& guid)
{
    if (!guid.IsValid() || s_nObjectsToLoad >= kMaxObjectLoads || (category != 0 && category != 1))
        return;
    // The category picks the mark bit: 0 gives kObjectLoadMark, 1 the bit above it. Deletion by
    // category later finds the object through this mark.
    s_objectsToLoad[s_nObjectsToLoad++] = {type, nullptr, guid, kObjectLoadMark << category};
}

void gcMap::LoadObjectBackgroundEnd()
{
    // A batch with objects stays open, since HandleObjectLoading clears the flag when the load is
    // done; an empty one closes here and sends no event.
    if (GetFlag(kFlagObjectBatch) && s_nObjectsToLoad == 0)
        m_nFlags &= ~kFlagObjectBatch;
}

void gcMap::ScheduleDynamicallyLoadedObjectsDeletion(int category, cHandleT<gcEntity> entity)
{
    if (category < -1 || category > 1 || GetFlag(kFlagObjectDeleting | kFlagObjectDeletingGroup))
        return;
    m_nFlags |= kFlagObjectDeleting;
    m_deletionEntity = entity;
    s_nObjectDeleteGroup = category;
}

void gcMap::HandleObjectLoading()
{
    if (GetFlag(kFlagRegionStreaming | kFlagCinematicLoading))
        return;
    if (HandleObjectDelete())
        return;
    if (!GetFlag(kFlagObjectBatch))
        return;
    m_nFlags |= kFlagObjectLoading;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (loader.IsBusy())
    {
        loader.SetStep(loader.GetStep() + 1);
        return;
    }
    if (s_nObjectsToLoad > 0)
    {
        loader.PreLoad();
        loader.RequestObjects(s_nObjectsToLoad, s_objectsToLoad);
        loader.Start();
        // The emptied list is what sends the next call with an idle loader to the completion part
        // below instead of starting the load again.
        ClearObjectLoadList();
        return;
    }
    // Both flags drop before the events go out, so a handler may open the next batch.
    m_nFlags &= ~(kFlagObjectLoading | kFlagObjectBatch);
    loader.SetStep(0);
    if (gcEntity* entity = TakeEntity(m_objectLoadEntity))
    {
        const gcMap::cObjectLoad* requests = loader.GetObjectRequests();
        for (int i = 0; i < loader.GetNumObjectRequests(); ++i)
        {
            // The index keeps its place in the request: with the second of three objects missing,
            // events carry 0 and 2, and the one without an object closes the series.
            if (requests[i].object)
                entity->Send(gcStateMessages::kObjectLoaded, gcEventParams(entity, requests[i].object),
                             gcEventStackData(static_cast<float>(i)));
        }
        entity->Send(gcStateMessages::kObjectLoaded, gcEventParams(entity), gcEventStackData());
    }
    loader.ClearObjectRequests();
}

bool gcMap::HandleObjectDelete()
{
    if (GetFlag(kFlagObjectLoading))
        return false;
    // A category of -1 covers both marks. The category holds between the two passes because a new
    // schedule is refused until the second one.
    const unsigned mark = s_nObjectDeleteGroup < 0 ? kObjectLoadMarks : kObjectLoadMark << s_nObjectDeleteGroup;
    if (GetFlag(kFlagObjectDeleting))
    {
        gcEntity::CleanDynamic(mark);
        OnMemPoolReset(nullptr, mark);
        m_nFlags = (m_nFlags & ~kFlagObjectDeleting) | kFlagObjectDeletingGroup;
        return true;
    }
    if (GetFlag(kFlagObjectDeletingGroup))
    {
        gcEntity::CleanDynamic(mark);
        OnMemPoolReset(nullptr, mark);
        CleanGroups(mark, false, true);
        gcEntity::FreeAllDestroyed();
        gcUI::FreeAllDestroyed();
        m_nFlags &= ~kFlagObjectDeletingGroup;
        if (gcEntity* entity = TakeEntity(m_deletionEntity))
            entity->Send(gcStateMessages::kObjectsDeleted, gcEventParams(), gcEventStackData());
    }
    return false;
}

void gcMap::OnObjectsLoaded()
{
    if (s_nObjectsToLoad <= 0)
        return;
    const gcEvent& event = m_events[kObjectLoaded];
    for (int i = 0; i < s_nObjectsToLoad && i < kMaxObjectLoads; ++i)
    {
        if (cObject* object = s_objectsToLoad[i].object)
            event.Apply(gcEventParams(nullptr, object), gcEventStackData(static_cast<float>(i)));
    }
    event.Apply(gcEventParams(), gcEventStackData());
    ClearObjectLoadList();
}

void gcMap::WriteDynamicallyLoadedObjects(cOutStream& out) const
{
    const gcEntityTemplate* found[kMaxObjectLoads];
    int count = 0;
    if (const cGroup* group = GetOwnGroup(gcEntityTemplate::Type()))
    {
        const cObject* const head = group->GetHead();
        // The group is a ring, so the walk ends on returning to the head.
        for (const cObject* object = head; object && count < kMaxObjectLoads;)
        {
            const unsigned flags = object->GetFlags();
            if ((flags & kObjectLoadMarks) != 0 && (flags & cObject::kFlagAssigned) != 0)
                found[count++] = static_cast<const gcEntityTemplate*>(object);
            object = object->GetGroupNext();
            if (object == head)
                break;
        }
    }
    // The count leads the record, which is why the matches are collected before anything is
    // written.
    out.Write(count, 32, false);
    for (int i = 0; i < count; ++i)
    {
        out.Write(found[i]->GetType()->GetTypeId(), 32, false);
        found[i]->GetGUID().Write(out);
        out.Write(found[i]->GetFlags() & kObjectLoadMarks, 32, false);
    }
}
