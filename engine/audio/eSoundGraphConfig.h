#pragma once
// A graph binding of a sound effect: the graph and the tracks it applies to.
#include "core/cBase.h"
#include "core/cHandle.h"

#include <cstdint>

class eSoundGraph;

class eSoundGraphConfig : public cBase
{
    C_REFLECTED_CLASS(eSoundGraphConfig, cBase)
public:
    static constexpr unsigned kVersion = 1;

    explicit eSoundGraphConfig(cBase* owner = nullptr) : cBase(owner) {}
    ~eSoundGraphConfig() override = default;

    // One block of version 1: the track mask, then the graph. Another
    // version, or a block cut short, is skipped and leaves the binding as it
    // was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Whether the graph applies to track i (only the first 32 tracks can be
    // named).
    bool AppliesTo(int track) const { return track >= 0 && track < 32 && (m_trackMask >> track) & 1u; }

    cHandleT<eSoundGraph> m_graph;
    uint32_t m_trackMask = 0xFFFFFFFF;
};
