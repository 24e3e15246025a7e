/*
 * Builds the root factory in its constructor and hands out values from the enumerations made
 * there. Construction publishes the object through s_pInstance first, then names it, creates the
 * groups, and only after that creates the enumerations inside the factory. GetSystemMessage reads
 * through the static pointer and tolerates its absence, so it can be called before the globals
 * exist. Reference visits and copies work on the two handles, while the enumerations themselves go
 * with the groups in the destructor.
 */
#include "game/runtime/gcGameGlobals.h"

#include "core/cEnumerationEntry.h"
#include "core/cEnumerationGroup.h"
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "game/runtime/gcGame.h"
#include "network/nwConnection.h"

C_REFLECTED_TYPE(gcGameGlobals, "Globals", 0x63, &gcGameGlobals::New, nullptr, nullptr, 0)

gcGameGlobals* gcGameGlobals::s_pInstance = nullptr;

namespace
{
constexpr uint32_t kGlobalsGUIDHigh = 1;
constexpr const char* kBuiltInName = "???";

// Fills the list with one type and returns how many it wrote, which limits CreateGroups to
// enumeration groups.
int EnumerationGroupOnly(const cType** list)
{
    list[0] = cEnumerationGroup::Type();
    return 1;
}
} // namespace

gcGameGlobals::gcGameGlobals(cBase* owner) : cFactory(owner)
{
    s_pInstance = this;
    SetName("Global");
    SetGUID(cGUID(kGlobalsGUIDHigh, 1));
    SetFactoryReloaded(false);
    // Looked up from the object's own address, so the result depends on where the object was
    // allocated.
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this))
        pool->SetFactory(this);
    CreateGroups(false, false, false, &EnumerationGroupOnly);
    m_systemMessages =
        CreateEnumeration(gcStateMessages::kNumSystemMessages, cGUID(kGlobalsGUIDHigh, kSystemMessagesGUIDLow));
    m_connectionErrors =
        CreateEnumeration(nwConnection::kNumConnectionErrors, cGUID(kGlobalsGUIDHigh, kConnectionErrorsGUIDLow));
    for (int i = 0; i < GetNumGroups(); ++i)
        if (cGroup* group = GetGroup(i))
            group->SetForceRefed(true);
    AddFlags(kFlagLoaded);
}

gcGameGlobals::~gcGameGlobals()
{
    // The groups go while s_pInstance still points here. The pointer is then cleared only if it is
    // this object's, so a globals object made later stays in use.
    DeleteGroups();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

template <class Count>
cHandleT<cEnumeration> gcGameGlobals::CreateEnumeration(Count count, const cGUID& guid)
{
    cObject* made = CreateObject(cEnumeration::Type(), guid, false, 0, false);
    // An object of another type becomes the null handle instead of being cast.
    cHandleT<cEnumeration> handle(made && made->IsA(cEnumeration::Type()) ? static_cast<cEnumeration*>(made)
                                                                          : nullptr);
    cEnumeration* enumeration = handle.Get();
    if (!enumeration)
        return cHandleT<cEnumeration>();
    enumeration->SetName(kBuiltInName);
    enumeration->AddFlags(kFlagRunTime);
    // Set before the loop so the flag is in force when the first entry is created; flags already
    // present are kept.
    enumeration->SetEnumerationFlags(enumeration->GetEnumerationFlags() | cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < static_cast<int>(count); ++i)
    {
        cEnumerationValue value;
        cBase* entry = enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
        if (entry)
            static_cast<cEnumerationEntry*>(entry)->SetName(kBuiltInName);
    }
    return handle;
}

template cHandleT<cEnumeration> gcGameGlobals::CreateEnumeration(gcStateMessages::gcSystemMessage, const cGUID&);
template cHandleT<cEnumeration> gcGameGlobals::CreateEnumeration(nwConnection::nwConnectionError, const cGUID&);

cEnumerationValue gcGameGlobals::GetSystemMessage(gcStateMessages::gcSystemMessage message)
{
    const cEnumeration* messages = s_pInstance ? s_pInstance->m_systemMessages.Get() : nullptr;
    // Message 56, the last one, comes back as entry 0x10038; 57 is the count itself and gives the
    // empty value.
    if (!messages || message < 0 || message >= gcStateMessages::kNumSystemMessages)
        return cEnumerationValue();
    return messages->Get(message);
}

void gcGameGlobals::GetChildFactories(cFactory** out, int& count)
{
    // The caller's array needs room for one pointer.
    count = 0;
    if (gcGame::s_pGame)
        out[count++] = gcGame::s_pGame;
}

void gcGameGlobals::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                    unsigned pass)
{
    cFactory::VisitReferences(mark, from, callback, user, pass);
    // Both enumerations are reported with this object as the referrer, not the caller's from.
    VisitReference(m_systemMessages.Get(), mark, this, callback, user, pass);
    VisitReference(m_connectionErrors.Get(), mark, this, callback, user, pass);
}

void gcGameGlobals::AssignCopy(const cBase* source)
{
    // Tested before the base copy, so an unsuitable source leaves the whole object untouched.
    if (!source || !source->IsA(gcGameGlobals::Type()))
        return;
    cFactory::AssignCopy(source);
    const gcGameGlobals* other = static_cast<const gcGameGlobals*>(source);
    m_systemMessages = other->m_systemMessages;
    m_connectionErrors = other->m_connectionErrors;
}
