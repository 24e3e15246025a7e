/*
 * Carries a request to hang one entity from a node of another, with an optional relative frame.
 * Write and Read walk the same fields in the same order, and the identity bit tells both whether
 * the 64 frame bytes follow. Read takes everything into locals, checks for overrun and then for
 * finite numbers, and only then resolves the two keys, stores the members and attaches.
 */
#include "game/net/gcMsgAttachEntity.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"

#include <cstring>

namespace
{
// A frame as it lies in memory: four rows (right, forward, up, position)
// of four floats, the fourth of each 0; each float big-endian.
constexpr int kRawFrameBytes = 64;

// Shifting the bits makes the byte order independent of the machine: 1.0f, bits 0x3F800000, goes
// out as 3F 80 00 00.
void PutBigEndianFloat(uint8_t* to, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    to[0] = static_cast<uint8_t>(bits >> 24);
    to[1] = static_cast<uint8_t>(bits >> 16);
    to[2] = static_cast<uint8_t>(bits >> 8);
    to[3] = static_cast<uint8_t>(bits);
}

float TakeBigEndianFloat(const uint8_t* from)
{
    const uint32_t bits = (static_cast<uint32_t>(from[0]) << 24) | (static_cast<uint32_t>(from[1]) << 16) |
                          (static_cast<uint32_t>(from[2]) << 8) | static_cast<uint32_t>(from[3]);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteRawFrame(cOutStream& out, const mOCS& frame)
{
    // Starting from zeros fills the fourth float of each row, which the loop never writes;
    // position z, in row 3, lands at byte 3 * 16 + 8 = 56.
    uint8_t bytes[kRawFrameBytes] = {};
    const mVec3* rows[4] = {&frame.basis.right, &frame.basis.forward, &frame.basis.up, &frame.position};
    for (int row = 0; row < 4; ++row)
    {
        PutBigEndianFloat(bytes + row * 16, rows[row]->x);
        PutBigEndianFloat(bytes + row * 16 + 4, rows[row]->y);
        PutBigEndianFloat(bytes + row * 16 + 8, rows[row]->z);
    }
    out.WriteRaw(kRawFrameBytes, bytes);
}

mOCS ReadRawFrame(cInStream& in)
{
    uint8_t bytes[kRawFrameBytes] = {};
    // No overrun check happens here: the caller tests the stream before it uses the frame.
    in.ReadRaw(kRawFrameBytes, bytes);
    mOCS frame = mOCS::Identity();
    mVec3* rows[4] = {&frame.basis.right, &frame.basis.forward, &frame.basis.up, &frame.position};
    for (int row = 0; row < 4; ++row)
        rows[row]->Set(TakeBigEndianFloat(bytes + row * 16), TakeBigEndianFloat(bytes + row * 16 + 4),
                       TakeBigEndianFloat(bytes + row * 16 + 8));
    return frame;
}
} // namespace

void gcMsgAttachEntity::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_child.Write(out);
    m_parent.Write(out);
    out.Write(static_cast<int>(m_nNode), 9, true);
    out.Write(m_bActivate);
    out.Write(m_bIdentity);
    if (!m_bIdentity)
        WriteRawFrame(out, m_localToParent);
}

void gcMsgAttachEntity::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) ||
        !gcNetEntityReceive::PassGate(in, gcNetEntityReceive::kGateEntity))
        return;
    unsigned childKey = 0;
    unsigned parentKey = 0;
    int node = -1;
    bool activate = false;
    bool identity = true;
    mOCS frame = mOCS::Identity();
    // The references are read as bare keys, so neither object is looked up until the whole message
    // has passed its checks.
    in.Read(childKey, 32, true);
    in.Read(parentKey, 32, true);
    in.Read(node, 9, true);
    in.Read(activate);
    in.Read(identity);
    if (!identity)
        frame = ReadRawFrame(in);
    if (in.HasOverrun())
        return;
    if (!gcNetEntityReceive::IsFinite(frame))
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
        return;
    }
    gcEntity* child = gcNetEntityReceive::Resolve<gcEntity>(childKey);
    gcEntity* parent = gcNetEntityReceive::Resolve<gcEntity>(parentKey);
    // Either handle may end up null here; the message keeps what arrived, but the attachment needs
    // both entities.
    m_child = cHandleT<gcEntity>(child);
    m_parent = cHandleT<gcEntity>(parent);
    m_nNode = static_cast<int16_t>(node);
    m_bActivate = activate;
    m_bIdentity = identity;
    m_localToParent = frame;
    if (child && parent)
        child->AttachToParent(parent, node, frame, activate);
}
