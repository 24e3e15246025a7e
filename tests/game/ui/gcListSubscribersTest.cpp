// The list data sources: the items of saved games, listed profiles and
// generic lists, the listings' notifications through the subscriber rings,
// the rings left whatever happens to the profile index, and the sources'
// stored blocks.
#include "game/ui/gcGenericSubscriber.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcProfileSubscriber.h"
#include "game/ui/gcSaveGameSubscriber.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestReferences.h"
#include "tools/objectfile/UIFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

uint32_t Bits(const void* item)
{
    return gcListItem::Bits(item);
}

void* Value(float v)
{
    return gcListItem::FromFloat(v);
}

class ListSourcesTest : public UIInstanceFixture
{
protected:
    gcGameSettings& Settings() { return game->GetGame()->GetSettings(); }
    // Profile slot i made, with saved games listed in the given slots.
    gcProfile* ProfileWithSaves(std::vector<int32_t> slots)
    {
        gcGameSettings& settings = Settings();
        const int slot = settings.GetNumProfiles();
        settings.SetNumProfiles(slot + 1);
        settings.Reset(Pool(), false);
        gcProfile* profile = settings.GetProfile(slot);
        std::vector<gcSaveGameHeader> headers;
        for (int32_t slot : slots)
        {
            gcSaveGameHeader h;
            h.m_nSlot = slot;
            headers.push_back(h);
        }
        profile->SetSaveGameListing(headers, 0);
        return profile;
    }
    void ListProfiles(std::vector<int32_t> numbers)
    {
        for (size_t i = 0; i < numbers.size(); ++i)
            Settings().GetListedProfile(static_cast<int>(i))->m_nNumber = numbers[i];
        Settings().SetProfileListing(static_cast<int>(numbers.size()), 0);
    }
    template <class T>
    std::unique_ptr<T> Make()
    {
        return std::unique_ptr<T>(static_cast<T*>(T::New(Pool(), nullptr)));
    }
    // A generic source of n slots read from its block.
    std::unique_ptr<gcGenericSubscriber> Generic(int32_t slots)
    {
        auto source = Make<gcGenericSubscriber>();
        UIFiles::ListSource s;
        s.slots = slots;
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, s); });
        EXPECT_TRUE(source->Read(*file, Pool()));
        return source;
    }
    static std::vector<float> Values(const gcGenericSubscriber& g)
    {
        std::vector<float> v;
        for (int i = 0; i < g.GetCount(); ++i)
            v.push_back(gcListItem::ToFloat(g.GetItem(i)));
        return v;
    }
};

// A profile whose listing found saved games in slots 0, 3 and 7 gives the
// items 1, 4 and 8; the item 8 stands at row 2. An empty profile index
// lists profile 0.
TEST_F(ListSourcesTest, SavedGamesGiveTheirSlotsPlusOne)
{
    ProfileWithSaves({0, 3, 7});
    ProfileWithSaves({5});
    auto source = Make<gcSaveGameSubscriber>();
    source->SetNumVisible(4);
    source->Attach();
    EXPECT_EQ(source->GetCount(), 3);
    EXPECT_EQ(source->GetSelected(), 0);
    EXPECT_EQ(Bits(source->GetItem(0)), 1u);
    EXPECT_EQ(Bits(source->GetItem(1)), 4u);
    EXPECT_EQ(Bits(source->GetItem(2)), 8u);
    EXPECT_EQ(source->GetItem(3), nullptr);
    EXPECT_EQ(source->GetItem(-1), nullptr);
    EXPECT_EQ(source->GetIndex(gcListItem::FromBits(8)), 2);
    EXPECT_EQ(source->GetIndex(gcListItem::FromBits(2)), -1);
    EXPECT_EQ(source->GetIndex(nullptr), -1);

    // The index names profile 1: answers come from it at once.
    source->GetProfileIndex().SetValue(RefBuild::Constant(Pool(), 1.9f));
    EXPECT_EQ(Bits(source->GetItem(0)), 6u) << "1.9 truncates to profile 1";
    source->Detach();
    EXPECT_EQ(source->GetCount(), 0);
    EXPECT_EQ(source->GetSelected(), -1);
    EXPECT_EQ(source->GetFirstVisible(), -1);

    // No profile at the index: nothing listed, attach only sets the flag.
    static_cast<cTestConstantValue*>(source->GetProfileIndex().GetValue())->value = 5.0f;
    source->Attach();
    EXPECT_TRUE(source->IsAttached());
    EXPECT_EQ(source->GetCount(), 0);
    EXPECT_EQ(source->GetItem(0), nullptr);
    EXPECT_EQ(source->GetIndex(gcListItem::FromBits(1)), -1);
    source->Detach();
}

