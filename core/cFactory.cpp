/*
 * Holds groups of objects and finds, creates, loads and cleans objects through them. Lookups start
 * at this factory and climb through its owners. Creating with a known size and loading both go
 * through MakeInBlock, which gathers an object's allocations in one reserved piece and measures
 * them. Loading puts an empty placeholder where a read failed, so callers normally still get an
 * object. Cleaning clears old marks, spreads new ones along references and then lets the groups
 * clean themselves, with child factories taking part in each step.
 */
#include "core/cFactory.h"

#include "core/cFile.h"
#include "core/cGroup.h"
#include "core/cManager.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cPassedOver.h"
#include "core/cReadBlock.h"
#include "core/cStandIn.h"
#include "core/cStr.h"
#include "core/cType.h"

#include <algorithm>

C_REFLECTED_TYPE(cFactory, "Factory", 5, nullptr, nullptr, nullptr, 0)

cFactory::cFactory(cBase* owner) : cObject(owner) {}

cFactory::~cFactory()
{
    cMemPool::OnFactoryDeleted(this);
    m_groups.RemoveAll();
}

void cFactory::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(cFactory::Type()))
        return;
    const cFactory* factory = static_cast<const cFactory*>(source);
    // Copies the object part, the flags and the clean mark; the groups and their objects stay with
    // the source.
    cObject::operator=(*factory);
    m_factoryFlags = factory->m_factoryFlags;
    m_cleanMark = factory->m_cleanMark;
}

void cFactory::SetFactoryReloaded(bool on)
{
    if (on)
        m_factoryFlags |= kFlagReloaded;
    else
        m_factoryFlags &= ~kFlagReloaded;
}

int cFactory::CollectGroupTypes(bool internal, bool external, bool flagged, const cType** list) const
{
    const cTypeRegistry& registry = cTypeRegistry::Global();
    const cType* groupType = cGroup::Type();
    int n = 0;
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const cType* type = registry.GetByIndex(i);
        // A type registered without a factory function cannot be made, so it is passed over even
        // if it derives from cGroup.
        if (!type->GetFactory() || !type->IsDerivedFrom(groupType))
            continue;
        const unsigned flags = type->GetFlags();
        if ((flags & cType::kOnDemandGroup) && !flagged)
            continue;
        const bool ofExternal = (flags & cType::kGroupOfExternal) != 0;
        // The two switches are independent: internal alone takes groups without kGroupOfExternal,
        // external alone those with it, both take either kind and neither takes none. The list is
        // not bounds-checked here, so the caller provides the room.
        if ((internal && !ofExternal) || (external && ofExternal))
            list[n++] = type;
    }
    return n;
}

void cFactory::CreateGroups(bool internal, bool external, bool flagged, tExtraGroups extra)
{
    // Room for every registered type and as many again from extra.
    static constexpr int kCapacity = 2 * cType::kMaxTypes;
    const cType* list[kCapacity];
    int n = CollectGroupTypes(internal, external, flagged, list);
    // extra writes behind the collected types and returns how many it added.
    if (extra)
        n += extra(list + n);
    n = std::clamp(n, 0, kCapacity);
    m_groups.SetSize(n, nullptr);
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // Goes by the size the array really has, in case it did not grow to n.
    const int count = std::min(n, m_groups.GetSize());
    for (int i = 0; i < count; ++i)
    {
        const cType* type = list[i];
        // An entry that is null or no group type leaves an empty slot, as does a failed creation.
        // That is why the loops over m_groups test each pointer.
        cBase* made = type && type->IsDerivedFrom(cGroup::Type()) ? type->New(pool, this) : nullptr;
        m_groups[i] = static_cast<cGroup*>(made);
    }
    // By the display name of each group's type (group types have none, so
    // the order stays as made).
    std::stable_sort(m_groups.GetData(), m_groups.GetData() + count, [](const cGroup* a, const cGroup* b) {
        // An empty slot or a missing name compares as the empty string, so the comparison gets no
        // null pointer and such groups sort first.
        const char* na = a && a->GetType()->GetDisplayName() ? a->GetType()->GetDisplayName() : "";
        const char* nb = b && b->GetType()->GetDisplayName() ? b->GetType()->GetDisplayName() : "";
        return cStrCompare(na, nb, false) < 0;
    });
}

void cFactory::DeleteGroups()
{
    for (int i = 0; i < m_groups.GetSize(); ++i)
    {
        delete m_groups[i];
        // The slot is emptied but kept: the array holds its size, and later loops skip the null.
        m_groups[i] = nullptr;
    }
}

