/*
 * Reports the memory card's state to scripts, reading eMemCard directly. The background save's
 * busy flag is sampled once per call and decides whether the card is asked at all, so the order of
 * the tests in Evaluate matters.
 */
#include "game/value/gcValMemCardStatus.h"

#include "engine/platform/wii/eMemCard.h"
#include "game/save/gcBackgroundSave.h"

C_REFLECTED_TYPE(gcValMemCardStatus, "Mem Card Status", 0x1C1, &gcValMemCardStatus::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValMemCardStatus::s_members[] = {
    gcNodeField<&gcValMemCardStatus::m_nQuery>(),
    gcNodeField<&gcValMemCardStatus::m_nStatus>(),
};
constinit const gcNodeDescription gcValMemCardStatus::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValMemCardStatus, gcValue)

float gcValMemCardStatus::Evaluate() const
{
    const bool busy = gcBackgroundSave::Get()->IsBusy();
    // Answered before the early return below, which would otherwise turn this query's 1.0 into
    // 0.0.
    if (m_nQuery == kBusy)
        return busy ? 1.0f : 0.0f;
    // This 0.0 looks the same as a real no or as zero free space; only kBusy tells them apart.
    if (busy)
        return 0.0f;
    switch (m_nQuery)
    {
    case kStatusIs:
        return eMemCard::s_status == m_nStatus ? 1.0f : 0.0f;
    case kPresent:
        return eMemCard::CardPresent() ? 1.0f : 0.0f;
    case kChanged:
        return eMemCard::CardChanged() ? 1.0f : 0.0f;
    case kFreeSpace:
        return static_cast<float>(eMemCard::GetCardFreeSpace());
    case kClusterSize:
        return static_cast<float>(eMemCard::GetCardClusterSize());
    case kDifferent:
        return eMemCard::CardDifferent() ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}