// Listed profiles 0 and 2: row 1 gives the item 3, whose row is 2 (the
// profile number). A new listing clears the subscribers and adds each
// listed profile again.
TEST_F(ListSourcesTest, ProfilesGiveTheirNumbersPlusOne)
{
    ListProfiles({0, 2});
    auto source = Make<gcProfileSubscriber>();
    source->Attach();
    EXPECT_EQ(source->GetCount(), 2);
    EXPECT_EQ(Bits(source->GetItem(1)), 3u);
    EXPECT_EQ(source->GetIndex(source->GetItem(1)), 2);
    EXPECT_EQ(source->GetItem(2), nullptr);
    EXPECT_EQ(source->GetIndex(nullptr), -1);

    ListProfiles({4, 5, 6});
    EXPECT_EQ(source->GetCount(), 3) << "the completed listing reached the subscriber";
    EXPECT_EQ(Bits(source->GetItem(2)), 7u);
    source->Detach();
    EXPECT_EQ(Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles), nullptr);
    ListProfiles({1});
    EXPECT_EQ(source->GetCount(), 0) << "a detached source hears nothing";
}

// A generic source with slots: a full source ignores adds, removal moves
// the later values down, set changes a slot; without slots rows are
// numbers and set does nothing.
TEST_F(ListSourcesTest, GenericSourcesFillTheirSlotsOrCountRows)
{
    auto three = Generic(3);
    for (float v : {5.0f, 7.0f, 9.0f, 11.0f})
        three->OnAdded(Value(v));
    EXPECT_EQ(three->GetCount(), 3) << "the fourth add is ignored";
    EXPECT_EQ(three->GetItem(3), nullptr);
    EXPECT_EQ(Values(*three), (std::vector<float>{5.0f, 7.0f, 9.0f}));

    struct Removal
    {
        float removed;
        std::vector<float> left;
    };
    for (const Removal& r : {Removal{7.0f, {5.0f, 9.0f}}, Removal{9.0f, {5.0f, 7.0f}}, Removal{5.0f, {7.0f, 9.0f}}})
    {
        SCOPED_TRACE(r.removed);
        auto g = Generic(3);
        for (float v : {5.0f, 7.0f, 9.0f})
            g->OnAdded(Value(v));
        g->OnRemoved(Value(r.removed));
        EXPECT_EQ(Values(*g), r.left);
    }

    three->SetItem(1, Value(-2.0f));
    EXPECT_EQ(gcListItem::ToFloat(three->GetItem(1)), -2.0f);
    three->SetItem(3, Value(1.0f));
    three->SetItem(-1, Value(1.0f));
    EXPECT_EQ(three->GetCount(), 3);
    EXPECT_TRUE(three->IsModifiable());

    auto bare = Generic(0);
    for (int i = 0; i < 3; ++i)
        bare->OnAdded(nullptr);
    EXPECT_EQ(Bits(bare->GetItem(0)), 1u);
    EXPECT_EQ(Bits(bare->GetItem(1)), 2u);
    EXPECT_EQ(Bits(bare->GetItem(2)), 3u);
    EXPECT_EQ(bare->GetItem(-1), nullptr);
    EXPECT_EQ(bare->GetIndex(gcListItem::FromBits(3)), 2);
    EXPECT_EQ(bare->GetIndex(nullptr), -1);
    bare->SetItem(0, Value(4.0f));
    EXPECT_EQ(Bits(bare->GetItem(0)), 1u) << "no slots to set";
}

