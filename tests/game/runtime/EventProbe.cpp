/*
 * Logs script events for tests: an attached probe adds a line to one static log whenever it is
 * evaluated, and Take joins and empties that log. The log is shared by the whole process, so lines
 * a test leaves behind turn up in the next Take.
 */
#include "tests/game/runtime/EventProbe.h"

#include "core/cMemPool.h"
#include "core/cObject.h"

#include <cstdio>

C_REFLECTED_TYPE(cEventProbeAction, "Event Probe", 0x7E579B01, &cEventProbeAction::New, nullptr, nullptr, 0)

std::vector<std::string> cEventProbeAction::s_log;

namespace
{
std::string NameOf(const cBase* object)
{
    if (!object)
        return "-";
    // The zeroed buffer lets an object whose name stays empty read "?", distinct from "-" for no
    // object.
    char name[256] = {};
    object->GetName(name);
    return name[0] ? name : "?";
}
} // namespace

float cEventProbeAction::Evaluate() const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    const gcEventStackData* data = gcEvent::GetCurStackData();
    char args[64];
    // With no stack data the line ends in "-1.00 -1.00".
    std::snprintf(args, sizeof args, "%.2f %.2f", data ? data->m_fArguments[0] : -1.0f,
                  data ? data->m_fArguments[1] : -1.0f);
    s_log.push_back(label + " " + NameOf(params ? params->m_pObjects[0] : nullptr) + " " +
                    NameOf(params ? params->m_pObjects[1] : nullptr) + " " + args);
    // Runs after the push, so probes the hook sets off log below this line.
    if (hook)
        hook();
    return 1.0f;
}

namespace EventProbe
{
cEventProbeAction* Attach(gcEvent& event, const std::string& label, std::function<void()> hook)
{
    // An event outside any pool gets its probe from plain new.
    cMemPool* pool = cMemPool::GetPoolFromPtr(&event);
    cEventProbeAction* probe = pool ? new (pool) cEventProbeAction(&event) : new cEventProbeAction(&event);
    probe->label = label;
    probe->hook = std::move(hook);
    gcExpressionList& actions = event.GetActions();
    actions.Insert(actions.GetSize(), probe);
    return probe;
}

std::string Take()
{
    std::string joined;
    for (const std::string& line : cEventProbeAction::s_log)
    {
        if (!joined.empty())
            joined += " | ";
        joined += line;
    }
    cEventProbeAction::s_log.clear();
    return joined;
}
} // namespace EventProbe
