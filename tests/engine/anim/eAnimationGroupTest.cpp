// The animation groups (what they manage, loading by type and GUID from a
// disc), the geometry unit's start-up and the animation pool.
#include "core/cHostMargin.h"
#include "engine/anim/eAnimationBlendNodeConfigGroup.h"
#include "engine/anim/eAnimationClipGroup.h"
#include "engine/anim/eAnimationGroup.h"
#include "engine/anim/eAnimationTransitionTableGroup.h"
#include "engine/config/eConfigBase.h"
#include "engine/geom/eAllGeom.h"
#include "engine/platform/wii/eEngine.h"
#include "tests/engine/anim/AnimationFixture.h"

namespace
{
using namespace AnimationFiles;
using namespace AnimationTest;

// An animation kind of the tests, so that a group is asked for a type
// derived from the one it manages.
class TestDerivedAnimation : public eAnimation
{
    C_REFLECTED_CLASS(TestDerivedAnimation, eAnimation)
public:
    explicit TestDerivedAnimation(cBase* owner = nullptr) : eAnimation(owner) {}
};
} // namespace

// Directory and extension are those eAnimationGroup reports. The type gets no group of its own
// here, so a lookup has to end at the group of its base.
C_REFLECTED_TYPE(TestDerivedAnimation, "Test Derived Animation", 0x7EA10010, &TestDerivedAnimation::New, "Animations",
                 "ani", 5)

namespace
{
// High half of the transition table's GUID. It is spelled out again as 000007AB in the .att path
// below, so the two have to change together.
constexpr uint32_t kTableHigh = 0x7AB;

class AnimationGroups : public AnimationFixture
{
};

TEST_F(AnimationGroups, EachGroupManagesItsExternalType)
{
    // One row per group type. Directory and extension matter beyond this test: together with the
    // GUID they form the path an object is loaded from, as in Animations/00000A4100000001.ani.
    const struct
    {
        const cType* group;
        const cType* managed;
        unsigned id;
        const char* directory;
        const char* extension;
    } groups[] = {
        {eAnimationGroup::Type(), eAnimation::Type(), 0x2FC, "Animations", "ani"},
        {eAnimationClipGroup::Type(), eAnimationClip::Type(), 0x2F, "AnimationClips", "anc"},
        {eAnimationBlendNodeConfigGroup::Type(), eAnimationBlendNodeConfig::Type(), 0x87841E56,
         "AnimationBlendNodeConfigs", "abn"},
        {eAnimationTransitionTableGroup::Type(), eAnimationTransitionTable::Type(), 0x302,
         "AnimationTransitionTables", "att"},
    };
    for (const auto& g : groups)
    {
        SCOPED_TRACE(g.directory);
        EXPECT_EQ(g.group->GetTypeId(), g.id);
        EXPECT_EQ(g.group->GetParent(), cGroup::Type());
        EXPECT_EQ(g.group->GetFlags(), cType::kGroupOfExternal);
        // The factory is called directly with a null owner, so this is a fresh, empty group apart
        // from the one the game holds, and the test has to delete it.
        auto* group = static_cast<cGroup*>(g.group->GetFactory()(&game.pool, nullptr));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetManagedType(), g.managed);
        EXPECT_TRUE(group->IsManagedTypeExternal());
        EXPECT_STREQ(group->GetDataDirectory(), g.directory);
        EXPECT_STREQ(group->GetFileExtension(), g.extension);
        // The starting state is checked so that the flag seen after the copy can only have come
        // from the other group.
        EXPECT_FALSE(group->IsForceRefed());
        EXPECT_EQ(group->GetHead(), nullptr);

        // A copy takes the flag, never the other group's objects.
        auto* other = static_cast<cGroup*>(g.group->GetFactory()(&game.pool, nullptr));
        other->SetForceRefed(true);
        // Gives the source one object, so that a copy which carried the list over would show as a
        // head that is not null. The low GUID half is the group's type id and so differs for each
        // row.
        ASSERT_NE(other->CreateObject(g.managed, cGUID(0x6E0, g.id), &game.pool, false, false), nullptr);
        group->AssignCopy(other);
        EXPECT_TRUE(group->IsForceRefed());
        EXPECT_EQ(group->GetHead(), nullptr);
        delete other;
        delete group;
    }
}

