#include "core/cHandle.h"

#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cName.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "core/cStandIn.h"
#include "core/cStoredHandleName.h"
#include "core/cStr.h"
#include "core/cType.h"

#include <cstdio>
#include <cstring>

namespace
{
void SkipNestedBlock(cReadBlock& block)
{
    cReadBlock nested(block.GetFile(), 0, false);
    nested.Skip();
}

bool ReadStoredRecord(cReadBlock& block, cMemPool* pool, const cType* required, cHandle& handle,
                      cStoredHandleName* name)
{
    if (name)
        name->Clear();
    cFile& file = block.GetFile();
    short shortId = -1;
    short recordVersion = 0;
    if (!block.Read(shortId) || !block.Read(recordVersion))
        return false;
    uint32_t typeId = static_cast<uint32_t>(static_cast<uint16_t>(shortId));
    if (recordVersion >= 2 && !block.Read(typeId))
        return false;
    // From here the read succeeds: the handle takes what the stored form
    // names, empty when that is no object (as if the caller had cleared it).
    if (shortId < 0)
    {
        handle.Empty();
        return true;
    }

    cGUID guid;
    unsigned size = 0;
    if (!block.Read(guid))
        return false;
    if (recordVersion >= 1 && !block.Read(size))
        return false;
    const bool packed = file.IsPacked();
    cName storedName;
    if (!packed && !block.Read(storedName))
        return false;
    bool isInline = false;
    if (!block.Read(isInline))
        return false;
    handle.Empty();

    const cType* type = cType::GetTypeFromId(typeId);
    if (name && type)
    {
        name->type = type;
        name->guid = guid;
    }
    // The object's data is stored in place when the file is packed or the
    // type is not external; an unknown type's inline flag always means a
    // block follows.
    const bool inPlace = !type || packed || !type->IsExternal();
    cFactory* factory = pool ? pool->GetFactory() : nullptr;
    if (!type || (required && !type->IsDerivedFrom(required)) || !factory)
    {
        if (isInline && inPlace)
            SkipNestedBlock(block);
        return true;
    }

    cObject* object = factory->FindObject(type, guid, true);
    // A stand-in made for a reference read before the object's data (a
    // map naming an object of one of its regions, or a region naming one
    // of the other region) gives way to the object this record holds: the
    // record is read, and the references to the stand-in name what it read.
    // One whose load is under way on this thread (the file being read names
    // its own object) is used as it is, like any object that exists.
    cObject* standIn = nullptr;
    if (isInline && !(packed && size == 0))
    {
        if (cStandIn::Is(object) && !cStandIn::IsLoadUnderWay(object))
        {
            standIn = object;
            object = nullptr;
        }
        else if (!object)
        {
            standIn = cStandIn::Find(type, guid);
        }
    }
    bool made = false;
    if (object)
    {
        if (inPlace && isInline)
            SkipNestedBlock(block);
    }
    else if (isInline)
    {
        if (packed && size == 0)
        {
            SkipNestedBlock(block);
        }
        else
        {
            const unsigned nestedStart = file.GetCurrentPos();
            object = standIn ? factory->LoadInPlaceOf(standIn, type, guid, size, &file)
                             : factory->LoadObject(type, guid, size, &file, false);
            if (object)
            {
                made = true;
            }
            else
            {
                if (inPlace)
                {
                    // Whatever the failed load read, pass over the block whole.
                    file.SetCurrentPos(nestedStart);
                    SkipNestedBlock(block);
                }
                object = standIn;
            }
        }
    }
    else if (inPlace && !(packed && size == 0))
    {
        // An object loaded elsewhere (another region, or registered by the
        // code that made it) is the one named; a placeholder stands in only
        // for an object that has not loaded.
        object = cStoredHandleName{type, guid}.Find();
        if (!object)
            object = factory->CreateObject(type, guid, false, size, true);
        if (object && !object->IsLoaded())
        {
            object->AddFlags(cObject::kFlagLoadFailed);
            made = true;
        }
    }

    if (!object)
        return true;
    if (required && !object->IsA(required))
        return true;
    if (made && object->DidLoadFail())
    {
        char label[cName::kFieldSize];
        std::snprintf(label, sizeof label, "%.18s*", packed ? "" : storedName.Get());
        object->SetName(label);
    }
    handle = cHandle(object);
    return true;
}
} // namespace

void cHandle::GetName(char* out) const
{
    if (m_value == 0)
    {
        std::strcpy(out, "<none>");
        return;
    }
    const cObject* object = Get();
    if (!object)
    {
        std::strcpy(out, "[???]");
        return;
    }
    const char* name = object->GetName();
    if (name[0])
        std::strcpy(out, name);
    else
        std::strcpy(out, "( Unnamed )");
}

bool cHandle::SkipRead(cReadBlock& block, cMemPool* pool)
{
    cHandle dropped;
    return dropped.Read(block, pool);
}

bool cHandle::ReadStored(cReadBlock& block, cMemPool* pool, const cType* required)
{
    return ReadStoredRecord(block, pool, required, *this, nullptr);
}

bool cReadStoredHandle(cReadBlock& block, cMemPool* pool, cHandle& handle, cStoredHandleName* name)
{
    return ReadStoredRecord(block, pool, nullptr, handle, name);
}

cObject* cStoredHandleName::Find() const
{
    if (!type || !guid.IsValid())
        return nullptr;
    const auto counts = [this](const cObject* object) {
        return object && object->GetType() == type && object->GetGUID() == guid && object->IsLoaded() &&
               !object->DidLoadFail();
    };
    cObject* first = cManager::Find(type, guid);
    if (!first || counts(first))
        return first;
    // A stand-in made before the object loaded comes first in its bin: look
    // past it (rare: only when a stand-in for this GUID is alive).
    cLockRef hold(cManager::GetLock(), true);
    for (cObject* object : cManager::s_pInstances)
        if (counts(object))
            return object;
    return nullptr;
}

void cHandle::Write(cOutStream& stream) const
{
    const cObject* object = Get();
    const unsigned key = object ? object->GetKey().GetKey() : 0;
    stream.Write(key, 32, true);
}

void cHandle::ReadStream(cInStream& stream, const cType* required)
{
    unsigned key = 0;
    stream.Read(key, 32, true);
    m_value = 0;
    if (key == 0)
        return;
    const cObjectKey wanted(key);
    cObject* found = nullptr;
    {
        cLockRef hold(cManager::GetLock(), true);
        cObject* head = cManager::s_bins[key & 0xFF];
        for (cObject* object = head; object;)
        {
            if (object->GetKey() == wanted && (!required || object->IsA(required)))
            {
                found = object;
                break;
            }
            object = object->m_binNext;
            if (object == head)
                break;
        }
        if (found && found->IsLoaded())
            m_value = found->GetHandleValue();
    }
    if (m_value == 0)
        stream.missingObject = true;
}
