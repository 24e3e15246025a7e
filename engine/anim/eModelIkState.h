#pragma once
// One target state of a model's IK controller: what the chain aims at and
// how much of it is blended in. A state whose target is a dynamic geom is
// linked into that geom's ring of IK target states, so the geom knows the
// states that aim at it.
class eModelIkState
{
public:
    // The links in the target geom's ring (both null when in none).
    eModelIkState* m_pNext = nullptr;
    eModelIkState* m_pPrev = nullptr;
};
