/*
 * Gives named objects their identity and their files. Handle, GUID and group membership are kept
 * in step with cManager and the owning cGroup, and copies are made through the factory of the
 * target pool. Load and Save derive the path from type, GUID and flags, handle the header first
 * and leave the body to the virtual Read and Write. The marks that VisitReferences leaves in
 * m_flags are what WillBeDeleted later judges by.
 */
#include "core/cObject.h"

#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cFileSystem.h"
#include "core/cGroup.h"
#include "core/cHandle.h"
#include "core/cLanguage.h"
#include "core/cManager.h"
#include "core/cMemAllocator.h"
#include "core/cMemBlockAllocation.h"
#include "core/cPassedOver.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "core/cStandIn.h"
#include "core/cWriteBlock.h"

#include <cstdio>
#include <cstring>

C_REFLECTED_TYPE(cObject, "Object", 3, nullptr, nullptr, nullptr, 0)

cObject::cObject(cBase* owner) : cNamed(owner) {}

cObject::~cObject()
{
    // An object with handle 0 skips both the group and the manager. For the others, the owner's
    // type is tested before the cast, because an owner can be any cBase.
    if (m_handle == 0)
        return;
    if (m_groupNext && m_groupPrev && m_owner && m_owner->IsA(cGroup::Type()))
        static_cast<cGroup*>(m_owner)->Unlink(this);
    cManager::Remove(this);
}

void cObject::SetGUID(const cGUID& guid)
{
    // Without a handle, or with an unchanged GUID, only the field is written. Otherwise the old
    // GUID is saved before cManager::ChangeGUID runs, because the group's Reindex needs it along
    // with the object.
    if (m_handle == 0 || guid == m_guid)
    {
        m_guid = guid;
        return;
    }
    const cGUID old = m_guid;
    cManager::ChangeGUID(this, guid);
    if (m_groupNext && m_groupPrev && m_owner && m_owner->IsA(cGroup::Type()))
        static_cast<cGroup*>(m_owner)->Reindex(old, this);
}

// A destroying delete receives the object still alive and must run the destructor itself. That is
// what allows m_blockMemory to be read first; after the destructor it could not be. The destructor
// is virtual, so the call runs the most derived one.
void cObject::operator delete(cObject* object, std::destroying_delete_t)
{
    if (!object)
        return;
    void* piece = object->m_blockMemory;
    if (!piece)
    {
        object->~cObject();
        cMemPool::FreePtr(object);
        return;
    }
    // Inside the block the frees of everything carved from the piece are
    // ignored; the piece itself goes back when the block ends. An object
    // that outgrew the piece lies outside it and is freed as usual.
    cMemBlockAllocation scope(piece, false);
    object->~cObject();
    cMemPool::FreePtr(object);
}

cObject& cObject::operator=(const cObject& source)
{
    m_name = source.m_name;
    // Flags are only added: one that is set here and clear in the source stays set. GUID and
    // handle are left out, so the target keeps its own identity.
    m_flags |= source.m_flags & kFlagAssigned;
    return *this;
}

void cObject::AssignCopy(const cBase* source)
{
    if (source && source->IsA(cObject::Type()))
        *this = *static_cast<const cObject*>(source);
    else
        cNamed::AssignCopy(source);
}

cHandle cObject::GetHandle() const
{
    return cHandle(this);
}

bool cObject::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    if (!block.IsVersionKnown(2))
    {
        block.Skip();
        return false;
    }
    // cNamed::Read stores the new name before the flags are read, so the old one is kept for the
    // case that the flags then fail.
    const cName before = m_name;
    if (!cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    if (block.GetVersion() >= 2)
    {
        unsigned short stored = 0;
        if (!block.Read(stored))
        {
            // A failed read changes nothing: the name read before goes back.
            if (!(m_name == before))
            {
                m_name = before;
                OnNameChanged();
            }
            block.Skip();
            return false;
        }
        // The mask clears 0x20 and 0x40, so these two follow the file, while the other low 16 bits
        // can only be added. Flags 0x60 with stored 0x01 give 0x01; flags 0x80 with stored 0x20
        // give 0xA0.
        m_flags = (m_flags & 0xFF9Fu) | stored;
    }
    return true;
}