cFactory* cFactory::GetParentFactory() const
{
    // The parent is found through ownership and not stored, so a factory given another owner also
    // gets another parent.
    return static_cast<cFactory*>(GetFirstOwner(cFactory::Type()));
}

void cFactory::GetChildFactories(cFactory**, int& count)
{
    // Reports no children. An override fills the array, for which the callers here provide
    // kMaxChildFactories slots, and sets count; they cap the count and skip null slots.
    count = 0;
}

cGroup* cFactory::GetOwnGroup(const cType* type) const
{
    for (int i = 0; type && i < m_groups.GetSize(); ++i)
    {
        // Wants the exact managed type and looks in this factory only, where FindGroup also
        // accepts a group of a base type and climbs to the parents.
        if (m_groups[i] && m_groups[i]->GetManagedType() == type)
            return m_groups[i];
    }
    return nullptr;
}

cGroup* cFactory::FindGroup(const cType* type) const
{
    if (!type)
        return nullptr;
    for (const cFactory* factory = this; factory; factory = factory->GetParentFactory())
    {
        for (int i = 0; i < factory->m_groups.GetSize(); ++i)
        {
            cGroup* group = factory->m_groups[i];
            // The first match wins, so a group in a nearer factory hides one in a parent, and
            // within a factory the order of the groups decides.
            if (group && type->IsDerivedFrom(group->GetManagedType()))
                return group;
        }
    }
    return nullptr;
}

cObject* cFactory::FindObject(const cType* type, const cGUID& guid, bool parents) const
{
    for (const cFactory* factory = this; factory; factory = factory->GetParentFactory())
    {
        // FindGroup climbs by itself, so even with parents false the group searched can be a
        // parent's, when this factory has none for the type. The outer loop adds the case where a
        // nearer group exists but lacks the object.
        if (cGroup* group = factory->FindGroup(type))
            if (cObject* object = group->FindObject(guid))
                return object;
        if (!parents)
            break;
    }
    return nullptr;
}

template <class Make>
cObject* cFactory::MakeInBlock(cMemPool* pool, unsigned size, unsigned* measured, Make make)
{
    cObject* object;
    void* piece;
    {
        // The inner scope ends the block before the result is judged. The reserved piece outlives
        // it, so piece stays usable afterwards, but the address and the offset must be taken while
        // the block still exists.
        cMemBlockAllocation block(pool, size, false);
        object = make();
        piece = block.GetMemory();
        *measured = block.GetOffset();
    }
    if (!object || (piece && *measured == 0))
    {
        // Nothing was made, or nothing was carved: the reserve goes back at once.
        cMemPool::FreePtr(piece);
        piece = nullptr;
    }
    if (object)
        object->m_blockMemory = piece;
    return object;
}

cObject* cFactory::CreateObject(const cType* type, const cGUID& guid, bool platformSpecific, unsigned size,
                                bool listed)
{
    cGroup* group = FindGroup(type);
    if (!group)
        return nullptr;
    cMemPool* pool = cMemPool::GetPoolFromPtr(group);
    if (size == 0)
    {
        // Made outside any block of the caller's (an object being loaded
        // there), whose reserved piece it would otherwise share and outlive.
        cMemBlockSuspend outside(pool);
        return group->CreateObject(type, guid, pool, platformSpecific, listed);
    }
    unsigned measured;
    // The measured size is not kept here; only a successful load records it.
    return MakeInBlock(pool, size, &measured,
                       [&] { return group->CreateObject(type, guid, pool, platformSpecific, listed); });
}

namespace
{
// object takes the place of standIn (its handle, then its place in the
// stand-in's group, which the stand-in leaves; on a thread whose hand-overs
// wait, the main thread completes both: cStandIn).
void TakeThePlaceOf(cObject* standIn, cObject* object)
{
    if (!cManager::HandOver(standIn, object))
        return;
    // Still the stand-in's slot: the main thread completes the hand-over,
    // whose group is its own (cStandIn).
    if (cManager::Resolve(standIn->GetHandleValue()) == standIn)
        return;
    cBase* owner = standIn->GetOwner();
    if (owner && owner->IsA(cGroup::Type()))
        static_cast<cGroup*>(owner)->Retire(standIn);
}
} // namespace

cObject* cFactory::LoadObject(const cType* type, const cGUID& guid, unsigned size, cFile* file, bool listed)
{
    return LoadOver(nullptr, type, guid, size, file, listed);
}

cObject* cFactory::LoadInPlaceOf(cObject* standIn, const cType* type, const cGUID& guid, unsigned size,
                                 cFile* file)
{
    return LoadOver(standIn, type, guid, size, file, false);
}

