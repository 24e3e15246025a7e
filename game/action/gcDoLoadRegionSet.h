#pragma once
// Asks the running map to load one of its region sets in the background,
// chosen by id or by group and index, and tells the peers to load the same
// set. Refused on a peer without full authority over the game.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoLoadRegionSet : public gcAction
{
    C_REFLECTED_CLASS(gcDoLoadRegionSet, gcAction)
    GC_NODE_FRAME(gcDoLoadRegionSet)
public:
    // A block of older files holds two blocks here that nothing reads: they
    // are passed over whole.
    struct OldBlocks
    {
    };

    explicit gcDoLoadRegionSet(cBase* owner = nullptr) : gcAction(owner), m_regionSetGroup(this), m_regionSet(this) {}

    // 1.0 when the map took the request (a set exists there); 0.0 without
    // authority or a running map (nothing sent) and for a set that does not
    // exist (after the peers were told).
    float Evaluate() const override;
    // The set Evaluate asks for: by index, the operands' integers (0 for an
    // empty one); by id, the running map's set with it, (-1, -1) for none.
    void GetIndices(int* group, int* set) const;

    void SetRegionSetId(uint32_t id) { m_nRegionSetId = id; }
    void SetFullScreenLoad(bool on) { m_bFullScreenLoad = on; }
    void SetByIndex(bool on) { m_bByIndex = on; }
    bool GetFullScreenLoad() const { return m_bFullScreenLoad; }
    bool GetByIndex() const { return m_bByIndex; }
    uint32_t GetRegionSetId() const { return m_nRegionSetId; }
    gcDesiredValue& GetRegionSetGroup() { return m_regionSetGroup; }
    gcDesiredValue& GetRegionSet() { return m_regionSet; }

private:
    uint32_t m_nRegionSetId = 0;
    gcDesiredValue m_regionSetGroup;
    gcDesiredValue m_regionSet;
    bool m_bFullScreenLoad = false;
    bool m_bByIndex = false;
    OldBlocks m_oldBlocks;
};

template <>
struct gcNodeFrame::Traits<gcDoLoadRegionSet::OldBlocks>
{
    static bool Read(void*, cReadBlock& block, cMemPool*)
    {
        for (int i = 0; i < 2; ++i)
        {
            cReadBlock nested(block.GetFile(), 0, false);
            const bool valid = nested.IsValid();
            nested.Skip();
            if (!valid)
                return false;
        }
        return true;
    }
    static void Copy(void*, const void*) {}
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, nullptr};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kPlain;
    static constexpr const cType* (*kType)() = nullptr;
};
