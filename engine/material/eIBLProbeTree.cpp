#include "engine/material/eIBLProbeTree.h"

void eIBLProbeTree::GetClosestIBLProbes(const mVec3& position, int environment, eIBLProbeSample* samples,
                                        float scale) const
{
    const float radius = m_fMaxDistance * scale;
    for (int p = 0; p < m_probes.GetSize(); ++p)
    {
        const float d2 = m_probes[p].DistanceSquared(position);
        if (d2 > radius * radius)
            continue;
        int farthest = 0;
        for (int i = 1; i < eIBLProbeSample::kMaxSamples; ++i)
        {
            if (samples[i].m_fDistance > samples[farthest].m_fDistance)
                farthest = i;
        }
        if (d2 < samples[farthest].m_fDistance)
            samples[farthest] = {d2, environment, p};
    }
}

void eIBLProbeTree::GetClosestIBLProbe(const mVec3& position, int environment, eIBLProbeSample* samples) const
{
    for (int p = 0; p < m_probes.GetSize(); ++p)
    {
        const float d2 = m_probes[p].DistanceSquared(position);
        if (samples[0].m_nEnvironment != environment || d2 < samples[0].m_fDistance)
            samples[0] = {d2, environment, p};
    }
}
