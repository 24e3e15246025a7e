#pragma once
// The node frame: one description of each script node class's members
// drives how the class reads its class block, copies itself, walks what it
// refers to; its members' own destructors free what it owns.
//
// A node class lists its members in file order in a constexpr table:
//
//   // gcDoFoo.h
//   class gcDoFoo : public gcAction
//   {
//       C_REFLECTED_CLASS(gcDoFoo, gcAction)
//       GC_NODE_FRAME(gcDoFoo)
//   public:
//       explicit gcDoFoo(cBase* owner = nullptr) : gcAction(owner), m_value(this), m_body(this) {}
//       float Evaluate() const override;
//   private:
//       int32_t m_nOp = 0;
//       gcDesiredValue m_value;
//       gcExpressionList m_body;
//   };
//
//   // gcDoFoo.cpp
//   constinit const gcNodeMember gcDoFoo::s_members[] = {
//       gcNodeField<&gcDoFoo::m_nOp>(), gcNodeField<&gcDoFoo::m_value>(2), gcNodeField<&gcDoFoo::m_body>()};
//   constinit const gcNodeDescription gcDoFoo::s_frame = gcNodeDescribe(gcNodeVersions(1, 3), s_members);
//   GC_NODE_FRAME_DEFINE(gcDoFoo, gcAction)
//
// (a class without members of its own lists none: gcNodeDescribe(versions)).
//
// Members are declared in file order, so C++ destroys them last field first;
// every member kind frees what it owns in its own destructor, and empty
// owned words are left alone.
//
// The read: the class block, whose version must be one the class accepts;
// the base part (the action part for actions, the value part for values,
// the settable-value part around it for settable values); then each member
// whose versions hold it, in file order. A rejected block is skipped to its
// end offset and the read answers false; the fields read before keep their
// new values. An accepted block is never skipped afterwards, except where a
// class asks for it with its end-of-block hook (the block counts as read).
// Every object the read makes comes from the pool that holds the node.
//
// Nodes whose own read fails are never kept as if they had been read: an
// owned word, a value holder, a list or an array that reads such a node
// deletes it and stays empty (the node's block was skipped by its end
// offset, so the read goes on after it).
#include "core/cBase.h"
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cReadBlock.h"
#include "core/cSubHandleT.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExpression.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeText.h"

#include <cstdint>
#include <type_traits>

// An owned word and a value holder take one pointer-sized word: an empty
// one keeps its owner in the same word.
static_assert(sizeof(cBasePtrT<gcExpression>) == sizeof(void*));
static_assert(sizeof(gcDesiredValue) == sizeof(void*));

// What a member is.
enum class gcNodeMemberKind : uint8_t
{
    kPlain,     // a number, flag, colour, name or GUID read as stored
    kSubHandle, // a u32 naming a sub-object of a handle's object
    kHandle,    // a stored object reference
    kOwned,     // an owned polymorphic sub-object (cBasePtrT)
    kValue,     // a value holder (gcDesiredValue)
    kList,      // a nested action list (gcExpressionList)
    kArray,     // an owned array of polymorphic nodes (cBaseArrayT)
    kReference, // an embedded reference object that reads its own blocks
    kEvent,     // an embedded event
    kText,      // a text in the node's pool
};

// Operations on one member; each member's are made from its C++ type.
struct gcNodeMemberOps
{
    // Reads the member's stored form (pool: the one that holds the node);
    // false when the data ended or broke.
    bool (*read)(void* member, cReadBlock& block, cMemPool* pool);
    // Makes the member a copy of the source's member.
    void (*copy)(void* member, const void* source);
    // Visits what the member refers to (null: nothing).
    void (*visit)(void* member, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass);
};

struct gcNodeMember
{
    gcNodeMemberKind kind;
    // The class-block versions that hold the member (inclusive).
    uint8_t firstVersion;
    uint8_t lastVersion;
    // Owned arrays: the trailing empty elements are dropped after the read.
    bool trim;
    // The member inside a node.
    void* (*at)(cBase& node);
    const gcNodeMemberOps* ops;
    // The type an owned word, array element or embedded object must derive
    // from (null for the other kinds).
    const cType* (*type)();

    bool IsHeldBy(uint32_t version) const { return version >= firstVersion && version <= lastVersion; }
};

struct gcNodeDescription
{
    // Bit v set: class-block version v is accepted (versions 0-31).
    uint32_t versions;
    const gcNodeMember* members;
    int count;
    // Optional: the order in which the walk visits the members (indices into
    // members), where it differs from the file order.
    const uint8_t* walkOrder;
    // Optional: true when, after its members, a block of this version ends
    // for the reader (the rest of it is skipped and it counts as read).
    bool (*endsAfterMembers)(uint32_t version);
    // Optional: the class's own conversion of old stored forms, run after an
    // accepted block's members. Whatever it makes comes from the pool that
    // holds the node (gcNodeFrame::PoolOf).
    void (*convert)(cBase& node, uint32_t version);
    // Optional: the class's own fix-up after its members were copied from
    // source.
    void (*copied)(cBase& node, const cBase& source);

