/*
 * Shows the saved games of one profile as rows. The profile comes from evaluating m_profileIndex,
 * so GetItem and GetIndex follow a changing script value at once, while the subscription stays
 * with the profile found at Attach. Detach and the destructor therefore leave through the
 * remembered m_ppRing and do not look the profile up again.
 */
#include "game/ui/gcSaveGameSubscriber.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "game/ui/gcListItem.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"

C_REFLECTED_TYPE(gcSaveGameSubscriber, "Save Game Subscriber", 0x1B5, &gcSaveGameSubscriber::New, nullptr, nullptr,
                 0)

gcSaveGameSubscriber::~gcSaveGameSubscriber()
{
    if (m_ppRing)
        UnlinkFromRing(*m_ppRing, this);
}

void gcSaveGameSubscriber::AssignCopy(const cBase* source)
{
    cListSubscriber::AssignCopy(source);
    if (!source || source == this || !source->IsA(Type()))
        return;
    // Only the index is copied; m_ppRing describes this object's own link and must not come from
    // the source.
    m_profileIndex = static_cast<const gcSaveGameSubscriber*>(source)->m_profileIndex;
}

bool gcSaveGameSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    bool ok = version >= kOldestVersion && version <= kNewestVersion && cListSubscriber::Read(file, pool);
    // The index follows the base block in the file, so this order is fixed. A version 1 block
    // leaves the index as it was.
    if (ok && version >= kProfileIndexVersion)
        ok = m_profileIndex.Read(block);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcSaveGameSubscriber::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cListSubscriber::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_profileIndex.GetValue(), mark, this, callback, user, pass);
}

gcProfile* gcSaveGameSubscriber::GetChosenProfile() const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    // The script value is a float and is made an integer before the lookup.
    return settings ? settings->GetProfile(cFloatToInt(m_profileIndex.Evaluate())) : nullptr;
}

void gcSaveGameSubscriber::Attach()
{
    if (IsAttached())
        return;
    cListSubscriber::Attach();
    if (gcProfile* profile = GetChosenProfile())
    {
        m_ppRing = &profile->GetSubscribers(gcProfile::kSubscriptionSaveGames);
        profile->Subscribe(gcProfile::kSubscriptionSaveGames, this);
    }
}

void gcSaveGameSubscriber::Detach()
{
    if (m_ppRing)
        UnlinkFromRing(*m_ppRing, this);
    m_ppRing = nullptr;
    cListSubscriber::Detach();
}

int gcSaveGameSubscriber::GetIndex(void* item) const
{
    const gcProfile* profile = GetChosenProfile();
    if (!profile || gcListItem::IsNone(item))
        return -1;
    const uint32_t bits = gcListItem::Bits(item);
    // Slot numbers need not match rows, so the listing is searched. Comparing tokens, slot 4
    // matches an item whose bits are 5, and the result is its row in the listing.
    for (int i = 0; i < profile->GetNumListedSaveGames(); ++i)
        if (gcListItem::Bits(gcListItem::FromNumber(profile->GetSaveGame(i)->m_nSlot)) == bits)
            return i;
    return -1;
}

void* gcSaveGameSubscriber::GetItem(int row) const
{
    const gcProfile* profile = GetChosenProfile();
    const gcSaveGameHeader* header = profile ? profile->GetSaveGame(row) : nullptr;
    return header ? gcListItem::FromNumber(header->m_nSlot) : nullptr;
}
