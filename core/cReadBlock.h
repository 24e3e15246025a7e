#pragma once
// Versioned blocks of an object file.
//
// A block frames the fields of one class: at the file position rounded up
// to 4 it holds a head word (0xBBBBBBBB for a string block, otherwise
// ignored), the absolute offset of its trailer word, its version, then the
// contents, padding to 4 and the trailer word. A cReadBlock lives on the
// reader's stack for one class's read:
//
//   bool cFoo::Read(cFile& file, cMemPool* pool)
//   {
//       cReadBlock block(file, 2, true);
//       if (!block.IsVersionKnown(2)) { block.Skip(); return false; }
//       if (!tParent::Read(file, pool)) ...
//       block.Read(m_count);
//       if (block.GetVersion() >= 2) block.Read(m_scale);
//       return true;
//   }
//
// A block whose header does not hold together (trailer before its contents,
// past the end of the block that holds it or of the file, not on a multiple
// of 4, or a header cut off by the end of the file, or nested deeper than
// kMaxDepth blocks, which no stored object needs) reports version
// 0xFFFFFFFF, so every reader rejects it; skipping it moves to the end of the
// file, so nothing after it is misread.
//
// Reads through a block never pass its trailer word (for a broken block, the
// end of the file), so a field cut off by its block never takes the bytes of
// what follows. A value cut off keeps the bytes it did not get (the stored
// bytes replace its leading big-endian bytes), and the read answers false.
//
// Stored types outside the primitives read through Read<T>, which asks
// cBlockReader<T>. Its default calls the type's own member
// `bool Read(cReadBlock&)`; a layer that owns a type without such a member
// (math values, for instance) specialises cBlockReader for it next to the
// type.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cFile.h"
#include "core/cGUID.h"

#include <cstdint>
#include <type_traits>

class cEnumeration;
class cEnumerationEntry;
class cMemPool;
class cTimeValue;
template <class O, class S>
class cHandlePairT;
template <class T>
class cSubHandleT;

class cReadBlock;

template <class T>
struct cBlockReader
{
    static bool Read(cReadBlock& block, T& value) { return value.Read(block); }
};

class cReadBlock
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr uint32_t kHeaderSize = 12;
    // Blocks nest at most this deep; a deeper one is treated as broken, so a
    // file of endless nesting cannot exhaust the reader's stack.
    static constexpr int kMaxDepth = 256;

    // Opens the block at the position rounded up to 4. The newest version
    // the caller reads and the flag only record what the caller knows.
    explicit cReadBlock(cFile& file, unsigned newestVersion = 0, bool flag = false);
    // Moves to the position rounded up to 4 and reads the trailer word.
    ~cReadBlock();
    cReadBlock(const cReadBlock&) = delete;
    cReadBlock& operator=(const cReadBlock&) = delete;

    uint32_t GetVersion() const { return m_version; }
    uint32_t GetEndOffset() const { return m_end; }
    uint32_t GetStart() const { return m_start; }
    bool IsValid() const { return m_valid; }
    // The reader convention: versions 1 to newest are known.
    bool IsVersionKnown(unsigned newest) const { return m_version >= 1 && m_version <= newest; }
    cFile& GetFile() const { return m_file; }
    unsigned GetNewestVersion() const { return m_newestVersion; }

    // Moves to the trailer word, so the destructor reads it next (for a
    // broken block: to the end of the file).
    void Skip();

    // Bytes from the position to the block's trailer word (for a broken
    // block, to the end of the file). Readers check stored counts with it.
    unsigned GetRemaining() const;
    // True when count elements of at least elementSize bytes each fit in
    // what remains.
    bool CanHold(uint64_t count, unsigned elementSize) const
    {
        return count * elementSize <= GetRemaining();
    }

    // Reads up to n bytes, never past the block's trailer word; answers how
    // many it read.
    unsigned ReadBytes(void* dst, unsigned n);

    // Primitives; false when the block ended first.
    bool Read(int& value);
    bool Read(unsigned int& value);
    bool Read(short& value);
    bool Read(unsigned short& value);
    bool Read(unsigned char& value);
    bool Read(float& value);
    // One byte, any non-zero value is true; false when the file ended.
    bool Read(bool& value);
    // n booleans; when the file ends the later ones repeat the last one read
    // (false when none was).
    bool Read(int n, bool* values);
    // 4n bytes in one read; nothing for n <= 0.
    bool Read(int n, int* values);
    bool Read(int n, float* values);
    bool Read(int n, unsigned char* values);
    bool Read(int n, unsigned short* values);
    // The GUID's high word, then its low word.
    bool Read(cGUID& guid);
    // n enumeration values, each a stored handle (read in the pool that
    // holds the values) and a u32 sub-handle, with the stored-value rule of
    // enumerations applied after each (defined with cEnumeration). False
    // when the data ends or breaks first.
    bool Read(int n, cHandlePairT<cEnumeration, cSubHandleT<cEnumerationEntry>>* values);

    // A 32-bit enumeration value; 0 when the file ended.
    template <class E>
    bool ReadEnum(E& value)
    {
        uint32_t raw = 0;
        const bool ok = ReadU32Or(raw, 0);
        value = static_cast<E>(raw);
        return ok;
    }
    // n values; when the file ends the later ones repeat the last one read.
    template <class E>
    bool ReadEnums(int n, E* values)
    {
        uint32_t last = 0;
        bool ok = true;
        for (int i = 0; i < n; ++i)
        {
            if (ok)
                ok = ReadU32Or(last, last);
            values[i] = static_cast<E>(last);
        }
        return ok;
    }

    // Any other stored type (see cBlockReader).
    template <class T>
    bool Read(T& value)
    {
        return cBlockReader<T>::Read(*this, value);
    }

    // Polymorphic sub-objects: a u32 type id (0xFFFFFFFF for none), then the
    // object's own stored form, which begins with its class's block.
    //
    // CreateBase reads the id and makes the slot hold an object of that type
    // without reading its fields: none deletes what the slot held; an
    // unregistered id, a type without a factory, or a failed creation skips
    // the stored block and leaves the slot empty; an object of that very
    // type already in the slot is kept. Answers true when the slot now holds
    // an object whose fields follow.
    bool CreateBase(cMemPool* pool, cBase* owner, cBase*& object);
    // CreateBase, then the object's Read with this block's file and the pool.
    // Answers false when the data ended or was broken before an object could
    // be read; the object's own Read result is not passed on.
    bool ReadBase(cMemPool* pool, cBase* owner, cBase*& object);
    // A typed slot: a stored object whose type does not derive from T is
    // skipped and leaves the slot empty.
    template <class T>
    bool ReadBase(cMemPool* pool, cBase* owner, T*& object)
    {
        cBase* slot = object;
        const bool ok = ReadBaseOfType(pool, owner, slot, T::Type());
        object = static_cast<T*>(slot);
        return ok;
    }
    // An element of an owning array, read as ReadBase<T> reads a typed slot,
    // except that an object whose own reader rejects its block is not kept
    // as if it had been read: it is deleted and the slot left empty, as for
    // a stored type that is not known, and the array reads on. False when
    // the data ended or was broken (a rejected block whose header does not
    // hold together moves past this block).
    template <class T>
    bool ReadElement(cMemPool* pool, cBase* owner, T*& object)
    {
        cBase* slot = object;
        const bool ok = ReadElementOfType(pool, owner, slot, T::Type());
        object = static_cast<T*>(slot);
        return ok;
    }
    // Passes over one stored polymorphic sub-object.
    bool SkipBase();

