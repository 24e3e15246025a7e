/*
 * Marks the running frame's stack data with the continue flag by OR, so flags already set there
 * survive; the action itself jumps nowhere.
 */
#include "game/action/gcDoContinue.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoContinue, "Continue", 0xFA, &gcDoContinue::New, nullptr, nullptr, 0)

constinit const gcNodeDescription gcDoContinue::s_frame = gcNodeDescribe(gcNodeVersions(1, 1));
GC_NODE_FRAME_DEFINE(gcDoContinue, gcAction)

float gcDoContinue::Evaluate() const
{
    if (gcEventStackData* data = gcEvent::GetCurStackData())
        data->m_flags |= gcEventStackData::kFlagContinue;
    return 1.0f;
}
