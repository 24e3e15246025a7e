// Any bytes as the files of a stored factory: the same bytes are the map's
// own file, its localized file and the file of the enumeration with GUID
// (1, 1). The map (a factory with internal and external groups) loads
// itself, its localized objects and every enumeration its group lists name,
// then reads the bytes once more as a header and as a list of enumeration
// values, queries what loaded and cleans. Nothing may crash, read out of
// bounds or leave a broken group behind.
//
// Stored form of the map (block version 1): the factory block, then the
// stored groups.
#include "core/cEnumeration.h"
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cGroup.h"
#include "core/cLanguage.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>

class cFuzzMap : public cFactory
{
    C_REFLECTED_CLASS(cFuzzMap, cFactory)
public:
    explicit cFuzzMap(cBase* owner = nullptr) : cFactory(owner) { CreateGroups(true, true, false); }
    ~cFuzzMap() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1, true);
        if (!block.IsVersionKnown(1) || !cFactory::Read(file, pool) || !ReadGroups(block, pool))
        {
            block.Skip();
            return false;
        }
        return true;
    }
};

C_REFLECTED_TYPE(cFuzzMap, "Fuzz Map", 0x7E5C0101, nullptr, "Maps", "map", 5)

namespace
{

const cGUID kGuid(1, 1);

void WriteAs(const cType* type, bool localized, const uint8_t* data, size_t size)
{
    cStr path;
    if (localized)
        cObject::GetLocalizedFilename(type, kGuid, &path);
    else
        cObject::BuildFilename(type, kGuid, false, false, &path);
    FuzzWriteDiscFile(path.Get() + 1, data, size);
}

void Query(const cEnumeration* e)
{
    char name[cEnumeration::kEntryNameCapacity];
    const int size = e->GetSize();
    for (int i = -1; i <= 4 && i <= size; ++i)
    {
        e->GetEntryName(i, name);
        const cEnumerationValue value = e->Get(i);
        e->GetSubObject(value.GetSubHandle(), 1);
        e->IsValid(value.GetSubHandle(), -1);
        e->GetSubObjectHandle(value.GetSubHandle(), 1);
        e->IsEntryReplicated(i < 0 || i >= size || e->IsIndexed() ? 0 : i);
    }
    e->GetNumReplicatedEntries();
}

void LoadTree()
{
    cDynamicMemPool pool("fuzz stored", 1024 * 1024, 0);
    cFuzzMap* map = new (&pool) cFuzzMap(nullptr);
    pool.SetFactory(map);
    map->SetGUID(kGuid);
    map->Load();

    cObject::cFileInfo info;
    cStr path;
    cObject::BuildFilename(cFuzzMap::Type(), kGuid, false, false, &path);
    cObject::GetFileInfo(path, &info);

    struct Values
    {
        cEnumerationValue values[4];
    };
    Values* values = new (&pool) Values();
    cFile file;
    if (values && file.Open(path))
    {
        cReadBlock block(file, 1, false);
        block.Read(4, values->values);
    }
    if (values)
        cMemPool::FreePtr(values);

    for (int i = 0; i < map->GetNumGroups(); ++i)
    {
        const cGroup* group = map->GetGroup(i);
        cObject* object = group ? group->GetHead() : nullptr;
        if (!object)
            continue;
        int guard = 0;
        do
        {
            if (object->GetOwner() != group || object->GetGroupNext()->GetGroupPrev() != object || ++guard > 100000)
                std::abort();
            if (object->IsA(cEnumeration::Type()))
                Query(static_cast<const cEnumeration*>(object));
            object = object->GetGroupNext();
        } while (object != group->GetHead());
    }
    map->Clean(false);
    delete map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteAs(cFuzzMap::Type(), false, data, size);
    WriteAs(cFuzzMap::Type(), true, data, size);
    WriteAs(cEnumeration::Type(), false, data, size);
    LoadTree();
    return 0;
}
