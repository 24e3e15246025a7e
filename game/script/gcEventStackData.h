#pragma once
// The stack data of a running event: stop flags, the result, the numbers
// the starter passes (arguments) and the script's own (locals), the element
// of the innermost loop, object slots and enumeration parameters. Nodes
// write into it; handlers and function calls run on a copy or on fresh
// data, so a callee never changes its caller's. Object pointers are not
// owned.
//
// On a bit stream only the arguments and the enumeration parameters travel.
#include "core/cEnumeration.h"

#include <cstdint>

class cBase;
class cInStream;
class cOutStream;

class gcEventStackData
{
public:
    // Flag bits.
    static constexpr uint32_t kFlagReturn = 0x1;   // ends every list up to the event
    static constexpr uint32_t kFlagBreak = 0x2;    // ends the lists up to the innermost loop, and the loop
    static constexpr uint32_t kFlagContinue = 0x4; // ends the lists up to the innermost loop's pass
    static constexpr uint32_t kStopFlags = kFlagReturn | kFlagBreak | kFlagContinue;

    static constexpr int kNumArguments = 6;
    static constexpr int kNumLocals = 9;
    static constexpr int kNumObjects = 5;
    static constexpr int kNumEnumerations = 2;

    // Every field zero.
    gcEventStackData() = default;
    // Every field zero but the first arguments.
    explicit gcEventStackData(float argument0) { m_fArguments[0] = argument0; }
    gcEventStackData(float argument0, float argument1, float argument2, float argument3)
        : m_fArguments{argument0, argument1, argument2, argument3}
    {
    }

    bool IsStopped() const { return (m_flags & kStopFlags) != 0; }

    // The six arguments (full floats, compact for 0.0 and 1.0), then each
    // enumeration parameter: the enumeration's handle key and the entry's
    // sub-handle (32 bits, compact).
    void Write(cOutStream& stream) const;
    // Clears every field, then reads what Write wrote; enumerations resolve
    // only to enumerations.
    void Read(cInStream& stream);

    uint32_t m_flags = 0;
    float m_fResult = 0.0f;
    float m_fArguments[kNumArguments] = {};
    float m_fLocals[kNumLocals] = {};
    cBase* m_pIterator = nullptr;
    cBase* m_pObjects[kNumObjects] = {};
    cEnumerationValue m_enumerations[kNumEnumerations];
};
