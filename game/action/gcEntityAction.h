#pragma once
// What every entity action shares: finding its target under the local-control
// rule, operands as integers and times, node names built from a name and an
// index operand, checked access to the object slots of the running frame's
// stack data, and name members that are lower-cased as they are read.
#include "core/cName.h"
#include "core/cTimeValue.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class cBase;
class gcEventStackData;

class gcEntityAction
{
public:
    gcEntityAction() = delete;

    // The entity the reference finds when this machine controls it; null
    // when it finds none or another machine drives it.
    static gcEntity* GetLocalTarget(const gcDesiredEntity& target) { return target.GetLocalOnly(true); }

    // Whether an operand holds an expression (an empty one reads 0).
    static bool IsSet(const gcDesiredValue& operand) { return operand.GetValue() != nullptr; }
    // A number used as an index or a count: truncated toward zero and
    // saturated at the limits; NaN gives 0.
    static int32_t ToInt(float value);
    static int32_t GetInt(const gcDesiredValue& operand) { return ToInt(operand.Evaluate()); }
    // An operand in seconds as ticks (x 600, truncated toward zero, saturating).
    static cTimeValue GetTicks(const gcDesiredValue& seconds) { return cTimeValue::FromSeconds(seconds.Evaluate()); }

    // A scale factor as geometry takes it: at least 0.00001, which NaN and
    // the infinities give too (a scale that large or undefined would reach
    // every bound and matrix of the geometry).
    static float ToScale(float value);

    // A start phase operand: -1 (the model's transition rules choose) when
    // it is empty, else its value (the model clamps it).
    static float GetPhase(const gcDesiredValue& phase) { return IsSet(phase) ? phase.Evaluate() : -1.0f; }

    // The node name of a name and an index operand: the name itself when the
    // index is empty, else "%s%i" of the name and the index as an integer
    // (an empty name lets the index alone name the node). False, with out
    // empty, when the two together are longer than a name holds: they name
    // no node (cut, they could name another).
    static bool BuildNodeName(cName* out, const cName& name, const gcDesiredValue& index);

    // The stack data holds five object slots, 0 to 4. A slot outside them
    // names nothing: SetSlot stores nothing and answers false, GetSlot
    // answers null; so do both without stack data.
    static constexpr int kNumSlots = 5;
    static bool IsSlot(int slot) { return slot >= 0 && slot < kNumSlots; }
    static bool SetSlot(gcEventStackData* data, int slot, cBase* object);
    static cBase* GetSlot(const gcEventStackData* data, int slot);

    // Turns A to Z into lower case and rebuilds the checksum, so that names
    // compare without regard to case.
    static void LowerCaseName(cName& name);

    // A name member on the node frame: read as stored, then lower-cased.
    template <auto P>
    static constexpr gcNodeMember NameField(uint8_t firstVersion = 0, uint8_t lastVersion = 31)
    {
        return {gcNodeMemberKind::kPlain, firstVersion,      lastVersion, false,
                &gcNodeFrame::MemberOf<P>::At, &kNameOps, nullptr};
    }
    // A part of older records that is read and passed over: an operand, or
    // one byte. It belongs to no member (it copies and walks nothing).
    static constexpr gcNodeMember SkippedOperand(uint8_t firstVersion, uint8_t lastVersion)
    {
        return {gcNodeMemberKind::kValue, firstVersion, lastVersion, false, &NodeItself, &kSkippedOperandOps, nullptr};
    }
    static constexpr gcNodeMember SkippedByte(uint8_t firstVersion, uint8_t lastVersion)
    {
        return {gcNodeMemberKind::kPlain, firstVersion, lastVersion, false, &NodeItself, &kSkippedByteOps, nullptr};
    }
    // A 4-byte word, read and dropped.
    static constexpr gcNodeMember SkippedWord(uint8_t firstVersion, uint8_t lastVersion)
    {
        return {gcNodeMemberKind::kPlain, firstVersion, lastVersion, false, &NodeItself, &kSkippedWordOps, nullptr};
    }
    // A whole nested block of any version, passed over by its end offset
    // (a broken one fails the read).
    static constexpr gcNodeMember SkippedBlock(uint8_t firstVersion, uint8_t lastVersion)
    {
        return {gcNodeMemberKind::kPlain, firstVersion, lastVersion, false, &NodeItself, &kSkippedBlockOps, nullptr};
    }

private:
    static bool ReadName(void* member, cReadBlock& block, cMemPool*);
    static void CopyName(void* member, const void* source);
    static bool SkipOperand(void*, cReadBlock& block, cMemPool*);
    static bool SkipByte(void*, cReadBlock& block, cMemPool*);
    static bool SkipWord(void*, cReadBlock& block, cMemPool*);
    static bool SkipBlock(void*, cReadBlock& block, cMemPool*);
    static void CopyNothing(void*, const void*) {}
    static void* NodeItself(cBase& node) { return &node; }

    static constexpr gcNodeMemberOps kNameOps = {&ReadName, &CopyName, nullptr};
    static constexpr gcNodeMemberOps kSkippedOperandOps = {&SkipOperand, &CopyNothing, nullptr};
    static constexpr gcNodeMemberOps kSkippedByteOps = {&SkipByte, &CopyNothing, nullptr};
    static constexpr gcNodeMemberOps kSkippedWordOps = {&SkipWord, &CopyNothing, nullptr};
    static constexpr gcNodeMemberOps kSkippedBlockOps = {&SkipBlock, &CopyNothing, nullptr};
};