TEST_F(AnimationGroups, AGroupServesItsTypeAndDerivedTypesOnly)
{
    cGroup* animations = game->FindGroup(eAnimation::Type());
    ASSERT_NE(animations, nullptr);
    EXPECT_TRUE(animations->IsExactlyA(eAnimationGroup::Type()));
    // The lookup climbs from the asked type to its bases: nothing manages the derived type itself,
    // so the eAnimation group answers for it.
    EXPECT_EQ(game->FindGroup(TestDerivedAnimation::Type()), animations);
    const cGroup* base = game->FindGroup(cObject::Type());
    // The climb does not go down to derived types. Finding no group for cObject, or a group of
    // another kind, are both accepted.
    EXPECT_TRUE(!base || !base->IsA(eAnimationGroup::Type()));
    for (const cType* type : {eAnimationClip::Type(), eAnimationBlendNodeConfig::Type(),
                              eAnimationTransitionTable::Type()})
    {
        const cGroup* group = game->FindGroup(type);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetManagedType(), type);
    }
}

// An animation loaded by GUID from its own file loads the transition table
// and the clip it names from theirs, through their groups; a second
// reference to the table finds it without loading it again.
TEST_F(AnimationGroups, ObjectsLoadByGuidFromTheirOwnFiles)
{
    // All files have to be on the disc before the first LoadObject, because loading an animation
    // follows its references at once. A file name is the GUID's high and low halves as eight hex
    // digits each.
    TransitionTable stored;
    stored.name = "moves";
    TransitionCategory walk;
    walk.name = "walk";
    // The animation stores this same value as its transitionCategory below; that match is what
    // lets the reference reach the category named "walk".
    walk.subHandle = 0x00570000;
    stored.categories = {walk};
    m_disc.Write("AnimationTransitionTables/000007AB00000001.att", TransitionTableFile(kTableHigh, 1, stored));
    // 00000C11 in the path has to stay equal to kClipHigh in hex, or the reference below would
    // find no file.
    m_disc.Write("AnimationClips/00000C1100000005.anc", ClipFile(kClipHigh, 5, ConstantClip(1.0f, 2)));
    BlendNodeConfig config;
    config.name = "aim";
    m_disc.Write("AnimationBlendNodeConfigs/00000ABC00000001.abn", BlendNodeConfigFile(0xABC, 1, config));

    Animation animation;
    animation.name = "walk forward";
    ClipConfig clip;
    clip.clip = ClipReference(kClipHigh, 5);
    // Asks for the clip to be loaded along with the animation. Nothing else in this test loads it,
    // so the reference would otherwise stay null.
    clip.clip.load = true;
    animation.clipConfigs = {clip};
    animation.transitionTable = TransitionTableReference(kTableHigh, 1);
    animation.transitionTable.load = true;
    animation.transitionCategory = 0x00570000;
    m_disc.Write("Animations/00000A4100000001.ani", AnimationFile(0xA41, 1, animation));
    // Only the name and the low GUID half differ in the second file. It names the same table and
    // clip, which sets up the sharing check.
    animation.name = "walk back";
    m_disc.Write("Animations/00000A4100000002.ani", AnimationFile(0xA41, 2, animation));

    auto* first = static_cast<eAnimation*>(game->LoadObject(eAnimation::Type(), cGUID(0xA41, 1), 0, nullptr, false));
    ASSERT_NE(first, nullptr);
    // A pointer that is not null does not prove a load, since a missing file also yields an
    // object; the failure mark has to be checked too.
    EXPECT_FALSE(first->DidLoadFail());
    EXPECT_STREQ(first->GetName(), "walk forward");
    EXPECT_TRUE(first->GetOwner()->IsExactlyA(eAnimationGroup::Type()));
    const eAnimationTransitionTable* table = first->GetTransitionCategory().Get();
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetName(), "moves");
    EXPECT_TRUE(table->GetOwner()->IsExactlyA(eAnimationTransitionTableGroup::Type()));
    ASSERT_NE(first->GetTransitionCategory().GetSubObject(0), nullptr);
    EXPECT_STREQ(first->GetTransitionCategory().GetSubObject(0)->GetName(), "walk");
    ASSERT_EQ(first->GetClipConfigs().GetSize(), 1);
    ASSERT_NE(first->GetClipConfigs()[0]->GetClip(), nullptr);
    EXPECT_TRUE(first->GetClipConfigs()[0]->GetClip()->GetOwner()->IsExactlyA(eAnimationClipGroup::Type()));

    auto* second = static_cast<eAnimation*>(game->LoadObject(eAnimation::Type(), cGUID(0xA41, 2), 0, nullptr, false));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetTransitionCategory().Get(), table);
    // Two animations name the table but its group holds one object, so the second reference was
    // resolved by lookup. The animation group holds both animations.
    EXPECT_EQ(game->FindGroup(eAnimationTransitionTable::Type())->GetCount(), 1);
    EXPECT_EQ(game->FindGroup(eAnimation::Type())->GetCount(), 2);
    EXPECT_EQ(game->FindObject(eAnimation::Type(), cGUID(0xA41, 1), false), first);

    // No reference leads to this config, so it is loaded directly, to cover the one group the
    // animations do not reach.
    auto* aim = static_cast<eAnimationBlendNodeConfig*>(
        game->LoadObject(eAnimationBlendNodeConfig::Type(), cGUID(0xABC, 1), 0, nullptr, false));
    ASSERT_NE(aim, nullptr);
    EXPECT_STREQ(aim->GetName(), "aim");
    EXPECT_TRUE(aim->GetOwner()->IsExactlyA(eAnimationBlendNodeConfigGroup::Type()));

    // A file that is not there leaves the object in its group, marked.
    auto* missing =
        static_cast<eAnimation*>(game->LoadObject(eAnimation::Type(), cGUID(0xA41, 3), 0, nullptr, false));
    // Callers get an object even on failure and have to ask DidLoadFail before using its contents.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->DidLoadFail());
}

