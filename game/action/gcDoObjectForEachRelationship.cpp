/*
 * Resolves the relationship enumeration, gathers the subject's related objects into a stack
 * buffer, then runs the body through gcEvent::gcLoop once per object. The gathering is finished
 * before the first pass, so what the body does cannot lengthen the list being walked. Convert
 * brings version-1 blocks to the current form, which lets Evaluate read m_relationship alone.
 */
#include "game/action/gcDoObjectForEachRelationship.h"

#include "core/cObject.h"
#include "game/action/gcDoSetEventEnumParam.h"
#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoObjectForEachRelationship, "Object For Each Relationship", 0x1A4,
                 &gcDoObjectForEachRelationship::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoObjectForEachRelationship::s_members[] = {
    gcNodeField<&gcDoObjectForEachRelationship::m_subject>(),
    gcNodeField<&gcDoObjectForEachRelationship::m_oldRelationship>(1, 1),
    gcNodeField<&gcDoObjectForEachRelationship::m_relationship>(2),
    gcNodeField<&gcDoObjectForEachRelationship::m_body>(),
};
constinit const gcNodeDescription gcDoObjectForEachRelationship::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 2), s_members, nullptr, nullptr, &gcDoObjectForEachRelationship::Convert);
GC_NODE_FRAME_DEFINE(gcDoObjectForEachRelationship, gcAction)

void gcDoObjectForEachRelationship::Convert(cBase& node, uint32_t version)
{
    // A version-2 block has filled m_relationship itself, and the code below would overwrite it.
    if (version != 1)
        return;
    auto& action = static_cast<gcDoObjectForEachRelationship&>(node);
    gcDesiredEnumerationEntryHelper& selector = action.m_relationship.GetSelector();
    selector.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    selector.m_position = gcDesiredEnumerationEntryHelper::kSelected;
    selector.m_value.Empty();
    selector.m_value.GetOwnerHandle() = action.m_oldRelationship;
    action.m_oldRelationship.Empty();
}

float gcDoObjectForEachRelationship::Evaluate() const
{
    const gcDesiredObject* subject = m_subject.Get();
    if (!subject || !gcEvent::GetCurStackData())
        return 0.0f;
    cEnumerationValue relationship;
    gcDoSetEventEnumParam::Resolve(m_relationship, &relationship);
    cObject* objects[kMaxObjects];
    int count = subject->GetRelationships(relationship.GetOwnerHandle(), kMaxObjects, objects);
    // Keeps the loop inside the buffer: a count of 600 becomes 512, so objects[511] is the last
    // one read.
    if (count > kMaxObjects)
        count = kMaxObjects;
    if (count <= 0)
        return 0.0f;
    gcEvent::gcLoop loop;
    // The body runs inside the condition, so a false result from Pass ends the loop before the
    // next object.
    for (int i = 0; i < count && loop.Pass(objects[i], m_body); ++i)
    {
    }
    return loop.GetResult();
}
