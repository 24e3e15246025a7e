/*
 * Loads the save set-up from a versioned block, sizes the profiles and buffers that depend on it,
 * and has profile files listed and deleted by the background save. Read parses into a scratch
 * object, swaps the result in and ends in Reset, which gives the buffers their sizes and fills
 * empty profile slots. A listing starts on the main thread, its background half leaves the result
 * in the work buffer and two request words, and the completion turns that into the listing and
 * tells the subscribers.
 */
#include "game/save/gcGameSettings.h"

#include "game/ui/gcListItem.h"

#include "core/cBuildInfo.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardFinder.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcBackgroundSave.h"
#include "game/script/gcEventStackData.h"
#include "sdk/os/OSReport.h"
#include "sdk/os/OSTime.h"

#include <cstdio>

C_REFLECTED_TYPE(gcGameSettings, "Game Settings", 0x1B3, &gcGameSettings::New, nullptr, nullptr, 0)

namespace
{
// What a settings block holds besides its counts, read aside so that a block
// that fails half way changes nothing. Made in the pool that holds the
// settings, so the sets are made there as they would be in place.
struct gcSettingsScratch : cPoolObject
{
    // The arrays get the settings as owner, not the scratch object, because their contents move
    // into the settings.
    explicit gcSettingsScratch(cBase* owner)
        : profileFloatSets(owner), profileStringSets(owner), saveGameFloatSets(owner), saveGameStringSets(owner)
    {
    }

    cBaseArrayT<gcFloatSet> profileFloatSets;
    cBaseArrayT<gcStringSet> profileStringSets;
    cArray<cHandleT<gcTableTemplate>> profileTables;
    cBaseArrayT<gcFloatSet> saveGameFloatSets;
    cBaseArrayT<gcStringSet> saveGameStringSets;
    cArray<cHandleT<gcTableTemplate>> saveGameTables;
};

// A stored count; a negative one counts as 0.
bool ReadSettingsCount(cReadBlock& block, int& count)
{
    // Read into a local, so count keeps its old value when the read fails. A stored -3 comes back
    // as 0.
    int n = 0;
    if (!block.Read(n))
        return false;
    count = n < 0 ? 0 : n;
    return true;
}

// Summary variables: an s32 count and that many enumeration values (each a
// stored handle and a sub-handle, 8 bytes at least). The first two are kept;
// the rest are read and dropped. A count the block cannot hold fails.
bool ReadSummaryVariables(cReadBlock& block, cMemPool* pool, cEnumerationValue (&values)[2])
{
    // The count is checked against the block before the loop, so a corrupt one fails at once
    // instead of after many reads. A count of 5 needs at least 40 bytes.
    int n = 0;
    if (!ReadSettingsCount(block, n) || !block.CanHold(static_cast<uint64_t>(n), 8))
        return false;
    // All n values are read although two are kept, because the fields behind them are reached only
    // by reading past them.
    for (int i = 0; i < n; ++i)
    {
        cEnumerationValue value;
        if (!value.Read(block, pool))
            return false;
        cEnumeration::ApplyStoredValueRule(value);
        if (i < 2)
            values[i] = value;
    }
    return true;
}

// The space still needed for a file of that name and size.
int RequiredFreeSpace(int user, const char* name, uint32_t size)
{
    eMemCard::eSaveParams params;
    params.user = user;
    params.name = name;
    params.size = size;
    return eMemCard::GetRequiredFreeSpace(params);
}
} // namespace

gcGameSettings::gcGameSettings(cBase* owner) : cBase(owner) {}

gcGameSettings::~gcGameSettings()
{
    // A copy holds the head of its source's ring, so unlinking here would take the source's
    // subscribers away.
    if (m_bSharesSubscribers)
        return;
    // The head is passed both as the ring and as the member to remove. The loop relies on the head
    // moving on with each removal and being null after the last.
    while (m_pProfileSubscribers)
        cListSubscriber::UnlinkFromRing(m_pProfileSubscribers, m_pProfileSubscribers);
}

