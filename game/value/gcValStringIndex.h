#pragma once
// The script value of a string's position in its string table (the low 16
// bits of its sub-handle); 0.0 when the reference names no string.
#include "game/ref/gcDesiredString.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

// The string reference of a String Index. Blocks from version 2 hold the
// reference's own stored form; version-1 blocks a bare string-table entry,
// which becomes an explicit reference without an index expression.
class gcValStringIndexString : public gcDesiredString
{
public:
    using gcDesiredString::gcDesiredString;
    static constexpr unsigned kFullFrom = 2;
};

template <>
struct gcNodeFrame::Traits<gcValStringIndexString>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*)
    {
        // A rejected reference block is passed over by its end offset (as
        // for every embedded reference); a bare entry cut short fails.
        const bool ok = static_cast<gcValStringIndexString*>(m)->ReadHandle(block, gcValStringIndexString::kFullFrom);
        return ok || block.GetVersion() >= gcValStringIndexString::kFullFrom;
    }
    static void Copy(void* m, const void* s)
    {
        static_cast<gcDesiredString*>(m)->AssignCopy(static_cast<const gcDesiredString*>(s));
    }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        cObject::VisitReference(static_cast<gcDesiredString*>(m), mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kReference;
    static constexpr const cType* (*kType)() = &gcDesiredString::Type;
};

class gcValStringIndex : public gcValue
{
    C_REFLECTED_CLASS(gcValStringIndex, gcValue)
    GC_NODE_FRAME(gcValStringIndex)
public:
    explicit gcValStringIndex(cBase* owner = nullptr) : gcValue(owner), m_string(this) {}

    float Evaluate() const override;

    gcDesiredString& GetString() { return m_string; }

private:
    gcValStringIndexString m_string;
};
