// The game settings: the settings block by version, its damaged forms, the
// buffers and profiles a reset makes, capture-buffer counts, the profile
// listing's subscribers and copies.
#include "core/cListSubscriber.h"
#include "game/save/gcProfile.h"
#include "game/ui/gcListItem.h"
#include "tests/game/save/SettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Notes the items it is told of.
class ItemLog : public cListSubscriber
{
public:
    // The log keeps no list of its own, so the lookups answer with nothing and the setters do
    // nothing. The tests rely on OnAdded alone.
    int GetIndex(void*) const override { return -1; }
    void* GetItem(int) const override { return nullptr; }
    void SetItem(int, void*) override {}
    void AssignCopy(const cBase*) override {}
    void OnAdded(void* item) override
    {
        // An item here is a packed word carried in a pointer, not an object to follow, so its bits
        // are stored for comparison.
        items.push_back(gcListItem::Bits(item));
        cListSubscriber::OnAdded(item);
    }
    std::vector<uint32_t> items;
};

class GameSettingsTest : public SettingsFixture
{
protected:
    // 114688 bytes: the size the tests expect of each capture buffer, and of the work buffer,
    // after a reset.
    static constexpr int kCheckpoint = 16384 + 98304;
};

TEST_F(GameSettingsTest, AVersion9BlockMakesProfilesBuffersAndVariables)
{
    cEnumeration* three = MakeEnumeration("Scores", {"a", "b", "c"});
    cEnumeration* names = MakeEnumeration("Names", {"n"});
    gcStringTable* table = Make<gcStringTable>("Titles");
    GameFiles::Settings s;
    s.profiles = 2;
    s.saveGames = 3;
    s.captureBuffers = 2;
    // Five values are stored for an enumeration of three entries, so the set keeps 1, 2, 3 and the
    // profiles are built from those.
    s.profileFloatSets = {FloatSetOf(three, {1, 2, 3, 4, 5})};
    s.saveGameFloatSets = {FloatSetOf(names, {9})};
    s.profileTables = {{GameFiles::kTableTemplateTypeId, cGUID(0x7AB1E, 1)}};
    // Two entries of the same enumeration in the order 2, 0, so a summary that loses the index or
    // swaps the slots is noticed.
    s.profileSummary.values = {EntryOf(three, 2), EntryOf(three, 0)};
    s.saveGameSummary.values = {EntryOf(names, 0)};
    s.title = {RefOf(table), 7};
    ASSERT_TRUE(ReadSettings(s));

    gcGameSettings& settings = Settings();
    ASSERT_EQ(settings.GetNumProfiles(), 2);
    ASSERT_EQ(settings.GetNumCaptureBuffers(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(settings.GetCaptureBuffer(i)->GetSize(), kCheckpoint);
        EXPECT_FALSE(settings.HasCapture(i));
    }
    // The index one past the last buffer gives null rather than a neighbouring buffer.
    EXPECT_EQ(settings.GetCaptureBuffer(2), nullptr);
    EXPECT_EQ(settings.GetWorkBuffer().GetSize(), kCheckpoint);
    EXPECT_EQ(settings.GetProfileTables().GetSize(), 1);
    EXPECT_EQ(settings.GetProfileSummary(0).Get(), three);
    EXPECT_EQ(settings.GetProfileSummary(0).GetSubHandle().GetIndex(), 2);
    EXPECT_EQ(settings.GetProfileSummary(1).GetSubHandle().GetIndex(), 0);
    EXPECT_EQ(settings.GetSaveGameSummary(0).Get(), names);
    // One save-game summary variable was stored, so the second slot stays empty.
    EXPECT_EQ(settings.GetSaveGameSummary(1).Get(), nullptr);
    EXPECT_EQ(settings.GetSaveTitle().Get(), table);
    EXPECT_EQ(static_cast<uint32_t>(settings.GetSaveTitle().GetSubHandle()), 7u);

    gcProfile* second = settings.GetProfile(1);
    ASSERT_NE(second, nullptr);
    // Names count from 1 while indexes count from 0: slot 1 is Profile2.
    EXPECT_STREQ(second->GetName(), "Profile2");
    EXPECT_STREQ(settings.GetProfile(0)->GetName(), "Profile1");
    EXPECT_EQ(settings.GetProfile(2), nullptr);
    EXPECT_EQ(settings.GetProfile(-1), nullptr);
    EXPECT_EQ(second->GetNumSaveGameHeaders(), 3);
    EXPECT_EQ(second->GetStoredChecksum(), 0u);
    // The set kept the first three stored values; the profile copied them.
    EXPECT_EQ(second->GetVariable(Value(three, 2)), 3.0f);
    // The profile's own arrays cover the profile sets alone, hence one array of three. The
    // save-game value 9 is still found by GetVariable, although it adds no array here.
    ASSERT_EQ(second->GetFloatVariables().GetSize(), 1);
    EXPECT_EQ(second->GetFloatVariables()[0].GetSize(), 3);
    EXPECT_EQ(second->GetVariable(Value(names, 0)), 9.0f) << "a save-game variable";
}

// What each version holds: the capture-buffer count from 8, the save-game
// sets from 5, the title from 6, the tables from 7, the save-game summary
// from 9. A version outside 4 to 9 is passed over and the read fails.
TEST_F(GameSettingsTest, EachVersionReadsItsFields)
{
    cEnumeration* one = MakeEnumeration("One", {"a"});
    gcStringTable* table = Make<gcStringTable>("Titles");
    // The slot counts are left at the fixture's defaults; the 2 profiles expected below come from
    // there.
    GameFiles::Settings s;
    s.captureBuffers = 3;
    s.saveGameFloatSets = {FloatSetOf(one, {2})};
    s.profileTables = {{GameFiles::kTableTemplateTypeId, cGUID(0x7AB1E, 1)}};
    // Both table lists hold the same entry, so a single expected count serves for both.
    s.saveGameTables = s.profileTables;
    s.saveGameSummary.values = {EntryOf(one, 0)};
    s.title = {RefOf(table), 1};
    struct Case
    {
        uint32_t version;
        bool read;
        int captureBuffers, saveGameSets, tables;
        bool title, saveGameSummary;
    };
    // The stored settings ask for 3 capture buffers throughout, yet versions 4 to 7 end with 1,
    // the count used when the block does not carry one. Versions 3 and 10 sit just outside the
    // accepted range and must leave everything empty.
    const Case cases[] = {
        {3, false, 0, 0, 0, false, false}, {4, true, 1, 0, 0, false, false}, {5, true, 1, 1, 0, false, false},
        {6, true, 1, 1, 0, true, false},   {7, true, 1, 1, 1, true, false},  {8, true, 3, 1, 1, true, false},
        {9, true, 3, 1, 1, true, true},    {10, false, 0, 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Each version starts from a fresh game. Otherwise a rejected block would show the fields
        // of the version before it instead of zeros. The settings are fetched again after this for
        // the same reason.
        NewGame();
        s.version = c.version;
        EXPECT_EQ(ReadSettings(s), c.read);
        gcGameSettings& settings = Settings();
        EXPECT_EQ(settings.GetNumProfiles(), c.read ? 2 : 0);
        EXPECT_EQ(settings.GetNumCaptureBuffers(), c.captureBuffers);
        EXPECT_EQ(settings.GetSaveGameFloatSets().GetSize(), c.saveGameSets);
        EXPECT_EQ(settings.GetProfileTables().GetSize(), c.tables);
        EXPECT_EQ(settings.GetSaveGameTables().GetSize(), c.tables);
        // Comparing first and then expecting the flag checks both directions: the title is the
        // table from version 6 on, and is not the table before that.
        EXPECT_EQ(settings.GetSaveTitle().Get() == table, c.title);
        EXPECT_EQ(settings.GetSaveGameSummary(0).Get() == one, c.saveGameSummary);
    }
}

// Damaged blocks are rejected with the settings as they were, or read as
// the format allows: a rejected nested set leaves its slot empty, summary
// variables past two are read and dropped, a negative count is none.
TEST_F(GameSettingsTest, DamagedBlocksAreRejectedOrReadAsAllowed)
{
    cEnumeration* three = MakeEnumeration("Scores", {"a", "b", "c"});
    cEnumeration* other = MakeEnumeration("Other", {"x"});
    GameFiles::Settings good;
    good.profiles = 1;
    good.profileFloatSets = {FloatSetOf(three, {1, 2, 3})};
    // Three entries for two slots. The third, from the other enumeration, must still be read past
    // so that the fields after it line up, but it is not kept.
    good.profileSummary.values = {EntryOf(three, 0), EntryOf(three, 1), EntryOf(other, 0)};
    gcGameSettings& settings = Settings();
    ASSERT_TRUE(ReadSettings(good));
    EXPECT_EQ(settings.GetProfileSummary(1).GetSubHandle().GetIndex(), 1) << "the first two of three";
    gcProfile* profile = nullptr;
    const gcFloatSet* set = nullptr;

    // Each case starts from a copy of the good settings and changes one thing, so a different
    // result can come from that change alone.
    auto with = [&](auto change) {
        GameFiles::Settings s = good;
        change(s);
        return s;
    };
    struct Case
    {
        const char* what;
        GameFiles::Settings stored;
        bool read;
    };
    // Damage inside a nested set, even a value count of 1000, costs that set alone, and the
    // settings still read. A count of the settings block itself that runs past the end, such as 40
    // sets where one is stored, fails the whole read.
    const Case cases[] = {
        {"a nested named-set version 0",
         with([](GameFiles::Settings& s) { s.profileFloatSets[0].namedVersion = 0; }), true},
        {"a nested named-set version 2",
         with([](GameFiles::Settings& s) { s.profileFloatSets[0].namedVersion = 2; }), true},
        {"a nested set version 2", with([](GameFiles::Settings& s) { s.profileFloatSets[0].version = 2; }), true},
        {"a set count past the end", with([](GameFiles::Settings& s) { s.profileFloatSetCount = 40; }), false},
        {"a value count past the end",
         with([](GameFiles::Settings& s) { s.profileFloatSets[0].count = 1000; }), true},
        {"a summary count of 2^31 reads as none",
         with([](GameFiles::Settings& s) {
             // The entries are removed together with the count. INT32_MIN is read as no entries,
             // so entries left in the block would be taken for the fields that follow.
             s.profileSummary.values.clear();
             s.profileSummary.count = INT32_MIN;
         }),
         true},
        {"a summary count past the end", with([](GameFiles::Settings& s) { s.profileSummary.count = 0x7FFFFFFF; }),
         false},
        {"a negative slot count", with([](GameFiles::Settings& s) { s.profiles = -5; }), true},
        // Counts the file names and the listing can hold (profile slots in
        // two digits, 100 listed save games) and a few capture buffers; one
        // more is refused before anything is made.
        {"101 profile slots", with([](GameFiles::Settings& s) { s.profiles = 101; }), false},
        {"101 save-game slots", with([](GameFiles::Settings& s) { s.saveGames = 101; }), false},
        {"2^31 - 1 save-game slots", with([](GameFiles::Settings& s) { s.saveGames = 0x7FFFFFFF; }), false},
        {"17 capture buffers", with([](GameFiles::Settings& s) { s.captureBuffers = 17; }), false},
        {"2^31 - 1 capture buffers", with([](GameFiles::Settings& s) { s.captureBuffers = 0x7FFFFFFF; }), false},
        {"100 profile slots", with([](GameFiles::Settings& s) { s.profiles = 100; }), true},
        {"100 save-game slots", with([](GameFiles::Settings& s) { s.saveGames = 100; }), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The state a rejected read must leave.
        ASSERT_TRUE(ReadSettings(good));
        // Fetched anew in each round, because the cases that read successfully may have replaced
        // the profile and the set.
        profile = settings.GetProfile(0);
        set = settings.GetProfileFloatSets()[0];
        EXPECT_EQ(ReadSettings(c.stored), c.read);
        // The pointers are compared, not just the counts: a rejected read must not have deleted
        // and rebuilt equal objects. That requires everything to be read and checked before the
        // old state is replaced.
        if (!c.read)
        {
            EXPECT_EQ(settings.GetNumProfiles(), 1);
            EXPECT_EQ(settings.GetProfile(0), profile);
            ASSERT_EQ(settings.GetProfileFloatSets().GetSize(), 1);
            EXPECT_EQ(settings.GetProfileFloatSets()[0], set);
            EXPECT_EQ(settings.GetProfileSummary(1).GetSubHandle().GetIndex(), 1);
        }
    }
    // The rejected nested sets left an empty slot and the profile an empty
    // array for it.
    ASSERT_TRUE(ReadSettings(with([](GameFiles::Settings& s) { s.profileFloatSets[0].namedVersion = 2; })));
    ASSERT_EQ(settings.GetProfileFloatSets().GetSize(), 1);
    EXPECT_EQ(settings.GetProfileFloatSets()[0], nullptr);
    ASSERT_EQ(settings.GetProfile(0)->GetFloatVariables().GetSize(), 1);
    EXPECT_EQ(settings.GetProfile(0)->GetFloatVariables()[0].GetSize(), 0);
    // The enumeration itself is intact, but no set carries it any more, so looking up its value
    // gives 0 instead of failing.
    EXPECT_EQ(settings.GetProfile(0)->GetVariable(Value(three, 0)), 0.0f);
    // A summary count of 2^31: no summary variables.
    ASSERT_TRUE(ReadSettings(with([](GameFiles::Settings& s) {
        s.profileSummary.values.clear();
        s.profileSummary.count = INT32_MIN;
    })));
    // The summary from the earlier good read is gone, and the profile count shows that the rest of
    // the block was still applied.
    EXPECT_EQ(settings.GetProfileSummary(0).Get(), nullptr);
    EXPECT_EQ(settings.GetNumProfiles(), 1);

    // Cut anywhere inside the block: rejected, nothing changed.
    ASSERT_TRUE(ReadSettings(good));
    profile = settings.GetProfile(0);
    set = settings.GetProfileFloatSets()[0];
    const std::vector<uint8_t> bytes = Bytes(good);
    // The first 16 bytes are kept in every round, and the loop stops short of the block's last 8.
    // A step of 3 is no multiple of four, so the cuts fall at every offset within a 32-bit word:
    // 16, 19, 22, 25 leave remainders 0, 3, 2, 1.
    for (size_t cut = 16; cut + 8 < bytes.size(); cut += 3)
    {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ReadSettings(shorter, false));
        // Checked after every cut, since a partial read that replaced the profile early would fail
        // only at some of the lengths.
        EXPECT_EQ(settings.GetProfile(0), profile);
        EXPECT_EQ(settings.GetProfileFloatSets()[0], set);
    }
}

// Reset keeps what the buffers and the listing hold; more capture buffers
// keep the old ones with their flags, the new one is sized by the reset.
TEST_F(GameSettingsTest, ResetAndMoreCaptureBuffersKeepWhatIsThere)
{
    GameFiles::Settings s;
    s.captureBuffers = 2;
    ASSERT_TRUE(ReadSettings(s));
    gcGameSettings& settings = Settings();
    (*settings.GetCaptureBuffer(0))[10] = 0xAB;
    (*settings.GetCaptureBuffer(1))[kCheckpoint - 1] = 0xCD;
    // Only the second buffer is flagged, so flags that are shifted, cleared or spread while the
    // array grows would show.
    settings.SetCapture(1, true);
    settings.GetWorkBuffer()[5] = 0x11;
    // Index 99 is the last entry of the listing, which has room for 100; index 100 gives null
    // further down.
    settings.GetListedProfile(99)->m_nNumber = 42;

    settings.SetNumCaptureBuffers(3);
    ASSERT_EQ(settings.GetNumCaptureBuffers(), 3);
    EXPECT_EQ((*settings.GetCaptureBuffer(0))[10], 0xAB);
    EXPECT_EQ((*settings.GetCaptureBuffer(1))[kCheckpoint - 1], 0xCD);
    // The added buffer exists but has no bytes yet. Code that grows the count must run a reset
    // before it writes to the new buffer.
    EXPECT_EQ(settings.GetCaptureBuffer(2)->GetSize(), 0);
    EXPECT_FALSE(settings.HasCapture(0));
    EXPECT_TRUE(settings.HasCapture(1));
    EXPECT_FALSE(settings.HasCapture(2));

    // The first pass sizes the third buffer. The second finds every buffer at full size already
    // and must change nothing, so a reset can be repeated without losing a capture.
    for (int pass = 0; pass < 2; ++pass)
    {
        settings.Reset(GamePool(), false);
        EXPECT_EQ(settings.GetCaptureBuffer(2)->GetSize(), kCheckpoint);
        EXPECT_EQ((*settings.GetCaptureBuffer(0))[10], 0xAB);
        EXPECT_TRUE(settings.HasCapture(1));
        EXPECT_FALSE(settings.HasCapture(2));
        EXPECT_EQ(settings.GetWorkBuffer()[5], 0x11);
        ASSERT_NE(settings.GetListedProfile(99), nullptr);
        EXPECT_EQ(settings.GetListedProfile(99)->m_nNumber, 42);
        EXPECT_EQ(settings.GetListedProfile(100), nullptr);
    }
    // Shrinking drops the second buffer along with its flag, and asking for a capture past the end
    // answers false.
    settings.SetNumCaptureBuffers(1);
    EXPECT_EQ(settings.GetNumCaptureBuffers(), 1);
    EXPECT_FALSE(settings.HasCapture(1));
}

// Slots: fewer slots delete the profiles cut off, more are filled by the
// reset; every profile gets the save-game headers, kept ones keep theirs.
TEST_F(GameSettingsTest, SlotCountsShapeTheProfiles)
{
    gcGameSettings& settings = Settings();
    // Setting the counts makes empty slots only. The reset then creates the profiles, giving each
    // the two headers asked for here.
    settings.SetNumProfiles(3);
    settings.SetNumSaveGames(2);
    EXPECT_EQ(settings.GetProfile(2), nullptr) << "empty until a reset";
    settings.Reset(GamePool(), false);
    ASSERT_NE(settings.GetProfile(2), nullptr);
    EXPECT_STREQ(settings.GetProfile(2)->GetName(), "Profile3");
    EXPECT_EQ(settings.GetProfile(2)->GetNumSaveGameHeaders(), 2);
    // A mark in an existing header. Growing from 2 to 4 headers must move it along unchanged,
    // while the new header at index 3 starts with slot 0.
    settings.GetProfile(0)->GetSaveGameHeaderAt(1)->m_nSlot = 6;
    // Unlike new profile slots, the headers of existing profiles grow at once, without a reset.
    settings.SetNumSaveGames(4);
    EXPECT_EQ(settings.GetProfile(0)->GetNumSaveGameHeaders(), 4);
    EXPECT_EQ(settings.GetProfile(0)->GetSaveGameHeaderAt(1)->m_nSlot, 6);
    EXPECT_EQ(settings.GetProfile(0)->GetSaveGameHeaderAt(3)->m_nSlot, 0);
    // Lowering the count takes effect at once as well, and a negative count is treated as zero.
    settings.SetNumProfiles(1);
    EXPECT_EQ(settings.GetNumProfiles(), 1);
    EXPECT_EQ(settings.GetProfile(1), nullptr);
    settings.SetNumProfiles(-2);
    EXPECT_EQ(settings.GetNumProfiles(), 0);
}

TEST_F(GameSettingsTest, ASubscriberHearsEveryListedProfileInOrder)
{
    gcGameSettings& settings = Settings();
    // The numbers are neither sorted nor equal to their indexes, so the log can match only if the
    // items follow the listing order and carry the profile numbers.
    const int numbers[] = {4, 0, 9};
    for (int i = 0; i < 3; ++i)
        settings.GetListedProfile(i)->m_nNumber = numbers[i];
    settings.SetProfileListing(3, 2);
    EXPECT_EQ(settings.ProfileGetCount(), 3);
    EXPECT_EQ(settings.ProfileGetLastModified(), 2);
    ItemLog log;
    settings.Subscribe(gcGameSettings::kSubscriptionProfiles, &log);
    // Each item is the profile's number plus one: 4, 0, 9 arrive as 5, 1, 10. Profile 0 is
    // therefore told as 1, not as a zero word that would look like a null item.
    EXPECT_EQ(log.items, (std::vector<uint32_t>{5, 1, 10}));
    EXPECT_EQ(settings.GetSubscribers(gcGameSettings::kSubscriptionProfiles), &log);
    // The log is a local object, so it has to leave the ring before the function ends. Otherwise
    // the settings would keep a pointer to a destroyed subscriber.
    cListSubscriber::UnlinkFromRing(settings.GetSubscribers(gcGameSettings::kSubscriptionProfiles), &log);
}

// The quick start loads a listed profile's number, never a listing index:
// the last modified entry's, the first entry's when no time is known, none
// when nothing is listed.
TEST_F(GameSettingsTest, TheQuickStartTakesTheNumberOfAListedProfile)
{
    gcGameSettings& settings = Settings();
    settings.GetListedProfile(0)->m_nNumber = 3;
    settings.GetListedProfile(1)->m_nNumber = 5;
    struct Case
    {
        int listed, lastModified, number;
    };
    // With two listed, -1 and 7 name no listed entry, so the first entry's number 3 is taken;
    // index 1 gives 5. With none listed the answer is -1 even for index 1, although that entry
    // still holds 5 from above.
    for (const Case& c : {Case{2, -1, 3}, Case{2, 1, 5}, Case{2, 7, 3}, Case{0, -1, -1}, Case{0, 1, -1}})
    {
        settings.SetProfileListing(c.listed, c.lastModified);
        EXPECT_EQ(settings.ProfileGetQuickStartNumber(), c.number) << c.listed << " listed, newest " << c.lastModified;
    }
}

// A copy holds its own sets, profiles and buffers and shares the
// subscribers of its source; it visits the sets, tables and strings, never
// the profiles.
TEST_F(GameSettingsTest, CopiesShareTheSubscribersAndVisitTheSets)
{
    cEnumeration* one = MakeEnumeration("One", {"a"});
    gcStringTable* table = Make<gcStringTable>("Titles");
    GameFiles::Settings s;
    s.profiles = 1;
    s.profileFloatSets = {FloatSetOf(one, {4})};
    s.title = {RefOf(table), 1};
    ASSERT_TRUE(ReadSettings(s));
    ItemLog log;
    // Subscribed before the copy is made, since the copy takes over the subscribers its source has
    // at that moment.
    Settings().Subscribe(gcGameSettings::kSubscriptionProfiles, &log);

    auto* copy = static_cast<gcGameSettings*>(Settings().Copy(GamePool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSubscribers(gcGameSettings::kSubscriptionProfiles), &log);
    ASSERT_EQ(copy->GetProfileFloatSets().GetSize(), 1);
    // A different object with the same value shows a deep copy. A shared set would be deleted
    // twice, once with each owner.
    EXPECT_NE(copy->GetProfileFloatSets()[0], Settings().GetProfileFloatSets()[0]);
    EXPECT_EQ(copy->GetProfileFloatSets()[0]->Get(0), 4.0f);
    ASSERT_NE(copy->GetProfile(0), nullptr);
    EXPECT_NE(copy->GetProfile(0), Settings().GetProfile(0));
    // The copy's buffer has its full size straight away, with no reset called on the copy.
    EXPECT_EQ(copy->GetCaptureBuffer(0)->GetSize(), kCheckpoint);

    std::vector<const cBase*> reached;
    // Only the targets are collected, because the test asks what is reached and not through which
    // object or in what order.
    copy->VisitReferences(0, nullptr, [](cBase*, cBase* to, void* user) {
        static_cast<std::vector<const cBase*>*>(user)->push_back(to);
    }, &reached, 0);
    auto has = [&](const cBase* b) { return std::find(reached.begin(), reached.end(), b) != reached.end(); };
    EXPECT_TRUE(has(copy->GetProfileFloatSets()[0]));
    // The enumeration is reached through the copied float set, so the visit has to go on into the
    // sets and not stop at them.
    EXPECT_TRUE(has(one));
    EXPECT_TRUE(has(table));
    EXPECT_FALSE(has(copy->GetProfile(0)));
    // The ring of subscribers is shared, so deleting the copy must leave it linked for the source,
    // which the next line checks.
    delete copy;
    EXPECT_EQ(Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles), &log) << "the source's ring stays";
    cListSubscriber::UnlinkFromRing(Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles), &log);
}

} // namespace