cObject* cFactory::LoadOver(cObject* standIn, const cType* type, const cGUID& guid, unsigned size, cFile* file,
                            bool listed)
{
    cGroup* group = FindGroup(type);
    if (!group)
        return nullptr;
    // True when the object's data lies in the given file at its current position: the file is
    // packed, or the type has no files of its own. Otherwise the object finds its own data through
    // Load, and file may be null.
    const bool inPlace = (file && file->IsPacked()) || !type->IsExternal();
    // Only objects of external types can be asked for without a file.
    if (inPlace && !file)
        return nullptr;
    cMemPool* pool = cMemPool::GetPoolFromPtr(group);
    // Remembered so that a failed read can return to the start of the stored object, however far
    // it got.
    const unsigned start = file ? file->GetCurrentPos() : 0;
    bool ok = false;
    unsigned measured;
    cObject* object = MakeInBlock(pool, size, &measured, [&] {
        cObject* made = group->CreateObject(type, guid, pool, false, listed);
        if (made && standIn)
            TakeThePlaceOf(standIn, made);
        if (made)
        {
            // Must stay a named local: it covers the read on the next line and ends with this
            // scope.
            const cStandIn::cLoadUnderWay underWay(made, standIn);
            ok = inPlace ? made->Read(*file, pool) : made->Load();
        }
        return made;
    });
    if (!object)
        return nullptr;
    if (ok)
    {
        // Recorded on success only, since an object whose read broke off would have measured too
        // little.
        object->m_memorySize = measured;
        object->m_flags &= ~kFlagLoadFailed;
    }
    else
    {
        if (inPlace)
        {
            // Whatever the failed read took, pass over the stored object
            // whole; the file being loaded is told it was passed over.
            file->SetCurrentPos(start);
            // Opened at the start of the stored object and skipped, so the file ends up behind it
            // and whatever follows can still be read.
            cReadBlock stored(*file, 0, false);
            stored.Skip();
            cPassedOver::Count();
        }
        // The half-read object goes (leaving its group and the instance
        // manager); an empty placeholder takes its place, made outside any
        // block the caller is loading in.
        // In the place of a stand-in, the placeholder is made first and
        // takes the stand-in's handle from the half-read object.
        cObject* failed = object;
        if (!standIn)
            delete failed;
        {
            cMemBlockSuspend outside(pool);
            object = group->CreateObject(type, guid, pool, false, listed);
        }
        if (standIn)
        {
            if (object)
                TakeThePlaceOf(failed, object);
            delete failed;
        }
        if (!object)
            return nullptr;
        object->m_flags |= kFlagLoadFailed;
    }
    // Set on placeholders too, so kFlagLoaded alone does not say that the data was read;
    // kFlagLoadFailed tells the two apart.
    object->m_flags |= kFlagLoaded;
    return object;
}

bool cFactory::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // Accepts version 1 only. The groups' objects are not read here but by ReadGroups.
    if (block.GetVersion() != 1 || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // An unpacked file empties the groups, but keeps what the localized
    // file loaded just before: those versions must win over the file's.
    if (!file.IsPacked())
        for (int i = 0; i < m_groups.GetSize(); ++i)
            if (cGroup* group = m_groups[i])
                group->RemoveAll(kFlagLocalized);
    return true;
}

bool cFactory::ReadGroups(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    int count = 0;
    if (!block.Read(count))
        return false;
    // Each group takes at least the byte of its present flag, so a count above the bytes left
    // cannot be right and is refused before the loop.
    if (count < 0 || !block.CanHold(static_cast<uint64_t>(count), 1))
        return false;
    for (int i = 0; i < count; ++i)
    {
        bool present = false;
        if (!block.Read(present))
            return false;
        // A missing group is stored as its false flag alone, with no type id or data behind it.
        if (!present)
            continue;
        unsigned typeId = 0;
        if (!block.Read(typeId))
            return false;
        // An id that no registered type has does not end the load: the block behind it is skipped
        // whole and the next group is read. Only a block that is itself invalid makes this fail.
        // Id 0 is not treated as unknown and goes on to ReadObjects.
        if (typeId != 0 && !cType::GetTypeFromId(typeId))
        {
            cReadBlock skipped(file, 0, false);
            skipped.Skip();
            if (!skipped.IsValid())
                return false;
            continue;
        }
        if (!cGroup::ReadObjects(file, pool))
            return false;
    }
    return true;
}

