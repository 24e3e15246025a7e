/*
 * Sums and prints the counters that nwDropCounts, gcNetReceive and gcNetEntityReceive keep; it
 * holds no counts of its own. Two tables sort the entity reasons into dropped and skipped, and
 * both the sums and the printed lines walk them, so moving a reason to the other table changes
 * both together.
 */
#include "game/net/gcNetDropReport.h"

#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"
#include "network/nwDropCounts.h"

#include <iterator>

namespace
{
using Entity = gcNetEntityReceive;

// The entity receive's reasons of each count.
constexpr Entity::gcDropReason kEntityDropped[] = {Entity::kDropNotOwner, Entity::kDropWrongClass,
                                                  Entity::kDropRefusedValue, Entity::kDropForeignPath};
constexpr Entity::gcDropReason kEntitySkipped[] = {Entity::kDropGateClosed};
// The sizes are 4 and 1 for 5 reasons, so a reason added to the enum stops the build until a table
// takes it. Only sizes are compared; which table fits is for the maintainer to decide.
static_assert(std::size(kEntityDropped) + std::size(kEntitySkipped) == Entity::kNumDropReasons,
              "every reason of the entity receive is reported");

void WriteLine(std::FILE* out, const char* what, uint64_t count, const char* words)
{
    // The cast below matches %llu, as uint64_t is not unsigned long long on every platform.
    if (count)
        std::fprintf(out, "network: %s %llu: %s\n", what, static_cast<unsigned long long>(count), words);
}
} // namespace

uint64_t gcNetDropReport::GetDropped()
{
    uint64_t sum = nwDropCounts::GetRefusedInput() + gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender);
    for (const Entity::gcDropReason reason : kEntityDropped)
        sum += Entity::GetDropCount(reason);
    return sum;
}

uint64_t gcNetDropReport::GetSkipped()
{
    uint64_t sum = gcNetReceive::GetDropCount(gcNetReceive::kDropMapNotReady);
    for (const Entity::gcDropReason reason : kEntitySkipped)
        sum += Entity::GetDropCount(reason);
    return sum;
}

void gcNetDropReport::WriteLines(std::FILE* out)
{
    // Relies on the enum's order: a reason numbered at or after kStaleUnreliable gets no line. The
    // lines add up to GetDropped only while these are the reasons that GetRefusedInput sums.
    for (int i = 0; i < nwDropCounts::kStaleUnreliable; ++i)
    {
        const auto reason = static_cast<nwDropCounts::nwDropReason>(i);
        WriteLine(out, "dropped", nwDropCounts::Get(reason), nwDropCounts::GetName(reason));
    }
    WriteLine(out, "dropped", gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender),
              "from a sender that may not send it");
    for (const Entity::gcDropReason reason : kEntityDropped)
        WriteLine(out, "dropped", Entity::GetDropCount(reason), Entity::GetDropName(reason));
    WriteLine(out, "skipped", gcNetReceive::GetDropCount(gcNetReceive::kDropMapNotReady),
              "message while the map was loading");
    for (const Entity::gcDropReason reason : kEntitySkipped)
        WriteLine(out, "skipped", Entity::GetDropCount(reason), Entity::GetDropName(reason));
}
