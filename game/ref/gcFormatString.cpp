/*
 * Expands the placeholders of a string-table text into the caller's buffer. Get walks the text
 * once, copying plain characters and giving each "{" to a parser, then goes on from where the
 * parser stopped. Operands are evaluated as their placeholders are met, so one used twice is
 * evaluated twice.
 */
#include "game/ref/gcFormatString.h"

#include "core/cObject.h"
#include "core/cParserW.h"
#include "core/cSaturate.h"
#include "core/cStr.h"
#include "core/cStringBufferW.h"
#include "game/ref/gcStringTable.h"

C_REFLECTED_TYPE(gcFormatString, "Format String", 0xEA, &gcFormatString::New, nullptr, nullptr, 0)

namespace
{
constexpr const char16_t* kWhitespace = u" \t\r\n";
// Characters of an index token kept, terminator included.
constexpr int kTokenLength = 8;
} // namespace

bool gcFormatString::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) {
        // This is the stored order; a failure stops the chain and the later operands are not read.
        return block.Read(m_entry) && m_numbers.Read(block) && m_texts.Read(block);
    });
}

void gcFormatString::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcFormatString* other = static_cast<const gcFormatString*>(source);
    m_entry = other->m_entry;
    m_numbers = other->m_numbers;
    m_texts = other->m_texts;
}

void gcFormatString::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_entry.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_numbers.GetSize(); ++i)
        cObject::VisitReference(m_numbers[i], mark, this, callback, user, pass);
    for (int i = 0; i < m_texts.GetSize(); ++i)
        cObject::VisitReference(m_texts[i], mark, this, callback, user, pass);
}

void gcFormatString::GetName(char* out) const
{
    char text[kNameCapacity];
    m_entry.GetOwnerHandle().GetName(text);
    // When the table does not resolve, the handle's name stands alone, without "." or a string
    // name.
    if (m_entry.Get())
    {
        cStrCat(text, ".");
        if (static_cast<uint32_t>(m_entry.GetSubHandle()) == 0)
        {
            cStrCat(text, "<none>");
        }
        else if (const gcString* string = m_entry.GetSubObject(0))
        {
            char name[gcString::kNameCapacity];
            string->GetName(name);
            cStrCat(text, name);
        }
        else
        {
            cStrCat(text, "???");
        }
    }
    cStrCat(out, text, kNameCapacity);
}

void gcFormatString::Get(char16_t* buffer, int length) const
{
    const gcString* string = m_entry.GetSubObject(0);
    // The buffer is not even terminated here, so a caller must prepare it if it reads the result
    // regardless.
    if (!string)
        return;
    cStringBufferW out(buffer, length);
    cParserW parser;
    const char16_t* pos = string->Get();
    while (*pos != 0)
    {
        if (*pos != u'{')
        {
            out << *pos++;
            continue;
        }
        // For "{0:i}" with operand 0 at 42.9, the token is "0", the type is "i" and "42" is
        // written; the closing brace is then consumed.
        parser.SetPosition(pos + 1);
        char16_t token[kTokenLength];
        parser.ValueAny(token, kTokenLength, u":", kWhitespace);
        parser.NextAny(u":", kWhitespace);
        const int n = cAtoI(token);
        const char16_t type = parser.NextAny(u"is}", kWhitespace);
        if (type == u'i')
        {
            if (n >= 0 && n < m_numbers.GetSize() && m_numbers[n])
            {
                // Twelve places hold the longest 32-bit value, "-2147483648", with its terminator.
                char16_t digits[12];
                cItoA(cFloatToInt(m_numbers[n]->Evaluate()), digits);
                out << digits;
            }
            parser.NextAny(u"}", kWhitespace);
        }
        else if (type == u's')
        {
            // The room test must come before the terminator is written below, since that write
            // needs one free place.
            if (n >= 0 && n < m_texts.GetSize() && m_texts[n] && out.GetRoom() > 0)
            {
                // A value that writes nothing appends nothing, whatever the
                // buffer held at this place.
                *out.GetPosition() = 0;
                // The operand writes straight into the rest of the output, and SkipToEnd then
                // moves past what it wrote.
                m_texts[n]->Get(out.GetPosition(), out.GetRoom());
                out.SkipToEnd();
            }
            parser.NextAny(u"}", kWhitespace);
        }
        // Only the format text is scanned, so a "{" inside an operand's text is copied as it is.
        pos = parser.GetPosition();
    }
}
