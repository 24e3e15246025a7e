#pragma once
// The base of the object references that actions and values hold instead of
// the objects they work on. A reference is resolved on every use, against
// the event frame running at that moment, and keeps no state: whatever
// cannot be found gives null, and nothing is reported.
//
// A reference may own an object relationship; it then resolves through it
// and ignores its own selection.
//
// Stored references nest their blocks: the reference's own block (its
// version checked exactly), inside it this base block (version 1, holding
// the owned relationship as a polymorphic object), then the reference's
// selection in a block whose version is never checked. A rejected base
// block skips the reference block too; the reference keeps what it held.
#include "core/cBase.h"
#include "core/cBasePtr.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"

class cObject;
class gcObjectRelationship;

class gcDesiredObject : public cBase
{
    C_REFLECTED_CLASS(gcDesiredObject, cBase)
public:
    // Room GetName needs, terminator included.
    static constexpr int kNameCapacity = 64;

    // The relationship slot starts empty, with this reference as the owner
    // of a relationship read or copied in later.
    explicit gcDesiredObject(cBase* owner = nullptr) : cBase(owner), m_relationship(this) {}

    // The base block (version 1): the owned relationship. Another version is
    // skipped and the read fails with the reference unchanged; so does a
    // broken block.
    bool Read(cFile& file, cMemPool* pool) override;
    // Appends "<display name of the desired type>(  )" to out, which holds
    // kNameCapacity characters; longer text is cut.
    void GetName(char* out) const override;
    // Reports itself, then visits the owned relationship.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The referenced object, or null. The flag is handed to every step of
    // the resolution and changes no result. Kinds that name stored objects
    // answer a cObject; kinds that name sub-objects (strings of a string
    // table) answer those.
    virtual cBase* GetObject(bool flag) const = 0;
    // The type the referenced objects derive from.
    virtual const cType* GetDesiredType() const = 0;
    // With flag false: whether the resolved object has the relationship set
    // of the value's enumeration; with flag true: whether it holds an object
    // at exactly that entry. False when nothing resolves.
    virtual bool HasRelationship(const cEnumerationValue& value, bool flag) const;
    // Whether the resolved object belongs to the category the value names.
    virtual bool HasCategory(const cEnumerationValue& value) const;
    // Writes up to max objects related to the resolved object under the
    // enumeration into out; answers how many.
    virtual int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const;

    gcObjectRelationship* GetRelationship() const;
    // Whether the reference resolves through an owned relationship.
    bool OwnsRelationship() const { return m_relationship.cBasePtr::Get() != nullptr; }
    // Takes relationship (deleting the one held before) and gives it the
    // slot's owner; null empties the slot.
    void SetRelationship(gcObjectRelationship* relationship);

protected:
    gcDesiredObject(const gcDesiredObject&) = delete;
    // The base part of a copy: unless other is this reference, the owned
    // relationship is replaced by a copy of other's (made in the pool that
    // holds this reference, with the slot's owner), or by nothing.
    void AssignBase(const gcDesiredObject& other);
    // The relationship's object for the flag and type, kept only when it
    // derives from type; null without a relationship.
    cObject* GetFromRelationship(bool flag, const cType* type) const;
    // Inside the reference's own block (just opened; accepted tells whether
    // its version is one the class reads): reads the base block. False, with
    // the reference block skipped, when the version is not accepted or the
    // base block is rejected.
    bool ReadBaseIn(cReadBlock& block, cFile& file, cMemPool* pool, bool accepted);

private:
    cBasePtrT<gcObjectRelationship> m_relationship;
};