void cFactory::LoadLocalized(const char* path)
{
    cFile file;
    // A localized file is optional, so one that does not open is no error.
    if (!file.Open(path))
        return;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    cReadBlock block(file, 0, false);
    for (;;)
    {
        bool more = false;
        // A true flag announces another group. The remaining bytes are tested first, so data that
        // stops without a closing false flag ends the loop as well.
        if (block.GetRemaining() == 0 || !block.Read(more) || !more)
            break;
        if (!cGroup::ReadLocalized(file, pool))
            break;
    }
    block.Skip();
}

bool cFactory::Load()
{
    cStr path;
    GetLocalizedFilename(GetType(), GetGUID(), &path);
    // Must come before cObject::Load: Read then empties the groups of everything but the objects
    // flagged kFlagLocalized, and so keeps what was loaded here.
    LoadLocalized(path);
    if (!cObject::Load())
        return false;
    // With a clean mark set, what the fresh load refers to is marked at once; 0 means no marking.
    if (m_cleanMark != 0)
        VisitReferences(m_cleanMark, nullptr, nullptr, nullptr, 1);
    return true;
}

void cFactory::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_groups.GetSize(); ++i)
        if (cGroup* group = m_groups[i])
            group->VisitReferences(mark, this, callback, user, pass);
}

void cFactory::ClearVisitedReferences(unsigned mark)
{
    // Limited to the mark bits, so a caller's mark cannot clear other flags of the objects.
    const unsigned bits = mark & kMarkMask;
    ClearFlags(bits);
    for (int i = 0; i < m_groups.GetSize(); ++i)
    {
        cGroup* group = m_groups[i];
        cObject* object = group ? group->GetHead() : nullptr;
        if (!object)
            continue;
        // The objects form a ring, so the walk ends on coming back to the head. The test comes
        // after the step because the first object is the head itself; an empty group was skipped
        // above.
        do
        {
            object->ClearFlags(bits);
            object = object->GetGroupNext();
        } while (object != group->GetHead());
    }
    cFactory* children[kMaxChildFactories] = {};
    int count = 0;
    GetChildFactories(children, count);
    for (int i = 0; i < std::min(count, kMaxChildFactories); ++i)
        if (children[i])
            children[i]->ClearVisitedReferences(mark);
}

void cFactory::MarkForClean(unsigned mark)
{
    // Marks from this factory first and then from its children, each of which does the same for
    // its own.
    VisitReferences(mark, nullptr, nullptr, nullptr, 1);
    cFactory* children[kMaxChildFactories] = {};
    int count = 0;
    GetChildFactories(children, count);
    for (int i = 0; i < std::min(count, kMaxChildFactories); ++i)
        if (children[i])
            children[i]->MarkForClean(mark);
}

bool cFactory::DeleteMarkedForClean(unsigned mark, bool dryRun)
{
    cFactory* children[kMaxChildFactories] = {};
    int count = 0;
    GetChildFactories(children, count);
    for (int i = 0; i < std::min(count, kMaxChildFactories); ++i)
        if (children[i])
            children[i]->DeleteMarkedForClean(mark, dryRun);
    for (int i = 0; i < m_groups.GetSize(); ++i)
        if (cGroup* group = m_groups[i])
            group->Clean(0, dryRun);
    return true;
}

bool cFactory::Clean(bool dryRun)
{
    // Old marks go first, here and in the children: an object still marked from an earlier pass
    // would count as visited, so the walk could stop there and an unused object could seem used.
    ClearVisitedReferences(kMarkMask);
    const unsigned mark = m_cleanMark;
    VisitReferences(mark, nullptr, nullptr, nullptr, 1);
    cFactory* children[kMaxChildFactories] = {};
    int count = 0;
    GetChildFactories(children, count);
    for (int i = 0; i < std::min(count, kMaxChildFactories); ++i)
        if (children[i])
            children[i]->MarkForClean(mark);
    // Comes after all marking, since an object in one factory may be referred to only from
    // another; cleaning a factory before the others had marked could take it away.
    DeleteMarkedForClean(mark, dryRun);
    return true;
}

bool cFactory::CleanGroups(unsigned mark, bool dryRun, bool parents)
{
    // Sets no marks itself, so any marking the groups depend on must be done beforehand. With
    // parents it climbs to the outermost factory, otherwise it stops after this one.
    for (cFactory* factory = this; factory; factory = parents ? factory->GetParentFactory() : nullptr)
        for (int i = 0; i < factory->m_groups.GetSize(); ++i)
            if (cGroup* group = factory->m_groups[i])
                group->Clean(mark, dryRun);
    return true;
}
