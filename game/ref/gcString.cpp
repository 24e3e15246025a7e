#include "game/ref/gcString.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "game/ref/gcStringTable.h"

C_REFLECTED_TYPE(gcString, "String", 0x87, &gcString::New, nullptr, nullptr, 0)

namespace
{
// A stored text: a u32 count, then that many characters of one byte each
// (widened as Latin-1) or of two. A text whose last character is not 0 gets
// a terminator. False, with the block unread past the count, when the block
// cannot hold the count; false too when the pool has no room.
bool ReadText(cReadBlock& block, bool bytes, cArray<char16_t>& text)
{
    uint32_t count = 0;
    if (!block.Read(count) || !block.CanHold(count, bytes ? 1 : 2))
        return false;
    const int n = static_cast<int>(count);
    text.SetSize(0);
    if (n == 0)
        return true;
    text.SetSize(n + 1, 0);
    if (text.GetSize() != n + 1)
        return false;
    for (int i = 0; i < n; ++i)
    {
        if (bytes)
        {
            unsigned char c = 0;
            if (!block.Read(c))
                return false;
            text[i] = c;
        }
        else
        {
            unsigned short c = 0;
            if (!block.Read(c))
                return false;
            text[i] = c;
        }
    }
    // The stored count includes the terminator: drop the extra one unless
    // the stored text lacked it.
    if (text[n - 1] == 0)
        text.SetSize(n);
    return true;
}
} // namespace

bool gcString::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5, true);
    const uint32_t version = block.GetVersion();
    bool ok = version >= 3 && version <= 5 && ReadText(block, version == 3, m_text) && block.Read(m_subHandle);
    if (ok && version == 5)
    {
        m_linked.Empty();
        m_secondReference.Empty();
        ok = m_linked.Read(block, pool) && m_secondReference.Read(block, pool) && block.Read(m_secondValue) &&
             ReadText(block, false, m_secondText);
    }
    if (!ok)
        block.Skip();
    return ok;
}

void gcString::GetName(char* out) const
{
    cStrCopy(out, Get(), kNameCapacity);
}

bool gcString::SetText(const char16_t* text, int length)
{
    if (length < 0)
        return false;
    m_text.SetSize(length + 1, 0);
    if (m_text.GetSize() != length + 1)
        return false;
    for (int i = 0; i < length; ++i)
        m_text[i] = text[i];
    m_text[length] = 0;
    return true;
}

void gcString::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcString* other = static_cast<const gcString*>(source);
    m_linked = other->m_linked;
    m_secondReference = other->m_secondReference;
    m_secondValue = other->m_secondValue;
    m_text = other->m_text;
    m_secondText = other->m_secondText;
    m_subHandle = other->m_subHandle;
}

void gcString::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_linked.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_secondReference.Get(), mark, this, callback, user, pass);
}