// Values compare as floats: +0.0 finds -0.0, a NaN is never found. A slot
// holding 0.0 gives the token 0, the float's bits (the list box tells a
// selected row apart from none on its own).
TEST_F(ListSourcesTest, GenericIndicesCompareFloats)
{
    auto g = Generic(4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {-0.0f, nan, 3.0f})
        g->OnAdded(Value(v));
    EXPECT_EQ(g->GetIndex(Value(0.0f)), 0);
    EXPECT_EQ(g->GetIndex(Value(nan)), -1);
    EXPECT_EQ(g->GetIndex(Value(3.0f)), 2);
    EXPECT_EQ(g->GetIndex(Value(4.0f)), -1);

    // A script setting the count to 3 clears the source and adds 0, 1, 2.
    auto five = Generic(5);
    five->OnAdded(Value(8.0f));
    five->OnCleared();
    for (int i = 0; i < 3; ++i)
        five->OnAdded(Value(static_cast<float>(i)));
    EXPECT_EQ(Values(*five), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(five->GetItem(0), nullptr) << "0.0's bits are 0";
}

// Reading resizes the slots, keeping the values that existed; 0 or less
// removes them. Another version, a failing base block and a count above
// the limit are refused with the file at the block's end. The accepted
// blocks are seeds of the widgets' fuzz target.
TEST_F(ListSourcesTest, SourcesReadTheirBlocks)
{
    auto g = Generic(2);
    g->OnAdded(Value(4.0f));
    g->OnAdded(Value(6.0f));
    struct Case
    {
        const char* name;
        UIFiles::ListSource s;
        bool ok;
        int slots;
    };
    auto generic = [](int32_t slots, uint32_t version = 2, uint32_t base = 1) {
        UIFiles::ListSource s;
        s.slots = slots;
        s.version = version;
        s.baseVersion = base;
        return s;
    };
    const Case cases[] = {
        {"grow", generic(4), true, 4},
        {"shrink", generic(1), true, 1},
        {"none", generic(0), true, 0},
        {"negative", generic(-3), true, 0},
        {"version 1", generic(4, 1), false, 2},
        {"base version 2", generic(4, 2, 2), false, 2},
        {"too many slots", generic(std::numeric_limits<int32_t>::max()), false, 2},
        {"one past the limit", generic(gcGenericSubscriber::kMaxSlots + 1), false, 2},
        {"at the limit", generic(gcGenericSubscriber::kMaxSlots), true, gcGenericSubscriber::kMaxSlots},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto copy = Make<gcGenericSubscriber>();
        copy->AssignCopy(g.get());
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, c.s); });
        EXPECT_EQ(copy->Read(*file, Pool()), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(copy->GetNumSlots(), c.slots);
        if (c.slots >= 2)
        {
            EXPECT_EQ(copy->GetValue(0), 4.0f) << "existing values stay";
            EXPECT_EQ(copy->GetValue(1), 6.0f);
        }
        if (c.slots > 2)
        {
            EXPECT_EQ(copy->GetValue(2), 0.0f);
        }
    }

    // Saved games: versions 1 and 2 (the profile index from 2); profiles:
    // version 1.
    auto saveGames = [](uint32_t version, float index) {
        UIFiles::ListSource s;
        s.typeId = UIFiles::kSaveGameSubscriberTypeId;
        s.version = version;
        s.profileIndex = [index](ObjectFileWriter& w) { ValueWriter::NumberNode(w, index); };
        return s;
    };
    UIFiles::ListSource profiles;
    profiles.typeId = UIFiles::kProfileSubscriberTypeId;
    profiles.version = 1;
    {
        auto s = Make<gcSaveGameSubscriber>();
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, saveGames(2, 1.0f)); });
        EXPECT_TRUE(s->Read(*file, Pool()));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(s->GetProfileIndex().Evaluate(), 1.0f);
        auto copy = Make<gcSaveGameSubscriber>();
        copy->AssignCopy(s.get());
        EXPECT_EQ(copy->GetProfileIndex().Evaluate(), 1.0f) << "the copy has its own index";
        EXPECT_NE(copy->GetProfileIndex().GetValue(), s->GetProfileIndex().GetValue());
        for (uint32_t version : {1u, 3u})
        {
            auto other = Make<gcSaveGameSubscriber>();
            auto f = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, saveGames(version, 1.0f)); });
            EXPECT_EQ(other->Read(*f, Pool()), version == 1) << version;
            EXPECT_EQ(ReadMarker(*f), kMarker);
            EXPECT_EQ(other->GetProfileIndex().GetValue(), nullptr);
        }
        auto p = Make<gcProfileSubscriber>();
        auto f = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, profiles); });
        EXPECT_TRUE(p->Read(*f, Pool()));
        EXPECT_EQ(ReadMarker(*f), kMarker);
        profiles.version = 2;
        auto f2 = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, profiles); });
        EXPECT_FALSE(p->Read(*f2, Pool()));
        EXPECT_EQ(ReadMarker(*f2), kMarker);
        profiles.version = 1;
    }
}

