#pragma once
// A script action for tests of objects that run events: it logs its label
// with the running frame's self and other (by name) and its first two
// argument values, then runs an optional hook (a test's reaction to the
// event, such as switching the trigger back).
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"

#include <functional>
#include <string>
#include <vector>

class cEventProbeAction : public gcAction
{
    C_REFLECTED_CLASS(cEventProbeAction, gcAction)
public:
    explicit cEventProbeAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;

    std::string label;
    std::function<void()> hook;

    // Lines "label self other a0 a1" (objects by name, "-" for none; the
    // arguments with two decimals).
    static std::vector<std::string> s_log;
};

namespace EventProbe
{
// Appends a probe with the label (and hook) to the event; the probe lives
// in the event's pool.
cEventProbeAction* Attach(gcEvent& event, const std::string& label, std::function<void()> hook = nullptr);
// The log's lines joined by " | ", and the log emptied.
std::string Take();
} // namespace EventProbe
