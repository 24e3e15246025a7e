#pragma once
// The typed object references: one class template over gcDesiredObject,
// taking the concrete reference class, its stored selection (the helper) and
// the class of the objects it yields. A reference resolves through its owned
// relationship when it has one (asked for the object type), else through its
// selection; either way only an object of the object type is answered.
//
// The common kinds hold a gcDesiredObjectHelper::gcSelection (a primary
// source and an explicit object) and are declared with
// GC_DESIRED_OBJECT_CLASS; entity references have a helper of their own.
// The template registers no type: each concrete class registers its own,
// with gcDesiredObject as parent.
#include "core/cObject.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/script/gcReadBlockOf.h"

#include <cstdint>

template <class Self, class Helper, class Object>
class gcDesiredObjectT : public gcDesiredObject
{
public:
    explicit gcDesiredObjectT(cBase* owner = nullptr) : gcDesiredObject(owner) {}

    // The referenced object, or null.
    Object* Get(bool flag) const { return static_cast<Object*>(Resolve(Object::Type(), flag)); }
    cObject* GetObject(bool flag) const override { return static_cast<const Self*>(this)->Get(flag); }
    const cType* GetDesiredType() const override { return Object::Type(); }
    // Reports itself, then visits the owned relationship and the object the
    // explicit handle names (whatever the primary source).
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override
    {
        gcDesiredObject::VisitReferences(mark, from, callback, user, pass);
        cObject::VisitReference(m_helper.m_explicit.Get(), mark, this, callback, user, pass);
    }

    Helper& GetHelper() { return m_helper; }
    const Helper& GetHelper() const { return m_helper; }

protected:
    // The relationship's object, else the selection's, derived from type.
    cObject* Resolve(const cType* type, bool flag) const
    {
        if (OwnsRelationship())
            return GetFromRelationship(flag, type);
        return m_helper.Get(type, flag);
    }
    // The reference block of a common kind: a version whose bit is set in
    // versions, the base block, the selection's block. In a version-1 block
    // a kind that drops it passes over the stored explicit object. A
    // rejected block leaves the reference as it was.
    bool ReadSelection(cFile& file, cMemPool* pool, uint32_t versions, bool version1DropsExplicit)
    {
        cReadBlock block(file, 2, true);
        const uint32_t version = block.GetVersion();
        if (!ReadBaseIn(block, file, pool, version < 32 && (versions >> version & 1)))
            return false;
        if (!m_helper.Read(block, !(version1DropsExplicit && version == 1)))
        {
            block.Skip();
            return false;
        }
        return true;
    }
    // A copy from a source of Self's class: the base part and the selection
    // (nothing for this reference itself).
    void AssignSelection(const cBase* source)
    {
        if (!source || source == this || !source->IsA(Self::Type()))
            return;
        const Self* other = static_cast<const Self*>(source);
        AssignBase(*other);
        m_helper = other->m_helper;
    }

    Helper m_helper;
};

// Declares a common kind: its class, helper, object class, default primary
// source and accepted reference block versions (bit v for version v); the
// trailing arguments are members of its own.
#define GC_DESIRED_OBJECT_CLASS(Class, ObjectClass, DefaultPrimary, Versions, Version1DropsExplicit, ...)        \
    using Class##Helper = gcDesiredObjectHelper::gcSelection;                                                   \
    class Class : public gcDesiredObjectT<Class, Class##Helper, ObjectClass>                                    \
    {                                                                                                           \
        C_REFLECTED_CLASS(Class, gcDesiredObjectT)                                                              \
    public:                                                                                                     \
        static constexpr gcDesiredObjectHelper::gcPrimary kDefaultPrimary = DefaultPrimary;                     \
        static constexpr uint32_t kVersions = Versions;                                                        \
                                                                                                                \
        explicit Class(cBase* owner = nullptr) : gcDesiredObjectT(owner) { m_helper.m_primary = kDefaultPrimary; } \
        bool Read(cFile& file, cMemPool* pool) override                                                         \
        {                                                                                                       \
            return ReadSelection(file, pool, kVersions, Version1DropsExplicit);                                 \
        }                                                                                                       \
        void AssignCopy(const cBase* source) override { AssignSelection(source); }                              \
        __VA_ARGS__                                                                                             \
    };
