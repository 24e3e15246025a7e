/*
 * Gives tests small reflected types that can be read from stored files, and the writers that
 * produce those files. Each Read opens a version 1 block, reads its base part first and its own
 * fields after it; on failure it skips the block and returns false. The StoredWriter functions
 * emit the same fields in the same order, so a change to a Read needs the matching change in its
 * writer. The factories differ only in the groups their constructors create; reading them is
 * shared through cTestTreeFactory.
 */
#include "tests/support/TestStored.h"

#include "core/cFile.h"
#include "core/cLanguage.h"
#include "core/cReadBlock.h"

#include <cstdio>

// The game, map and region pass null where the others pass their New function. Directory and
// extension are given just for the sound, map and region, which is what PathOf builds its paths
// from.
C_REFLECTED_TYPE(cTestItem, "Test Item", kTestItemId, &cTestItem::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestSound, "Test Sound", kTestSoundId, &cTestSound::New, "Sounds", "snd", 5)
C_REFLECTED_TYPE(cTestItemGroup, nullptr, kTestItemGroupId, &cTestItemGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(cTestItem::Type()))
C_REFLECTED_TYPE(cTestSoundGroup, nullptr, kTestSoundGroupId, &cTestSoundGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(cTestSound::Type()))
C_REFLECTED_TYPE(cTestGame, "Test Game", kTestGameId, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestStoredMap, "Test Map", kTestStoredMapId, nullptr, "Maps", "map", 5)
C_REFLECTED_TYPE(cTestStoredRegion, "Test Region", kTestStoredRegionId, nullptr, "Regions", "reg", 5)

uint32_t cTestItem::s_lastFailedHandle = 0;

// The check word is read last, so value and kind already hold the stored data when a wrong check
// fails the read. A failure in the version or the cObject part leaves s_lastFailedHandle as it
// was; only the second failure path sets it.
bool cTestItem::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (!block.IsVersionKnown(1) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    int32_t check = 0;
    if (!block.Read(value) || !block.Read(kind) || !block.Read(check) || check != kItemCheck)
    {
        s_lastFailedHandle = GetHandleValue();
        block.Skip();
        return false;
    }
    return true;
}

// The source is cast without a type test, so it must be a cTestItem and not null.
void cTestItem::AssignCopy(const cBase* source)
{
    const cTestItem* item = static_cast<const cTestItem*>(source);
    cObject::operator=(*item);
    value = item->value;
    kind = item->kind;
}

void cTestItem::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    if (cEnumeration* e = kind.Get())
    {
        // An enumeration already visited under this mark is not walked again; just the reference
        // from this item to it is reported. Otherwise the walk goes on into the enumeration, with
        // this item as the one it came from.
        if (e->WasReferenceVisited(mark))
        {
            if (callback)
                callback(this, e, user);
        }
        else
        {
            e->VisitReferences(mark, this, callback, user, pass);
        }
    }
}

void (*cTestSound::s_readHook)() = nullptr;

bool cTestSound::Read(cFile& file, cMemPool* pool)
{
    // The hook runs before the block is opened, so nothing of the sound has been read yet when a
    // test holds up or observes the reading thread here.
    if (s_readHook)
        s_readHook();
    cReadBlock block(file, 1, true);
    if (!block.IsVersionKnown(1) || !cObject::Read(file, pool) || !block.CanHold(1, 4) || !block.Read(value))
    {
        block.Skip();
        return false;
    }
    return true;
}

void cTestSound::AssignCopy(const cBase* source)
{
    const cTestSound* sound = static_cast<const cTestSound*>(source);
    cObject::operator=(*sound);
    value = sound->value;
}

// The caller's array must have room for kMaxChildFactories entries. Children beyond that are left
// out, and count gives the number written, 0 when there are none.
void cTestTreeFactory::GetChildFactories(cFactory** out, int& count)
{
    count = 0;
    for (cFactory* child : children)
        if (count < kMaxChildFactories)
            out[count++] = child;
}