gcGameSettings* gcGameSettings::Get()
{
    return gcGame::s_pGame ? &gcGame::s_pGame->GetSettings() : nullptr;
}

bool gcGameSettings::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    // The version is tested first, so a block of an unknown layout never reaches the base class.
    if (version < kOldestVersion || version > kVersion || !cBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The scratch object goes into the pool this object lives in, which need not be the pool
    // passed in.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    gcSettingsScratch* scratch = home ? new (home) gcSettingsScratch(this) : new gcSettingsScratch(this);
    int profiles = 0;
    int saveGames = 0;
    // Blocks before version 8 store no such count and get one buffer.
    int captureBuffers = 1;
    cEnumerationValue profileSummary[kNumSummaryVariables];
    cEnumerationValue saveGameSummary[kNumSummaryVariables];
    gcStringTableEntry saveTitle;
    gcStringTableEntry secondString;

    // From here ok carries the first failure along: once it is false, no later step reads. The
    // fields must be read in exactly this order. A version 6 block, for example, has the sets of
    // both kinds, the profile summary and the two strings, but no tables, no capture count and no
    // save-game summary.
    bool ok = scratch && ReadSettingsCount(block, profiles) && ReadSettingsCount(block, saveGames);
    if (ok && version >= 8)
        ok = ReadSettingsCount(block, captureBuffers);
    // Checked before any slot or buffer is made, so a bad count costs no memory. 100 profile slots
    // pass, 101 fail.
    if (ok && (profiles > kMaxProfileSlots || saveGames > kMaxSaveGameSlots || captureBuffers > kMaxCaptureBuffers))
    {
        OSReportError("game settings: %i profile slots, %i save-game slots and %i capture buffers are more than the "
                      "%i, %i and %i the game keeps",
                      profiles, saveGames, captureBuffers, kMaxProfileSlots, kMaxSaveGameSlots, kMaxCaptureBuffers);
        ok = false;
    }
    ok = ok && scratch->profileFloatSets.Read(block) && scratch->profileStringSets.Read(block);
    if (ok && version >= 7)
        ok = block.Read(scratch->profileTables);
    if (ok && version >= 5)
        ok = scratch->saveGameFloatSets.Read(block) && scratch->saveGameStringSets.Read(block);
    if (ok && version >= 7)
        ok = block.Read(scratch->saveGameTables);
    ok = ok && ReadSummaryVariables(block, pool, profileSummary);
    if (ok && version >= 9)
        ok = ReadSummaryVariables(block, pool, saveGameSummary);
    if (ok && version >= 6)
        ok = saveTitle.Read(block, pool) && secondString.Read(block, pool);
    if (!ok)
    {
        delete scratch;
        block.Skip();
        return false;
    }

    // Nothing after this point fails the read, so these members change only once the whole block
    // has been read well.
    m_profileFloatSets.Swap(scratch->profileFloatSets);
    m_profileStringSets.Swap(scratch->profileStringSets);
    m_profileTables.Swap(scratch->profileTables);
    m_saveGameFloatSets.Swap(scratch->saveGameFloatSets);
    m_saveGameStringSets.Swap(scratch->saveGameStringSets);
    m_saveGameTables.Swap(scratch->saveGameTables);
    // What the settings held before goes with the scratch arrays.
    delete scratch;
    for (int i = 0; i < kNumSummaryVariables; ++i)
    {
        m_profileSummary[i] = profileSummary[i];
        m_saveGameSummary[i] = saveGameSummary[i];
    }
    m_saveTitle = saveTitle;
    m_secondString = secondString;

    // The order matters: SetNumSaveGames reaches only profiles that exist, so it has to follow the
    // loop that makes them. Reset comes last because it sizes the capture buffers counted here.
    SetNumProfiles(profiles);
    // A slot whose New gives null stays empty, and Reset tries it again.
    for (int i = 0; i < m_profiles.GetSize(); ++i)
        m_profiles.Set(i, static_cast<gcProfile*>(gcProfile::New(pool, this)));
    SetNumSaveGames(saveGames);
    SetNumCaptureBuffers(captureBuffers);
    Reset(pool, false);
    return true;
}

