#pragma once
// A one-dimensional blend node of an animation's blend tree: its inputs
// (clip configs or other nodes of the same animation, by index) sit at
// rising positions, and the node blends the two neighbours around its blend
// value. The model turns the blend parameter's weight into that value.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cHandlePairT.h"
#include "core/cSubHandleT.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"

#include <cstdint>

// One input of a blend node.
struct eAnimationBlendNodeInput
{
    bool isBlendNode = false; // false: a clip config; true: another blend node
    uint8_t index = 0;        // in the animation's clip configs or blend nodes
    float position = 0.0f;    // the blend value at which this input has the whole weight
};

class eAnimationBlendNode : public cBase
{
    C_REFLECTED_CLASS(eAnimationBlendNode, cBase)
public:
    using tBlendParameter = cHandlePairT<eAnimationBlendNodeConfig, cSubHandleT<eAnimationBlendNodeEntry>>;

    // Flag bits.
    static constexpr uint8_t kSynchronised = 0x01; // inputs are stretched to one common length

    explicit eAnimationBlendNode(cBase* owner = nullptr) : cBase(owner) {}
    ~eAnimationBlendNode() override = default;

    // A block of versions 1 to 4. Version 1 stores a byte per input (bit 0:
    // a node; the rest: the index) and spreads the inputs evenly over 0 to 1
    // (a single input sits at 0); later versions store each input's
    // position. From version 4 the blend parameter follows. Another version
    // is passed over and fails; so does a count the block cannot hold.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    uint8_t GetFlags() const { return m_flags; }
    bool IsSynchronised() const { return (m_flags & kSynchronised) != 0; }
    const cArray<eAnimationBlendNodeInput>& GetInputs() const { return m_inputs; }
    const tBlendParameter& GetBlendParameter() const { return m_blendParameter; }

    uint8_t m_flags = 0;
    tBlendParameter m_blendParameter;
    cArray<eAnimationBlendNodeInput> m_inputs;
};
