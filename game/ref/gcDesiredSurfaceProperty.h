#pragma once
// A surface property named by a script: a selector
// (gcDesiredSurfacePropertyHelper) and an optional offset expression that
// moves the selected entry by that many entries. Ray-cast actions and
// entity attacks embed it by value.
//
// Stored form: one block of version 1 holding
//   the selector block (any version): s8 source, s8 position, the explicit
//     table (stored handle), u32 entry; in a selector block below version 2
//     an explicit source whose table is not loaded becomes source 0
//   the offset holder's block (gcDesiredValue).
#include "core/cBase.h"
#include "game/ref/gcDesiredSurfacePropertyHelper.h"
#include "game/ref/gcDesiredValue.h"

class gcDesiredSurfaceProperty : public cBase
{
    C_REFLECTED_CLASS(gcDesiredSurfaceProperty, cBase)
public:
    // Source 0, position 0, no explicit pair, no offset; an offset read or
    // copied in later is owned by this reference's owner.
    explicit gcDesiredSurfaceProperty(cBase* owner = nullptr) : cBase(owner), m_offset(owner) {}
    gcDesiredSurfaceProperty(const gcDesiredSurfaceProperty&) = delete;
    // The selector's fields, then the offset as gcDesiredValue copies it.
    gcDesiredSurfaceProperty& operator=(const gcDesiredSurfaceProperty& other);
    // operator= from a source of this class.
    void AssignCopy(const cBase* source) override;

    // Another block version is skipped and the read fails with the
    // reference unchanged; data that ends early fails too.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reports itself, then visits the explicit table and the offset.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The pair named: empty for source 0 (the offset is then not evaluated);
    // else the selector's pair, moved by the offset truncated toward zero
    // when there is one (empty when the selector gives no entry; the table
    // with no entry when the move leaves the table or is negative).
    void GetSubObject(eSurfacePropertyRef* out) const;

    gcDesiredSurfacePropertyHelper& GetSelector() { return m_selector; }
    const gcDesiredSurfacePropertyHelper& GetSelector() const { return m_selector; }
    gcDesiredValue& GetOffset() { return m_offset; }

private:
    gcDesiredSurfacePropertyHelper m_selector;
    gcDesiredValue m_offset;
};
