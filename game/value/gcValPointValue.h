#pragma once
// The script value of one component of a frame: the heading, pitch or roll
// (degrees) or a position coordinate of a placed point (source 0) or of the
// transform the running event was started with (source 1).
#include "game/ref/gcDesiredPoint.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

struct mOCS;

class gcValPointValue : public gcValue
{
    C_REFLECTED_CLASS(gcValPointValue, gcValue)
    GC_NODE_FRAME(gcValPointValue)
public:
    enum eSource : int32_t
    {
        kPoint = 0,
        kEventTransform = 1,
    };
    enum eComponent : int32_t
    {
        kHeading,
        kPitch,
        kRoll,
        kX,
        kY,
        kZ,
    };

    explicit gcValPointValue(cBase* owner = nullptr) : gcValue(owner), m_point(this) {}

    // 0.0 without a frame, or for a source or component outside the lists.
    float Evaluate() const override;

    // The component of a frame.
    static float Component(const mOCS& frame, int32_t component);

    gcDesiredPoint& GetPoint() { return m_point; }

private:
    int32_t m_nSource = kPoint;
    int32_t m_nComponent = kHeading;
    gcDesiredPoint m_point;
};
