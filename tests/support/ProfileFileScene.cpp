/*
 * Builds game settings with a known set of float sets, strings, tables and two profiles, all
 * allocated from the scene's own pool. The constructor makes the enumerations first because the
 * sets refer to them, then the sets and tables, then the profiles. It finishes with Restore, which
 * a user can call again after changing the data to get the same starting values. The scene deletes
 * its tables and enumerations itself, and the settings only when it made them.
 */
#include "tests/support/ProfileFileScene.h"

#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cManager.h"
#include "game/ref/gcTableColumn.h"
#include "game/ref/gcTableTemplate.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "game/save/gcStringSet.h"

#include <initializer_list>
#include <string>

namespace
{
constexpr uint32_t kSceneGUIDHigh = 0x9F11E5CE;

void AddSceneFloatSet(cBaseArrayT<gcFloatSet>& sets, gcGameSettings* settings, cMemPool* pool,
                      const cEnumeration* enumeration, std::initializer_list<float> values)
{
    auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(pool, settings));
    set->SetEnumeration(enumeration);
    set->Reset(pool, false);
    int i = 0;
    // Values beyond the size the set has after Reset are dropped, so a list longer than the
    // enumeration does no harm.
    for (float value : values)
        if (i < set->GetSize())
            set->Set(i++, value);
    // Appends, so in given settings the scene's float sets come after those already there.
    sets.InsertAt(sets.GetSize(), set);
}
} // namespace

cEnumeration* ProfileFileScene::MakeEnumeration(int entries)
{
    auto* enumeration = static_cast<cEnumeration*>(cEnumeration::Type()->New(&m_pool, nullptr));
    // The counter starts at 1 in a new scene, so the ids repeat from run to run: 1 to 4 go to the
    // enumerations and 5 and 6 to the tables.
    enumeration->SetGUID(cGUID(kSceneGUIDHigh, m_nextGUID++));
    cManager::Add(enumeration);
    enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < entries; ++i)
    {
        cEnumerationValue value;
        enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
    }
    m_enumerations.push_back(enumeration);
    return enumeration;
}

ProfileFileScene::ProfileFileScene(gcGameSettings* into)
{
    scores = MakeEnumeration(3);
    extra = MakeEnumeration(2);
    names = MakeEnumeration(2);
    progress = MakeEnumeration(1);

    m_bOwnsSettings = into == nullptr;
    settings = into ? into : static_cast<gcGameSettings*>(gcGameSettings::New(&m_pool, nullptr));
    AddSceneFloatSet(settings->GetProfileFloatSets(), settings, &m_pool, scores, {1, 2, 3});
    AddSceneFloatSet(settings->GetProfileFloatSets(), settings, &m_pool, extra, {7, 8});
    AddSceneFloatSet(settings->GetSaveGameFloatSets(), settings, &m_pool, progress, {0});
    auto* strings = static_cast<gcStringSet*>(gcStringSet::New(&m_pool, settings));
    strings->SetEnumeration(names);
    strings->Reset(&m_pool, false);
    // Goes to the front, unlike the float sets, so the scene's strings are at index 0 in given
    // settings too.
    settings->GetProfileStringSets().InsertAt(0, strings);

    settings->GetProfileTables().SetSize(2);
    for (int t = 0; t < 2; ++t)
    {
        auto* table = static_cast<gcTableTemplate*>(gcTableTemplate::New(&m_pool, nullptr));
        table->SetGUID(cGUID(kSceneGUIDHigh, m_nextGUID++));
        cManager::Add(table);
        // The first table gets three slots but only 0 and 2 are filled; the gap at 1 is deliberate
        // test data, and code that walks the columns has to expect null.
        table->GetColumns().SetSize(t == 0 ? 3 : 2);
        table->GetColumns().Set(0, static_cast<gcTableColumn*>(gcTableColumnFloat::New(&m_pool, table)));
        if (t == 0)
        {
            table->GetColumns().Set(2, static_cast<gcTableColumn*>(gcTableColumnByte::New(&m_pool, table)));
        }
        else
        {
            auto* text = static_cast<gcTableColumnStringBuffer*>(gcTableColumnStringBuffer::New(&m_pool, table));
            text->SetCapacity(8);
            table->GetColumns().Set(1, text);
        }
        table->GetRowList().SetSize(2, 0);
        tables[t] = table;
        settings->GetProfileTables()[t] = cHandleT<gcTableTemplate>(table);
    }

    settings->SetNumProfiles(2);
    settings->Reset(&m_pool, false);
    // Fetched only after the profile count is set and the settings are reset.
    profile = settings->GetProfile(0);
    Restore();
}

// Everything deleted here came from m_pool, which as a member is destroyed only after this body
// has run. Settings go first, since they refer to the tables and enumerations.
ProfileFileScene::~ProfileFileScene()
{
    if (m_bOwnsSettings)
        delete settings;
    for (gcTableTemplate* table : tables)
        delete table;
    for (cEnumeration* enumeration : m_enumerations)
        delete enumeration;
}

void ProfileFileScene::Restore()
{
    for (int i = 0; i < settings->GetNumProfiles(); ++i)
        if (gcProfile* p = settings->GetProfile(i))
            p->Reset(false);
    for (gcTableTemplate* table : tables)
    {
        for (int c = 0; c < table->GetNumColumns(); ++c)
        {
            gcTableColumn* column = table->GetColumn(c);
            if (!column)
                continue;
            // Brings the column back to two rows in case its size was changed since the last call.
            column->SetSize(2);
            for (int row = 0; row < 2; ++row)
            {
                if (column->IsA(gcTableColumnStringBuffer::Type()))
                {
                    // Builds the digit from the row, so row 1 gives "r1"; this works for rows 0 to
                    // 9.
                    const char16_t text[] = {u'r', static_cast<char16_t>(u'0' + row), 0};
                    column->Set(row, text, false);
                }
                else
                {
                    // Byte columns are set through the same float call: row 1 gives 11 in a float
                    // column and 21 in a byte column.
                    column->Set(row, static_cast<float>((column->IsA(gcTableColumnFloat::Type()) ? 10 : 20) + row));
                }
            }
        }
    }
}
