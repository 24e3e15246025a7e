// Any bytes as a camera's saved effect slots: the first byte holds the
// stream's flags (bit 0 check bytes, bit 1 full floats), the rest is the
// stream. The slots read without reading past the bytes, advance and queue
// safely, and write back to a stream that reads as the same slots.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/render/eCameraEffectMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Equal values (-0 writes as the short form of 0) or the same bits (NaN in
// full floats).
bool SameFloat(float a, float b)
{
    return a == b || std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool SameSlots(const eCameraEffectMgr& a, const eCameraEffectMgr& b)
{
    for (int i = 0; i < eCameraEffectMgr::kNumSlots; ++i)
    {
        const eCameraEffectMgr::eSlot& x = a.m_slots[i];
        const eCameraEffectMgr::eSlot& y = b.m_slots[i];
        if (x.m_bActive != y.m_bActive || !SameFloat(x.m_fIntensity, y.m_fIntensity) ||
            !SameFloat(x.m_fRate, y.m_fRate) ||
            static_cast<int>(x.m_fadeTime) != static_cast<int>(y.m_fadeTime) || x.m_effect != y.m_effect)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int streamSize = static_cast<int>(size - 1 < 4096 ? size - 1 : 4096);
    const bool checkBytes = (data[0] & 1) != 0;
    const bool fullFloats = (data[0] & 2) != 0;
    cInStream in(data + 1, streamSize);
    in.checkBytes = checkBytes;
    in.fullFloats = fullFloats;
    eCameraEffectMgr mgr;
    mgr.Read(in);
    if (in.GetCurrentOffset() > 8 * streamSize && !in.HasOverrun())
        std::abort();

    uint8_t buffer[512];
    cOutStream out(buffer, sizeof buffer);
    out.checkBytes = checkBytes;
    out.fullFloats = fullFloats;
    mgr.Write(out);
    if (out.HasBufferOverflowed())
        std::abort();
    eCameraEffectMgr again;
    cInStream back(buffer, out.NumBytesWritten());
    back.checkBytes = checkBytes;
    back.fullFloats = fullFloats;
    again.Read(back);
    if (back.HasOverrun() || !SameSlots(mgr, again))
        std::abort();

    mgr.Update(cTimeValue(10));
    mgr.EnableEffect(data[0] & 7, (data[0] & 8) != 0, cTimeValue(data[0]), mgr.m_slots[0].m_effect);
    mgr.Update(cTimeValue(-7));
    mgr.Reset();
    return 0;
}
