/*
 * Reads big-endian fields out of nested blocks and builds the polymorphic objects stored in them.
 * Constructing a cReadBlock checks the header at the shared file position and makes the block the
 * file's current one, so a block opened before it closes takes it as parent; destruction steps
 * over the trailer and restores that parent. Field reads stop at the trailer. Object reads take a
 * type id first, then let the object read its own block from the same file.
 */
#include "core/cReadBlock.h"

#include "core/cEndian.h"
#include "core/cPassedOver.h"
#include "core/cTimeValue.h"
#include "core/cType.h"

#include <bit>
#include <type_traits>

namespace
{
// Rounds up to a multiple of 4, so 5 gives 8. Above 0xFFFFFFFC the sum would wrap to 0, so the
// result stays at the last multiple.
uint32_t Align4(uint32_t pos)
{
    return pos > 0xFFFFFFFCu ? 0xFFFFFFFCu : (pos + 3u) & ~3u;
}
} // namespace

cReadBlock::cReadBlock(cFile& file, unsigned newestVersion, bool)
    : m_file(file), m_parent(file.GetCurrentBlock()), m_newestVersion(newestVersion)
{
    file.SetCurrentBlock(this);
    m_depth = m_parent ? m_parent->m_depth + 1 : 0;
    m_start = Align4(file.GetCurrentPos());
    file.SetCurrentPos(m_start);

    uint8_t header[kHeaderSize];
    const unsigned got = file.ReadBytes(header, kHeaderSize);
    if (got >= 8)
        m_end = cLoadBE32(header + 4);
    if (got == kHeaderSize)
        m_version = cLoadBE32(header + 8);

    // The trailer word must lie after the header and inside what holds the
    // block: the block around it (before that block's trailer) or the file.
    uint64_t limit = file.GetSize();
    // A broken parent gives a limit of 0, so every block opened inside it is broken too.
    if (m_parent)
        limit = m_parent->m_valid ? m_parent->m_end : 0;
    // The sums are made in 64 bits so an offset near 2^32 cannot wrap and pass. A block at 16 with
    // no contents has its trailer at 28 and needs a limit of at least 32.
    m_valid = got == kHeaderSize && m_depth < kMaxDepth && m_end % 4 == 0 && uint64_t(m_end) >= uint64_t(m_start) + kHeaderSize &&
              uint64_t(m_end) + 4 <= limit;
    if (m_valid)
    {
        m_limit = m_end;
    }
    else
    {
        // Drops a version that may have been read from the bad header, so no reader accepts it.
        m_version = kNone;
        m_limit = file.GetSize();
    }
}

cReadBlock::~cReadBlock()
{
    if (m_file.IsOpen())
    {
        const uint32_t pos = m_file.GetCurrentPos();
        if (pos < m_file.GetSize())
        {
            m_file.SetCurrentPos(Align4(pos));
            uint8_t trailer[4];
            // Reads through the file, not the block, whose own ReadBytes would stop before the
            // trailer.
            m_file.ReadBytes(trailer, 4);
        }
    }
    // Blocks must close in the reverse of the order they opened, or the file would point at the
    // wrong one.
    m_file.SetCurrentBlock(m_parent);
}

void cReadBlock::Skip()
{
    m_file.SetCurrentPos(m_limit);
}

// A position already past the end gives 0 rather than a wrapped difference, so later reads get
// nothing.
unsigned cReadBlock::GetRemaining() const
{
    const uint32_t pos = m_file.GetCurrentPos();
    const uint32_t end = m_valid ? m_end : m_file.GetSize();
    return pos < end ? end - pos : 0;
}

unsigned cReadBlock::ReadBytes(void* dst, unsigned n)
{
    const unsigned remaining = GetRemaining();
    return m_file.ReadBytes(dst, n < remaining ? n : remaining);
}

// Unlike ReadKeeping, drops a partly read value and stores the whole fallback.
bool cReadBlock::ReadU32Or(uint32_t& value, uint32_t fallback)
{
    uint8_t image[4];
    if (ReadInto(image, 4) != 4)
    {
        value = fallback;
        return false;
    }
    value = cLoadBE32(image);
    return true;
}

