// Sound groups: the stored block, the shared instances, the composition of
// volume, reverb and pause over the ancestors, and the group pauses.
#include "tests/engine/audio/MixerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class SoundGroupTest : public MixerFixture
{
};

TEST_F(SoundGroupTest, ReadsEveryVersionAndRejectsOthersWhole)
{
    eSoundGroup* p1 = Group(1);
    eSoundGroup* p2 = Group(2);
    struct Row
    {
        uint32_t version;
        std::vector<cGUID> parents;
        bool ok;
        std::vector<eSoundGroup*> expected;
    };
    // Version 1 is accepted but its parent is not taken, version 2 gives one parent and version 3
    // a list. The rejected rows store p1 and expect p2, the parent set beforehand, so a partial
    // read would show.
    const Row rows[] = {
        {1, {p1->GetGUID()}, true, {}},
        {2, {p2->GetGUID()}, true, {p2}},
        {3, {p1->GetGUID(), p2->GetGUID()}, true, {p1, p2}},
        {3, {}, true, {}},
        {4, {p1->GetGUID()}, false, {p2}},
        {0, {p1->GetGUID()}, false, {p2}},
    };
    uint32_t next = 100;
    for (const Row& r : rows)
    {
        eSoundGroup* g = Group(next++);
        // Gives the group an old parent and volume. Accepted rows must replace them, even with an
        // empty list, and rejected rows must keep them.
        g->m_parents.SetSize(1);
        g->m_parents[0] = p2;
        g->m_fVolume = 0.9f;
        AudioFiles::Group stored;
        stored.version = r.version;
        stored.parents = r.parents;
        stored.volume = 0.5f;
        stored.reverbLevel = 0.25f;
        stored.limit = 3;
        stored.limitMode = 1;
        EXPECT_EQ(ReadGroup(g, stored), r.ok) << r.version;
        ASSERT_EQ(g->m_parents.GetSize(), static_cast<int>(r.expected.size())) << r.version;
        for (size_t i = 0; i < r.expected.size(); ++i)
            EXPECT_EQ(g->m_parents[static_cast<int>(i)].Get(), r.expected[i]) << r.version;
        EXPECT_FLOAT_EQ(g->m_fVolume, r.ok ? 0.5f : 0.9f) << r.version;
        if (r.ok)
        {
            EXPECT_FLOAT_EQ(g->m_fReverbLevel, 0.25f);
            EXPECT_EQ(g->m_nPlayingSoundLimit, 3);
            EXPECT_EQ(g->m_eLimitMode, eSoundGroup::kStopOldest);
            // Reading binds the group to an instance with its settings.
            const eSoundGroupInstance* instance = eAudio::GetGroup(g);
            ASSERT_NE(instance, nullptr);
            EXPECT_FLOAT_EQ(instance->m_fVolume, 0.5f);
            EXPECT_EQ(instance->m_nPlayingSoundLimit, 3);
        }
    }
}

TEST_F(SoundGroupTest, AParentCountBeyondTheBlockIsRejectedBeforeAnythingIsSized)
{
    eSoundGroup* p1 = Group(1);
    eSoundGroup* g = Group(2, 0.75f, {p1});
    AudioFiles::Group stored;
    stored.parents = {p1->GetGUID()};
    // Only one parent is stored, so 2 is too many by one. 0x40000000 four-byte elements come to
    // 2^32 bytes, which wraps to 0 in 32 bits, and 0xFFFFFFFF is -1 as a signed int; a careless
    // size check would let either through.
    for (uint32_t count : {2u, 0x40000000u, 0xFFFFFFFFu})
    {
        stored.count = count;
        EXPECT_FALSE(ReadGroup(g, stored)) << count;
        ASSERT_EQ(g->m_parents.GetSize(), 1);
        EXPECT_EQ(g->m_parents[0].Get(), p1);
        EXPECT_FLOAT_EQ(g->m_fVolume, 0.75f);
    }
}