void gcGameSettings::Reset(cMemPool* pool, bool)
{
    // Without a configuration the sizes keep their current values, at first 0x1C000 for a
    // checkpoint and 0x1000 for the profile data.
    if (const gcConfig* config = gcConfig::Get())
    {
        m_nCheckpointSize = config->m_nSettingsStateSize + config->m_nMapStateSize;
        m_nProfileDataSize = config->m_nProfileSize;
    }
    const int checkpointSize = static_cast<int>(m_nCheckpointSize & cArrayStorage::kCountMask);
    for (int i = 0; i < m_captureBuffers.GetSize(); ++i)
        m_captureBuffers[i].SetSize(checkpointSize, 0);
    m_captureValid.SetSize(m_captureBuffers.GetSize(), 0);
    // The work buffer must hold either kind of data, so it takes the larger size: 0x1C000 with the
    // default values. Both sizes have to be up to date by now.
    m_workBuffer.SetSize(static_cast<int>(GetWorkBufferSize() & cArrayStorage::kCountMask), 0);
    m_checksumArea.SetSize(static_cast<int>(m_nProfileDataSize & cArrayStorage::kCountMask), 0);
    // The listing always has its kMaxListedProfiles entries, kept as they are.

    m_profileFloatSets.Reset(pool);
    m_profileStringSets.Reset(pool);
    m_saveGameFloatSets.Reset(pool);
    m_saveGameStringSets.Reset(pool);

    for (int i = 0; i < m_profiles.GetSize(); ++i)
    {
        gcProfile* profile = m_profiles[i];
        if (!profile)
        {
            // A profile made here missed the last SetNumSaveGames call, so it is given the
            // remembered count before it is reset. If none can be made, the slot stays empty and
            // the others are still handled.
            profile = static_cast<gcProfile*>(gcProfile::New(pool, this));
            if (!profile)
                continue;
            m_profiles.Set(i, profile);
            profile->SetNumSaveGames(m_nSaveGames);
        }
        profile->Reset(false);
        char name[cName::kFieldSize];
        // Names count from 1: slot 0 becomes "Profile1".
        std::snprintf(name, sizeof name, "Profile%i", i + 1);
        profile->SetName(name);
    }
}

void gcGameSettings::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    cBase::AssignCopy(source);
    const gcGameSettings* other = static_cast<const gcGameSettings*>(source);
    m_profileFloatSets = other->m_profileFloatSets;
    m_profileStringSets = other->m_profileStringSets;
    m_profileTables = other->m_profileTables;
    m_saveGameFloatSets = other->m_saveGameFloatSets;
    m_saveGameStringSets = other->m_saveGameStringSets;
    m_saveGameTables = other->m_saveGameTables;
    m_nFlags = other->m_nFlags;
    m_nListedProfiles = other->m_nListedProfiles;
    m_nLastModified = other->m_nLastModified;
    m_listedProfiles = other->m_listedProfiles;
    for (int i = 0; i < kNumSummaryVariables; ++i)
    {
        m_profileSummary[i] = other->m_profileSummary[i];
        m_saveGameSummary[i] = other->m_saveGameSummary[i];
    }
    m_profiles = other->m_profiles;
    m_workBuffer = other->m_workBuffer;
    // Only the size is taken over, not the bytes, which are mere working space.
    m_checksumArea.SetSize(other->m_checksumArea.GetSize(), 0);
    m_captureValid = other->m_captureValid;
    m_captureBuffers = other->m_captureBuffers;
    m_nSelectedCapture = other->m_nSelectedCapture;
    m_saveTitle = other->m_saveTitle;
    m_secondString = other->m_secondString;
    m_nSaveGames = other->m_nSaveGames;
    m_nCheckpointSize = other->m_nCheckpointSize;
    m_nProfileDataSize = other->m_nProfileDataSize;
    // The object's own subscribers must leave before the head is overwritten, or they would stay
    // linked in a ring nothing here points to. If the ring is already a shared one, it is left
    // alone.
    if (!m_bSharesSubscribers)
        while (m_pProfileSubscribers)
            cListSubscriber::UnlinkFromRing(m_pProfileSubscribers, m_pProfileSubscribers);
    m_pProfileSubscribers = other->m_pProfileSubscribers;
    m_bSharesSubscribers = true;
}

