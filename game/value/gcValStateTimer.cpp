/*
 * Reads and writes, in seconds, the timer of whichever state runtime is current at the moment of
 * the call. The node stores neither time nor runtime, so the same node can address a different
 * timer at each use.
 */
#include "game/value/gcValStateTimer.h"

#include "game/script/gcStateInfo.h"

C_REFLECTED_TYPE(gcValStateTimer, "State Timer", 0x117, &gcValStateTimer::New, nullptr, nullptr, 0)

constinit const gcNodeDescription gcValStateTimer::s_frame = gcNodeDescribe(gcNodeVersions(1, 1));
GC_NODE_FRAME_DEFINE(gcValStateTimer, gcLValue)

float gcValStateTimer::Evaluate() const
{
    const gcStateInfo* info = gcStateInfo::s_pCurProcessingStateInfo;
    return info ? info->GetStateTimer().GetSeconds() : 0.0f;
}

void gcValStateTimer::Set(float value)
{
    if (gcStateInfo* info = gcStateInfo::s_pCurProcessingStateInfo)
        info->SetStateTimer(cTimeValue::FromSeconds(value));
}
