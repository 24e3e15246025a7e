/*
 * Resolves a template reference and an enumeration entry on each evaluation and returns what the
 * template holds for that entry.
 */
#include "game/value/gcValEntityConstant.h"

#include "game/entity/gcEntityTemplate.h"
#include "game/value/gcValEntityHasConstants.h"

C_REFLECTED_TYPE(gcValEntityConstant, "Entity Template Constant", 0xD4, &gcValEntityConstant::New, nullptr, nullptr,
                 0)

constinit const gcNodeMember gcValEntityConstant::s_members[] = {
    gcNodeField<&gcValEntityConstant::m_template>(3),
    {gcNodeMemberKind::kPlain, 2, 2, false, &gcNodeFrame::MemberOf<&gcValEntityConstant::m_template>::At,
     &gcValEntityHasConstants::kOldEntityOps, nullptr},
    gcNodeField<&gcValEntityConstant::m_constant>(),
};
// Versions 2 and 3 fill the same m_template through different rows of the table, so Evaluate does
// not need to know which form was stored.
constinit const gcNodeDescription gcValEntityConstant::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityConstant, gcValue)

float gcValEntityConstant::Evaluate() const
{
    const gcEntityTemplate* entityTemplate = m_template.Get(true);
    if (!entityTemplate)
        return 0.0f;
    cEnumerationValue constant;
    m_constant.Get(&constant);
    return entityTemplate->GetConstant(constant);
}