void gcGameSettings::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The children are reported with this object as the one that refers to them, while the base
    // call passes on the caller's from.
    auto visitSets = [&](const cBaseArray& sets) {
        for (int i = 0; i < sets.GetSize(); ++i)
            cObject::VisitReference(sets[i], mark, this, callback, user, pass);
    };
    auto visitTables = [&](const cArray<cHandleT<gcTableTemplate>>& tables) {
        for (int i = 0; i < tables.GetSize(); ++i)
            cObject::VisitReference(tables[i].Get(), mark, this, callback, user, pass);
    };
    visitSets(m_profileFloatSets);
    visitSets(m_profileStringSets);
    visitTables(m_profileTables);
    visitSets(m_saveGameFloatSets);
    visitSets(m_saveGameStringSets);
    visitTables(m_saveGameTables);
    cObject::VisitReference(m_saveTitle.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_secondString.Get(), mark, this, callback, user, pass);
}

void gcGameSettings::SetNumProfiles(int n)
{
    m_profiles.SetSize(n < 0 ? 0 : n);
}

void gcGameSettings::SetNumSaveGames(int n)
{
    // The count is kept even when no profile exists yet, since Reset needs it for profiles it
    // makes later.
    m_nSaveGames = n < 0 ? 0 : n;
    for (int i = 0; i < m_profiles.GetSize(); ++i)
        if (gcProfile* profile = m_profiles[i])
            profile->SetNumSaveGames(m_nSaveGames);
}

void gcGameSettings::SetNumCaptureBuffers(int n)
{
    const int count = n < 0 ? 0 : n;
    m_captureBuffers.SetSize(count);
    // The flags follow the size the buffers really got, so the two arrays stay the same length and
    // an index valid for one is valid for the other.
    m_captureValid.SetSize(m_captureBuffers.GetSize(), 0);
}

void gcGameSettings::OnProfileReset(float value) const
{
    if (const gcGame* game = gcGame::s_pGame)
        game->RunEvent(gcGame::kOnProfileReset, gcEventStackData(value));
}

int gcGameSettings::ProfileCheckFreeSpace(int user, int profile) const
{
    char name[32];
    // The name is the kind 0, two digits of profile number and five zeros: profile 7 gives
    // "00700000".
    std::snprintf(name, sizeof name, "%i%02i00000", 0, profile);
    return RequiredFreeSpace(user, name, m_nProfileDataSize);
}

int gcGameSettings::SaveGameCheckFreeSpace(int user, int profile, int slot) const
{
    char name[32];
    // Kind 1, two digits of profile and five of slot: profile 7 with slot 12 gives "10700012".
    std::snprintf(name, sizeof name, "%i%02i%05i", 1, profile, slot);
    return RequiredFreeSpace(user, name, GetWorkBufferSize());
}

int gcGameSettings::SaveGameGetSize() const
{
    // The two files are converted separately and then added, because each takes up storage blocks
    // of its own.
    return eMemCard::GetSaveSize(static_cast<int>(GetWorkBufferSize())) +
           eMemCard::GetSaveSize(static_cast<int>(m_nProfileDataSize));
}

