/*
 * Packs the parameters of an event into a bit stream and unpacks them into storage the caller
 * provides. Write and Read go through the objects, the transform and the text in the same order
 * and with the same bit widths. The stream carries no field tags, so a change to one method needs
 * the same change in the other.
 */
#include "game/script/gcEventParams.h"

#include "core/cHandle.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cStr.h"
#include "math/mOCS.h"

namespace
{
// Positions: steps of 1/2048 within about +-8192.
constexpr int kPositionIntBits = 14;
// Fraction bits set the step: 2^-11 is 1/2048, so 1.0 is 2048 steps.
constexpr int kPositionFracBits = 11;
// Angles in degrees: steps of 0.25 within +-256.
constexpr int kAngleIntBits = 9;
constexpr int kAngleFracBits = 2;
constexpr int kCharBits = 16;
} // namespace

void gcEventParams::Write(cOutStream& stream) const
{
    for (const cBase* object : m_pObjects)
    {
        // The type test makes the cast below valid. A handle is written even for a rejected
        // object, so the reader's four reads stay aligned.
        const bool stored = object && object->IsA(cObject::Type());
        cHandle(stored ? static_cast<const cObject*>(object) : nullptr).Write(stream);
    }
    stream.Write(m_pTransform != nullptr);
    if (m_pTransform)
    {
        const mVec3& position = m_pTransform->position;
        for (float component : {position.x, position.y, position.z})
            stream.Write(component, kPositionIntBits, kPositionFracBits, false);
        float angles[3];
        m_pTransform->basis.GetHPR(&angles[0], &angles[1], &angles[2]);
        for (float angle : angles)
            stream.Write(angle, kAngleIntBits, kAngleFracBits, true);
    }
    // The mask keeps the loop in step with the 16-bit length: 65,537 characters go out as length 1
    // and one character.
    const unsigned length = static_cast<unsigned>(cStrLength(m_pText)) & 0xFFFFu;
    stream.Write(length, kCharBits, true);
    for (unsigned i = 0; i < length; ++i)
        stream.Write(static_cast<unsigned>(m_pText[i]), kCharBits, false);
}

void gcEventParams::Read(cInStream& stream, int textCapacity)
{
    for (cBase*& object : m_pObjects)
    {
        cHandle handle;
        handle.Read(stream);
        object = handle.Get();
    }
    bool present = false;
    stream.Read(present);
    if (!present)
    {
        // This drops the caller's storage pointer, so it must be set again before these parameters
        // are read a second time.
        m_pTransform = nullptr;
    }
    else
    {
        float position[3];
        for (float& component : position)
            stream.Read(component, kPositionIntBits, kPositionFracBits, false);
        float angles[3];
        for (float& angle : angles)
            stream.Read(angle, kAngleIntBits, kAngleFracBits, true);
        if (m_pTransform)
        {
            m_pTransform->basis.SetHPR(angles[0], angles[1], angles[2]);
            m_pTransform->position.Set(position[0], position[1], position[2]);
        }
    }
    unsigned length = 0;
    stream.Read(length, kCharBits, true);
    unsigned kept = 0;
    for (unsigned i = 0; i < length; ++i)
    {
        // Past the end every read gives 0: a corrupt length is not walked
        // to its end.
        if (stream.HasOverrun())
            break;
        unsigned c = 0;
        stream.Read(c, kCharBits, false);
        // With a capacity of 128, indices 0 to 126 take characters and 127 is left for the
        // terminator. Further characters are still consumed.
        if (m_pText && static_cast<int>(kept) < textCapacity - 1)
            m_pText[kept++] = static_cast<char16_t>(c);
    }
    if (m_pText)
        m_pText[kept] = 0;
}