// Fills the image with the current value first, so bytes that never arrive keep their old content:
// 0x11223344 with only AA BB left to read becomes 0xAABB3344.
template <class T>
bool cReadBlock::ReadKeeping(T& value)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    using Bits = std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>;
    uint8_t image[sizeof(T)];
    if constexpr (sizeof(T) == 2)
        cStoreBE16(image, std::bit_cast<Bits>(value));
    else
        cStoreBE32(image, std::bit_cast<Bits>(value));
    const bool ok = ReadInto(image, sizeof(T)) == sizeof(T);
    if constexpr (sizeof(T) == 2)
        value = std::bit_cast<T>(cLoadBE16(image));
    else
        value = std::bit_cast<T>(cLoadBE32(image));
    return ok;
}

bool cReadBlock::Read(int& value)
{
    return ReadKeeping(value);
}

bool cReadBlock::Read(unsigned int& value)
{
    return ReadKeeping(value);
}

bool cReadBlock::Read(short& value)
{
    return ReadKeeping(value);
}

bool cReadBlock::Read(unsigned short& value)
{
    return ReadKeeping(value);
}

bool cReadBlock::Read(unsigned char& value)
{
    return ReadInto(&value, 1) == 1;
}

bool cReadBlock::Read(float& value)
{
    return ReadKeeping(value);
}

bool cReadBlock::Read(bool& value)
{
    uint8_t byte = 0;
    const bool ok = ReadInto(&byte, 1) == 1;
    // A failed read stores false; the old value is not kept.
    value = ok && byte != 0;
    return ok;
}

bool cReadBlock::Read(int n, bool* values)
{
    bool last = false;
    bool ok = true;
    for (int i = 0; i < n; ++i)
    {
        uint8_t byte = 0;
        // After the first failure nothing more is read, and the remaining slots take the last
        // value.
        if (ok && ReadInto(&byte, 1) == 1)
            last = byte != 0;
        else
            ok = false;
        values[i] = last;
    }
    return ok;
}

namespace
{
// Reads count values of Width bytes in one read over their big-endian image;
// values cut off keep the bytes that were not read.
template <unsigned Width, class T, class Store, class Load>
bool ReadArray(cReadBlock& block, int n, T* values, Store store, Load load)
{
    if (n <= 0)
        return true;
    bool ok = true;
    // In pieces of a fixed buffer, so no allocation is made per read.
    uint8_t image[256 * Width];
    // 600 values go in pieces of 256, 256 and 88. A short piece ends the loop, leaving the values
    // of later pieces untouched.
    int done = 0;
    while (done < n && ok)
    {
        const int count = n - done < 256 ? n - done : 256;
        // Preloads the old values so that storing the image back after a short read leaves the
        // unread ones unchanged.
        for (int i = 0; i < count; ++i)
            store(image + i * Width, values[done + i]);
        const unsigned want = static_cast<unsigned>(count) * Width;
        ok = block.ReadBytes(image, want) == want;
        for (int i = 0; i < count; ++i)
            values[done + i] = load(image + i * Width);
        done += count;
    }
    return ok;
}
} // namespace

bool cReadBlock::Read(int n, int* values)
{
    return ReadArray<4>(
        *this, n, values, [](uint8_t* p, int v) { cStoreBE32(p, static_cast<uint32_t>(v)); },
        [](const uint8_t* p) { return static_cast<int>(cLoadBE32(p)); });
}

bool cReadBlock::Read(int n, float* values)
{
    return ReadArray<4>(
        *this, n, values, [](uint8_t* p, float v) { cStoreBEFloat(p, v); },
        [](const uint8_t* p) { return cLoadBEFloat(p); });
}

bool cReadBlock::Read(int n, unsigned short* values)
{
    return ReadArray<2>(
        *this, n, values, [](uint8_t* p, unsigned short v) { cStoreBE16(p, v); },
        [](const uint8_t* p) { return static_cast<unsigned short>(cLoadBE16(p)); });
}

