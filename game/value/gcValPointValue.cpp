/*
 * Picks a frame from a placed point or from the running event, then reads one number out of it.
 * Evaluate chooses the frame, and the static Component does the reading for whatever frame it is
 * given.
 */
#include "game/value/gcValPointValue.h"

#include "game/script/gcEvent.h"
#include "math/mOCS.h"

C_REFLECTED_TYPE(gcValPointValue, "Point Value", 0x208, &gcValPointValue::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValPointValue::s_members[] = {
    gcNodeField<&gcValPointValue::m_nSource>(),
    gcNodeField<&gcValPointValue::m_nComponent>(),
    gcNodeField<&gcValPointValue::m_point>(),
};
constinit const gcNodeDescription gcValPointValue::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValPointValue, gcValue)

float gcValPointValue::Component(const mOCS& frame, int32_t component)
{
    float hpr[3];
    switch (component)
    {
    case kHeading:
    case kPitch:
    case kRoll:
        // One call yields all three angles. The component then serves as the array index, which
        // holds while heading, pitch and roll keep the values 0, 1 and 2.
        frame.basis.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
        return hpr[component];
    case kX:
        return frame.position.x;
    case kY:
        return frame.position.y;
    case kZ:
        return frame.position.z;
    default:
        return 0.0f;
    }
}

float gcValPointValue::Evaluate() const
{
    const mOCS* frame = nullptr;
    if (m_nSource == kPoint)
    {
        if (const ePoint* point = m_point.Get(true))
            frame = &point->m_frame;
    }
    else if (m_nSource == kEventTransform)
    {
        // Without current parameters, or with a null transform in them, the frame stays null and
        // the result is 0.0.
        if (const gcEventParams* params = gcEvent::GetCurParams())
            frame = params->m_pTransform;
    }
    return frame ? Component(*frame, m_nComponent) : 0.0f;
}