TEST_F(SoundGroupTest, ACycleIsCutAtTheGroupReadFirst)
{
    eSoundGroup* a = Group(1);
    eSoundGroup* b = Group(2);
    AudioFiles::Group stored;
    stored.parents = {b->GetGUID()};
    // B has no parents yet, so this link closes no loop and is kept for now.
    ASSERT_TRUE(ReadGroup(a, stored));
    stored.parents = {a->GetGUID()};
    // This read closes the loop. The link that leads back to the group being read is the one
    // removed, so the result depends on the reading order.
    ASSERT_TRUE(ReadGroup(b, stored));
    ASSERT_EQ(a->m_parents.GetSize(), 1);
    // The slot stays in the list as an empty handle, so a walk over the parents has to expect null
    // entries.
    EXPECT_EQ(a->m_parents[0].Get(), nullptr) << "A's link to B is cut";
    ASSERT_EQ(b->m_parents.GetSize(), 1);
    EXPECT_EQ(b->m_parents[0].Get(), a) << "B keeps A";
}

TEST_F(SoundGroupTest, EachAncestorCountsOnceHoweverManyCopiesAreLoaded)
{
    eSoundGroup* parent = Group(1, 0.5f);
    eSoundGroup* child = Group(2, 0.5f, {parent});
    eSoundGroupInstance* instance = eAudio::GetGroup(child);
    ASSERT_NE(instance, nullptr);
    // The group's own 0.5 times the parent's 0.5.
    EXPECT_FLOAT_EQ(instance->GetVolume(), 0.25f);

    // A second loaded copy of the child (same GUID) shares the instance.
    eSoundGroup* copy = Group(2, 0.5f, {parent});
    EXPECT_EQ(eAudio::GetGroup(copy), instance);
    EXPECT_TRUE(instance->HasCopy(copy));
    // Counting the parent once per loaded copy would give 0.5 * 0.5 * 0.5 = 0.125 here.
    EXPECT_FLOAT_EQ(instance->GetVolume(), 0.25f);

    eAudio::SetGroupReverbLevel(parent, 0.5f);
    instance->m_fReverbLevel = 0.5f;
    // With true the parent's level is multiplied in, 0.5 * 0.5 = 0.25; with false only the
    // instance's own level counts.
    EXPECT_FLOAT_EQ(instance->GetReverbLevel(true), 0.25f);
    EXPECT_FLOAT_EQ(instance->GetReverbLevel(false), 0.5f);
}

TEST_F(SoundGroupTest, InstancesRunOutAtSixtyFourAndAFifthCopyGetsItsOwn)
{
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_NE(eAudio::GetGroup(Group(1000 + i)), nullptr) << i;
    eSoundGroup* extra = Group(2000);
    // With all 64 instances taken the lookup returns null, and the group calls that follow have to
    // accept a group without an instance.
    EXPECT_EQ(eAudio::GetGroup(extra), nullptr);
    EXPECT_EQ(eAudio::GetGroupPlayingSounds(extra), 0);
    eAudio::PauseGroup(extra, 0, false); // nothing to pause, nothing breaks
    eAudio::ResetGroups(true);

    // Starts the second half from fresh tables, so that it does not depend on the 64 groups
    // claimed above.
    ResetTables();
    eSoundGroup* copies[5];
    for (eSoundGroup*& c : copies)
        c = Group(7);
    eSoundGroupInstance* shared = eAudio::GetGroup(copies[0]);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(eAudio::GetGroup(copies[i]), shared) << i;
    // An instance has room for four copies of a group. The fifth claims another instance although
    // its GUID is the same, and a repeated lookup has to find that one again instead of claiming a
    // third.
    eSoundGroupInstance* own = eAudio::GetGroup(copies[4]);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(eAudio::GetGroup(copies[4]), own);
}