void cObject::Write(cFile& file) const
{
    cWriteBlock block(file, 2);
    {
        cWriteBlock named(file, 1);
        // The name: s32 count, the characters, s16 length, u16 checksum.
        const unsigned length = static_cast<unsigned>(m_name.GetLength());
        file.SetCurrentPos(file.GetCurrentPos() + 4 + length + 2 + 2);
    }
    file.SetCurrentPos(file.GetCurrentPos() + 2);
}

void cObject::GenerateName(const char* base)
{
    // Takes the number from the GUID instead of the random generator, so the same base and GUID
    // give the same name: high 0x10 and low 0x03 make 0x13, which is 19, and the name ends in
    // "019".
    SetGeneratedName(base, m_guid.m_high ^ m_guid.m_low);
}

void cObject::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cNamed::VisitReferences(mark, from, callback, user, pass);
    // Objects with handle 0 are not marked. The mask keeps a mark from changing the other flags
    // that share the field.
    if (m_handle != 0)
        m_flags |= mark & kMarkMask;
}

void cObject::VisitReference(cBase* target, unsigned mark, cBase* from, cVisitCallback callback, void* user,
                             unsigned pass)
{
    if (!target)
        return;
    // An object already visited under this mark is reported to the callback but not entered again,
    // which stops the walk on reference cycles.
    if (target->IsA(cObject::Type()) && static_cast<cObject*>(target)->WasReferenceVisited(mark))
    {
        if (callback)
            callback(from, target, user);
        return;
    }
    target->VisitReferences(mark, from, callback, user, pass);
}

cBase* cObject::Copy(cMemPool* pool, cBase*) const
{
    cGUID guid;
    guid.m_high = cIRand();
    guid.m_low = cIRand();
    // The pool argument only selects the factory. The copy itself is allocated in the pool that
    // holds the group, with the group as its owner. No pool, factory or group for this type means
    // no copy.
    cFactory* factory = pool ? pool->GetFactory() : nullptr;
    cGroup* group = factory ? factory->FindGroup(GetType()) : nullptr;
    if (!group)
        return nullptr;
    cMemPool* groupPool = cMemPool::GetPoolFromPtr(group);
    cBase* made = GetType()->New(groupPool, group);
    if (!made)
        return nullptr;
    cObject* copy = static_cast<cObject*>(made);
    // The copy joins the group under its new random GUID before its contents are assigned. If the
    // group refuses it, it is deleted and the caller gets null.
    if (!group->AddObject(copy, guid, (m_flags & kFlagPlatform) != 0, (m_flags & kFlagListed) != 0))
    {
        delete copy;
        return nullptr;
    }
    copy->AssignCopy(this);
    return copy;
}

bool cObject::Save()
{
    // An object whose load failed is left unwritten and its file stays as it is, yet the call
    // reports success.
    if (m_flags & kFlagLoadFailed)
        return true;
    cStr path;
    GetFilename(&path);
    cFile file;
    if (!file.Create(path))
        return false;
    // Only reached where object files can be written.
    file.AddDependency(this);
    {
        cWriteBlock outer(file, 1);
        WriteHeader(file);
        Write(file);
    }
    // Cleared only after header and body are written; a file that could not be created leaves the
    // object dirty.
    m_flags &= ~(kFlagDirty | kFlagSaveClears);
    return true;
}

unsigned cObject::WriteHeader(cFile& file)
{
    const unsigned position = file.GetCurrentPos();
    cWriteBlock header(file, 2);
    // Each write draws a new 16-bit stamp, which Load later takes over from the header. The fields
    // must keep the order in which ReadHeader reads them, with the memory size last because only
    // blocks from version 2 on have it.
    m_fileStamp = static_cast<uint16_t>(cIRand());
    header.Write(0);
    header.Write(static_cast<unsigned>(m_fileStamp));
    header.Write(m_guid);
    // The name: s32 count, the characters, s16 length, u16 checksum.
    file.SetCurrentPos(file.GetCurrentPos() + 4 + static_cast<unsigned>(m_name.GetLength()) + 4);
    header.Write(GetType()->GetTypeId());
    header.Write(GetUserData());
    header.Write(m_memorySize);
    return position;
}

