#pragma once
// A reference to one string of a string table, resolved when the script
// runs: from the explicit entry, from a string or string table the running
// frame holds (see gcDesiredStringHelper), or, when it owns a relationship,
// from the table the relationship yields (slot k, the selection unused). An
// optional index operand, truncated toward zero, moves the result k slots
// further on; a negative k, or one past the table, names nothing.
//
// Stored form: the reference block (version 1 exactly) holding the base
// block (version 1: the relationship), then
//   the selection block (any version): from version 3 u8 primary and u8
//     position, below u32 primary (position 0); the explicit entry (stored
//     handle, u32 sub-handle). In a version-1 selection block an explicit
//     source whose table is not loaded becomes source 0.
//   the operand block (any version): the index expression as a polymorphic
//     object.
// Older owners stored a bare entry instead (ReadHandle).
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredStringHelper.h"
#include "game/ref/gcDesiredValue.h"

class gcDesiredString : public gcDesiredObject
{
    C_REFLECTED_CLASS(gcDesiredString, gcDesiredObject)
public:
    // No relationship, source 0, position 0, no explicit entry, no operand.
    explicit gcDesiredString(cBase* owner = nullptr) : gcDesiredObject(owner), m_index(this) {}

    // A rejected block leaves the reference as it was; a selection or
    // operand that cannot be read fails the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // Inside an owner's open block: when the owner's version is at least
    // fullFrom the full stored form follows; otherwise a bare entry (stored
    // handle, u32 sub-handle), which becomes the explicit source at position
    // 0 and empties the operand (the relationship stays).
    bool ReadHandle(cReadBlock& block, unsigned fullFrom);
    // From a source of this class: the relationship, the selection and the
    // operand (copies made in this reference's pool).
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the relationship, the explicit entry's
    // table and the operand.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The string named, or null.
    gcString* Get(bool flag) const;
    gcString* GetObject(bool flag) const override { return Get(flag); }
    const cType* GetDesiredType() const override { return gcString::Type(); }

    gcDesiredStringHelper& GetHelper() { return m_helper; }
    const gcDesiredStringHelper& GetHelper() const { return m_helper; }
    gcDesiredValue& GetIndex() { return m_index; }

private:
    gcDesiredStringHelper m_helper;
    gcDesiredValue m_index;
};
