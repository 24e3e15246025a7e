/*
 * Moves a volume along its path in two steps, repeated when sliding: collect the contacts of what
 * is left of the move, then resolve them. ResolveCollision either advances the volume and shortens
 * the move, or turns the move into a slide without advancing. The kBlocking list serves the
 * current pass, kPlain carries its contacts to the next one, and kSoft is not cleared between
 * passes.
 */
#include "engine/physics/eSweptVolumeCollisionHandler.h"

#include "math/mMath.h"

eSweptVolumeCollisionHandler::eSweptVolumeCollisionHandler(uint32_t flags, eCollisionCullBins* bins,
                                                           const mCollideInfo& move,
                                                           eContactCollector::ContactCallback callback, void* user)
    : eCollisionHandler(flags, bins), m_move(move), m_localMove(move), m_startDirection(move.direction)
{
    m_collector.SetContactCallback(callback, user);
}

void eSweptVolumeCollisionHandler::SetLocalMove(const mOCS& frame)
{
    m_localMove.start.XformInv(m_move.start, frame);
    m_localMove.end.XformInv(m_move.end, frame);
    m_localMove.direction.XformInv(m_move.direction, frame.basis);
    m_localMove.length = m_move.length;
    m_collector.SetLocalToWorld(frame);
}

// With 2 left and the first contact at 0.5 this gives 0.5; with no contact, or one beyond the
// move, it gives 2. It relies on contact 0 being the nearest.
float eSweptVolumeCollisionHandler::GetAdvance() const
{
    float d = m_move.length;
    if (m_collector.GetNumContacts(eContactCollector::kBlocking) > 0)
    {
        const float first = m_collector.GetContact(eContactCollector::kBlocking, 0).distance;
        if (first <= d)
            d = first;
    }
    return d;
}

void eSweptVolumeCollisionHandler::CollectContacts()
{
    m_collector.SetMove(m_move.direction, m_move.length);
    ProcessAllCollisions();
}

bool eSweptVolumeCollisionHandler::Run()
{
    using C = eContactCollector;
    m_collector.ClearContacts();
    if (!(m_flags & kFlagSliding))
    {
        CollectContacts();
        if (m_collector.GetNumContacts(C::kBlocking) > 0)
            m_collector.ReportContacts(C::kBlocking, false);
        ResolveCollision(false);
    }
    else
    {
        int blocked = 0;
        for (int pass = 0; pass < kMaxPasses; ++pass)
        {
            m_collector.ClearContacts(C::kBlocking);
            CollectContacts();
            if (mAbs(GetAdvance()) > kBlockedDistance)
            {
                // The volume can move on, so the contacts of the previous pass no longer hold it.
                m_collector.ClearContacts(C::kPlain);
            }
            else if (m_collector.GetNumContacts(C::kPlain) > 0)
            {
                // Blocked at the start: the previous pass's contacts still
                // hold the volume, and the move turns back to its start.
                m_move.direction = m_startDirection;
                // The slide has to respect old and new contacts together, or the volume could
                // swing back and forth between two walls.
                m_collector.AppendContacts(C::kBlocking, m_collector.GetContacts(C::kPlain),
                                           m_collector.GetNumContacts(C::kPlain));
                m_collector.ClearContacts(C::kPlain);
            }
            m_collector.AppendContacts(C::kPlain, m_collector.GetContacts(C::kBlocking),
                                       m_collector.GetNumContacts(C::kBlocking));
            if (m_collector.GetNumContacts(C::kBlocking) > 0)
                m_collector.ReportContacts(C::kBlocking, false);
            blocked = ResolveCollision(true) ? 0 : blocked + 1;
            if (blocked >= kMaxBlockedPasses || m_move.length <= kMinLength)
                break;
        }
    }

    // Soft contacts past the point where the volume was stopped were not reached, so they are
    // dropped before the report.
    if (m_collector.GetNumContacts(C::kBlocking) > 0)
        m_collector.KeepContactsWithin(C::kSoft, m_collector.GetContact(C::kBlocking, 0).distance);
    if (m_collector.GetNumContacts(C::kSoft) > 0)
        m_collector.ReportContacts(C::kSoft, true);
    return m_bHit;
}

bool eSweptVolumeCollisionHandler::ResolveCollision(bool slide)
{
    // Later passes do not clear this, so a sweep that hits and then slides free still returns
    // true.
    if (m_collector.GetNumContacts(eContactCollector::kBlocking) > 0)
        m_bHit = true;
    const float d = GetAdvance();
    if (mAbs(d) <= kBlockedDistance && slide)
    {
        mVec3 v;
        v.Scale(m_move.direction, m_move.length);
        m_collector.FindSlideVelocity(&v);
        m_move.length = v.Length();
        m_move.direction = v;
        // A slide of zero length keeps its zero direction, and Run then stops on kMinLength.
        if (m_move.length != 0.0f)
            m_move.direction.Scale(1.0f / m_move.length);
        return false;
    }
    mVec3 step;
    step.Scale(m_move.direction, d);
    // The volume and the move's start shift by the same step, since GetCollisionResult reads the
    // start as the volume's position.
    MoveVolume(step);
    m_move.start.Add(step);
    m_move.length -= d;
    m_move.end.AddScaled(m_move.start, m_move.direction, m_move.length);
    return true;
}