private:
    // Reads the type id and answers the type whose object follows: null,
    // with any stored block passed over, for no object, an unregistered id,
    // a type without a factory or one that does not derive from required
    // (when given). False when the file ended before the id.
    bool ReadBaseType(const cType* required, const cType*& type);
    bool ReadBaseOfType(cMemPool* pool, cBase* owner, cBase*& object, const cType* required);
    bool ReadElementOfType(cMemPool* pool, cBase* owner, cBase*& object, const cType* required);
    bool CreateBaseOfType(cMemPool* pool, cBase* owner, cBase*& object, const cType* required, bool& failed);
    // Reads width bytes over the big-endian image of the value's bytes.
    unsigned ReadInto(uint8_t* image, unsigned width) { return ReadBytes(image, width); }
    bool ReadU32Or(uint32_t& value, uint32_t fallback);
    // Reads a big-endian value of sizeof(T) bytes over value; bytes past
    // the end of the file keep what value held (its own big-endian image).
    template <class T>
    bool ReadKeeping(T& value);
    void SkipOneBlock();

    cFile& m_file;
    cReadBlock* m_parent;
    uint32_t m_start = 0;
    uint32_t m_end = kNone;
    uint32_t m_version = kNone;
    uint32_t m_limit = 0; // where Skip goes
    unsigned m_newestVersion;
    int m_depth = 0;
    bool m_valid = false;
};

// Time values: 4 bytes of ticks.
template <>
struct cBlockReader<cTimeValue>
{
    static bool Read(cReadBlock& block, cTimeValue& value);
};

// The fewest bytes one stored element of T can take; arrays check their
// stored count against what remains of the block with it. Types whose
// stored form has a larger minimum specialise it.
template <class T>
struct cStoredSize
{
    static constexpr unsigned kMin = std::is_arithmetic_v<T> ? sizeof(T) : 1;
};
template <class T>
struct cStoredSize<cArray<T>>
{
    static constexpr unsigned kMin = 4;
};

// Arrays: an unsigned 32-bit count n, then n elements. The array is resized
// to n (a count of 0 empties it) and each element read with its own reader;
// ints, floats, unsigned shorts, bytes and bools (a byte each) are read in
// one piece. A count that the rest of the block cannot hold or an array
// cannot count (2^30 or more, so every count of 2^31 or more), or storage the
// pool cannot supply, fails with the array unchanged.
template <class T>
struct cBlockReader<cArray<T>>
{
    static bool Read(cReadBlock& block, cArray<T>& array)
    {
        uint32_t count = 0;
        if (!block.Read(count))
            return false;
        if (count == 0)
        {
            array.RemoveAll();
            return true;
        }
        if (count > cArrayStorage::kCountMask || !block.CanHold(count, cStoredSize<T>::kMin))
            return false;
        const int n = static_cast<int>(count);
        array.SetSize(n);
        if (array.GetSize() != n)
            return false;
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, unsigned short> ||
                      std::is_same_v<T, unsigned char> || std::is_same_v<T, bool>)
        {
            return block.Read(n, array.GetData());
        }
        else
        {
            for (int i = 0; i < n; ++i)
                if (!cBlockReader<T>::Read(block, array[i]))
                    return false;
            return true;
        }
    }
};