bool cObject::Load()
{
    cStr path;
    GetFilename(&path);
    cFile file;
    if (!file.Open(path))
        return false;
    cReadBlock outer(file, 0, false);
    cFileInfo info;
    if (!ReadHeader(file, &info))
    {
        outer.Skip();
        return false;
    }
    m_flags &= ~kFlagDirty;
    // Start and Finish bracket the Read, and Finish takes back what Start returned. The result is
    // therefore kept in ok and not returned early, so that Finish also runs after a failed read.
    const int putAside = cPassedOver::Start();
    bool ok;
    {
        const cStandIn::cLoadUnderWay underWay(this);
        ok = Read(file, cMemPool::GetPoolFromPtr(this));
    }
    const int passedOver = cPassedOver::Finish(putAside);
    outer.Skip();
    // The stamp and kFlagLoaded are set whether or not Read succeeded; the outcome is in the
    // return value.
    m_fileStamp = info.fileStamp;
    m_flags |= kFlagLoaded;
    // A file that loaded with objects passed over is damaged or partly of
    // another version: the game is told which and how many.
    if (passedOver > 0 && cFileSystem::s_passedOverNotify)
    {
        cStr shown;
        BuildFilename(GetType(), m_guid, (m_flags & kFlagPlatform) != 0, (m_flags & kFlagLocalized) != 0, &shown,
                      true, false);
        cFileSystem::s_passedOverNotify(shown.Get(), passedOver);
    }
    return ok;
}

void cObject::GetFilename(cStr* out) const
{
    BuildFilename(GetType(), m_guid, (m_flags & kFlagPlatform) != 0, (m_flags & kFlagLocalized) != 0, out, false,
                  false);
}

void cObject::BuildFilename(const cType* type, const cGUID& guid, bool platform, bool localized, cStr* out,
                            bool noDataDirectory, bool cache)
{
    // The parts are root, type directory, language, platform directory and GUID, the middle two
    // only on request. High 0x12 and low 0xAB give the file name 00000012000000AB plus extension.
    // The cache option changes both root and extension, but with noDataDirectory the root is
    // dropped either way.
    const char* typeDir = type && type->GetDataDirectory() ? type->GetDataDirectory() : "";
    if (noDataDirectory)
        out->Set("%s/", typeDir);
    else
        out->Set("%s/%s/", cache ? cFile::s_dataCacheDir : cFile::s_dataDir, typeDir);
    if (localized)
        out->Append("%s/", cLanguage::GetLanguageShortName(cLanguage::s_textLanguage));
    if (platform)
        out->Append("wii/");
    const char* extension = cache ? "cache" : (type && type->GetFileExtension() ? type->GetFileExtension() : "");
    out->Append("%08X%08X.%s", guid.m_high, guid.m_low, extension);
}

void cObject::GetLocalizedFilename(const cType* type, const cGUID& guid, cStr* out)
{
    // Same layout with the language directory always present, no platform directory and a fixed
    // extension.
    const char* typeDir = type && type->GetDataDirectory() ? type->GetDataDirectory() : "";
    out->Set("%s/%s/%s/%08X%08X.loc", cFile::s_dataDir, typeDir,
             cLanguage::GetLanguageShortName(cLanguage::s_textLanguage), guid.m_high, guid.m_low);
}

bool cObject::GetNameFromGUID(const cGUID& guid, const cType*, bool, bool, cName* out)
{
    // No file is consulted: the name is the GUID as 16 hex digits, well inside the 35 characters
    // of a cName, and the call always succeeds.
    out->Set("%08X%08X", guid.m_high, guid.m_low);
    return true;
}

