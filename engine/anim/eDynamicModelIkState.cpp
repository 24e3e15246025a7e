// The replicated state of a model's IK controllers: the controller's frame
// and weight, then each target's frame, mode, node, weight and rate, then
// which target is current. Positions are fixed point (25 bits with 11
// fraction bits, ±8192), angles compact fixed point in steps of 0.25 degree.
// A reader holds weights to 0..1 and rates to 0..10000 per tick.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "math/mMath.h"

#include <cmath>

namespace
{
constexpr int kPositionIntBits = 14;
constexpr int kPositionFracBits = 11;
constexpr int kAngleIntBits = 9;
constexpr int kAngleFracBits = 2;
constexpr float kPositionRange = 8192.0f;

void WriteFrame(cOutStream& stream, const mOCS& frame)
{
    stream.Write(frame.position.x, kPositionIntBits, kPositionFracBits, false);
    stream.Write(frame.position.y, kPositionIntBits, kPositionFracBits, false);
    stream.Write(frame.position.z, kPositionIntBits, kPositionFracBits, false);
    mVec3 hpr;
    frame.basis.GetHPR(&hpr);
    stream.Write(hpr.x, kAngleIntBits, kAngleFracBits, true);
    stream.Write(hpr.y, kAngleIntBits, kAngleFracBits, true);
    stream.Write(hpr.z, kAngleIntBits, kAngleFracBits, true);
}

bool Finite(const mVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A frame as written; false when a value is not finite (a stream of raw
// floats can carry any bits), and positions held to ±8192.
bool ReadFrame(cInStream& stream, mOCS* frame)
{
    mVec3 position;
    stream.Read(position.x, kPositionIntBits, kPositionFracBits, false);
    stream.Read(position.y, kPositionIntBits, kPositionFracBits, false);
    stream.Read(position.z, kPositionIntBits, kPositionFracBits, false);
    mVec3 hpr;
    stream.Read(hpr.x, kAngleIntBits, kAngleFracBits, true);
    stream.Read(hpr.y, kAngleIntBits, kAngleFracBits, true);
    stream.Read(hpr.z, kAngleIntBits, kAngleFracBits, true);
    if (!Finite(position) || !Finite(hpr))
        return false;
    // Raw floats are held to the range of the fixed-point form.
    const mVec3 limit(kPositionRange, kPositionRange, kPositionRange);
    mVec3 negative;
    negative.Negate(limit);
    frame->position.Clamp(position, negative, limit);
    frame->basis.SetHPR(hpr);
    return true;
}
} // namespace

void eDynamicModel::WriteIkState(int index, cOutStream& stream, bool on) const
{
    if (!on || index < 0 || index >= m_ikControllers.GetSize())
        return;
    const eModelIkController& c = m_ikControllers[index];
    WriteFrame(stream, c.m_frame);
    stream.Write(c.m_weight, true);
    stream.Write(static_cast<int>(c.m_numTargetStates), 32, true);
    int current = -1;
    const eModelIkState* s = c.m_pTargetStates;
    for (int i = 0; s && i < c.m_numTargetStates; ++i, s = s->m_pRingNext)
    {
        WriteFrame(stream, s->m_frame);
        stream.Write(static_cast<int>(s->m_mode), 4, true);
        stream.Write(static_cast<short>(s->m_node), 16, true);
        stream.Write(s->m_weight, true);
        stream.Write(s->m_rate, true);
        if (s == c.m_pCurrentState)
            current = i;
    }
    stream.Write(current, 32, true);
}

bool eDynamicModel::ReadIkState(int index, cInStream& stream, bool on, bool apply)
{
    if (!on || index < 0 || index >= m_ikControllers.GetSize())
        return true;
    eModelIkController& c = m_ikControllers[index];
    if (apply)
        c.RemoveAllStates();
    mOCS frame;
    if (ReadFrame(stream, &frame) && !stream.HasOverrun() && apply)
        c.m_frame = frame;
    float weight = 0.0f;
    stream.Read(weight, true);
    if (std::isfinite(weight) && !stream.HasOverrun() && apply)
        c.m_weight = mClamp(weight, 0.0f, 1.0f);

    const eDynamicMesh* mesh = GetDynamicMesh();
    const int numNodes = mesh ? mesh->m_nodes.GetSize() : 0;
    int count = 0;
    stream.Read(count, 32, true);
    // The peer's count is not trusted: the walk ends when the stream runs
    // out, and states past the fourth are read and dropped.
    for (int i = 0; i < count && !stream.HasOverrun(); ++i)
    {
        mOCS target;
        const bool finiteFrame = ReadFrame(stream, &target);
        int mode = 0;
        stream.Read(mode, 4, true);
        int node = -1;
        stream.Read(node, 16, true);
        float stateWeight = 0.0f;
        stream.Read(stateWeight, true);
        float rate = 0.0f;
        stream.Read(rate, true);
        if (!apply || stream.HasOverrun() || !finiteFrame || !std::isfinite(stateWeight) || !std::isfinite(rate))
            continue;
        if (mode < eModelIkState::kPosition || mode > eModelIkState::kAim)
            continue;
        if (node < -1 || node >= numNodes)
            node = -1;
        // Weights blend within 0..1 and rates are gains per tick: values
        // beyond would overflow the blend sums.
        stateWeight = mClamp(stateWeight, 0.0f, 1.0f);
        rate = mClamp(rate, 0.0f, eModelIkController::kInstantRate);
        if (c.m_numTargetStates >= eModelIkController::kMaxTargetStates)
            continue;
        const int before = c.m_numTargetStates;
        c.SetTarget(target, nullptr, -1, eSurfacePropertyRef(), node, static_cast<eModelIkState::eModelIkMode>(mode),
                    rate, true, false);
        if (c.m_numTargetStates == before || !c.m_pCurrentState)
            continue;
        c.m_pCurrentState->m_weight = stateWeight;
        c.m_pCurrentState->m_bTargetChanged = false;
    }

    int current = -1;
    stream.Read(current, 32, true);
    const bool whole = !stream.HasOverrun();
    if (!apply)
        return whole;
    if (whole && current >= 0 && current < c.m_numTargetStates)
    {
        eModelIkState* s = c.m_pTargetStates;
        for (int i = 0; i < current; ++i)
            s = s->m_pRingNext;
        c.m_pCurrentState = s;
    }
    RequestUpdate(kUpdatePose);
    return whole;
}
