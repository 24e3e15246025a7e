/*
 * Holds one pending dialog request and runs its script events on the object it names.
 * SetupUIOptions records the request, Show runs the show event and starts the worker, and
 * DeliverResult runs the result event once m_bResultReady is set. The request only points at its
 * events, so DropRequest or OnMemPoolReset must forget them before their memory goes. The platform
 * methods at the end do nothing.
 */
#include "game/runtime/gcSystemUI.h"

#include "core/cObject.h"
#include "game/script/gcEvent.h"

namespace
{
// The first argument of the thread (not used on this console).
constexpr int kThreadSlot = 5;

float RunOn(const gcEvent* event, cHandle object, const gcEventStackData& data)
{
    // The handle is resolved only now, so the object is looked up at the time the event runs and
    // not when the request was made.
    return event->Apply(gcEventParams(object.Get()), data);
}
} // namespace

gcSystemUI::gcSystemUI() : cThread(kThreadSlot, kPriorityWorker, kStackSize, nullptr, 0) {}

gcSystemUI::~gcSystemUI() = default;

void gcSystemUI::SetupUIOptions(gcUIType type, int optionCount, int defaultOption, const gcEvent* showEvent,
                                const gcEvent* resultEvent, cHandle object)
{
    m_type = type;
    m_nOptionCount = optionCount;
    m_pShowEvent = showEvent;
    m_pResultEvent = resultEvent;
    m_object = object;
    int minimum = 0;
    int maximum = 0;
    GetMinMaxOptions(&minimum, &maximum);
    // With the range of -1 to -1 given here, a default of 2 passes the first test and is cut to -1
    // by the second.
    if (defaultOption < minimum)
        defaultOption = minimum;
    if (defaultOption > maximum)
        defaultOption = maximum;
    m_nDefaultOption = defaultOption;
}

void gcSystemUI::Show()
{
    if (const gcEvent* event = m_pShowEvent)
    {
        // Cleared before the call, so an event that calls Show again does not run itself a second
        // time.
        m_pShowEvent = nullptr;
        RunOn(event, m_object, gcEventStackData());
    }
    Start();
}

void gcSystemUI::DeliverResult()
{
    if (!m_bResultReady)
        return;
    // The flag and the event are cleared before the script runs, so a new request that the script
    // sets up is not wiped afterwards.
    m_bResultReady = false;
    if (const gcEvent* event = m_pResultEvent)
    {
        m_pResultEvent = nullptr;
        RunOn(event, m_object,
              gcEventStackData(static_cast<float>(m_nResult[0]), static_cast<float>(m_nResult[1]), 0.0f, 0.0f));
    }
}

void gcSystemUI::DropRequest(const gcEvent* showEvent, const gcEvent* resultEvent)
{
    // A null event matches nothing; otherwise two nulls would count as a match and drop an
    // unrelated request.
    const auto names = [&](const gcEvent* event) { return event && (event == showEvent || event == resultEvent); };
    if (!names(m_pShowEvent) && !names(m_pResultEvent))
        return;
    m_pShowEvent = nullptr;
    m_pResultEvent = nullptr;
    m_object = cHandle();
    m_bResultReady = false;
}

void gcSystemUI::OnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    const auto goes = [&](const gcEvent* event) { return event && cObject::WillBeDeleted(event, pool, mark); };
    // Passing the request's own events makes DropRequest match for certain, and both events go
    // even if only one lies in the pool.
    if (goes(m_pShowEvent) || goes(m_pResultEvent))
        DropRequest(m_pShowEvent, m_pResultEvent);
}

void gcSystemUI::SetTitle(const char16_t*) {}

void gcSystemUI::SetMessage(const char16_t*) {}

void gcSystemUI::SetOption(int, const char16_t*) {}

void gcSystemUI::CloseDialog() {}

void gcSystemUI::GetMinMaxOptions(int* minimum, int* maximum) const
{
    *minimum = -1;
    *maximum = -1;
}

void gcSystemUI::Run() {}
