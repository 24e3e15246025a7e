#pragma once
// The image-based-lighting probes of a lighting environment, and the
// samples that lighting takes from them. A sample holds the squared
// distance to its probe (the largest float when it is empty) until the
// world turns it into the probe's weight.
#include "core/cArray.h"
#include "math/mVec3.h"

#include <cfloat>

struct eIBLProbeSample
{
    static constexpr int kMaxSamples = 7;

    bool IsEmpty() const { return m_fDistance == FLT_MAX; }

    float m_fDistance = FLT_MAX; // squared distance, then weight
    int m_nEnvironment = -1;
    int m_nProbe = -1;
};

class eIBLProbeTree
{
public:
    // Merges into the samples the probes within the search radius times the
    // scale: a probe takes an empty sample, or replaces the farthest one
    // when it is nearer. Each is tagged with the environment index.
    void GetClosestIBLProbes(const mVec3& position, int environment, eIBLProbeSample* samples, float scale) const;
    // Writes the nearest probe, at any distance, into the first sample;
    // nothing when the tree has no probe.
    void GetClosestIBLProbe(const mVec3& position, int environment, eIBLProbeSample* samples) const;
    // The reach of a probe.
    float GetMaxDistance() const { return m_fMaxDistance; }

    cArray<mVec3> m_probes;
    float m_fMaxDistance = 1.0f;
};
