// Any bytes as the object file of a string table, a string, a string
// reference, a format string, event parameters, a surface-property
// reference or one of the user-interface, system, string-table and
// table-cell string values, read as each in turn, then asked for their texts and objects inside a frame and
// outside one, set (l-values), named, copied and visited. Whatever the
// bytes, every reader stays inside the file, texts stay inside the buffers
// they are given (a guard after each buffer must survive) and references
// answer only objects of their classes. The expressions, relationships and
// string values they may hold are the test doubles of tests/support; a
// budget bounds the loops of any input.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cStr.h"
#include "fuzz/support/FuzzScriptFile.h"
#include "game/entity/gcEntity.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredString.h"
#include "game/ref/gcDesiredSurfaceProperty.h"
#include "game/ref/gcEventString.h"
#include "game/ref/gcFormatString.h"
#include "game/ref/gcGameStrings.h"
#include "game/ref/gcLanguageStrings.h"
#include "game/ref/gcNetworkConfigStrings.h"
#include "game/ref/gcNetworkUserStrings.h"
#include "game/ref/gcProfileString.h"
#include "game/ref/gcScoreboardStrings.h"
#include "game/ref/gcSessionStrings.h"
#include "game/ref/gcStringTableValue.h"
#include "game/ref/gcTableString.h"
#include "game/ref/gcTableTemplate.h"
#include "game/ref/gcUIPropertyString.h"
#include "game/ref/gcUITextString.h"
#include "game/ref/gcUserStrings.h"
#include "game/script/gcEvent.h"
#include "tests/support/TestScript.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

constexpr char16_t kGuard = 0xBEEF;

void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

// What a frame offers: a registered string table of three strings (GUID
// F:1), a surface-property table of three entries, an entity, and a table
// template (GUID F:2) of two rows, a number column and a column of the
// string table's strings.
struct World
{
    explicit World(cMemPool* pool)
    {
        strings = Register(new (pool) gcStringTable(nullptr), cGUID(0xF, 1));
        strings->SetSize(4);
        strings->Set(0, u"{0:i} and {0:s}");
        strings->Set(1, u"Two");
        strings->Set(3, u"{");
        surfaces = Register(new (pool) eSurfacePropertyTable(nullptr));
        surfaces->m_entries.SetSize(3);
        for (int i = 0; i < 3; ++i)
            surfaces->m_entries.Set(i, static_cast<eSurfaceProperty*>(eSurfaceProperty::New(pool, nullptr)));
        surfaces->OnEntrySet();
        entity = Register(new (pool) gcEntity(nullptr));
        table = Register(new (pool) gcTableTemplate(nullptr), cGUID(0xF, 2));
        columns = Register(new (pool) cEnumeration(nullptr));
        columns->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < 2; ++i)
        {
            cEnumerationValue value;
            columns->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        table->GetColumnEnumeration() = cHandleT<cEnumeration>(columns);
        auto* numbers = static_cast<gcTableColumnFloat*>(gcTableColumnFloat::New(pool, nullptr));
        auto* names = static_cast<gcTableColumnStringTable*>(gcTableColumnStringTable::New(pool, nullptr));
        if (!numbers || !names)
            std::abort();
        numbers->SetSize(2);
        numbers->Set(0, 12.5f);
        names->SetTable(strings);
        names->SetSize(2);
        table->GetColumns().SetSize(2);
        table->GetColumns().Set(0, numbers);
        table->GetColumns().Set(1, names);
        table->GetRowList().SetSize(2, 0);
        table->GetRowList()[1] = 1;
        table->Reset(pool, false);
    }
    ~World()
    {
        delete table;
        delete columns;
        delete entity;
        delete surfaces;
        delete strings;
    }
    template <class T>
    static T* Register(T* object, const cGUID& guid = cGUID())
    {
        if (!object)
            std::abort();
        if (guid.IsValid())
            object->SetGUID(guid);
        if (!cManager::Add(object))
            std::abort();
        return object;
    }

    gcStringTable* strings;
    eSurfacePropertyTable* surfaces;
    gcEntity* entity;
    gcTableTemplate* table;
    cEnumeration* columns;
};

// Asks value for its text with buffers of several lengths; each must stay
// in its buffer and, when it wrote, terminate there.
void AskText(const gcStringValue& value)
{
    for (int length : {-1, 0, 1, 2, 7, 64, gcStringValue::kBufferLength})
    {
        const int room = length > 0 ? length : 0;
        std::vector<char16_t> buffer(static_cast<size_t>(room) + 2, kGuard);
        value.Get(buffer.data(), length);
        if (buffer[room] != kGuard || buffer[room + 1] != kGuard)
            std::abort();
        if (room > 0 && buffer[0] != kGuard && cStrLength(buffer.data()) >= room)
            std::abort();
    }
    gcStringTableEntry entry;
    value.Get(&entry);
    char name[gcStringValue::kNameCapacity] = "";
    value.GetName(name);
    if (value.IsA(gcStringLValue::Type()))
    {
        const gcStringLValue& target = static_cast<const gcStringLValue&>(value);
        target.Set(u"Fuzz");
        target.Set(&value);
    }
}

