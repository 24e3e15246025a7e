/*
 * Holds the match test of a switch case and the reader for its oldest stored form. Version-1
 * blocks go through ReadOldValues and later ones through the counted array field, but both fill
 * m_values, which Matches walks.
 */
#include "game/action/gcDoSwitchCase.h"

#include "game/value/gcValSwitchCaseRange.h"

C_REFLECTED_TYPE(gcDoSwitchCase, "Switch Case", 0xD7, &gcDoSwitchCase::New, nullptr, nullptr, 2)

constinit const gcNodeMember gcDoSwitchCase::s_members[] = {
    gcNodeField<&gcDoSwitchCase::m_body>(),
    // The values, read into the one array: three entries at version 1, a
    // counted array from version 2; trailing empty values are dropped.
    {gcNodeMemberKind::kArray, 1, 1, true, &gcDoSwitchCase::OldValuesAt, &gcDoSwitchCase::kOldValuesOps, nullptr},
    gcNodeField<&gcDoSwitchCase::m_values>(2, 31, true),
};
constinit const gcNodeDescription gcDoSwitchCase::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoSwitchCase, gcAction)

bool gcDoSwitchCase::ReadOldValues(void* member, cReadBlock& block, cMemPool* pool)
{
    constexpr int kOldValues = 3;
    auto& values = *static_cast<cBaseArrayT<gcExpression>*>(member);
    values.SetSize(kOldValues);
    // Reading the size back catches a resize that fell short, before any slot is touched.
    if (values.GetSize() != kOldValues)
        return false;
    for (int i = 0; i < kOldValues; ++i)
    {
        gcExpression* slot = values[i];
        const bool ok = block.ReadElement(pool, values.GetOwner(), slot);
        // Stored before the result is checked, so the array holds whatever the read left in the
        // slot, even on failure.
        values.Store(i, slot);
        if (!ok)
            return false;
    }
    return true;
}

bool gcDoSwitchCase::Matches(float x) const
{
    for (int i = 0; i < m_values.GetSize(); ++i)
    {
        const gcExpression* value = m_values[i];
        // A gap does not end the search: with the values 4, empty, 7, an x of 7 still matches.
        if (!value)
            continue;
        // A range has to be given x, so it needs its own Evaluate overload instead of the equality
        // test below.
        if (value->IsA(gcValSwitchCaseRange::Type()))
        {
            if (static_cast<const gcValSwitchCaseRange*>(value)->Evaluate(x))
                return true;
        }
        else if (value->Evaluate() == x)
        {
            return true;
        }
    }
    return false;
}
