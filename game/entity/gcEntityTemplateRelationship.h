#pragma once
// The script reference to a relationship slot of an entity template: the
// template is chosen by a primary source and an explicit object, the slot
// by the relationship entry. Templates are read-only: Set changes nothing.
//
// Stored form, a block of version 1: the relationship part (its own
// version-2 block), then an inner block of any version holding the u32
// primary source and the object reference.
#include "core/cHandle.h"
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/ref/gcObjectRelationship.h"

#include <cstdint>

class gcEntityTemplate;

class gcEntityTemplateRelationship : public gcObjectRelationship
{
    C_REFLECTED_CLASS(gcEntityTemplateRelationship, gcObjectRelationship)
public:
    explicit gcEntityTemplateRelationship(cBase* owner = nullptr) : gcObjectRelationship(owner) {}

    // Another block version is skipped and the read fails. The
    // relationship changes only when its whole block reads (the entry and
    // the selection together); otherwise it is left as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // From another template relationship: the entry (its own index
    // expression replaced by a copy of the source's, or by none), the
    // primary source and the explicit object.
    void AssignCopy(const cBase* source) override;
    // Reports itself, visits the entry, then the explicit object.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The template's default object of the slot, kept only when it derives
    // from type (any object for null); null when the template, the set,
    // the entry or the default is not found.
    cObject* Get(bool flag, const cType* type) const override;
    // Resolves the template and changes nothing.
    void Set(cObject* object) const override;

    // The defaults: source 7, no explicit object.
    static constexpr int32_t kDefaultPrimary = 7;

    int32_t GetPrimary() const { return m_nPrimary; }
    const cHandle& GetObject() const { return m_object; }
    void SetSelection(int32_t primary, cHandle object)
    {
        m_nPrimary = primary;
        m_object = object;
    }

private:
    gcEntityTemplate* ResolveTemplate(bool flag) const;

    int32_t m_nPrimary = kDefaultPrimary;
    cHandle m_object;
};
