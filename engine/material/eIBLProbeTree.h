#pragma once
// The image-based-lighting probes of a baked-lighting object: a k-d tree
// over probe points, each probe with an ambient colour and two pairs of
// texture coordinates. The searches merge probes into a caller's samples.
// A sample holds the squared distance to its probe (the largest float when
// it is empty) until the world turns it into the probe's weight.
#include "core/cArray.h"
#include "core/cBase.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

#include <cfloat>
#include <cstdint>

struct eIBLProbeSample
{
    static constexpr int kMaxSamples = 7;

    bool IsEmpty() const { return m_fDistance == FLT_MAX; }

    mVec3 m_colour = mVec3(0.0f, 0.0f, 0.0f);
    mVec2 m_uv = mVec2(0.0f, 0.0f);
    float m_fDistance = FLT_MAX; // squared distance, then weight
    int m_nSource = -1;          // the index passed to the search (the world's lighting slot)
    int m_nProbe = -1;           // in its tree
};

// One node of a probe tree. A point whose coordinate on the axis is below
// the split goes to the low child, otherwise to the high child. In a leaf
// the low child is the number of probes and the high child the first.
struct eIBLProbeKDNode
{
    static constexpr int16_t kLeaf = 3;

    bool IsLeaf() const { return m_nAxis == kLeaf; }

    float m_fSplit = 0.0f;
    int16_t m_nAxis = kLeaf; // 0, 1, 2 for x, y, z
    int16_t m_nLow = 0;
    int32_t m_nHigh = 0;
};

struct alignas(16) eIBLProbe
{
    mVec3 m_position;
    mVec3 m_colour; // ambient red, green, blue
    mVec2 m_uvA;
    mVec2 m_uvB;
};

class eIBLProbeTree : public cBase
{
    C_REFLECTED_CLASS(eIBLProbeTree, cBase)
public:
    // Deepest tree the seven-probe search walks completely: its stack holds
    // this many nodes and passes over what does not fit.
    static constexpr int kMaxStack = 256;

    explicit eIBLProbeTree(cBase* owner = nullptr) : cBase(owner) {}
    ~eIBLProbeTree() override;

    // Versions 3 to 5. Another version is skipped. A tree whose counts do
    // not fit the block, whose nodes do not form one tree from node 0 (a
    // child out of range, taken twice or pointing back at the root, an axis
    // other than 0 to 3), or whose leaves name probes past the probe count is
    // refused: the read fails and the tree is left empty.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the nodes, probes and spacing; the copy keeps its own
    // sub-object, since each tree deletes the one it holds.
    void AssignCopy(const cBase* source) override;
    // The tree, then its sub-object.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The search distance.
    float GetMaxDistance() const { return 2.0f * m_fSpacing; }
    // Merges the nearest probe of the leaf holding the position into the
    // sample when it is nearer than what the sample holds.
    void GetClosestIBLProbe(const mVec3& position, int source, eIBLProbeSample* result) const;
    // Merges up to seven probes within the search distance (its square
    // times the scale, and nearer than the nearest sample already held) into
    // the seven samples: an empty sample fills first, else the farthest is
    // replaced by a nearer probe.
    void GetClosestIBLProbes(const mVec3& position, int source, eIBLProbeSample* results, float scale) const;

    cArray<eIBLProbeKDNode> m_nodes; // node 0 is the root
    cArray<eIBLProbe> m_probes;
    float m_fSpacing = 2.0f;
    // Owned; read with the tree. A plain sub-object of any type: a stored
    // object named there (a cObject, which belongs to its group or is a
    // factory of its own) is passed over and leaves it empty.
    cBase* m_pSubObject = nullptr;

private:
    bool ReadNodes(cReadBlock& block, uint32_t version);
    bool ReadProbes(cReadBlock& block, uint32_t version);
    // The nodes form one tree from node 0 and its leaves stay within the
    // probes.
    bool IsWellFormed() const;
    void Take(const eIBLProbe& probe, int index, float distance, int source, eIBLProbeSample* sample) const;
};
