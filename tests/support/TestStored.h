#pragma once
// Test types for stored objects, factories and groups, and writers of their
// files. A small game tree: a game factory made in code (the groups of
// external types), a map (internal and external groups, "Maps"/"map") and a
// region (internal groups, "Regions"/"reg"), each in a pool of its own whose
// factory it is. Items are stored inside other files; sounds and
// enumerations in files of their own.
//
// Stored forms (all block version 1):
//   cTestStoredMap, cTestStoredRegion: the factory block, then the stored
//       groups
//   cTestItem: the cObject part, s32 value, an enumeration value, s32 check
//       (kItemCheck; anything else fails the read after the rest was read)
//   cTestSound: the cObject part, s32 value
#include "core/cEnumeration.h"
#include "core/cFactory.h"
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned kTestStoredMapId = 0x7E5D0001;
constexpr unsigned kTestStoredRegionId = 0x7E5D0002;
constexpr unsigned kTestGameId = 0x7E5D0003;
constexpr unsigned kTestItemId = 0x7E5D0010;
constexpr unsigned kTestSoundId = 0x7E5D0011;
constexpr unsigned kTestItemGroupId = 0x7E5D0020;
constexpr unsigned kTestSoundGroupId = 0x7E5D0021;
constexpr int32_t kItemCheck = 0x600D;

class cTestItem : public cObject
{
    C_REFLECTED_CLASS(cTestItem, cObject)
public:
    explicit cTestItem(cBase* owner = nullptr) : cObject(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    int value = 0;
    cEnumerationValue kind;
    // The handle of the last item whose read failed part-way.
    static uint32_t s_lastFailedHandle;
};

class cTestSound : public cObject
{
    C_REFLECTED_CLASS(cTestSound, cObject)
public:
    explicit cTestSound(cBase* owner = nullptr) : cObject(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    int value = 0;
    // Called at the start of every read (on the reading thread) when set.
    static void (*s_readHook)();
};

class cTestItemGroup : public cGroup
{
    C_REFLECTED_CLASS(cTestItemGroup, cGroup)
public:
    explicit cTestItemGroup(cBase* owner = nullptr) : cGroup(owner) {}
    const cType* GetManagedType() const override { return cTestItem::Type(); }
    const char* GetDataDirectory() const override { return cTestItem::Type()->GetDataDirectory(); }
    const char* GetFileExtension() const override { return cTestItem::Type()->GetFileExtension(); }
    bool IsManagedTypeExternal() const override { return cTestItem::Type()->IsExternal(); }
    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};

class cTestSoundGroup : public cGroup
{
    C_REFLECTED_CLASS(cTestSoundGroup, cGroup)
public:
    explicit cTestSoundGroup(cBase* owner = nullptr) : cGroup(owner) {}
    const cType* GetManagedType() const override { return cTestSound::Type(); }
    const char* GetDataDirectory() const override { return cTestSound::Type()->GetDataDirectory(); }
    const char* GetFileExtension() const override { return cTestSound::Type()->GetFileExtension(); }
    bool IsManagedTypeExternal() const override { return cTestSound::Type()->IsExternal(); }
    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};

// A factory with up to 8 children that a test gives it.
class cTestTreeFactory : public cFactory
{
public:
    explicit cTestTreeFactory(cBase* owner) : cFactory(owner) {}
    ~cTestTreeFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
    void GetChildFactories(cFactory** out, int& count) override;
    // Reads the factory block, then the stored groups.
    bool Read(cFile& file, cMemPool* pool) override;
    std::vector<cFactory*> children;
};

class cTestGame : public cTestTreeFactory
{
    C_REFLECTED_CLASS(cTestGame, cTestTreeFactory)
public:
    explicit cTestGame(cBase* owner = nullptr);
};

class cTestStoredMap : public cTestTreeFactory
{
    C_REFLECTED_CLASS(cTestStoredMap, cTestTreeFactory)
public:
    explicit cTestStoredMap(cBase* owner = nullptr);
};

class cTestStoredRegion : public cTestTreeFactory
{
    C_REFLECTED_CLASS(cTestStoredRegion, cTestTreeFactory)
public:
    explicit cTestStoredRegion(cBase* owner = nullptr);
};

// A factory of a given kind in a pool of its own (the pool's factory).
template <class F>
struct PooledFactory
{
    explicit PooledFactory(const char* name, cBase* owner = nullptr, unsigned size = 512 * 1024)
        : pool(name, size, 0)
    {
        factory = cPoolNew<F>(&pool, owner);
        pool.SetFactory(factory);
    }
    ~PooledFactory() { delete factory; }
    PooledFactory(const PooledFactory&) = delete;
    PooledFactory& operator=(const PooledFactory&) = delete;
    F* operator->() const { return factory; }
    cDynamicMemPool pool;
    F* factory;
};

// Writers of the stored forms.
namespace StoredWriter
{
// The cObject part (block version 2 with the flags word).
void ObjectPart(ObjectFileWriter& w, const std::string& name, uint16_t flags = 0);
// The header block of a stand-alone object file.
void Header(ObjectFileWriter& w, const cGUID& guid, unsigned typeId, const std::string& name,
            unsigned memorySize = 0, unsigned userData = 0, uint32_t version = 2);
struct Entry
{
    std::string name;
    uint32_t id = 0;
    uint8_t flags = 0;
    bool present = true;
    uint32_t blockVersion = 2;
};
struct Enumeration
{
    uint32_t version = 3;
    std::vector<Entry> entries;
    uint8_t flags = 0;
    int32_t indexedCount = 0;
    cGUID base;          // none when not valid
    bool baseInline = true;
    uint16_t objectFlags = 0; // the flags word of its cObject part
};
// An enumeration's block (inside whatever holds it).
void EnumerationBlock(ObjectFileWriter& w, const Enumeration& e, const std::string& name = "");
// A stored reference (record version 2) to a stored object; inline data is
// written by the caller.
void Reference(ObjectFileWriter& w, unsigned typeId, const cGUID& guid, bool isInline, uint32_t size = 0,
               const std::string& name = "");
// An enumeration value: its stored handle (loaded from its own file or,
// with inline data, from enumeration) and the sub-handle.
void EnumerationValue(ObjectFileWriter& w, const cGUID& guid, uint32_t sub);
// An item's block (value, the enumeration value, the check word).
void ItemBlock(ObjectFileWriter& w, int value, const cGUID& kind, uint32_t sub, int32_t check = kItemCheck);
// A stand-alone file of one object: header, then body writes the object's block.
template <class Body>
std::vector<uint8_t> File(const cGUID& guid, unsigned typeId, Body body, bool packed = false)
{
    return ObjectFile(guid.m_high, guid.m_low, typeId, body, 0, packed);
}
// The file of a cTestSound with its value.
std::vector<uint8_t> SoundFile(const cGUID& guid, int value);
// The disc path of an object's file ("Enumerations/<GUID>.enu" and the like).
std::string PathOf(const cType* type, const cGUID& guid, bool localized = false);
} // namespace StoredWriter