// A source detaches from the ring it joined whatever its profile index
// names by then; one destroyed while attached leaves its ring; a second
// attach links it once.
TEST_F(ListSourcesTest, SourcesLeaveTheRingTheyJoined)
{
    gcProfile* first = ProfileWithSaves({1, 2});
    gcProfile* second = ProfileWithSaves({3});
    auto a = Make<gcSaveGameSubscriber>();
    auto b = Make<gcSaveGameSubscriber>();
    auto* index = RefBuild::Constant(Pool(), 0.0f);
    a->GetProfileIndex().SetValue(index);
    a->Attach();
    b->Attach();
    cListSubscriber*& ring = first->GetSubscribers(gcProfile::kSubscriptionSaveGames);
    EXPECT_EQ(ring, a.get());
    index->value = 1.0f;
    a->Detach();
    EXPECT_EQ(ring, b.get()) << "left the first profile's ring";
    EXPECT_EQ(b->GetNext(), b.get());
    EXPECT_EQ(b->GetPrev(), b.get());
    EXPECT_EQ(second->GetSubscribers(gcProfile::kSubscriptionSaveGames), nullptr);
    EXPECT_FALSE(a->IsLinked());

    // A second attach links once and replays nothing more.
    b->Attach();
    EXPECT_EQ(b->GetCount(), 2);
    EXPECT_EQ(b->GetNext(), b.get());

    // Destroyed while attached: the ring forgets it.
    {
        auto c = Make<gcSaveGameSubscriber>();
        c->Attach();
        EXPECT_EQ(b->GetNext(), c.get());
    }
    EXPECT_EQ(b->GetNext(), b.get());
    EXPECT_EQ(b->GetPrev(), b.get());
    first->SetSaveGameListing({}, 0);
    EXPECT_EQ(b->GetCount(), 0) << "the ring still works";
    {
        auto p = Make<gcProfileSubscriber>();
        p->Attach();
        EXPECT_EQ(Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles), p.get());
    }
    EXPECT_EQ(Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles), nullptr);
    b->Detach();
    EXPECT_EQ(ring, nullptr);
}

// The sources register with their ids and display names.
TEST_F(ListSourcesTest, SourcesAreListSubscribers)
{
    EXPECT_EQ(cType::GetTypeFromId(0x1B5), gcSaveGameSubscriber::Type());
    EXPECT_EQ(cType::GetTypeFromId(0x1EF), gcProfileSubscriber::Type());
    EXPECT_EQ(cType::GetTypeFromId(0x203), gcGenericSubscriber::Type());
    char name[64];
    Make<gcProfileSubscriber>()->GetName(name);
    EXPECT_STREQ(name, "Profiles Subscriber");
    EXPECT_TRUE(gcGenericSubscriber::Type()->IsDerivedFrom(cListSubscriber::Type()));
}

} // namespace