TEST(AnimationStartUp, RegisteringAgainKeepsTheRecordsAndTheRing)
{
    // Type records are compared by address, because code that keeps a cType pointer relies on it
    // staying valid when registration runs again.
    const cType* before[] = {eAnimationGroup::Type(), eAnimationTransition::Type(), eAnimationBlendNodeEntry::Type()};
    int initializers = 0;
    const eEngine::eInitializer* e = eEngine::s_pFirst;
    // The initializers form a ring: the walk ends on meeting the first one again, not at null. The
    // ring must not be empty, as the first entry is read before the test.
    do
    {
        // The comparison adds 1 for an entry holding both functions of eAnimation and 0 for the
        // others.
        initializers += e->m_initialize == &eAnimation::Initialize && e->m_uninitialize == &eAnimation::Uninitialize;
        e = e->m_next;
    } while (e != eEngine::s_pFirst);
    EXPECT_EQ(initializers, 1);
    const int types = cType::GetTypeCount();

    EXPECT_TRUE(eAllGeom::Run());
    // Registering a type that already exists has to return its existing record, not a second one.
    EXPECT_EQ(cType::InitializeType("eAnimationGroup", nullptr, 0x2FC, cGroup::Type(), &eAnimationGroup::New,
                                    nullptr, nullptr, cType::kGroupOfExternal),
              before[0]);
    const cType* after[] = {eAnimationGroup::Type(), eAnimationTransition::Type(), eAnimationBlendNodeEntry::Type()};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(cType::GetTypeCount(), types);
}

// The pool takes the configuration's size with the host margin when video
// starts and gives it back when it stops; a size of 0 leaves it without
// memory.
TEST(AnimationPool, TakesItsMemoryWithTheMarginAndGivesItBack)
{
    cMemAllocator* allocator = eAnimation::GetPool()->GetAllocator();
    EXPECT_EQ(eAnimation::GetPool(), &eAnimation::s_animationPool);
    EXPECT_STREQ(eAnimation::GetPool()->GetName(), "Animation");
    EXPECT_EQ(allocator->GetFlags() & cMemAllocator::kKindMask, cMemAllocator::kKindAux);
    // The rest assumes a stopped pool, so the test ends here if the pool already holds memory.
    ASSERT_EQ(allocator->GetStart(), nullptr);

    // Initialize takes the size from the current configuration, so the test swaps in its own and
    // puts the old pointer back at the end.
    eConfigBase* const saved = eConfigBase::s_pInstance;
    {
        eConfigBase config;
        eConfigBase::s_pInstance = &config;
        // Two sizes in turn show that the pool can start again after a stop and that the size is
        // read afresh each time.
        for (int32_t size : {0x8000, 0x9000})
        {
            SCOPED_TRACE(size);
            config.m_nAnimationMemPoolSize = size;
            EXPECT_TRUE(eAnimation::Initialize());
            ASSERT_NE(allocator->GetStart(), nullptr);
            // At least the enlarged size, since the allocator may hold more than was asked for.
            EXPECT_GE(allocator->GetSize(), cHostPoolSize(static_cast<uint32_t>(size)));
            void* state = allocator->Malloc(64, 8, nullptr, 0);
            EXPECT_NE(state, nullptr);
            // The block has to be traceable to its pool from the address alone.
            EXPECT_EQ(cMemPool::GetPoolFromPtr(state), eAnimation::GetPool());
            // Freed before the pool stops, so no block is outstanding when the memory goes back.
            allocator->Free(state);
            eAnimation::Uninitialize();
            EXPECT_EQ(allocator->GetStart(), nullptr);
        }
        // A negative size counts as 0. Initialize still reports success, and the matching
        // Uninitialize has to cope with a pool that never got memory.
        for (int32_t size : {0, -4})
        {
            SCOPED_TRACE(size);
            config.m_nAnimationMemPoolSize = size;
            EXPECT_TRUE(eAnimation::Initialize());
            EXPECT_EQ(allocator->GetStart(), nullptr);
            eAnimation::Uninitialize();
        }
    }
    eConfigBase::s_pInstance = saved;
}
} // namespace
