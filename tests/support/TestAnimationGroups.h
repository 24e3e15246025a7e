#pragma once
// Groups of animation data for tests and fuzz targets, so that clips,
// transition tables and blend-node configurations can be registered in a
// factory and references to them resolve.
#include "core/cGroup.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationTransitionTable.h"

constexpr unsigned kTestAnimationClipGroupId = 0x7EA10002;
constexpr unsigned kTestAnimationTransitionTableGroupId = 0x7EA10003;
constexpr unsigned kTestAnimationBlendNodeConfigGroupId = 0x7EA10004;

template <class T>
class TestAnimationGroupOf : public cGroup
{
public:
    explicit TestAnimationGroupOf(cBase* owner = nullptr) : cGroup(owner) {}
    const cType* GetManagedType() const override { return T::Type(); }
    const char* GetDataDirectory() const override { return T::Type()->GetDataDirectory(); }
    const char* GetFileExtension() const override { return T::Type()->GetFileExtension(); }
    bool IsManagedTypeExternal() const override { return T::Type()->IsExternal(); }
    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};

class TestAnimationClipGroup : public TestAnimationGroupOf<eAnimationClip>
{
    C_REFLECTED_CLASS(TestAnimationClipGroup, cGroup)
public:
    using TestAnimationGroupOf::TestAnimationGroupOf;
};

class TestAnimationTransitionTableGroup : public TestAnimationGroupOf<eAnimationTransitionTable>
{
    C_REFLECTED_CLASS(TestAnimationTransitionTableGroup, cGroup)
public:
    using TestAnimationGroupOf::TestAnimationGroupOf;
};

class TestAnimationBlendNodeConfigGroup : public TestAnimationGroupOf<eAnimationBlendNodeConfig>
{
    C_REFLECTED_CLASS(TestAnimationBlendNodeConfigGroup, cGroup)
public:
    using TestAnimationGroupOf::TestAnimationGroupOf;
};

// Registers the three group types (call before a factory makes its groups:
// nothing else may refer to them in a test executable).
void RegisterTestAnimationGroups();
