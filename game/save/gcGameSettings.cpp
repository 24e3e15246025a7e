#include "game/save/gcGameSettings.h"

#include "game/ui/gcListItem.h"

#include "core/cReadBlock.h"
#include "engine/platform/wii/eMemCard.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"

#include <cstdio>

C_REFLECTED_TYPE(gcGameSettings, "Game Settings", 0x1B3, &gcGameSettings::New, nullptr, nullptr, 0)

namespace
{
constexpr unsigned kOldestVersion = 4;
} // namespace

gcGameSettings::gcGameSettings(cBase* owner)
    : cBase(owner), m_profileFloatSets(this), m_profileStringSets(this), m_saveGameFloatSets(this),
      m_saveGameStringSets(this)
{
}

gcProfile* gcGameSettings::AddProfile()
{
    m_profiles.push_back(std::make_unique<gcProfile>());
    return m_profiles.back().get();
}

gcGameSettings* gcGameSettings::Get()
{
    return gcGame::s_pGame ? &gcGame::s_pGame->GetSettings() : nullptr;
}

bool gcGameSettings::ReadCount(cReadBlock& block, int& count)
{
    int n = 0;
    if (!block.Read(n))
        return false;
    count = n;
    return true;
}

bool gcGameSettings::ReadSummary(cReadBlock& block, cArray<cEnumerationValue>& values)
{
    int n = 0;
    if (!block.Read(n))
        return false;
    if (n <= 0)
    {
        values.RemoveAll();
        return true;
    }
    // Each reference takes at least its handle record and its sub-handle.
    if (!block.CanHold(static_cast<uint64_t>(n), 8))
        return false;
    values.SetSize(n);
    return values.GetSize() == n && block.Read(n, values.GetData());
}

bool gcGameSettings::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const unsigned version = block.GetVersion();
    if (!block.IsValid() || version < kOldestVersion || version > kVersion)
    {
        block.Skip();
        return false;
    }
    bool ok = ReadCount(block, m_nProfiles) && ReadCount(block, m_nSaveGames);
    m_nCaptureBuffers = 1;
    if (ok && version >= 8)
        ok = ReadCount(block, m_nCaptureBuffers);
    ok = ok && m_profileFloatSets.Read(block) && m_profileStringSets.Read(block);
    if (ok && version >= 7)
        ok = block.Read(m_profileTables);
    if (ok && version >= 5)
        ok = m_saveGameFloatSets.Read(block) && m_saveGameStringSets.Read(block);
    if (ok && version >= 7)
        ok = block.Read(m_saveGameTables);
    ok = ok && ReadSummary(block, m_profileSummary);
    if (ok && version >= 9)
        ok = ReadSummary(block, m_saveGameSummary);
    if (ok && version >= 6)
    {
        ok = m_saveTitle.Read(block, pool) && block.Read(m_nSaveTitleString) && m_secondTable.Read(block, pool) &&
             block.Read(m_nSecondTableString);
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void gcGameSettings::Reset(cMemPool*, bool)
{
    // The capture buffers, the work buffer and the listed profiles are sized
    // here once the persistence has them; their sizes come from the game
    // configuration.
    if (const gcConfig* config = gcConfig::Get())
    {
        m_nCheckpointSize = config->m_nSettingsStateSize + config->m_nMapStateSize;
        m_nProfileDataSize = config->m_nProfileSize;
    }
}

namespace
{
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

int gcGameSettings::ProfileCheckFreeSpace(int user, int profile) const
{
    char name[32];
    std::snprintf(name, sizeof name, "%i%02i00000", 0, profile);
    return RequiredFreeSpace(user, name, m_nProfileDataSize);
}

int gcGameSettings::SaveGameCheckFreeSpace(int user, int profile, int slot) const
{
    char name[32];
    std::snprintf(name, sizeof name, "%i%02i%05i", 1, profile, slot);
    return RequiredFreeSpace(user, name, GetWorkBufferSize());
}

int gcGameSettings::SaveGameGetSize() const
{
    return eMemCard::GetSaveSize(static_cast<int>(GetWorkBufferSize())) +
           eMemCard::GetSaveSize(static_cast<int>(m_nProfileDataSize));
}

const gcProfileHeader* gcGameSettings::GetListedProfile(int i) const
{
    return i >= 0 && i < kMaxListedProfiles ? &m_listedProfiles[static_cast<size_t>(i)] : nullptr;
}

gcProfileHeader* gcGameSettings::GetListedProfile(int i)
{
    return const_cast<gcProfileHeader*>(static_cast<const gcGameSettings*>(this)->GetListedProfile(i));
}

gcGameSettings::~gcGameSettings()
{
    while (m_pProfileSubscribers)
        cListSubscriber::UnlinkFromRing(m_pProfileSubscribers, m_pProfileSubscribers);
}

void gcGameSettings::SetProfileListing(int count, int lastModified)
{
    m_nListedProfiles = count < 0 ? 0 : (count > kMaxListedProfiles ? kMaxListedProfiles : count);
    m_nLastModified = lastModified;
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
    for (int i = 0; i < m_nListedProfiles; ++i)
        subscriber->OnAdded(gcListItem::FromNumber(m_listedProfiles[static_cast<size_t>(i)].m_nNumber));
}

int gcGameSettings::ProfileFind(int number) const
{
    for (int i = 0; i < m_nListedProfiles; ++i)
        if (m_listedProfiles[static_cast<size_t>(i)].m_nNumber == number)
            return i;
    return -1;
}

bool gcGameSettings::HasCapture(int i) const
{
    return i >= 0 && i < m_nCaptureBuffers && static_cast<size_t>(i) < m_captured.size() &&
           m_captured[static_cast<size_t>(i)] != 0;
}

void gcGameSettings::SetCapture(int i, bool captured)
{
    if (i < 0 || i >= m_nCaptureBuffers)
        return;
    if (m_captured.size() < static_cast<size_t>(m_nCaptureBuffers))
        m_captured.resize(static_cast<size_t>(m_nCaptureBuffers), 0);
    m_captured[static_cast<size_t>(i)] = captured ? 1 : 0;
}