    bool Accepts(uint32_t version) const { return version < 32 && (versions >> version & 1u) != 0; }
};

// The accepted class-block versions first to last.
constexpr uint32_t gcNodeVersions(uint32_t first, uint32_t last)
{
    uint32_t bits = 0;
    for (uint32_t v = first; v <= last && v < 32; ++v)
        bits |= 1u << v;
    return bits;
}

template <size_t N>
constexpr gcNodeDescription gcNodeDescribe(uint32_t versions, const gcNodeMember (&members)[N],
                                           const uint8_t* walkOrder = nullptr,
                                           bool (*endsAfterMembers)(uint32_t) = nullptr,
                                           void (*convert)(cBase&, uint32_t) = nullptr,
                                           void (*copied)(cBase&, const cBase&) = nullptr)
{
    return {versions, members, static_cast<int>(N), walkOrder, endsAfterMembers, convert, copied};
}
// A class with no members of its own.
constexpr gcNodeDescription gcNodeDescribe(uint32_t versions)
{
    return {versions, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
}

namespace gcNodeFrame
{
// The pool that holds the node (the node's own memory): where everything
// its read or copy makes comes from.
inline cMemPool* PoolOf(const void* node)
{
    return cMemPool::GetPoolFromPtr(node);
}

// The class block of an action, a value or a settable value: base part, then
// the members. readBase reads the base part.
bool Read(cBase& node, cFile& file, const gcNodeDescription& frame, bool (*readBase)(cBase&, cFile&, cMemPool*));
// Copies every member from source (of the node's own class).
void AssignCopy(cBase& node, const cBase& source, const gcNodeDescription& frame);
// The walk: the callback with (from, node), then each member in walk order.
void VisitReferences(cBase& node, const gcNodeDescription& frame, unsigned mark, cBase* from,
                     cVisitCallback callback, void* user, unsigned pass);

// Puts node (null: none) into an owned word and makes owner its owner; what
// the word held before is deleted.
template <class T>
void Take(cBasePtrT<T>& word, T* node, cBase* owner)
{
    word.Set(node);
    if (node)
        node->SetOwner(owner);
}

// Reads a polymorphic node into an owned word with the node rule: a node
// whose own read fails is deleted and the word left empty.
template <class T>
bool ReadOwned(cBasePtrT<T>& word, cReadBlock& block)
{
    return word.ReadElement(block);
}

// Member operations by C++ type.
template <class M, class = void>
struct Traits;

template <class M>
struct PlainTraits
{
    static bool Read(void* m, cReadBlock& block, cMemPool*) { return block.Read(*static_cast<M*>(m)); }
    static void Copy(void* m, const void* s) { *static_cast<M*>(m) = *static_cast<const M*>(s); }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, nullptr};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kPlain;
    static constexpr const cType* (*kType)() = nullptr;
};

template <class M>
struct Traits<M, std::enable_if_t<std::is_arithmetic_v<M>>> : PlainTraits<M>
{
};
template <>
struct Traits<cGUID> : PlainTraits<cGUID>
{
};

template <class T>
struct Traits<cSubHandleT<T>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*)
    {
        unsigned value = *static_cast<cSubHandleT<T>*>(m);
        const bool ok = block.Read(value);
        *static_cast<cSubHandleT<T>*>(m) = cSubHandleT<T>(value);
        return ok;
    }
    static void Copy(void* m, const void* s) { *static_cast<cSubHandleT<T>*>(m) = *static_cast<const cSubHandleT<T>*>(s); }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, nullptr};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kSubHandle;
    static constexpr const cType* (*kType)() = nullptr;
};

template <class T>
struct Traits<cHandleT<T>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool* pool)
    {
        return static_cast<cHandleT<T>*>(m)->Read(block, pool);
    }
    static void Copy(void* m, const void* s) { *static_cast<cHandleT<T>*>(m) = *static_cast<const cHandleT<T>*>(s); }
    // Only a handle that resolves to a live object is visited.
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        cObject::VisitReference(static_cast<cHandleT<T>*>(m)->cHandle::Get(), mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kHandle;
    static constexpr const cType* (*kType)() = nullptr;
};

// A pair of an owner handle and a sub-handle (the owner's stored handle,
// then the sub-handle as a u32); the walk visits the owner.
template <class O, class S>
struct Traits<cHandlePairT<O, S>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*) { return block.Read(*static_cast<cHandlePairT<O, S>*>(m)); }
    static void Copy(void* m, const void* s)
    {
        *static_cast<cHandlePairT<O, S>*>(m) = *static_cast<const cHandlePairT<O, S>*>(s);
    }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        cObject::VisitReference(static_cast<cHandlePairT<O, S>*>(m)->GetOwnerHandle().cHandle::Get(), mark, from,
                                callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kHandle;
    static constexpr const cType* (*kType)() = nullptr;
};

template <class T>
struct Traits<cBasePtrT<T>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*) { return ReadOwned(*static_cast<cBasePtrT<T>*>(m), block); }
    static void Copy(void* m, const void* s) { *static_cast<cBasePtrT<T>*>(m) = *static_cast<const cBasePtrT<T>*>(s); }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        cObject::VisitReference(static_cast<cBasePtrT<T>*>(m)->cBasePtr::Get(), mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kOwned;
    static constexpr const cType* (*kType)() = &T::Type;
};

