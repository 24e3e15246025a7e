#pragma once
// Handles: the run-time reference to a registered object. A handle is one
// 32-bit value, the object's slot in the instance manager (bits 0-15) and a
// random odd magic (bits 16-31). It resolves in constant time without a lock
// to the object while the slot holds an object with exactly that handle, and
// to null once the object is gone (or for 0).
//
// cHandleT<T> is the same value typed by the class it names. Typed handles
// read from object files and bit streams resolve only to objects of T or a
// class derived from it; anything else reads as the empty handle.
//
// In object files a handle is stored with the referenced object's type id,
// GUID, recorded size, name (unpacked files only) and an inline flag,
// followed by the object's own data when it is stored in place; reading it
// finds the object, or loads or creates it through the factory of the pool
// that holds the handle.
#include "core/cManager.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"

#include <cstdint>

class cInStream;
class cOutStream;
class cType;

class cHandle
{
public:
    static constexpr int kNameCapacity = 40; // room GetName needs

    cHandle() = default;
    cHandle(const cObject* object) : m_value(object ? object->GetHandleValue() : 0) {}
    static cHandle FromValue(uint32_t value)
    {
        cHandle handle;
        handle.m_value = value;
        return handle;
    }

    void Empty() { m_value = 0; }
    uint32_t GetValue() const { return m_value; }
    bool IsEmpty() const { return m_value == 0; }

    cObject* Get() const { return cManager::Resolve(m_value); }
    operator cObject*() const { return Get(); }

    bool operator==(const cHandle& other) const { return m_value == other.m_value; }
    bool operator!=(const cHandle& other) const { return m_value != other.m_value; }
    bool operator<(const cHandle& other) const { return m_value < other.m_value; }

    // "<none>" for 0, "[???]" when stale, else the object's name or
    // "( Unnamed )". out holds at least kNameCapacity characters.
    void GetName(char* out) const;

    // A stored handle. A read that succeeds sets the handle to the object
    // that results, or empties it (an empty stored handle, a type that does
    // not fit, nothing found or made), so a handle read over a member never
    // keeps the member's old value. False when the data ended or was
    // broken; the reference then stays as it was.
    bool Read(cReadBlock& block, cMemPool* pool) { return ReadStored(block, pool, nullptr); }
    // Reads a stored handle and drops it; the object is still found, loaded
    // or created.
    bool SkipRead(cReadBlock& block, cMemPool* pool);

    // Bit streams: the object's key as a compact unsigned 32-bit value (0
    // for an empty or stale handle). Reading finds the first loaded object
    // with the key; none gives the empty handle and sets the stream's
    // missing-object flag (key 0 gives the empty handle alone).
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream) { ReadStream(stream, nullptr); }

protected:
    // required: the type (or a base of the type) the object must have; null
    // for any.
    bool ReadStored(cReadBlock& block, cMemPool* pool, const cType* required);
    void ReadStream(cInStream& stream, const cType* required);

    uint32_t m_value = 0;
};

template <class T>
class cHandleT : public cHandle
{
public:
    cHandleT() = default;
    cHandleT(const cHandle& handle) : cHandle(handle) {}
    cHandleT(const T* object) : cHandle(static_cast<const cObject*>(object)) {}

    T* Get() const { return static_cast<T*>(cHandle::Get()); }
    operator T*() const { return Get(); }
    // Resolves like Get: null for an empty or stale handle.
    T* operator->() const { return Get(); }

    bool operator==(const T* object) const { return Get() == object; }
    bool operator!=(const T* object) const { return Get() != object; }
    bool operator==(T* object) const { return Get() == object; }
    bool operator!=(T* object) const { return Get() != object; }
    bool operator==(const cHandleT& other) const { return m_value == other.m_value; }
    bool operator!=(const cHandleT& other) const { return m_value != other.m_value; }
    // With an untyped handle, either way round: without these the base's
    // comparison (reversed) and the typed one above would fit equally well.
    bool operator==(const cHandle& other) const { return m_value == other.GetValue(); }
    bool operator!=(const cHandle& other) const { return m_value != other.GetValue(); }

    bool Read(cReadBlock& block, cMemPool* pool) { return ReadStored(block, pool, T::Type()); }
    void Read(cInStream& stream) { ReadStream(stream, T::Type()); }
};

// Read<cHandleT<T>>: cleared, then read as a stored handle in the pool that
// holds the handle.
template <class T>
struct cBlockReader<cHandleT<T>>
{
    static bool Read(cReadBlock& block, cHandleT<T>& value)
    {
        value.Empty();
        return value.Read(block, cMemPool::GetPoolFromPtr(&value));
    }
};

// A stored handle takes at least its short type id and record version.
template <class T>
struct cStoredSize<cHandleT<T>>
{
    static constexpr unsigned kMin = 4;
};
