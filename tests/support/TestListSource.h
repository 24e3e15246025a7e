#pragma once
// A list data source for tests: the generic source (value slots or bare
// rows) that logs the calls a list's user makes on it, one line each:
//   "attach", "clear", "add XXXXXXXX", "remove XXXXXXXX", "set R XXXXXXXX"
// (items as the eight hex digits of their 32 bits, R the row), and that
// can be made unmodifiable. A copy takes the flag but starts its own log.
#include "game/ui/gcGenericSubscriber.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kTestListSourceId = 0x7E610104;

class cTestListSource : public gcGenericSubscriber
{
    C_REFLECTED_CLASS(cTestListSource, gcGenericSubscriber)
public:
    explicit cTestListSource(cBase* owner = nullptr) : gcGenericSubscriber(owner) {}

    void AssignCopy(const cBase* source) override;
    bool IsModifiable() const override { return modifiable; }
    void Attach() override;
    void SetItem(int row, void* item) override;
    void OnAdded(void* item) override;
    void OnRemoved(void* item) override;
    void OnCleared() override;

    bool modifiable = true;
    std::vector<std::string> log;
};
