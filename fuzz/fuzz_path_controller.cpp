// Any bytes as the bit-stream form of path followers: the first byte holds
// the stream's flags (bit 0 check bytes, bit 1 full floats), the rest is a
// run of records. The stream may name the one known path (GUID
// 0x5A7B0000:00000001, a straight row of length 8) or anything else. Every
// record read leaves the follower on its path (distances in [0, L]) or as
// it was, and it then steps and writes itself back.
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/world/ePathController.h"
#include "fuzz/support/FuzzFactory.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// The known path, made once for the whole run.
ePath* KnownPath()
{
    static cDynamicMemPool pool("fuzz followers", 256 * 1024, 0);
    static ePath* path = [] {
        cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
        pool.SetFactory(factory);
        auto* made = static_cast<ePath*>(factory->CreateObject(ePath::Type(), cGUID(0x5A7B0000, 1), false, 0, false));
        made->m_points.SetSize(1);
        made->m_segments.SetSize(1);
        made->m_lengths.SetSize(1);
        made->m_types.SetSize(1);
        made->m_points[0].SetSize(3);
        for (int i = 0; i < 3; ++i)
            made->m_points[0][i].frame.position.Set(4.0f * i, 0.0f, 0.0f);
        made->m_types[0] = ePath::kTypeStraight;
        made->CalculateDistances(0);
        made->AddFlags(cObject::kFlagLoaded);
        return made;
    }();
    return path;
}

void CheckOnPath(const ePathController& follower, float length)
{
    for (float d : {follower.m_steerDistance, follower.m_endDistance, follower.m_currentDistance})
        if (!(d >= 0.0f && d <= length))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ePath* path = KnownPath();
    const float length = path->GetLength(0);
    const int streamSize = size - 1 < 4096 ? static_cast<int>(size - 1) : 4096;
    cInStream in(data + 1, streamSize);
    in.checkBytes = (data[0] & 1) != 0;
    in.fullFloats = (data[0] & 2) != 0;
    for (int record = 0; record < 64 && !in.HasOverrun(); ++record)
    {
        ePathController follower;
        follower.Read(in);
        if (follower.m_path.Get())
            CheckOnPath(follower, length);
        follower.Update(cTimeValue(20), 2.0f, mVec3(3.0f, 1.0f, 0.0f), 0.5f, false, (record & 1) != 0, 0.01f);
        uint8_t buffer[64];
        cOutStream out(buffer, sizeof buffer);
        out.checkBytes = in.checkBytes;
        follower.Write(out);
        cInStream back(buffer, out.NumBytesWritten());
        back.checkBytes = in.checkBytes;
        ePathController again;
        again.Read(back);
        if (again.m_path.Get())
            CheckOnPath(again, length);
    }
    return 0;
}