void gcGameSettings::FillSaveRequest(gcBackgroundSave& save, int user, uint8_t* data, uint32_t size,
                                     int profileIndex) const
{
    const gcString* title = m_saveTitle.GetSubObject(0);
    // The text is copied into the save's own buffer, which the request then uses as its title.
    cStrCopy(save.GetTitle(), title ? title->Get() : u"AppTitle", gcBackgroundSave::kTextLength);
    eMemCard::eSaveParams& params = save.GetParams();
    // Starting from a blank request keeps settings of an earlier operation out of this one.
    // Callers put the file name into the save before they come here.
    params = eMemCard::eSaveParams();
    params.user = user;
    params.name = save.GetFileName();
    params.title = save.GetTitle();
    params.tag = static_cast<uint32_t>(cGetBuildId());
    params.buffer = data;
    params.size = size;
    save.SetUser(user);
    save.SetProfileIndex(profileIndex);
}

namespace
{
// Request words of the background save a profile listing hands its result
// over in: the last modified entry, and the entries at the front of the
// work buffer.
constexpr int kListedLastModifiedWord = 1;
constexpr int kListedProfilesWord = gcBackgroundSave::kNumRequestWords - 1;
// A damaged profile file is listed with the number in these characters of
// its name.
constexpr int kProfileNumberAt = 1;
// In "00700000" the two characters from position 1 are "07", so the number is 7.
constexpr int kProfileNumberDigits = 2;
} // namespace

bool gcGameSettings::ProfileList(int user)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (save->IsInUse())
        return false;
    // Changed only after the busy check, so a refused request leaves the present listing
    // untouched.
    m_nLastModified = -1;
    // The name is just "0", the beginning shared by all profile files. Save-game files begin with
    // "1" and do not match.
    std::snprintf(save->GetFileNameBuffer(), gcBackgroundSave::kFileNameSize, "%i", 0);
    // No buffer is given, since ProfileListBackground supplies the work buffer itself, and the
    // index is -1 because no single profile is meant.
    FillSaveRequest(*save, user, nullptr, 0, -1);
    // The two words start out describing an empty listing.
    save->SetRequestWord(kListedLastModifiedWord, -1);
    save->SetRequestWord(kListedProfilesWord, 0);
    return save->StartOperation(gcBackgroundSave::kProfileList);
}

bool gcGameSettings::ProfileListBackground()
{
    // Taken before the first load, so the wait at the end counts the time the loads took.
    const OSTime start = OSGetTime();
    gcBackgroundSave* save = gcBackgroundSave::Get();
    // Each file is loaded into the work buffer with the profile-data size.
    eMemCard::eSaveParams request = save->GetParams();
    uint8_t* work = m_workBuffer.GetData();
    const uint32_t held = static_cast<uint32_t>(m_workBuffer.GetSize());
    request.buffer = work;
    // The load size is capped at the bytes the buffer really holds, so no file is loaded past its
    // end.
    request.size = m_nProfileDataSize < held ? m_nProfileDataSize : held;
    // Built here, handed over at the front of the work buffer.
    gcProfileHeader entries[kMaxListedProfiles];
    int found = 0;
    int lastModified = -1;
    bool damaged = false;
    uint32_t newest = 0;
    eMemCardFinder finder(request.user, request.name, request.title);
    cStr name;
    eMemCard::eFileTime time;
    while (gcBackgroundSave::LoadNextFound(finder, request, name, time))
    {
        // Status 0 is a loaded file and 7 a damaged one, which still gets an entry. Any other
        // value skips the file.
        const int32_t status = eMemCard::s_status;
        if (status == 7)
            damaged = true;
        else if (status != 0)
            continue;
        // The loop goes on when the listing is full instead of stopping, so a damaged file further
        // on is still noticed.
        if (found >= kMaxListedProfiles)
            continue;
        // This console's storage gives no file times: none is newer.
        if (time.seconds > newest)
        {
            // This is the index the entry is about to take. File times of 5, 9 and 9 end with
            // index 1, since an equal time is not newer.
            lastModified = found;
            newest = time.seconds;
        }
        gcProfileHeader& entry = entries[found];
        if (status == 0)
            entry.Load(work, request.size);
        else
        {
            // The contents of a damaged file are not used. The number from its name still lets the
            // entry be found and the file be deleted.
            entry.m_bCorrupt = true;
            entry.m_nNumber = gcBackgroundSave::NumberInName(name.Get(), kProfileNumberAt, kProfileNumberDigits);
        }
        ++found;
    }
    // A good file loaded after a damaged one would leave its own status, so the damage is put back
    // for whoever reads the status next.
    if (damaged)
        eMemCard::s_status = 7;
    // The division rounds down, so only whole entries count as fitting.
    const int room = static_cast<int>(held / gcProfileHeader::kStoredSize);
    const int listed = found < room ? found : room;
    // Stored only now that the loop has ended, because every load reuses the work buffer and would
    // overwrite entries already placed there.
    for (int i = 0; i < listed; ++i)
        entries[i].Store(work + static_cast<size_t>(i) * gcProfileHeader::kStoredSize);
    // An entry that was cut off cannot be named: with 60 listed and the newest at 72, the word
    // becomes -1.
    save->SetRequestWord(kListedLastModifiedWord, lastModified < listed ? lastModified : -1);
    save->SetRequestWord(kListedProfilesWord, listed);
    gcBackgroundSave::WaitAtLeast(start, eMemCard::GetMinLoadTime());
    return true;
}