void cObject::BuildFullName(const cBase* object, char* out)
{
    if (!object)
    {
        std::strcpy(out, "<none>");
        return;
    }
    // Each turn puts one more owner in front of the text so far, so the outermost comes first:
    // "Lid" of type Part owned by "Box" of type Crate gives "Box <Crate> : Lid <Part>". An object
    // without a name shows only its type.
    out[0] = '\0';
    for (const cBase* at = object; at; at = at->GetOwner())
    {
        char name[256] = {};
        at->GetName(name);
        name[sizeof name - 1] = '\0';
        const cType* type = at->GetType();
        const char* display = type && type->GetDisplayName() ? type->GetDisplayName() : "";
        // A separate buffer is needed because out is also an argument, and snprintf must not write
        // over its own input. The caller's buffer has to hold kFullNameCapacity bytes; longer text
        // loses its end, the innermost part.
        char step[1032];
        std::snprintf(step, sizeof step, "%s%s%s%s%s%s", name, name[0] ? " <" : "<", display, ">",
                      out[0] ? " : " : "", out);
        std::snprintf(out, kFullNameCapacity, "%s", step);
        // The first cObject reached is included and ends the chain; its owners are not listed.
        if (at->IsA(cObject::Type()))
            break;
    }
}

cObject* cObject::GetExternalOwner(cBase* object)
{
    // The search starts with the object itself, so an external object is its own external owner.
    for (cBase* at = object; at; at = at->GetOwner())
        if (at->IsA(cObject::Type()) && at->GetType()->IsExternal())
            return static_cast<cObject*>(at);
    return nullptr;
}

bool cObject::WillBeDeleted(const cBase* object, const cMemPool* pool, unsigned mark)
{
    if (!object)
        return false;
    // An object inside the given pool counts as going away whatever its marks are.
    if (pool && pool->GetAllocator() && pool->GetAllocator()->Contains(object))
        return true;
    if (mark == 0)
        return false;
    // The nearest cObject on the owner chain decides for everything below it. It must carry marks
    // and none besides the given ones: with mark 0x1, marks of 0x1 give true, while 0x3 gives
    // false because another mark reached it as well. No marks at all give false. The example takes
    // both bits to lie in kMarkMask.
    for (const cBase* at = object; at; at = at->GetOwner())
    {
        if (!at->IsA(cObject::Type()))
            continue;
        const unsigned marks = static_cast<const cObject*>(at)->m_flags & kMarkMask;
        if (marks == 0)
            return false;
        return (marks & ~mark) == 0;
    }
    return false;
}

bool cObject::ReadHeader(cFile& file, cFileInfo* info)
{
    cReadBlock block(file, 2, true);
    // Every version reads: version 0 as version 1 does, a later one as
    // version 2 does (whatever it adds after the memory size is passed
    // over). Only a block whose header does not hold together fails here.
    if (!block.IsValid())
    {
        block.Skip();
        return false;
    }
    // Everything is read into locals, so a header that breaks off leaves the caller's info
    // untouched.
    int dependencies = 0;
    unsigned stamp = 0;
    cGUID guid;
    cName name;
    unsigned typeId = 0;
    unsigned userData = 0;
    unsigned memorySize = 0;
    // The chain stops at the first field that fails. In blocks before version 2 the memory size is
    // not read and stays 0.
    bool ok = block.Read(dependencies) && block.Read(stamp) && block.Read(guid) && block.Read(name) &&
              block.Read(typeId) && block.Read(userData);
    if (ok && block.GetVersion() >= 2)
        ok = block.Read(memorySize);
    block.Skip();
    if (!ok)
        return false;
    info->guid = guid;
    info->name = name;
    info->typeId = typeId;
    info->fileStamp = static_cast<uint16_t>(stamp);
    info->memorySize = memorySize;
    info->userData = userData;
    return true;
}

bool cObject::GetFileInfo(const char* path, cFileInfo* info)
{
    cFile file;
    if (!file.Open(path))
        return false;
    bool ok;
    {
        // The inner scope ends the block, which works on the file, before the file is closed.
        cReadBlock outer(file, 0, false);
        ok = ReadHeader(file, info);
        outer.Skip();
    }
    file.Close(true);
    return ok;
}
