/*
 * Logs each call a list makes and then passes it to the generic source, so rows behave as usual.
 * The entry is written before the base runs, so logged calls that the base makes in turn come
 * after it.
 */
#include "tests/support/TestListSource.h"

#include "game/ui/gcListItem.h"

#include <cstdio>

C_REFLECTED_TYPE(cTestListSource, "Test List Source", kTestListSourceId, &cTestListSource::New, nullptr, nullptr, 0)

namespace
{
// An item with bits 0x2A gives "add 0000002A"; snprintf would cut a longer text to the buffer.
std::string Line(const char* what, const void* item)
{
    char line[48];
    std::snprintf(line, sizeof line, "%s %08X", what, gcListItem::Bits(item));
    return line;
}
} // namespace

void cTestListSource::AssignCopy(const cBase* source)
{
    gcGenericSubscriber::AssignCopy(source);
    // A source of another kind leaves the flag as it was.
    if (source && source != this && source->IsA(Type()))
        modifiable = static_cast<const cTestListSource*>(source)->modifiable;
}

void cTestListSource::Attach()
{
    log.push_back("attach");
    gcGenericSubscriber::Attach();
}

void cTestListSource::SetItem(int row, void* item)
{
    char line[48];
    std::snprintf(line, sizeof line, "set %d %08X", row, gcListItem::Bits(item));
    log.push_back(line);
    gcGenericSubscriber::SetItem(row, item);
}

void cTestListSource::OnAdded(void* item)
{
    log.push_back(Line("add", item));
    gcGenericSubscriber::OnAdded(item);
}

void cTestListSource::OnRemoved(void* item)
{
    log.push_back(Line("remove", item));
    gcGenericSubscriber::OnRemoved(item);
}

void cTestListSource::OnCleared()
{
    log.push_back("clear");
    gcGenericSubscriber::OnCleared();
}