TEST_F(SoundGroupTest, AncestryWalksStopThirtyTwoParentsUp)
{
    // chain[0] is the leaf, chain[i] the parent of chain[i - 1].
    std::vector<eSoundGroup*> chain(40);
    // Built from the root down to the leaf, because a parent must exist before it can be handed to
    // its child. chain[39] has no parent.
    for (int i = 39; i >= 0; --i)
        chain[i] = i == 39 ? Group(500 + i) : Group(500 + i, 1.0f, {chain[i + 1]});
    const eSoundGroupInstance* leaf = eAudio::GetGroup(chain[0]);
    ASSERT_NE(leaf, nullptr);
    // chain[32] is exactly 32 parents above the leaf, the last one the walk reaches.
    eAudio::PauseGroup(chain[32], 0, false);
    EXPECT_TRUE(leaf->IsPaused());
    // Without this resume the leaf would still be paused through chain[32], and the next check
    // could not tell whether chain[33] counts.
    eAudio::ResumeGroup(chain[32], 0, false);
    eAudio::PauseGroup(chain[33], 0, false);
    EXPECT_FALSE(leaf->IsPaused()) << "the 33rd ancestor is past the walk";
    // Seen from chain[1] the paused group is 32 parents up, so it is still in reach.
    EXPECT_TRUE(eAudio::GetGroup(chain[1])->IsPaused());

    // A loop made after reading (no cut) still ends.
    eSoundGroup* a = Group(900, 0.5f);
    eSoundGroup* b = Group(901, 1.0f, {a});
    a->m_parents.SetSize(1);
    a->m_parents[0] = b;
    // The walk takes A itself and then 32 parents, which alternate between B and A. A's 0.5
    // therefore counts 1 + 16 = 17 times, and B's 1.0 changes nothing.
    EXPECT_FLOAT_EQ(eAudio::GetGroup(a)->GetVolume(), std::pow(0.5f, 17.0f));
    a->CircularDependencyCheck(a);
    EXPECT_EQ(a->m_parents[0].Get(), b) << "the check cuts links to its target only";
    EXPECT_EQ(b->m_parents[0].Get(), nullptr);
}

TEST_F(SoundGroupTest, AReclaimedInstanceStartsWithoutTheDeadGroupsCopiesAndEmitters)
{
    eSoundGroup* dead = Group(1);
    eSoundGroup* deadCopy = Group(1);
    eSoundGroupInstance* instance = eAudio::GetGroup(dead);
    ASSERT_EQ(eAudio::GetGroup(deadCopy), instance);
    eSound emitter;
    // A single emitter forms a ring with itself. The ring, its index and the counts are set by
    // hand to imitate a group that was playing and paused when it unloaded.
    emitter.m_pGroupPrev = emitter.m_pGroupNext = &emitter;
    emitter.m_nGroupIndex = static_cast<int16_t>(instance - eAudio::s_groups);
    instance->m_pPlaying = &emitter;
    instance->m_nPlayingCount = 1;
    instance->m_nPauseCount = 2;

    // Both copies unload; the stale slots would still match their old values.
    const cHandleT<eSoundGroup> staleCopy(deadCopy);
    // The handle to the copy is taken before the deletes, because its old value is needed
    // afterwards to search the reclaimed instance.
    delete dead;
    delete deadCopy;
    // The factory still lists both deleted objects. Unless they are erased, a later walk over that
    // list would reach freed memory.
    std::erase(m_factory->objects, static_cast<cObject*>(dead));
    std::erase(m_factory->objects, static_cast<cObject*>(deadCopy));

    eSoundGroup* next = Group(2, 0.5f);
    next->m_nPlayingSoundLimit = 1;
    eSoundGroupInstance* claimed = eAudio::GetGroup(next);
    ASSERT_EQ(claimed, instance);
    EXPECT_EQ(claimed->m_pPlaying, nullptr);
    EXPECT_EQ(claimed->m_nPlayingCount, 0);
    EXPECT_EQ(claimed->m_nPauseCount, 0);
    // A slot left over from the dead group would still equal this handle, so the claim has to
    // clear the slots and not rely on their objects being gone.
    EXPECT_FALSE(claimed->HasCopy(staleCopy));
    EXPECT_EQ(claimed->m_copies[0].Get(), next);
    EXPECT_EQ(claimed->m_nPlayingSoundLimit, 1);
    // The emitter outlives its group, so it must be unlinked as well. With its old index it would
    // still count as part of the instance that now belongs to another group.
    EXPECT_EQ(emitter.m_nGroupIndex, -1);
    EXPECT_EQ(emitter.m_pGroupNext, nullptr);
}