void gcGameSettings::OnProfileListComplete()
{
    const gcBackgroundSave* save = gcBackgroundSave::Get();
    // The count is brought within the work buffer, the listing and zero before it is used as an
    // index.
    int listed = save->GetRequestWord(kListedProfilesWord);
    const int room = static_cast<int>(static_cast<uint32_t>(m_workBuffer.GetSize()) / gcProfileHeader::kStoredSize);
    if (listed > room)
        listed = room;
    if (listed > kMaxListedProfiles)
        listed = kMaxListedProfiles;
    if (listed < 0)
        listed = 0;
    // Entry i lies at i * kStoredSize, where ProfileListBackground put it, so nothing may write to
    // the work buffer in between.
    for (int i = 0; i < listed; ++i)
        m_listedProfiles[static_cast<size_t>(i)].Load(
            m_workBuffer.GetData() + static_cast<size_t>(i) * gcProfileHeader::kStoredSize,
            gcProfileHeader::kStoredSize);
    const int lastModified = save->GetRequestWord(kListedLastModifiedWord);
    // Called after the entries are in place, because it reads their numbers to tell the
    // subscribers.
    SetProfileListing(listed, lastModified >= 0 && lastModified < listed ? lastModified : -1);
}

bool gcGameSettings::ProfileDelete(int user, int profile, bool flag)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    // The busy check comes first because SetFileName changes the save, which a running operation
    // may still be using.
    if (save->IsInUse() || profile > gcProfile::kMaxProfileNumber || !save->SetFileName(0, profile, 0))
        return false;
    FillSaveRequest(*save, user, nullptr, 0, profile);
    // Set after FillSaveRequest, which would clear it.
    save->GetParams().overwrite = flag;
    return save->StartOperation(gcBackgroundSave::kProfileDelete);
}

void gcGameSettings::OnProfileDeleteComplete()
{
    // The completion gets no arguments, so the number comes from the index FillSaveRequest stored
    // with the request.
    const int number = gcBackgroundSave::Get()->GetProfileIndex();
    const int i = ProfileFind(number);
    if (i < 0)
        return;
    cListSubscriber::NotifyRemove(m_pProfileSubscribers, gcListItem::FromNumber(number));
    // The later entries move down one place, which keeps their order. Taking entry 1 out of four
    // moves 2 to 1 and 3 to 2, and three remain.
    for (int j = i + 1; j < m_nListedProfiles; ++j)
        m_listedProfiles[static_cast<size_t>(j - 1)] = m_listedProfiles[static_cast<size_t>(j)];
    --m_nListedProfiles;
}

