// The camera's record in save data: motions, masks, environment, renderer
// variables, projection, effects, the state stack, the message entity, the
// interface's record and the final pose, in that order, every number in its
// compact form. The pose goes as the big-endian image of its floats, so a
// save is the same bytes on every host.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/world/eSky.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"

#include <cmath>
#include <string_view>

namespace
{
using gcScalarMotion = gcCamera::gcScalarMotion;
using gcXYZMotion = gcCamera::gcXYZMotion;

void WriteSavedMotion(cOutStream& out, const gcScalarMotion& m)
{
    for (float value : {m.m_fCurrent, m.m_fTarget, m.m_fVelocity, m.m_fAccelTime, m.m_fDecelTime, m.m_fMaxSpeed})
        out.Write(value, true);
}

void WriteVector(cOutStream& out, const mVec3& v)
{
    out.Write(v.x, true);
    out.Write(v.y, true);
    out.Write(v.z, true);
}

void WriteSavedMotion(cOutStream& out, const gcXYZMotion& m)
{
    WriteVector(out, m.m_vCurrent);
    WriteVector(out, m.m_vTarget);
    WriteVector(out, m.m_vVelocity);
    for (float value : {m.m_fAccelTime, m.m_fDecelTime, m.m_fMaxSpeed})
        out.Write(value, true);
}

void WriteRawVector(cOutStream& out, const mVec3& v)
{
    uint8_t bytes[12];
    cStoreBEFloat(bytes, v.x);
    cStoreBEFloat(bytes + 4, v.y);
    cStoreBEFloat(bytes + 8, v.z);
    out.WriteRaw(12, bytes);
}

// Reads the record's numbers: a float that is not finite leaves what it
// would have replaced.
class SavedFieldReader
{
public:
    explicit SavedFieldReader(cInStream& in) : m_in(in) {}