TEST_F(SoundGroupTest, PauseAllNestsAndTheLastResumeRestoresAtOnce)
{
    eSoundGroupInstance* g = eAudio::GetGroup(Group(1));
    eAudio::PauseAllSounds();
    eAudio::PauseAllSounds();
    eAudio::ResumeAllSounds();
    EXPECT_TRUE(g->IsPaused());
    EXPECT_EQ(eAudio::s_nAllPausedCount, 1);
    // The fade is started on every instance, claimed or not, so that the checks below show the
    // last resume ending it everywhere without waiting for an update.
    for (eSoundGroupInstance& other : eAudio::s_groups)
        other.m_pauseFader.Set(0.0f, 100, false); // a fade under way
    eAudio::ResumeAllSounds();
    EXPECT_FALSE(g->IsPaused());
    for (const eSoundGroupInstance& other : eAudio::s_groups)
    {
        EXPECT_EQ(other.m_pauseFader.m_fCurrent, 0.0f);
        EXPECT_EQ(other.m_nPauseCount, 0);
    }

    // The count has a floor: resumes at 0 change nothing, and the next pause
    // still pauses; one resume ends it again.
    eAudio::ResumeAllSounds();
    // Without the floor these two calls would take the count to -2, and the next pause would only
    // bring it to -1.
    eAudio::ResumeAllSounds();
    EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
    EXPECT_FALSE(g->IsPaused());
    eAudio::PauseAllSounds();
    EXPECT_EQ(eAudio::s_nAllPausedCount, 1);
    EXPECT_TRUE(g->IsPaused());
    eAudio::ResumeAllSounds();
    EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
    EXPECT_FALSE(g->IsPaused());
}

TEST_F(SoundGroupTest, AFadedPauseCountsInTheUpdateWhereTheFadeEnds)
{
    eSoundGroup* group = Group(1);
    const eSoundGroupInstance* g = eAudio::GetGroup(group);
    // The pause stays pending until the fade has run its 60. Updates of 20 bring it to 20, 40 and
    // 60, so only the third may pause the group.
    eAudio::PauseGroup(group, 60, false);
    EXPECT_FALSE(g->IsPaused());
    eAudio::Update(20, 0, nullptr, nullptr);
    eAudio::Update(20, 0, nullptr, nullptr);
    EXPECT_FALSE(g->IsPaused());
    // After 40 of 60 a fade linear in volume would still stand at about 0.33, so this bound also
    // fixes the steeper shape of the curve.
    EXPECT_LT(g->GetVolume(), 0.1f);
    eAudio::Update(20, 0, nullptr, nullptr);
    EXPECT_TRUE(g->IsPaused());
    EXPECT_EQ(g->m_nPendingPauseCount, 0);
    EXPECT_LT(g->GetVolume(), 1e-9f);

    // A resume before the fade ends cancels the pending pause.
    eAudio::ResetGroups(false);
    eAudio::PauseGroup(group, 60, false);
    eAudio::Update(20, 0, nullptr, nullptr);
    eAudio::ResumeGroup(group, 0, false);
    EXPECT_EQ(g->m_nPendingPauseCount, 0);
    // Four more updates add 80, longer than the whole fade, so a pause that was still pending
    // would have taken effect by now.
    for (int i = 0; i < 4; ++i)
        eAudio::Update(20, 0, nullptr, nullptr);
    EXPECT_FALSE(g->IsPaused());
    EXPECT_FLOAT_EQ(g->GetVolume(), 1.0f);
}

TEST_F(SoundGroupTest, GroupVolumeFadesAndResetGroupsPutsItBackOnlyWhenAsked)
{
    eSoundGroup* group = Group(1);
    const eSoundGroupInstance* g = eAudio::GetGroup(group);
    // With a fade time of 0 the new volume applies at once, without an update in between.
    eAudio::SetGroupVolume(group, 0.5f, 0);
    EXPECT_NEAR(g->GetVolume(), 0.5f, 1e-6f);
    eAudio::ResetGroups(false);
    EXPECT_NEAR(g->GetVolume(), 0.5f, 1e-6f);
    eAudio::ResetGroups(true);
    EXPECT_FLOAT_EQ(g->GetVolume(), 1.0f);
}
} // namespace
