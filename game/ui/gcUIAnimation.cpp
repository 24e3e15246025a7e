/*
 * Loads UI animations and works out how long they play on a given template instance. Reading an
 * animation ends in its Reset, which drops nodes without tracks and passes down to nodes and
 * tracks, so lengths build from the bottom up. Each node caches its longest track, and the
 * animation's GetLength compares those cached values on demand. After tracks change, Reset must
 * run again before lengths are asked for.
 */
#include "game/ui/gcUIAnimation.h"

#include "core/cReadBlock.h"
#include "engine/config/eConfigBase.h"
#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcUIAnimation, "UI Animation", 0xA28D1B71, &gcUIAnimation::New, "UIAnimations", "uan", 5)
C_REFLECTED_TYPE(gcUIAnimationNode, "UI Animation Node", 0xAC71CC61, &gcUIAnimationNode::New, nullptr, nullptr, 0)

// Nodes.

bool gcUIAnimationNode::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    // The tests stop at the first failure, so a block of another version has no field read from
    // it. Fields read before a later failure keep their new values.
    if (block.GetVersion() != 1 || !block.Read(m_widget) || !m_tracks.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcUIAnimationNode::Reset(cMemPool* pool, bool)
{
    // Starting from 0 lets the length shrink when a long track has gone. Tracks of 200, 500 and
    // 300 give 500.
    m_length = 0;
    for (int i = 0; i < m_tracks.GetSize(); ++i)
    {
        gcUIAnimationTrack* track = m_tracks[i];
        if (!track)
            continue;
        track->Reset(pool, true);
        if (track->GetLength() > m_length)
            m_length = track->GetLength();
    }
}

void gcUIAnimationNode::AssignCopy(const cBase* source)
{
    // The type test makes the cast below valid; a null, foreign or identical source leaves the
    // node unchanged.
    if (!source || source == this || !source->IsA(gcUIAnimationNode::Type()))
        return;
    const gcUIAnimationNode& other = *static_cast<const gcUIAnimationNode*>(source);
    m_widget = other.m_widget;
    m_tracks = other.m_tracks;
    m_length = other.m_length;
}

void gcUIAnimationNode::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_tracks.GetSize(); ++i)
        cObject::VisitReference(m_tracks[i], mark, this, callback, user, pass);
}

gcUIWidgetInstance* gcUIAnimationNode::FindWidget(const gcUITemplateInstance* instance) const
{
    return instance ? instance->GetWidget(m_widget) : nullptr;
}

// Animations.

gcUIAnimation::gcUIAnimation(cBase* owner) : cObject(owner), m_stepTime(eConfigBase::GetUpdateTime()) {}

bool gcUIAnimation::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    int stepTime = 0;
    if (block.GetVersion() != 1 || !cObject::Read(file, pool) || !block.Read(m_nFlags) || !block.Read(stepTime) ||
        !m_nodes.Read(block))
    {
        block.Skip();
        return false;
    }
    // Set only once everything has been read, so a failed read keeps the earlier step time, though
    // the flags may already have changed.
    m_stepTime = stepTime;
    Reset(pool, false);
    return true;
}

void gcUIAnimation::Reset(cMemPool* pool, bool)
{
    // The index advances only past kept slots, null ones included. With track counts 2, 0, 0, 1,
    // slot 1 is removed twice before the last node is reset there.
    for (int i = 0; i < m_nodes.GetSize();)
    {
        gcUIAnimationNode* node = m_nodes[i];
        if (node && node->GetTracks().GetSize() == 0)
        {
            // The next node moves into this slot and is looked at next.
            m_nodes.RemoveAt(i);
            continue;
        }
        if (node)
            node->Reset(pool, true);
        ++i;
    }
}

void gcUIAnimation::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIAnimation::Type()))
        return;
    const gcUIAnimation& other = *static_cast<const gcUIAnimation*>(source);
    cObject::AssignCopy(&other);
    m_nFlags = other.m_nFlags;
    m_stepTime = other.m_stepTime;
    m_nodes = other.m_nodes;
}

void gcUIAnimation::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_nodes.GetSize(); ++i)
        cObject::VisitReference(m_nodes[i], mark, this, callback, user, pass);
}

cTimeValue gcUIAnimation::GetLength(const gcUITemplateInstance* instance) const
{
    cTimeValue length = 0;
    for (int i = 0; i < m_nodes.GetSize(); ++i)
    {
        const gcUIAnimationNode* node = m_nodes[i];
        // Nodes whose widget is absent don't count, so the length depends on the instance: with
        // lengths 400 and 900 and the second unresolved, the result is 400. A null instance gives
        // 0.
        if (node && node->FindWidget(instance) && node->GetLength() > length)
            length = node->GetLength();
    }
    return length;
}
