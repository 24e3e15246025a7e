/*
 * Evaluates, reads, copies and names a string value whose number operand picks the console user.
 * Get evaluates the operand on each call, so the text follows the operand's current value rather
 * than one fixed at load.
 */
#include "game/ref/gcUserStrings.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "engine/platform/wii/eUser.h"

C_REFLECTED_TYPE(gcUserStrings, "Users", 0xA3, &gcUserStrings::New, nullptr, nullptr, 0)

bool gcUserStrings::Read(cFile& file, cMemPool* pool)
{
    // The selector is read only after the operand's block succeeded, since it is stored behind it.
    return ReadKind(file, pool, 2, 2,
                    [&](cReadBlock& block, uint32_t) { return m_user.Read(block) && block.Read(m_selector); });
}

void gcUserStrings::AssignCopy(const cBase* source)
{
    // The null test must stay ahead of IsA, which is called through the pointer.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcUserStrings* other = static_cast<const gcUserStrings*>(source);
    m_user = other->m_user;
    m_selector = other->m_selector;
}

void gcUserStrings::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_user.GetValue(), mark, this, callback, user, pass);
}

void gcUserStrings::GetName(char* out) const
{
    cStrCat(out, "User[", kNameCapacity);
    m_user.AppendName(out, kNameCapacity);
    cStrAppend(out, kNameCapacity, "].%s", "???");
}

void gcUserStrings::Get(char16_t* buffer, int length) const
{
    if (m_selector == kUserName)
        eUser::GetUserName(cFloatToInt(m_user.Evaluate()), buffer, length);
}
