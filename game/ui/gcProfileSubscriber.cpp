/*
 * Shows the profiles listed by the game settings as rows, asking the settings on each GetItem and
 * keeping no copy. Attach remembers the ring it joins in m_ppRing, and Detach or the destructor
 * leaves through that pointer.
 */
#include "game/ui/gcProfileSubscriber.h"

#include "core/cReadBlock.h"
#include "game/ui/gcListItem.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfileHeader.h"

C_REFLECTED_TYPE(gcProfileSubscriber, "Profiles Subscriber", 0x1EF, &gcProfileSubscriber::New, nullptr, nullptr, 0)

gcProfileSubscriber::~gcProfileSubscriber()
{
    if (m_ppRing)
        UnlinkFromRing(*m_ppRing, this);
}

void gcProfileSubscriber::AssignCopy(const cBase* source)
{
    // m_ppRing stays out of the copy: it names the ring this object itself is linked into.
    cListSubscriber::AssignCopy(source);
}

bool gcProfileSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !cListSubscriber::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcProfileSubscriber::Attach()
{
    if (IsAttached())
        return;
    // The base call comes first, so the view already counts as attached when Subscribe replays the
    // listed profiles.
    cListSubscriber::Attach();
    if (gcGameSettings* settings = gcGameSettings::Get())
    {
        m_ppRing = &settings->GetSubscribers(gcGameSettings::kSubscriptionProfiles);
        settings->Subscribe(gcGameSettings::kSubscriptionProfiles, this);
    }
}

void gcProfileSubscriber::Detach()
{
    if (m_ppRing)
        UnlinkFromRing(*m_ppRing, this);
    m_ppRing = nullptr;
    cListSubscriber::Detach();
}

int gcProfileSubscriber::GetIndex(void* item) const
{
    // Token 3 gives row 2, the reverse of FromNumber.
    return gcListItem::IsNone(item) ? -1 : gcListItem::ToNumber(item);
}

void* gcProfileSubscriber::GetItem(int row) const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    if (!settings || row < 0 || row >= settings->ProfileGetCount())
        return nullptr;
    const gcProfileHeader* header = settings->GetListedProfile(row);
    return header ? gcListItem::FromNumber(header->m_nNumber) : nullptr;
}
