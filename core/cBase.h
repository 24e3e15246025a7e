#pragma once
// Root of every reflected data class.
//
// Reflected classes get the members that each of them repeats (the type
// record pointer s_pType, Type, GetType and the factory New) from two macros:
//
//   // cFoo.h
//   class cFoo : public cBar
//   {
//       C_REFLECTED_CLASS(cFoo, cBar)
//   public:
//       explicit cFoo(cBase* owner);          // New constructs with the owner
//       void AssignCopy(const cBase* source) override;
//       ...
//   };
//
//   // cFoo.cpp
//   C_REFLECTED_TYPE(cFoo, "Foo", 0x123, &cFoo::New, "Foos", "foo", cType::kExternal)
//
// C_REFLECTED_CLASS goes first in the class body and leaves the access public.
// Class may be a nested name (C_REFLECTED_TYPE(cOuter::cInner, ...)); the
// record's class name is then "cOuter::cInner".
// C_REFLECTED_TYPE takes the display name (or nullptr), the type id, the
// factory stored in the record (&cFoo::New, or nullptr for classes that are
// not created by type), directory and extension (nullptr: the parent's) and
// the flags (0: the parent's). It defines the members and registers the type
// from a static initialiser of that unit, parents first. New allocates in the
// pool (aligned as the class needs) and constructs with the owner; for an
// abstract class, or one without a constructor taking the owner, it returns
// null.
#include "core/cMemPool.h"
#include "core/cPoolObject.h"
#include "core/cType.h"

#include <type_traits>

class cFile;

using cVisitCallback = void (*)(cBase* from, cBase* to, void* user);

class cBase : public cPoolObject
{
public:
    explicit cBase(cBase* owner = nullptr) : m_owner(owner) {}

    static const cType* s_pType;
    static const cType* Type();

    virtual const cType* GetType() const;
    // A new object of this object's type, created by the type's factory in
    // the pool with the owner, then assigned from this one. Null when the
    // type has no factory or the allocation fails.
    virtual cBase* Copy(cMemPool* pool, cBase* owner) const;
    virtual void SetDirty() {}
    virtual bool IsEditable() const { return false; }
    virtual bool Read(cFile& file, cMemPool* pool);
    virtual void Reset(cMemPool*, bool) {}
    virtual void GetName(char* out) const { out[0] = '\0'; }
    virtual const void* GetProperties() const { return nullptr; }
    virtual ~cBase() = default;
    virtual void OnMemPoolReset(const cMemPool*, unsigned) {}
    // Reports this object to the callback (from, this, user) when there is
    // one; derived classes call their parent's, then visit what they
    // reference or own.
    virtual void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass);
    // Takes the fields of source (whose type derives from this class). Every
    // concrete class supplies it and calls its parent's first.
    virtual void AssignCopy(const cBase* source) = 0;

    bool IsA(const cType* type) const
    {
        const cType* own = GetType();
        return own && own->IsDerivedFrom(type);
    }
    bool IsExactlyA(const cType* type) const { return GetType() == type; }
    cBase* GetOwner() const { return m_owner; }
    void SetOwner(cBase* owner) { m_owner = owner; }
    // The first object up the owner chain, starting with the owner (never
    // this object), whose type derives from type; null when none does.
    cBase* GetFirstOwner(const cType* type) const;

protected:
    cBase(const cBase&) = default;
    cBase& operator=(const cBase&) = default;

    cBase* m_owner;
};

// The factory that C_REFLECTED_TYPE gives each class.
template <class T>
cBase* cNewReflected(cMemPool* pool, cBase* owner)
{
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, cBase*>)
        return cPoolNew<T>(pool, owner);
    else
        return nullptr;
}

#define C_REFLECTED_CLASS(Class, Parent)                                                                     \
public:                                                                                                      \
    using tParent = Parent;                                                                                  \
    static const cType* s_pType;                                                                             \
    static const cType* Type();                                                                              \
    const cType* GetType() const override;                                                                   \
    static cBase* New(cMemPool* pool, cBase* owner);

#define C_REFLECTED_CONCAT2(a, b) a##b
#define C_REFLECTED_CONCAT(a, b) C_REFLECTED_CONCAT2(a, b)

#define C_REFLECTED_TYPE(Class, DisplayName, Id, Factory, Directory, Extension, Flags)                      \
    const cType* Class::s_pType = nullptr;                                                                   \
    const cType* Class::Type()                                                                               \
    {                                                                                                        \
        if (!s_pType)                                                                                        \
        {                                                                                                    \
            const cType* parentType = tParent::Type();                                                       \
            s_pType = cType::InitializeType(#Class, DisplayName, Id, parentType, Factory, Directory,         \
                                            Extension, Flags);                                               \
        }                                                                                                    \
        return s_pType;                                                                                      \
    }                                                                                                        \
    const cType* Class::GetType() const                                                                      \
    {                                                                                                        \
        return Type();                                                                                       \
    }                                                                                                        \
    cBase* Class::New(cMemPool* pool, cBase* owner)                                                          \
    {                                                                                                        \
        return cNewReflected<Class>(pool, owner);                                                            \
    }                                                                                                        \
    [[maybe_unused]] static const cType* const C_REFLECTED_CONCAT(s_registeredType, __COUNTER__) = Class::Type();
