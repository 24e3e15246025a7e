// Any bytes as the stored blocks of the persistence set-up: the first byte
// picks the reader (0 float set, 1 bool set, 2 string set, 3 game settings,
// 4 profile), the rest is the file, read in a pool of its own whose factory
// holds an enumeration of three entries (GUID 0x5E7:1) and a string table of
// two strings (0x5E7:2) for stored references to find. A set that reads
// holds as many values as the enumeration has entries once it names it; it
// is copied and visited. Settings that read have reset themselves: every
// profile slot holds a named profile whose variables answer through every
// summary variable and every entry of the enumeration; the settings are
// reset again, copied and visited.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"
#include "game/ref/gcStringTable.h"
#include "game/save/gcBoolSet.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "game/save/gcStringSet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void CountSettingsVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void ExerciseSet(gcNamedSet* set, const cEnumeration* enumeration, cMemPool* pool)
{
    if (set->GetEnumeration().Get() == enumeration && set->GetSize() != enumeration->GetSize())
        std::abort();
    char name[cHandle::kNameCapacity];
    set->GetName(name);
    int visits = 0;
    set->VisitReferences(0x40000, nullptr, CountSettingsVisit, &visits, 0);
    if (cBase* copy = set->Copy(pool, nullptr))
    {
        if (static_cast<gcNamedSet*>(copy)->GetSize() != set->GetSize())
            std::abort();
        delete copy;
    }
}

void ExerciseProfile(gcProfile* profile, const gcGameSettings& settings, const cEnumeration* enumeration)
{
    char16_t text[8];
    auto touch = [&](const cEnumerationValue& key) {
        profile->SetVariable(key, profile->GetVariable(key) + 1.0f);
        profile->GetString(key, text, 8);
        profile->SetString(key, u"fuzz");
    };
    for (int i = 0; i < gcGameSettings::kNumSummaryVariables; ++i)
    {
        touch(settings.GetProfileSummary(i));
        touch(settings.GetSaveGameSummary(i));
    }
    for (int i = 0; i < enumeration->GetSize(); ++i)
        touch(enumeration->Get(i));
    profile->GetControllerId();
}

void ReadSettings(cFile& file, cMemPool* pool, const cEnumeration* enumeration)
{
    auto* settings = static_cast<gcGameSettings*>(gcGameSettings::New(pool, nullptr));
    if (!settings)
        return;
    if (settings->Read(file, pool))
    {
        for (int i = 0; i < settings->GetNumProfiles(); ++i)
        {
            gcProfile* profile = settings->GetProfile(i);
            if (!profile)
                continue;
            char expected[32];
            std::snprintf(expected, sizeof expected, "Profile%i", i + 1);
            if (std::strcmp(profile->GetName(), expected) != 0 || profile->GetStoredChecksum() != 0)
                std::abort();
            if (i < 4)
                ExerciseProfile(profile, *settings, enumeration);
        }
        if (settings->GetNumProfiles() > 0 && settings->GetProfile(0))
            settings->GetProfile(0)->Reset(true);
        settings->Reset(pool, false);
        if (settings->GetListedProfile(gcGameSettings::kMaxListedProfiles - 1) == nullptr)
            std::abort();
        int visits = 0;
        settings->VisitReferences(0x40000, nullptr, CountSettingsVisit, &visits, 0);
        if (cBase* copy = settings->Copy(pool, nullptr))
            delete copy;
    }
    else if (settings->GetNumProfiles() != 0 || settings->GetNumCaptureBuffers() != 0)
    {
        std::abort();
    }
    delete settings;
}

// The profile is made, read, then deleted through the pool's destroying
// delete; GCC, inlining the destructor, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadGameSettingsInput(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz game settings", 2 * 1024 * 1024, 0);
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    if (!factory)
        return;
    pool.SetFactory(factory);
    auto* enumeration = static_cast<cEnumeration*>(
        factory->CreateObject(cEnumeration::Type(), cGUID(0x5E7, 1), false, 0, false));
    auto* table =
        static_cast<gcStringTable*>(factory->CreateObject(gcStringTable::Type(), cGUID(0x5E7, 2), false, 0, false));
    if (!enumeration || !table)
    {
        delete factory;
        return;
    }
    enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < 3; ++i)
    {
        cEnumerationValue value;
        enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
    }
    table->SetSize(2);
    table->Set(0, u"first");
    table->Set(1, u"second");

    switch (selector % 5)
    {
    case 0:
    case 1:
    case 2:
    {
        const cType* kinds[] = {gcFloatSet::Type(), gcBoolSet::Type(), gcStringSet::Type()};
        auto* set = static_cast<gcNamedSet*>(kinds[selector % 5]->New(&pool, nullptr));
        if (set && set->Read(file, &pool))
            ExerciseSet(set, enumeration, &pool);
        delete set;
        break;
    }
    case 3:
        ReadSettings(file, &pool, enumeration);
        break;
    default:
    {
        auto* profile = static_cast<gcProfile*>(gcProfile::New(&pool, nullptr));
        if (profile && profile->Read(file, &pool) && std::strlen(profile->GetName()) >= cName::kFieldSize)
            std::abort();
        delete profile;
        break;
    }
    }
    delete factory;
}
#pragma GCC diagnostic pop
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadGameSettingsInput);
    return 0;
}
