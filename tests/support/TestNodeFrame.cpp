/*
 * Describes three script nodes to the node frame through static tables. Each table lists a node's
 * members in stored order and is paired with a version range, so moving an entry or changing its
 * version changes the stored form.
 */
#include "tests/support/TestNodeFrame.h"

C_REFLECTED_TYPE(cTestFrameAction, "Test Frame Action", kTestFrameActionId, &cTestFrameAction::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(cTestLogValue, "Test Log Value", kTestLogValueId, &cTestLogValue::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestFrameLValue, "Test Frame L-Value", kTestFrameLValueId, &cTestFrameLValue::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember cTestFrameAction::s_members[] = {
    gcNodeField<&cTestFrameAction::op>(),
    gcNodeField<&cTestFrameAction::owned>(),
    gcNodeField<&cTestFrameAction::value>(2),
    gcNodeField<&cTestFrameAction::list>(),
    gcNodeField<&cTestFrameAction::array>(0, 31, true),
    gcNodeField<&cTestFrameAction::handle>(),
    gcNodeField<&cTestFrameAction::text>(),
};
// Versions 1 to 2 are covered and the value entry carries a 2, so a version 1 block goes from the
// owned node straight to the list.
constinit const gcNodeDescription cTestFrameAction::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(cTestFrameAction, gcAction)

float cTestFrameAction::Evaluate() const
{
    // The list runs for its effects only: with op 7 the answer is 7, whatever the list gives.
    list.Evaluate();
    return static_cast<float>(op);
}

// Shared by all log values and not emptied here, so tags from earlier tests remain until a test
// clears it.
std::string cTestLogValue::s_destroyed;

constinit const gcNodeMember cTestLogValue::s_members[] = {gcNodeField<&cTestLogValue::tag>()};
constinit const gcNodeDescription cTestLogValue::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(cTestLogValue, gcValue)

cTestLogValue::~cTestLogValue()
{
    // Destroying tag 3 and then tag 5 in an empty log gives "3 5", with no space at either end.
    if (!s_destroyed.empty())
        s_destroyed += ' ';
    s_destroyed += std::to_string(tag);
}

constinit const gcNodeMember cTestFrameLValue::s_members[] = {gcNodeField<&cTestFrameLValue::stored>()};
constinit const gcNodeDescription cTestFrameLValue::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(cTestFrameLValue, gcLValue)