void AskString(const gcString& string)
{
    cStrLength(string.Get());
    char name[gcString::kNameCapacity];
    string.GetName(name);
}

void Exercise(cBase* read, const World& world)
{
    if (read->IsA(gcStringTable::Type()))
    {
        gcStringTable* table = static_cast<gcStringTable*>(read);
        const int n = table->GetNumSubObjects();
        for (int i = 0; i < n && i < 64; ++i)
        {
            if (const gcString* string = table->GetSubObject(i))
            {
                AskString(*string);
                const cSubHandleT<gcString> sub(string->GetSubHandleValue());
                for (int offset : {-1, 0, 1, n})
                    if (table->GetSubObjectHandle(sub, offset).GetOwnerHandle() != cHandleT<gcStringTable>(table))
                        std::abort();
            }
        }
        for (int i : {-1, 0, n - 1, n})
        {
            table->Set(i, u"Set");
            table->Set(i, u"");
        }
    }
    else if (read->IsA(gcString::Type()))
    {
        AskString(*static_cast<const gcString*>(read));
    }
    else if (read->IsA(gcStringValue::Type()))
    {
        AskText(*static_cast<const gcStringValue*>(read));
    }
    else if (read->IsA(gcDesiredString::Type()))
    {
        const cBase* string = static_cast<const gcDesiredString*>(read)->GetObject(false);
        if (string && !string->IsA(gcString::Type()))
            std::abort();
        char name[gcDesiredObject::kNameCapacity] = "";
        static_cast<const gcDesiredString*>(read)->GetName(name);
    }
    else if (read->IsA(gcDesiredEventParams::Type()))
    {
        gcEventParams params(world.entity);
        gcEventStackData data;
        for (int length : {0, 1, 16})
        {
            std::vector<char16_t> buffer(static_cast<size_t>(length) + 1, kGuard);
            static_cast<const gcDesiredEventParams*>(read)->Get(&params, &data, length ? buffer.data() : nullptr,
                                                                 length);
            if (buffer[length] != kGuard)
                std::abort();
        }
    }
    else if (read->IsA(gcDesiredSurfaceProperty::Type()))
    {
        eSurfacePropertyRef pair;
        static_cast<const gcDesiredSurfaceProperty*>(read)->GetSubObject(&pair);
        const cObject* owner = pair.GetOwnerHandle().cHandle::Get();
        if (owner && !owner->IsA(eSurfacePropertyTable::Type()))
            std::abort();
    }
}

void ReadAsEachKind(cFile& file, cMemPool* pool, const World& world)
{
    gcEvent owner;
    const unsigned start = file.GetCurrentPos();
    const cType* kinds[] = {gcStringTable::Type(),         gcString::Type(),
                            gcDesiredString::Type(),       gcFormatString::Type(),
                            gcDesiredEventParams::Type(), gcDesiredSurfaceProperty::Type(),
                            gcUITextString::Type(),        gcUIPropertyString::Type(),
                            gcUserStrings::Type(),         gcGameStrings::Type(),
                            gcLanguageStrings::Type(),     gcEventString::Type(),
                            gcNetworkConfigStrings::Type(), gcNetworkUserStrings::Type(),
                            gcSessionStrings::Type(),      gcScoreboardStrings::Type(),
                            gcProfileString::Type(),       gcStringTableValue::Type(),
                            gcTableString::Type()};
    for (const cType* type : kinds)
    {
        cBase* read = type->New(pool, &owner);
        if (!read)
            continue;
        file.SetCurrentPos(start);
        read->Read(file, pool);
        {
            gcEventParams params(world.strings, world.strings->GetSubObject(1));
            params.m_pObjects[2] = world.surfaces;
            params.m_pObjects[3] = world.entity;
            gcEventStackData data;
            data.m_pIterator = world.strings->GetSubObject(0);
            data.m_pObjects[0] = world.surfaces;
            data.m_pObjects[1] = world.strings;
            gcEvent::gcStack frame(&owner, params, data);
            Exercise(read, world);
        }
        Exercise(read, world);
        int visits = 0;
        read->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        // A stored table copies by assignment (Copy makes stored objects in
        // their group).
        cBase* copy = type->New(pool, &owner);
        if (copy)
        {
            copy->AssignCopy(read);
            Exercise(copy, world);
            delete copy;
        }
        delete read;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadScriptFile<World>(data, size, "fuzz strings", ReadAsEachKind);
}