    void Float(float& value)
    {
        float read = 0.0f;
        m_in.Read(read, true);
        Take(read, value);
    }
    void Vector(mVec3& v)
    {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Motion(gcScalarMotion& m)
    {
        for (float* value : {&m.m_fCurrent, &m.m_fTarget, &m.m_fVelocity, &m.m_fAccelTime, &m.m_fDecelTime,
                             &m.m_fMaxSpeed})
            Float(*value);
    }
    void Motion(gcXYZMotion& m)
    {
        Vector(m.m_vCurrent);
        Vector(m.m_vTarget);
        Vector(m.m_vVelocity);
        for (float* value : {&m.m_fAccelTime, &m.m_fDecelTime, &m.m_fMaxSpeed})
            Float(*value);
    }
    void RawVector(mVec3& v)
    {
        uint8_t bytes[12] = {};
        m_in.ReadRaw(12, bytes);
        Take(cLoadBEFloat(bytes), v.x);
        Take(cLoadBEFloat(bytes + 4), v.y);
        Take(cLoadBEFloat(bytes + 8), v.z);
    }
    int Int()
    {
        int value = 0;
        m_in.Read(value, 32, true);
        return value;
    }

private:
    void Take(float read, float& value) const
    {
        // A stream that ran out gives zeros: they are not taken either.
        if (std::isfinite(read) && !m_in.HasOverrun())
            value = read;
    }

    cInStream& m_in;
};

// The projection and environment motions in record order, scalar (S) and
// vector (V) ones interleaved as the record has them.
constexpr int kNumScalarMotions = 8;
constexpr int kNumVectorMotions = 5;
constexpr char kMotionOrder[] = "SSSSVSVVVSSSV";
} // namespace

void gcCamera::Write(cOutStream& out) const
{
    out.Write(static_cast<unsigned int>(m_nFollowCollisionMask), 32, true);
    out.Write(static_cast<unsigned int>(m_nAvoidanceCollisionMask), 32, true);
    out.Write(m_fShake, true);
    const gcScalarMotion* scalars[kNumScalarMotions] = {&m_fov,       &m_orthoSize, &m_fogNear,  &m_fogFar,
                                                        &m_fogAlpha,  &m_sunHeading, &m_sunPitch, &m_sunIntensity};
    const gcXYZMotion* vectors[kNumVectorMotions] = {&m_fogColor, &m_ambientColor0, &m_ambientColor1,
                                                     &m_ambientColor2, &m_sunColor};
    int s = 0;
    int v = 0;
    for (const char kind : std::string_view(kMotionOrder))
    {
        if (kind == 'S')
            WriteSavedMotion(out, *scalars[s++]);
        else
            WriteSavedMotion(out, *vectors[v++]);
    }
    out.Write(static_cast<int>(m_nSunType), 32, true);
    m_updateCamera.GetSky().Write(out);
    for (const gcScalarMotion& motion : m_rendererVarMotions)
        WriteSavedMotion(out, motion);
    out.Write(m_updateCamera.GetFar(), true);
    out.Write(m_bScriptLock);
    out.Write(m_bOrtho);
    m_updateCamera.GetEffects().Write(out);
    out.Write(static_cast<int>(m_nStates), 32, true);
    for (int i = 0; i < m_nStates; ++i)
    {
        const gcState& state = m_states[i];
        out.Write(static_cast<int>(state.m_eMode), 32, true);
        out.Write(state.m_bFollowBlend);
        out.Write(state.m_bPullBackAtNear);
        WriteVector(out, state.m_vPosition);
        WriteVector(out, state.m_vRotation);
        WriteVector(out, state.m_vFinalPosition);
        WriteVector(out, state.m_vFinalRotation);
        state.m_elapsed.Write(out);
        state.m_blendTime.Write(out);
        WriteSavedMotion(out, state.m_rotationOffset);
        state.m_followState.Write(out);
    }
    m_hMessageEntity.Write(out);
    m_ui.Write(out);
    WriteRawVector(out, m_vPosition);
    WriteRawVector(out, m_vRotation);
}

bool gcCamera::Read(cInStream& in)
{
    // The camera's fields are read into copies and taken only when the
    // whole record holds together, so a refused record leaves them (but for
    // the stack) as they were. The interface's record is the interface's
    // own to take or refuse.
    SavedFieldReader read(in);
    unsigned int followMask = m_nFollowCollisionMask;
    unsigned int avoidanceMask = m_nAvoidanceCollisionMask;
    in.Read(followMask, 32, true);
    in.Read(avoidanceMask, 32, true);
    float shake = m_fShake;
    read.Float(shake);
    gcScalarMotion* scalars[kNumScalarMotions] = {&m_fov,      &m_orthoSize,  &m_fogNear,  &m_fogFar,
                                                  &m_fogAlpha, &m_sunHeading, &m_sunPitch, &m_sunIntensity};
    gcXYZMotion* vectors[kNumVectorMotions] = {&m_fogColor, &m_ambientColor0, &m_ambientColor1, &m_ambientColor2,
                                               &m_sunColor};
    gcScalarMotion scalarCopies[kNumScalarMotions];
    gcXYZMotion vectorCopies[kNumVectorMotions];
    int s = 0;
    int v = 0;
    for (const char kind : std::string_view(kMotionOrder))
    {
        if (kind == 'S')
        {
            scalarCopies[s] = *scalars[s];
            read.Motion(scalarCopies[s++]);
        }
        else
        {
            vectorCopies[v] = *vectors[v];
            read.Motion(vectorCopies[v++]);
        }
    }
    const int sunType = read.Int();
    cHandleT<eSky> sky;
    sky.Read(in);
    gcScalarMotion rendererVarMotions[kNumRendererVars];
    for (int i = 0; i < kNumRendererVars; ++i)
    {
        rendererVarMotions[i] = m_rendererVarMotions[i];
        read.Motion(rendererVarMotions[i]);
    }
    float farDistance = m_updateCamera.GetFar();
    read.Float(farDistance);
    bool scriptLock = false;
    bool ortho = false;
    in.Read(scriptLock);
    in.Read(ortho);
    eCameraEffectMgr effects = m_updateCamera.GetEffects();
    effects.Read(in);
    const int numStates = read.Int();
    if (in.HasOverrun() || numStates < 1 || numStates > kMaxStates)
        return RefuseRecord(in);

    // The states' path fields, listener poses and blend accumulators are
    // not in the record: each state keeps the reading camera's.
    gcState states[kMaxStates];
    for (int i = 0; i < numStates; ++i)
    {
        gcState& state = states[i];
        state = m_states[i];
        state.m_eMode = static_cast<gcMode>(read.Int());
        in.Read(state.m_bFollowBlend);
        in.Read(state.m_bPullBackAtNear);
        read.Vector(state.m_vPosition);
        read.Vector(state.m_vRotation);
        read.Vector(state.m_vFinalPosition);
        read.Vector(state.m_vFinalRotation);
        state.m_elapsed.Read(in);
        state.m_blendTime.Read(in);
        read.Motion(state.m_rotationOffset);
        // A follow record that does not hold together (a float that is not
        // finite, a key to something that is not an entity) leaves the
        // state's follow state as it was.
        state.m_followState.Read(in);
        if (in.HasOverrun())
            return RefuseRecord(in);
    }
    cHandleT<gcEntity> messageEntity;
    messageEntity.Read(in);
    if (in.HasOverrun())
        return RefuseRecord(in);
    // The interface reads its own record; one it refuses cannot be stepped
    // over, so the rest of the save cannot be found either.
    if (!m_ui.Read(in))
        return RefuseRecord(in);
    mVec3 position = m_vPosition;
    mVec3 rotation = m_vRotation;
    read.RawVector(position);
    read.RawVector(rotation);
    if (in.HasOverrun())
        return RefuseRecord(in);

    m_nFollowCollisionMask = followMask;
    m_nAvoidanceCollisionMask = avoidanceMask;
    m_fShake = shake;
    for (int i = 0; i < kNumScalarMotions; ++i)
        *scalars[i] = scalarCopies[i];
    for (int i = 0; i < kNumVectorMotions; ++i)
        *vectors[i] = vectorCopies[i];
    m_nSunType = static_cast<eEnvironment::eSunType>(sunType);
    m_updateCamera.SetSky(sky);
    for (int i = 0; i < kNumRendererVars; ++i)
    {
        m_rendererVarMotions[i] = rendererVarMotions[i];
        m_fRendererVars[i] = rendererVarMotions[i].m_fCurrent;
    }
    m_updateCamera.SetNearFar(m_updateCamera.GetNear(), farDistance);
    m_bScriptLock = scriptLock;
    m_bOrtho = ortho;
    m_bSnap = true;
    m_updateCamera.GetEffects() = effects;
    m_nStates = numStates;
    for (int i = 0; i < numStates; ++i)
        m_states[i] = states[i];
    m_hMessageEntity = messageEntity;
    m_vPosition = position;
    m_vRotation = rotation;
    mOCS frame;
    frame.position = m_vPosition;
    frame.basis.SetHPR(m_vRotation);
    m_updateCamera.SetCameraToWorld(frame, true, true);
    return true;
}

bool gcCamera::RefuseRecord(cInStream& in)
{
    // What follows in the stream cannot be found: the restore stops here.
    in.bitPos = in.size * 8;
    in.overrun = true;
    m_nStates = 1;
    InitializeFixedState(&m_states[0], m_vPosition, m_vRotation);
    m_bSnap = true;
    return false;
}
