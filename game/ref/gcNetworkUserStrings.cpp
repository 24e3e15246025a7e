/*
 * Turns two index operands and a selector into a read or write of a network user's name. Read
 * fills the operands and the selector; Get and Set then evaluate the operands afresh, convert them
 * to integers and hand them to the network user layer. No result is kept here, so a changed
 * operand takes effect at the next call.
 */
#include "game/ref/gcNetworkUserStrings.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "network/nwUser.h"

C_REFLECTED_TYPE(gcNetworkUserStrings, "Network User Strings", 0x8BD96F7B, &gcNetworkUserStrings::New, nullptr,
                 nullptr, 0)

bool gcNetworkUserStrings::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) {
        return m_first.Read(block) && m_second.Read(block) && block.Read(m_selector);
    });
}

void gcNetworkUserStrings::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcNetworkUserStrings* other = static_cast<const gcNetworkUserStrings*>(source);
    m_first = other->m_first;
    m_second = other->m_second;
    m_selector = other->m_selector;
}

void gcNetworkUserStrings::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_first.GetValue(), mark, this, callback, user, pass);
    cObject::VisitReference(m_second.GetValue(), mark, this, callback, user, pass);
}

void gcNetworkUserStrings::GetName(char* out) const
{
    cStrCat(out, "NetworkUser[", kNameCapacity);
    m_first.AppendName(out, kNameCapacity);
    cStrCat(out, "][", kNameCapacity);
    m_second.AppendName(out, kNameCapacity);
    cStrAppend(out, kNameCapacity, "].%s", "???");
}

void gcNetworkUserStrings::Get(char16_t* buffer, int length) const
{
    // The second operand is evaluated before the first, the reverse of the argument order, which
    // matters if an evaluation has side effects. Both run even when the selector then leaves the
    // buffer untouched.
    const int second = cFloatToInt(m_second.Evaluate());
    const int first = cFloatToInt(m_first.Evaluate());
    if (m_selector == kUserName)
        nwUser::GetName(first, second, buffer, length);
}

void gcNetworkUserStrings::Set(const char16_t* text) const
{
    // Unlike in Get, another selector returns before either operand is evaluated.
    if (m_selector != kUserName)
        return;
    const int second = cFloatToInt(m_second.Evaluate());
    const int first = cFloatToInt(m_first.Evaluate());
    nwUser::SetName(first, second, text);
}
