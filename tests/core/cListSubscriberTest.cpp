// List subscribers: the view state kept by Select and the announcements of a
// data source, the ring of subscribers and the stored form.
#include "core/cFile.h"
#include "core/cListSubscriber.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// A data source of numbered items; the subscriber looks rows up in it.
struct Source
{
    // The index in this vector is the row number. The values are plain numbers cast to pointers
    // for the announcements, not addresses of objects.
    std::vector<intptr_t> items;
    // Used by the tests that link subscribers into a ring; null while that ring is empty.
    cListSubscriber* head = nullptr;
};

class TestSubscriber : public cListSubscriber
{
public:
    // Without a source, GetIndex and GetItem would dereference null, so the default suits only
    // tests whose calls look up no row.
    explicit TestSubscriber(Source* source = nullptr) : m_source(source) {}
    int GetIndex(void* item) const override
    {
        const auto& items = m_source->items;
        const auto it = std::find(items.begin(), items.end(), reinterpret_cast<intptr_t>(item));
        // An unknown item gives -1, and an item held twice gives its first row.
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    void* GetItem(int row) const override { return reinterpret_cast<void*>(m_source->items[row]); }
    void SetItem(int, void*) override {}
    void AssignCopy(const cBase* source) override { cListSubscriber::AssignCopy(source); }
    void OnAdded(void* item) override
    {
        // Logged before the base class acts, so calls keeps the order in which the notices
        // arrived.
        calls.push_back(reinterpret_cast<intptr_t>(item));
        cListSubscriber::OnAdded(item);
    }
    void OnCleared() override
    {
        // A clear goes into the same log as the value -1, so no test item may be numbered -1.
        calls.push_back(-1);
        cListSubscriber::OnCleared();
    }
    std::vector<intptr_t> calls;

private:
    // Not owned; the source has to outlive the subscriber.
    Source* m_source;
};

// A subscriber told about count items (numbered 100, 101, ...) showing
// visible rows, with row 0 selected.
struct Filled
{
    Source source;
    // Members are initialised in declaration order, so source must stay declared above sub, which
    // takes its address.
    TestSubscriber sub{&source};
    // The row count is set and the subscriber attached before the first item comes, so each
    // addition meets a ready view. The subscriber is called directly here and joins no ring.
    Filled(int count, int visible)
    {
        sub.SetNumVisible(visible);
        sub.Attach();
        for (int i = 0; i < count; ++i)
            Add(100 + i);
    }
    void Add(intptr_t item)
    {
        source.items.push_back(item);
        sub.OnAdded(reinterpret_cast<void*>(item));
    }
    // Row -1: an item the source never held.
    void Remove(int row)
    {
        if (row < 0)
        {
            // Filling starts at 100 and the tests add few items, so 999 is never among them and
            // GetIndex answers -1 for it.
            sub.OnRemoved(reinterpret_cast<void*>(intptr_t{999}));
            return;
        }
        // If the erase came first, GetIndex would answer -1 and the removal would look like that
        // of an item never held.
        sub.OnRemoved(reinterpret_cast<void*>(source.items[row])); // announced while still there
        source.items.erase(source.items.begin() + row);
    }
    void Expect(int count, int selected, int top) const
    {
        EXPECT_EQ(sub.GetCount(), count);
        EXPECT_EQ(sub.GetSelected(), selected);
        EXPECT_EQ(sub.GetFirstVisible(), top);
    }
};

TEST(cListSubscriber, ConstructedEmptyAndUnlinked)
{
    TestSubscriber sub;
    EXPECT_FALSE(sub.IsAttached());
    EXPECT_FALSE(sub.IsLinked());
    // Both the selection and the first visible row use -1 for none, since 0 is a real row.
    EXPECT_EQ(sub.GetSelected(), -1);
    EXPECT_EQ(sub.GetFirstVisible(), -1);
    EXPECT_EQ(sub.GetCount(), 0);
    EXPECT_EQ(sub.GetNumVisible(), 0);
    EXPECT_FALSE(sub.IsModifiable());
}

TEST(cListSubscriber, SelectClampsAndKeepsTheSelectionInView)
{
    struct Case
    {
        const char* what;
        int count;
        // The row count in force while filling and during the selection of scrollTo; visible
        // replaces it before rows are selected.
        int scrollVisible, scrollTo; // selected first with another row count (-1: not)
        int visible;
        std::vector<int> rows; // then selected in turn
        int selected, top;
    };
    // Scrolling down puts the selected row last in the view: row 7 with five visible gives top 7 -
    // 5 + 1 = 3. Scrolling up puts it first, so going on to row 2 gives top 2.
    const Case cases[] = {
        {"below the view scrolls down", 10, 0, -1, 5, {7}, 7, 3},
        {"then above the view scrolls up", 10, 0, -1, 5, {7, 2}, 2, 2},
        {"inside a full view nothing moves", 10, 0, -1, 5, {4, 2}, 2, 0},
        // Three rows shown at the end, then the widget grows to five: the
        // view from row 7 holds only three items.
        {"view not full: selection becomes the last row", 10, 3, 9, 5, {8}, 8, 4},
        {"negative row selects the first", 10, 0, -1, 5, {-5}, 0, 0},
        {"row past the end selects the last", 10, 0, -1, 5, {99}, 9, 5},
        {"short list", 3, 0, -1, 5, {2}, 2, 0},
        {"empty list", 0, 0, -1, 5, {3}, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Filled f(c.count, c.scrollVisible);
        // In the one case that uses this, row 9 with three visible gives top 7. After growing to
        // five rows, selecting row 8 gives top 8 - 5 + 1 = 4, so rows 4 to 8 fill the view.
        if (c.scrollTo >= 0)
            f.sub.Select(c.scrollTo);
        f.sub.SetNumVisible(c.visible);
        for (int row : c.rows)
            f.sub.Select(row);
        f.Expect(c.count, c.selected, c.top);
    }
}

TEST(cListSubscriber, AdditionsCountAndTheFirstOneSelects)
{
    Filled f(0, 5);
    // Attached and with five visible rows, but still without a selection or a top row until an
    // item comes.
    f.Expect(0, -1, -1);
    f.Add(1);
    f.Expect(1, 0, 0);
    f.sub.Select(0);
    f.Add(2);
    f.Add(3);
    f.Expect(3, 0, 0);
    // An addition moves nothing, wherever the item went.
    f.sub.Select(2);
    // Inserted by hand because Add only appends. The items go from 1, 2, 3 to 4, 1, 2, 3, so the
    // selection stays on row 2 while the item there changes from 3 to 2.
    f.source.items.insert(f.source.items.begin(), 4);
    f.sub.OnAdded(reinterpret_cast<void*>(intptr_t(4)));
    f.Expect(4, 2, 0);
}

TEST(cListSubscriber, RemovalsKeepTheSelectionOnItsRow)
{
    struct Case
    {
        const char* what;
        // The row to remove, where -1 stands for an item the source never held.
        int count, visible, select, remove;
        int count2, selected, top;
    };
    // The top row drops by one only when a row above it goes, or when the list gets too short for
    // it. With row 9 of ten selected the top is 5; removing that row selects row 8, and the top
    // becomes 8 - 5 + 1 = 4.
    const Case cases[] = {
        // Selecting row 7 shows rows 3-7.
        {"above the view: selection and top move up", 10, 5, 7, 1, 9, 6, 2},
        {"inside the view above the selection", 10, 5, 7, 5, 9, 6, 3},
        {"below the selection: nothing moves", 10, 5, 7, 8, 9, 7, 3},
        {"the selected row: same row, next item", 10, 5, 7, 7, 9, 7, 3},
        {"the selected last row: new last row", 10, 5, 9, 9, 9, 8, 4},
        {"the first row while it is selected", 10, 5, 0, 0, 9, 0, 0},
        {"the last remaining item", 1, 5, 0, 0, 0, -1, -1},
        {"an item it does not hold: nothing moves", 10, 5, 7, -1, 10, 7, 3},
        {"an item it does not hold, the view at the top", 10, 5, 0, -1, 10, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Filled f(c.count, c.visible);
        f.sub.Select(c.select);
        f.Remove(c.remove);
        f.Expect(c.count2, c.selected, c.top);
    }
}

TEST(cListSubscriber, DetachClearsOnlyAnAttachedSubscriberAndClearingKeepsItAttached)
{
    Filled f(4, 2);
    // Row 3 with two visible rows moves the top to 2, so the clear has both a selection and a
    // scrolled view to reset.
    f.sub.Select(3);
    f.sub.OnCleared();
    f.Expect(0, -1, -1);
    EXPECT_TRUE(f.sub.IsAttached());

    Filled g(4, 2);
    g.sub.Select(3);
    g.sub.Detach();
    g.Expect(0, -1, -1);
    EXPECT_FALSE(g.sub.IsAttached());
    // The number of visible rows survives the detach; only the count, selection and top row are
    // reset.
    EXPECT_EQ(g.sub.GetNumVisible(), 2);

    // Not attached: Detach leaves the state as it is.
    TestSubscriber loose;
    // An addition is counted and selects row 0 even without Attach, which gives Detach some state
    // to leave alone.
    loose.OnAdded(nullptr);
    loose.Detach();
    EXPECT_EQ(loose.GetCount(), 1);
    EXPECT_EQ(loose.GetSelected(), 0);
}

TEST(cListSubscriber, AssignmentCopiesTheViewStateButNotTheLinks)
{
    Filled f(6, 3);
    f.sub.Select(5);
    // The original is linked first; otherwise the copy being unlinked would prove nothing.
    cListSubscriber::LinkToRing(f.source.head, &f.sub);
    TestSubscriber copy;
    copy.AssignCopy(&f.sub);
    EXPECT_TRUE(copy.IsAttached());
    EXPECT_EQ(copy.GetCount(), 6);
    EXPECT_EQ(copy.GetSelected(), 5);
    // Row 5 with three visible rows gives top 5 - 3 + 1 = 3, and the copy takes that over.
    EXPECT_EQ(copy.GetFirstVisible(), 3);
    EXPECT_EQ(copy.GetNumVisible(), 3);
    EXPECT_FALSE(copy.IsLinked());
}

TEST(cListSubscriber, RingLinksAtTheTailAndUnlinksFromAnyPlace)
{
    cListSubscriber* head = nullptr;
    TestSubscriber a, b, c;
    cListSubscriber::LinkToRing(head, &a);
    EXPECT_EQ(head, &a);
    // A lone subscriber is its own neighbour on both sides, so a ring never ends in null.
    EXPECT_EQ(a.GetNext(), &a);
    EXPECT_EQ(a.GetPrev(), &a);
    cListSubscriber::LinkToRing(head, &b);
    cListSubscriber::LinkToRing(head, &c);
    cListSubscriber::LinkToRing(head, &b); // already linked: stays where it is
    EXPECT_EQ(head, &a);
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(b.GetNext(), &c);
    EXPECT_EQ(c.GetNext(), &a);
    EXPECT_EQ(a.GetPrev(), &c);

    cListSubscriber::UnlinkFromRing(head, &a); // the head moves on
    EXPECT_EQ(head, &b);
    EXPECT_FALSE(a.IsLinked());
    EXPECT_EQ(b.GetPrev(), &c);
    EXPECT_EQ(c.GetNext(), &b);
    // Here a has already left, so the head has to stay on b.
    cListSubscriber::UnlinkFromRing(head, &a); // not linked: nothing
    cListSubscriber::UnlinkFromRing(head, &c);
    EXPECT_EQ(head, &b);
    EXPECT_EQ(b.GetNext(), &b);
    cListSubscriber::UnlinkFromRing(head, &b);
    EXPECT_EQ(head, nullptr);
}

// Leaves the ring during its own notice.
class LeavingSubscriber : public TestSubscriber
{
public:
    // The head is taken by reference because unlinking may have to change the caller's variable.
    explicit LeavingSubscriber(cListSubscriber*& head) : m_head(head) {}
    void OnAdded(void* item) override
    {
        TestSubscriber::OnAdded(item);
        // Leaving happens in the middle of NotifyAdd's walk, which must still reach the
        // subscribers after this one.
        UnlinkFromRing(m_head, this);
    }

private:
    cListSubscriber*& m_head;
};

TEST(cListSubscriber, NotifyingCallsEachSubscriberOnceInRingOrder)
{
    cListSubscriber* head = nullptr;
    cListSubscriber::NotifyAdd(head, nullptr); // empty ring: nothing to call

    TestSubscriber a;
    cListSubscriber::LinkToRing(head, &a);
    cListSubscriber::NotifyAdd(head, reinterpret_cast<void*>(intptr_t(7)));
    EXPECT_EQ(a.calls, std::vector<intptr_t>{7});

    LeavingSubscriber b(head);
    TestSubscriber c;
    cListSubscriber::LinkToRing(head, &b);
    cListSubscriber::LinkToRing(head, &c);
    cListSubscriber::NotifyAdd(head, reinterpret_cast<void*>(intptr_t(8)));
    // The ring shrinks from three to two during the notice, yet c is still called and a is not
    // called a second time.
    EXPECT_EQ(a.calls, (std::vector<intptr_t>{7, 8}));
    EXPECT_EQ(b.calls, std::vector<intptr_t>{8});
    EXPECT_EQ(c.calls, std::vector<intptr_t>{8});
    EXPECT_FALSE(b.IsLinked());

    cListSubscriber::NotifyClear(head);
    EXPECT_EQ(a.calls.back(), -1);
    EXPECT_EQ(c.calls.back(), -1);
    // The clear came after b had left the ring, so its log still holds just the one addition.
    EXPECT_EQ(b.calls.size(), 1u);
}

TEST(cListSubscriber, NotifyRemoveReachesEverySubscriberBeforeTheItemGoes)
{
    Source source;
    TestSubscriber a(&source), b(&source);
    for (TestSubscriber* s : {&a, &b})
    {
        s->SetNumVisible(2);
        s->Attach();
        cListSubscriber::LinkToRing(source.head, s);
    }
    for (intptr_t item : {10, 11, 12})
    {
        source.items.push_back(item);
        cListSubscriber::NotifyAdd(source.head, reinterpret_cast<void*>(item));
    }
    // Only a moves its selection; b stays on row 0, so the removal of row 0 has to adjust each
    // view by itself.
    a.Select(2);
    cListSubscriber::NotifyRemove(source.head, reinterpret_cast<void*>(intptr_t(10)));
    // Erased only after the notice has returned, so each subscriber can still find the item's row.
    // Afterwards a moves from row 2 to 1, while b keeps row 0, which now holds item 11.
    source.items.erase(source.items.begin());
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetSelected(), 1);
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(b.GetSelected(), 0);
}

TEST(cListSubscriber, StoredFormIsAnEmptyBlockOfVersionOne)
{
    TempDisc disc;
    struct Case
    {
        uint32_t version;
        bool ok;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}})
    {
        SCOPED_TRACE(c.version);
        ObjectFileWriter w;
        w.BeginBlock(c.version);
        // The extra word makes the refused blocks non-empty, so the reader has to skip contents it
        // cannot interpret.
        if (c.version != 1)
            w.U32(0xDEADBEEF); // contents of a layout this reader does not know
        w.EndBlock().U32(0x600DF00D);
        disc.Write("sub.bin", w.Finish());
        cFile file;
        ASSERT_TRUE(file.Open("sub.bin"));
        TestSubscriber sub;
        EXPECT_EQ(sub.Read(file, nullptr), c.ok);
        uint8_t next[4] = {};
        // Whether or not the version was accepted, the file must now stand just past the block.
        // The marker's first byte is 0x60 and its last 0x0D, so words are stored with the high
        // byte first.
        ASSERT_EQ(file.ReadBytes(next, 4), 4u);
        EXPECT_EQ(next[0], 0x60);
        EXPECT_EQ(next[3], 0x0D);
    }
}

TEST(cListSubscriber, NameIsTheTypeDisplayName)
{
    TestSubscriber sub;
    // Starts non-empty, so a GetName that wrote nothing would fail the comparison.
    char name[64] = "x";
    sub.GetName(name);
    EXPECT_STREQ(name, "List Subscriber");
    const cType* type = cType::GetTypeFromId(0x187);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, cListSubscriber::Type());
    EXPECT_EQ(type->GetParent(), cBase::Type());
    EXPECT_EQ(type->GetFactory(), nullptr);
}
} // namespace
