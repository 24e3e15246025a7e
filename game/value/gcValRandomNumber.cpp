#include "game/value/gcValRandomNumber.h"

#include "core/cRandom.h"
#include "core/cSaturate.h"

#include <bit>

C_REFLECTED_TYPE(gcValRandomNumber, "Random Number", 0x11A, &gcValRandomNumber::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValRandomNumber::s_members[] = {
    gcNodeField<&gcValRandomNumber::m_nMode>(),
    gcNodeField<&gcValRandomNumber::m_bInteger>(),
    gcNodeField<&gcValRandomNumber::m_first>(),
    gcNodeField<&gcValRandomNumber::m_second>(),
};
constinit const gcNodeDescription gcValRandomNumber::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValRandomNumber, gcValue)

namespace
{
// Just below 2^-32, so that u = kUnit * float(r) stays below 1 even where
// float(r) rounds up to 2^32.
const float kUnit = std::bit_cast<float>(0x2F7FFFFDu);

// Truncation toward zero of an offset that may pass the 32-bit range.
int64_t Offset(float x) { return cSaturate<int64_t>(x); }

// Half away from zero through a signed 32-bit integer.
float RoundHalfAway(float x)
{
    return static_cast<float>(cFloatToInt(x >= 0.0f ? x + 0.5f : x - 0.5f));
}

// The result for operands a and b and the generator's number r.
float Compute(int32_t mode, bool integer, float a, float b, uint32_t r)
{
    const float u = kUnit * static_cast<float>(r);
    float result = 0.0f;
    if (mode == gcValRandomNumber::kBetween && !integer)
    {
        result = a + (b - a) * u;
    }
    else if (mode == gcValRandomNumber::kBetween)
    {
        // Far-apart bounds overflow 32 bits: the sums are made in 64.
        const int64_t lo = cFloatToInt(a);
        const int64_t hi = cFloatToInt(b);
        int64_t n = lo + Offset((1.0f + static_cast<float>(hi - lo)) * u);
        if (n > hi)
            n = hi;
        result = static_cast<float>(n);
    }
    else if (mode == gcValRandomNumber::kAround && !integer)
    {
        result = a + b * (1.0f - 2.0f * u);
    }
    else if (mode == gcValRandomNumber::kAround)
    {
        const int64_t centre = cFloatToInt(a);
        const int64_t spread = cFloatToInt(b);
        int64_t n = (centre - spread) + Offset(static_cast<float>(2 * spread + 1) * u);
        if (n > centre + spread)
            n = centre + spread;
        result = static_cast<float>(n);
    }
    return integer ? RoundHalfAway(result) : result;
}
} // namespace

float gcValRandomNumber::Evaluate() const
{
    const float a = m_first.Evaluate();
    const float b = m_second.Evaluate();
    if (m_nMode != kBetween && m_nMode != kAround)
        return Compute(m_nMode, m_bInteger, a, b, 0);
    return Compute(m_nMode, m_bInteger, a, b, cRand());
}