template <>
struct Traits<gcDesiredValue>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*) { return static_cast<gcDesiredValue*>(m)->Read(block); }
    static void Copy(void* m, const void* s) { *static_cast<gcDesiredValue*>(m) = *static_cast<const gcDesiredValue*>(s); }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        cObject::VisitReference(static_cast<gcDesiredValue*>(m)->GetValue(), mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kValue;
    static constexpr const cType* (*kType)() = &gcExpression::Type;
};

template <>
struct Traits<gcExpressionList>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*) { return static_cast<gcExpressionList*>(m)->Read(block); }
    static void Copy(void* m, const void* s)
    {
        *static_cast<gcExpressionList*>(m) = *static_cast<const gcExpressionList*>(s);
    }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        static_cast<gcExpressionList*>(m)->VisitReferences(mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kList;
    static constexpr const cType* (*kType)() = &gcAction::Type;
};

template <class T>
struct Traits<cBaseArrayT<T>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*) { return static_cast<cBaseArrayT<T>*>(m)->Read(block); }
    static void Copy(void* m, const void* s) { *static_cast<cBaseArrayT<T>*>(m) = *static_cast<const cBaseArrayT<T>*>(s); }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        const auto& array = *static_cast<cBaseArrayT<T>*>(m);
        for (int i = 0; i < array.GetSize(); ++i)
            cObject::VisitReference(array.cBaseArray::operator[](i), mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kArray;
    static constexpr const cType* (*kType)() = &T::Type;
};

template <>
struct Traits<gcNodeText>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*) { return static_cast<gcNodeText*>(m)->Read(block); }
    static void Copy(void* m, const void* s) { *static_cast<gcNodeText*>(m) = *static_cast<const gcNodeText*>(s); }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, nullptr};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kText;
    static constexpr const cType* (*kType)() = nullptr;
};

// Embedded reflected objects (references, events): they read their own
// blocks (the result is not passed on), copy and walk themselves.
template <class M>
struct Traits<M, std::enable_if_t<std::is_base_of_v<cBase, M>>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool* pool)
    {
        static_cast<M*>(m)->Read(block.GetFile(), pool);
        return true;
    }
    static void Copy(void* m, const void* s) { static_cast<M*>(m)->AssignCopy(static_cast<const M*>(s)); }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        cObject::VisitReference(static_cast<M*>(m), mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind =
        std::is_base_of_v<gcEvent, M> ? gcNodeMemberKind::kEvent : gcNodeMemberKind::kReference;
    static constexpr const cType* (*kType)() = &M::Type;
};

template <auto P>
struct MemberOf;
template <class C, class M, M C::*P>
struct MemberOf<P>
{
    using tClass = C;
    using tMember = M;
    static void* At(cBase& node) { return &(static_cast<C&>(node).*P); }
};
} // namespace gcNodeFrame

// One member: P is a pointer to the member; it is read from class-block
// version firstVersion to lastVersion.
template <auto P>
constexpr gcNodeMember gcNodeField(uint8_t firstVersion = 0, uint8_t lastVersion = 31, bool trim = false)
{
    using tMember = typename gcNodeFrame::MemberOf<P>::tMember;
    using tTraits = gcNodeFrame::Traits<tMember>;
    return {tTraits::kKind,
            firstVersion,
            lastVersion,
            trim,
            &gcNodeFrame::MemberOf<P>::At,
            &tTraits::kOps,
            tTraits::kType};
}

// The members every node class on the frame declares. Base is the base part
// the class block holds (gcAction, gcValue or gcLValue).
#define GC_NODE_FRAME(Class)                                                                                 \
public:                                                                                                      \
    static const gcNodeMember s_members[];                                                                   \
    static const gcNodeDescription s_frame;                                                                  \
    const gcNodeDescription* GetFrame() const override { return &s_frame; }                                  \
    bool Read(cFile& file, cMemPool* pool) override;                                                         \
    void AssignCopy(const cBase* source) override;                                                           \
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

// Defines them in the class's unit, after its s_frame.
#define GC_NODE_FRAME_DEFINE(Class, Base)                                                                    \
    bool Class::Read(cFile& file, cMemPool*)                                                                 \
    {                                                                                                        \
        return gcNodeFrame::Read(*this, file, s_frame, [](cBase& node, cFile& f, cMemPool* p) {              \
            return static_cast<Class&>(node).Base::Read(f, p);                                               \
        });                                                                                                  \
    }                                                                                                        \
    void Class::AssignCopy(const cBase* source)                                                              \
    {                                                                                                        \
        Base::AssignCopy(source);                                                                            \
        if (source && source != this && source->IsA(Class::Type()))                                          \
            gcNodeFrame::AssignCopy(*this, *source, s_frame);                                                \
    }                                                                                                        \
    void Class::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) \
    {                                                                                                        \
        gcNodeFrame::VisitReferences(*this, s_frame, mark, from, callback, user, pass);                      \
    }
