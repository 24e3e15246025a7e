/*
 * ORs the break bit into the current event frame's flags, so bits already set there survive for
 * whatever reads them next.
 */
#include "game/action/gcDoBreak.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoBreak, "Break", 0xF5, &gcDoBreak::New, nullptr, nullptr, 0)

constinit const gcNodeDescription gcDoBreak::s_frame = gcNodeDescribe(gcNodeVersions(1, 1));
GC_NODE_FRAME_DEFINE(gcDoBreak, gcAction)

float gcDoBreak::Evaluate() const
{
    if (gcEventStackData* data = gcEvent::GetCurStackData())
        data->m_flags |= gcEventStackData::kFlagBreak;
    return 1.0f;
}
