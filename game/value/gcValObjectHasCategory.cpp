/*
 * Tests an object's category by passing the chosen entry to the reference, which resolves the
 * object and gives the answer.
 */
#include "game/value/gcValObjectHasCategory.h"

C_REFLECTED_TYPE(gcValObjectHasCategory, "Object Has Category", 0x133, &gcValObjectHasCategory::New, nullptr, nullptr,
                 0)

constinit const gcNodeMember gcValObjectHasCategory::s_members[] = {
    gcNodeField<&gcValObjectHasCategory::m_object>(),
    gcNodeField<&gcValObjectHasCategory::m_category>(),
};
constinit const gcNodeDescription gcValObjectHasCategory::s_frame = gcNodeDescribe(gcNodeVersions(3, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValObjectHasCategory, gcValue)

float gcValObjectHasCategory::Evaluate() const
{
    const gcDesiredObject* reference = m_object.Get();
    // Tested before the category is fetched, so an empty slot never runs the entry's index
    // expression.
    if (!reference)
        return 0.0f;
    cEnumerationValue entry;
    m_category.Get(&entry);
    return reference->HasCategory(entry) ? 1.0f : 0.0f;
}
