/*
 * Copies the name held in a scoreboard row into the caller's buffer. Get first requires that the
 * scoreboard reference resolves, then evaluates the index operand and lets the selector choose
 * between two row lookups. The scoreboard found is not used to pick the row, so two references
 * that both resolve give the same text for the same selector and index.
 */
#include "game/ref/gcScoreboardStrings.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"

C_REFLECTED_TYPE(gcScoreboardStrings, "Scoreboard Strings", 0xFE10FB71, &gcScoreboardStrings::New, nullptr,
                 nullptr, 0)

bool gcScoreboardStrings::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) {
        return block.Read(m_selector) && m_scoreboard.Read(file, pool) && m_index.Read(block);
    });
}

void gcScoreboardStrings::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcScoreboardStrings* other = static_cast<const gcScoreboardStrings*>(source);
    m_selector = other->m_selector;
    m_scoreboard.AssignCopy(&other->m_scoreboard);
    m_index = other->m_index;
}

void gcScoreboardStrings::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                          unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    m_scoreboard.VisitReferences(mark, this, callback, user, pass);
    cObject::VisitReference(m_index.GetValue(), mark, this, callback, user, pass);
}

void gcScoreboardStrings::GetName(char* out) const
{
    cStrCat(out, "Scoreboard[", kNameCapacity);
    if (!m_scoreboard.GetRelationship())
    {
        // The reference's name goes into a buffer sized by that class's own capacity, which need
        // not equal the kNameCapacity of out; the append then applies the limit of out.
        char text[gcDesiredObject::kNameCapacity] = "";
        m_scoreboard.GetName(text);
        cStrCat(out, text, kNameCapacity);
    }
    cStrCat(out, "][", kNameCapacity);
    m_index.AppendName(out, kNameCapacity);
    cStrAppend(out, kNameCapacity, "].%s", "???");
}

void gcScoreboardStrings::Get(char16_t* buffer, int length) const
{
    if (!m_scoreboard.Get(false))
        return;
    const int n = cFloatToInt(m_index.Evaluate());
    const nwScoreboardRow* row = m_selector == kUserRowName ? nwScoreboard::FindUserRow(n)
                                 : m_selector == kRowName   ? nwScoreboard::GetRow(n)
                                                            : nullptr;
    // The smaller limit bounds the copy: a length below kNameLength is used as it stands, a larger
    // one is replaced by kNameLength.
    if (row)
        cStrCopy(buffer, row->m_name,
                 length < nwScoreboardRow::kNameLength ? length : nwScoreboardRow::kNameLength);
}
