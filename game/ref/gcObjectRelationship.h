#pragma once
// The abstract object relationship a reference may own instead of using its
// own selection: the object that stands in a named relationship to the
// subclass's subject (an entity, an entity template, a user-interface
// instance). The relationship is named by an embedded enumeration entry.
//
// Stored form: a block of version 2 holding the relationship entry's
// blocks; subclasses read it inside their own block.
#include "core/cBase.h"
#include "game/ref/gcDesiredEnumerationEntry.h"

class cObject;

class gcObjectRelationship : public cBase
{
    C_REFLECTED_CLASS(gcObjectRelationship, cBase)
public:
    explicit gcObjectRelationship(cBase* owner = nullptr) : cBase(owner), m_entry(this) {}

    // Another block version is skipped and the read fails with the
    // relationship unchanged. The entry's own result does not count, but an
    // entry that does not read whole leaves the relationship's as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The relationship entry of a relationship source.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the relationship entry.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The related object, kept only when it derives from type; null
    // otherwise. The flag changes no result.
    virtual cObject* Get(bool flag, const cType* type) const = 0;
    // Stores object as the related object.
    virtual void Set(cObject* object) const = 0;

    gcDesiredEnumerationEntry& GetEntry() { return m_entry; }
    const gcDesiredEnumerationEntry& GetEntry() const { return m_entry; }

protected:
    // The kinds' whole-or-nothing read: read(scratch, file, pool) fills a
    // scratch relationship of this one's type, made in the pool that holds
    // this one as a copy of it; only when it answers true does this
    // relationship take what was read (AssignCopy). Otherwise the
    // relationship is left as it was.
    // A scratch that cannot be made passes over the block and fails.
    bool ReadWhole(cFile& file, bool (*read)(gcObjectRelationship& scratch, cFile& file, cMemPool* pool));

private:
    gcDesiredEnumerationEntry m_entry;
};
