/*
 * Defines the reflected types of three groups, one for each kind of animation data, and a function
 * that touches them all. Each group's flags are worked out from the type it manages, so that type
 * is asked for as well.
 */
#include "tests/support/TestAnimationGroups.h"

C_REFLECTED_TYPE(TestAnimationClipGroup, nullptr, kTestAnimationClipGroupId, &TestAnimationClipGroup::New, nullptr,
                 nullptr, cGroup::GroupTypeFlags(eAnimationClip::Type()))
C_REFLECTED_TYPE(TestAnimationTransitionTableGroup, nullptr, kTestAnimationTransitionTableGroupId,
                 &TestAnimationTransitionTableGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eAnimationTransitionTable::Type()))
C_REFLECTED_TYPE(TestAnimationBlendNodeConfigGroup, nullptr, kTestAnimationBlendNodeConfigGroupId,
                 &TestAnimationBlendNodeConfigGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eAnimationBlendNodeConfig::Type()))

void RegisterTestAnimationGroups()
{
    // The returned types are ignored; the calls are made for their effect of registering each
    // group, which must happen before a factory makes its groups.
    TestAnimationClipGroup::Type();
    TestAnimationTransitionTableGroup::Type();
    TestAnimationBlendNodeConfigGroup::Type();
}