void gcGameSettings::ProfileListClear()
{
    for (int i = 0; i < m_nListedProfiles; ++i)
        m_listedProfiles[static_cast<size_t>(i)] = gcProfileHeader();
    m_nListedProfiles = 0;
}

bool gcGameSettings::DeleteList(int user)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (save->IsInUse())
        return false;
    save->SetUser(user);
    return save->StartOperation(gcBackgroundSave::kDeleteList);
}

bool gcGameSettings::Format()
{
    return gcBackgroundSave::Get()->StartOperation(gcBackgroundSave::kFormat);
}

const gcProfileHeader* gcGameSettings::GetListedProfile(int i) const
{
    // The bound is the capacity, not the number listed, so an index past the listed entries still
    // gives an entry and not null.
    return i >= 0 && i < kMaxListedProfiles ? &m_listedProfiles[static_cast<size_t>(i)] : nullptr;
}

gcProfileHeader* gcGameSettings::GetListedProfile(int i)
{
    // Casting const away is allowed here because this object is not const in this overload.
    return const_cast<gcProfileHeader*>(static_cast<const gcGameSettings*>(this)->GetListedProfile(i));
}

int gcGameSettings::ProfileGetQuickStartNumber() const
{
    if (m_nListedProfiles <= 0)
        return -1;
    // The first entry stands in when the last modified index is -1 or lies past the listing.
    const int entry = m_nLastModified >= 0 && m_nLastModified < m_nListedProfiles ? m_nLastModified : 0;
    return m_listedProfiles[static_cast<size_t>(entry)].m_nNumber;
}

void gcGameSettings::SetProfileListing(int count, int lastModified)
{
    // Count and index are set before any subscriber is told, so one that asks the settings during
    // its callback sees the new listing.
    m_nListedProfiles = count < 0 ? 0 : (count > kMaxListedProfiles ? kMaxListedProfiles : count);
    m_nLastModified = lastModified;
    // The clear goes out first, so entries of the previous listing do not mix with the new ones.
    cListSubscriber::NotifyClear(m_pProfileSubscribers);
    for (int i = 0; i < m_nListedProfiles; ++i)
        cListSubscriber::NotifyAdd(m_pProfileSubscribers,
                                   gcListItem::FromNumber(m_listedProfiles[static_cast<size_t>(i)].m_nNumber));
}

void gcGameSettings::Subscribe(gcSubscription list, cListSubscriber* subscriber)
{
    if (!subscriber)
        return;
    cListSubscriber::LinkToRing(GetSubscribers(list), subscriber);
    // Only the new subscriber is told, directly and not through the ring, so the others do not get
    // the entries twice.
    for (int i = 0; i < m_nListedProfiles; ++i)
    {
        const gcProfileHeader* header = GetListedProfile(i);
        subscriber->OnAdded(header ? gcListItem::FromNumber(header->m_nNumber) : gcListItem::FromBits(0));
    }
}

int gcGameSettings::ProfileFind(int number) const
{
    // The first match wins if a number is listed twice.
    for (int i = 0; i < m_nListedProfiles; ++i)
        if (m_listedProfiles[static_cast<size_t>(i)].m_nNumber == number)
            return i;
    return -1;
}

bool gcGameSettings::HasCapture(int i) const
{
    // The range is tested before the flag is read, so the value -1 for no selected buffer simply
    // gives false.
    return i >= 0 && i < m_captureValid.GetSize() && m_captureValid[i] != 0;
}

void gcGameSettings::SetCapture(int i, bool captured)
{
    if (i >= 0 && i < m_captureValid.GetSize())
        m_captureValid[i] = captured ? 1 : 0;
}