bool cReadBlock::Read(int n, unsigned char* values)
{
    if (n <= 0)
        return true;
    return ReadBytes(values, static_cast<unsigned>(n)) == static_cast<unsigned>(n);
}

bool cReadBlock::Read(cGUID& guid)
{
    const bool high = Read(guid.m_high);
    const bool low = Read(guid.m_low);
    return high && low;
}

// The constructor reads the header, Skip moves to the trailer and the destructor steps past it. A
// broken block moves the file to its end instead.
void cReadBlock::SkipOneBlock()
{
    cReadBlock skipped(m_file, 0, false);
    skipped.Skip();
}

bool cReadBlock::ReadBaseType(const cType* required, const cType*& type)
{
    type = nullptr;
    uint32_t id = kNone;
    if (!ReadU32Or(id, kNone))
        return false;
    if (id == kNone)
        return true;
    const cType* found = cType::GetTypeFromId(id);
    // The id has been consumed, so an unusable type must still have its block skipped for the next
    // field to be read from the right place.
    if (!found || !found->GetFactory() || (required && !found->IsDerivedFrom(required)))
    {
        SkipOneBlock();
        return true;
    }
    type = found;
    return true;
}

// The return value tells whether fields follow; failed is set only when the type id could not be
// read. Both are false for an empty slot that the caller may read on past.
bool cReadBlock::CreateBaseOfType(cMemPool* pool, cBase* owner, cBase*& object, const cType* required,
                                  bool& failed)
{
    const cType* type = nullptr;
    failed = !ReadBaseType(required, type);
    if (!type)
    {
        // None, unknown or unusable (its block passed over), or the file
        // ended before the type id.
        if (!failed)
        {
            // Reached only when the id was read. If the data ended first, the slot keeps its old
            // object.
            delete object;
            object = nullptr;
        }
        return false;
    }
    // The types must match exactly: an object of a derived type is replaced, since its reader
    // would expect other fields.
    if (object && object->GetType() == type)
        return true;
    delete object;
    object = type->New(pool, owner);
    if (!object)
    {
        // Nothing to read the stored fields into: pass over them.
        SkipOneBlock();
        return false;
    }
    return true;
}

bool cReadBlock::CreateBase(cMemPool* pool, cBase* owner, cBase*& object)
{
    bool failed = false;
    return CreateBaseOfType(pool, owner, object, nullptr, failed);
}

bool cReadBlock::ReadBaseOfType(cMemPool* pool, cBase* owner, cBase*& object, const cType* required)
{
    bool failed = false;
    // The object's own result is dropped here; ReadElementOfType is the variant that acts on it.
    if (CreateBaseOfType(pool, owner, object, required, failed))
        object->Read(m_file, pool);
    return !failed;
}

bool cReadBlock::ReadElementOfType(cMemPool* pool, cBase* owner, cBase*& object, const cType* required)
{
    bool failed = false;
    if (!CreateBaseOfType(pool, owner, object, required, failed))
        return !failed;
    if (object->Read(m_file, pool))
        return true;
    // Rejected: passed over, never kept with the fields it had before.
    delete object;
    object = nullptr;
    cPassedOver::Count();
    // Skipping a rejected block with a broken header goes to the end of the file. With this
    // block's limit at 100 and a file of 400 bytes, position 400 answers false and stops the
    // array.
    return m_file.GetCurrentPos() <= m_limit;
}

bool cReadBlock::ReadBase(cMemPool* pool, cBase* owner, cBase*& object)
{
    return ReadBaseOfType(pool, owner, object, nullptr);
}

// Needs no type lookup, because the block's header alone tells where the object ends.
bool cReadBlock::SkipBase()
{
    uint32_t id = kNone;
    if (!ReadU32Or(id, kNone))
        return false;
    if (id != kNone)
        SkipOneBlock();
    return true;
}

bool cBlockReader<cTimeValue>::Read(cReadBlock& block, cTimeValue& value)
{
    // Starts from the current ticks so a cut-off read keeps the bytes it did not get.
    int ticks = value;
    const bool ok = block.Read(ticks);
    value = cTimeValue(ticks);
    return ok;
}