bool cTestTreeFactory::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (!block.IsVersionKnown(1) || !cFactory::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The groups lie inside the factory's own block, after the base part, which is why they are
    // read through the same block object.
    if (!ReadGroups(block, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

cTestGame::cTestGame(cBase* owner) : cTestTreeFactory(owner)
{
    // The first flag asks for groups of internal types and the second for groups of external ones;
    // the map sets both, the region just the first.
    CreateGroups(false, true, false);
}

cTestStoredMap::cTestStoredMap(cBase* owner) : cTestTreeFactory(owner)
{
    CreateGroups(true, true, false);
}

cTestStoredRegion::cTestStoredRegion(cBase* owner) : cTestTreeFactory(owner)
{
    CreateGroups(true, false, false);
}

namespace StoredWriter
{

void ObjectPart(ObjectFileWriter& w, const std::string& name, uint16_t flags)
{
    w.ObjectPart(name, flags);
}

void Header(ObjectFileWriter& w, const cGUID& guid, unsigned typeId, const std::string& name,
            unsigned memorySize, unsigned userData, uint32_t version)
{
    w.FileHeader(guid.m_high, guid.m_low, typeId, name, memorySize, userData, version);
}

void EnumerationBlock(ObjectFileWriter& w, const Enumeration& e, const std::string& name)
{
    w.BeginBlock(e.version);
    ObjectPart(w, name, e.objectFlags);
    w.U32(static_cast<uint32_t>(e.entries.size()));
    for (const Entry& entry : e.entries)
    {
        // An absent entry is still part of the count written above, but consists of its type id
        // alone, with no block after it.
        if (!entry.present)
        {
            w.TypeId(0xFFFFFFFF);
            continue;
        }
        w.TypeId(0xAA);
        w.BeginBlock(entry.blockVersion);
        w.BeginBlock(1).Name(entry.name, 0).EndBlock();
        w.U32(entry.id).U8(entry.flags);
        w.EndBlock();
    }
    // The tail grows with the version: version 1 ends after the entries, version 2 adds the flags
    // and the indexed count, and version 3 adds the base handle as well, written as an empty
    // handle when there is no base.
    if (e.version >= 2)
        w.U8(e.flags).S32(e.indexedCount);
    if (e.version >= 3)
    {
        if (e.base.IsValid())
            Reference(w, 0xAB, e.base, e.baseInline);
        else
            w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    }
    w.EndBlock();
}

void Reference(ObjectFileWriter& w, unsigned typeId, const cGUID& guid, bool isInline, uint32_t size,
               const std::string& name)
{
    w.StoredHandle(0, typeId, guid.m_high, guid.m_low, size, name, isInline);
}

void EnumerationValue(ObjectFileWriter& w, const cGUID& guid, uint32_t sub)
{
    if (guid.IsValid())
        Reference(w, 0xAB, guid, true);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    // The sub-handle follows even an empty handle, so the fields after it keep their place.
    w.U32(sub);
}

void ItemBlock(ObjectFileWriter& w, int value, const cGUID& kind, uint32_t sub, int32_t check)
{
    w.BeginBlock(1);
    ObjectPart(w, "");
    w.S32(value);
    EnumerationValue(w, kind, sub);
    w.S32(check);
    w.EndBlock();
}

std::vector<uint8_t> SoundFile(const cGUID& guid, int value)
{
    return File(guid, kTestSoundId, [&](ObjectFileWriter& w) {
        w.BeginBlock(1);
        ObjectPart(w, "sound");
        w.S32(value);
        w.EndBlock();
    });
}

// The name is the GUID as 16 upper-case hex digits, high word first: a sound with high 0x12 and
// low 0x3 gives "Sounds/0000001200000003.snd". A localized path puts the text language's short
// name between directory and name and ends in "loc" whatever the type. The type needs a data
// directory, since a null one cannot start a std::string.
std::string PathOf(const cType* type, const cGUID& guid, bool localized)
{
    char text[64];
    std::snprintf(text, sizeof text, "%08X%08X", guid.m_high, guid.m_low);
    std::string path = type->GetDataDirectory();
    path += "/";
    if (localized)
        path += std::string(cLanguage::GetLanguageShortName(cLanguage::s_textLanguage)) + "/";
    return path + text + "." + (localized ? "loc" : type->GetFileExtension());
}

} // namespace StoredWriter
