/*
 * Checks how cBaseArrayT and cBasePtrT own the objects they hold: when an element is deleted,
 * which owner and pool a copy gets, and what reading from a stored block leaves behind. Three
 * small reflected classes serve as subjects, and s_deleted, which cTestItem's destructor raises,
 * tells how many items went. OwningTest creates objects in two pools and works on them in memory;
 * ArrayReadTest builds on it, writes a block with ObjectFileWriter to a temporary file and reads
 * it back through cReadBlock. Objects come from the fixture's pools, so a test must delete them
 * before it ends.
 */
#include "core/cBaseArray.h"

#include "core/cBasePtr.h"
#include "core/cEndian.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cNamed.h"
#include "core/cPassedOver.h"
#include "core/cReadBlock.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"

#include <cstring>
#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Raised by cTestItem's destructor and set to 0 by SetUp; some tests reset it again after
// preparing their objects, so that the count covers just the step under test.
int s_deleted = 0;
int s_nameChanges = 0;

class cTestItem : public cNamed
{
    C_REFLECTED_CLASS(cTestItem, cNamed)
public:
    explicit cTestItem(cBase* owner) : cNamed(owner) {}
    ~cTestItem() override { ++s_deleted; }
    // Copies what cTestItem adds to cNamed. The cast is unchecked, so the source must be a
    // cTestItem; the owner is not copied here.
    void AssignCopy(const cBase* source) override
    {
        cNamed::AssignCopy(source);
        value = static_cast<const cTestItem*>(source)->value;
    }
    void OnNameChanged() override { ++s_nameChanges; }
    int value = 0;
};

// An object that holds an owning array and a pointer, as data classes do.
class cTestShelf : public cNamed
{
    C_REFLECTED_CLASS(cTestShelf, cNamed)
public:
    // Both holders get the shelf as owner and pass it on to the copies they make.
    explicit cTestShelf(cBase* owner) : cNamed(owner), items(this), single(this) {}
    void AssignCopy(const cBase* source) override
    {
        cNamed::AssignCopy(source);
        const cTestShelf* from = static_cast<const cTestShelf*>(source);
        // These assignments clone the objects rather than share them, which keeps two shelves from
        // deleting the same item.
        items = from->items;
        single = from->single;
    }
    cBaseArrayT<cTestItem> items;
    cBasePtrT<cTestItem> single;
};

// A tree whose nodes hold their children through an owning pointer and an
// owning array.
class cTestTree : public cNamed
{
    C_REFLECTED_CLASS(cTestTree, cNamed)
public:
    explicit cTestTree(cBase* owner) : cNamed(owner), child(this), children(this) {}
    void AssignCopy(const cBase* source) override
    {
        cNamed::AssignCopy(source);
        const cTestTree* from = static_cast<const cTestTree*>(source);
        value = from->value;
        // Copying a child runs this method on the copy in turn, so the whole subtree is
        // duplicated.
        child = from->child;
        children = from->children;
    }
    int value = 0;
    cBasePtrT<cTestTree> child;
    cBaseArrayT<cTestTree> children;
};

} // namespace

// Registration makes an id stored in a file lead to the class's New; the ids of the item and the
// shelf are repeated below as kItemId and kShelfId.
C_REFLECTED_TYPE(cTestItem, "Test Item", 0x7E570101, &cTestItem::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestTree, "Test Tree", 0x7E570103, &cTestTree::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestShelf, "Test Shelf", 0x7E570102, &cTestShelf::New, nullptr, nullptr, 0)

namespace
{

class OwningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_deleted = 0;
        s_nameChanges = 0;
    }
    cTestShelf* Shelf(cMemPool& pool) { return static_cast<cTestShelf*>(cTestShelf::New(&pool, nullptr)); }
    cTestItem* Item(cMemPool& pool, cBase* owner, int value)
    {
        cTestItem* item = static_cast<cTestItem*>(cTestItem::New(&pool, owner));
        item->value = value;
        return item;
    }
    cDynamicMemPool poolA{"Owning A", 1 << 16, 0};
    cDynamicMemPool poolB{"Owning B", 1 << 16, 0};
};

TEST_F(OwningTest, NamedIsRegisteredAndCopiesItsName)
{
    const cType* type = cType::GetTypeFromId(2);
    ASSERT_EQ(type, cNamed::Type());
    EXPECT_STREQ(type->GetDisplayName(), "Named");
    EXPECT_EQ(type->GetParent(), cBase::Type());

    cTestItem* a = Item(poolA, nullptr, 1);
    a->SetName("100% crate");
    EXPECT_STREQ(a->GetName(), "100% crate");
    EXPECT_EQ(s_nameChanges, 1);
    char out[36];
    // The cast reaches cBase's overload, which writes the name into a caller's buffer. Its 36
    // bytes fit the longest name GenerateName makes below, 32 + 3 characters and the terminator.
    static_cast<cBase*>(a)->GetName(out);
    EXPECT_STREQ(out, "100% crate");

    cTestShelf* owner = Shelf(poolB);
    cBase* copy = a->Copy(&poolB, owner);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(static_cast<cNamed*>(copy)->GetName(), "100% crate");
    // Source and copy refer to one name record, so copying a name does not make a second one.
    EXPECT_EQ(static_cast<cNamed*>(copy)->GetNameRecord(), a->GetNameRecord());
    EXPECT_EQ(copy->GetOwner(), owner); // the owner is the copy's own, not the source's
    delete copy;
    delete a;
    delete owner;
}

// Trailing digits are dropped, the rest is cut to 32 characters and three digits are added:
// Crate12 becomes Crate plus three digits, eight characters. A null base counts as empty, and
// digits inside, as in a1b2, stay.
TEST_F(OwningTest, GenerateNameDropsTrailingDigits)
{
    cTestItem* item = Item(poolA, nullptr, 0);
    struct Case
    {
        const char* base;
        std::string prefix;
    };
    // Must outlive cases, which holds a pointer into it.
    const std::string longBase(40, 'L');
    const Case cases[] = {{"Crate12", "Crate"}, {"12", ""}, {nullptr, ""}, {"Box", "Box"},
                          {"a1b2", "a1b"}, {longBase.c_str(), std::string(32, 'L')}};
    for (const Case& c : cases)
    {
        item->GenerateName(c.base);
        const std::string name = item->GetName();
        ASSERT_EQ(name.size(), c.prefix.size() + 3) << (c.base ? c.base : "null");
        EXPECT_EQ(name.substr(0, c.prefix.size()), c.prefix);
        for (size_t i = c.prefix.size(); i < name.size(); ++i)
            EXPECT_TRUE(name[i] >= '0' && name[i] <= '9') << name;
    }
    EXPECT_EQ(s_nameChanges, 6);
    delete item;
}

TEST_F(OwningTest, ArrayOwnsItsElements)
{
    cTestShelf* shelf = Shelf(poolA);
    auto& items = shelf->items;
    items.SetSize(3);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(items.GetData()), &poolA);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[i], nullptr);
        items.Set(i, Item(poolA, nullptr, i));
        EXPECT_EQ(items[i]->GetOwner(), shelf); // Set gives the array's owner
    }
    cTestItem* second = items[1];
    items.Set(1, second); // already there: nothing deleted
    EXPECT_EQ(s_deleted, 0);
    EXPECT_EQ(items.Find(second), 1);
    EXPECT_EQ(items.Find(nullptr), -1);

    items.RemoveAt(0);
    EXPECT_EQ(s_deleted, 1);
    ASSERT_EQ(items.GetSize(), 2);
    EXPECT_EQ(items[0], second);
    // A negative index is taken as 0, while one beyond the end is refused, as the insertion at 10
    // into three elements shows.
    EXPECT_TRUE(items.InsertAt(-4, Item(poolA, shelf, 9)));
    EXPECT_EQ(items[0]->value, 9);
    EXPECT_EQ(items[1], second);
    EXPECT_FALSE(items.InsertAt(10, nullptr));

    items.SetSize(5);
    EXPECT_EQ(items.Find(nullptr), 3);
    // The array now holds the items valued 9, 1 and 2 and two empty slots. Cutting it to one
    // deletes 1 and 2, which brings the count from 1 to 3; empty slots add nothing.
    items.SetSize(1);
    EXPECT_EQ(s_deleted, 3);
    items.RemoveAt(0);
    EXPECT_EQ(items.GetSize(), 0);
    EXPECT_EQ(s_deleted, 4);

    items.SetSize(2);
    items.Set(0, Item(poolA, nullptr, 1));
    items.SetSize(0);
    EXPECT_EQ(s_deleted, 5);
    delete shelf;
}

TEST_F(OwningTest, CopiesLandInTheDestinationPoolWithTheDestinationOwner)
{
    cTestShelf* from = Shelf(poolA);
    from->items.SetSize(3);
    from->items.Set(0, Item(poolA, nullptr, 10));
    from->items.Set(2, Item(poolA, nullptr, 30));
    from->items[2]->SetName("third");
    from->single.Set(Item(poolA, from, 5));

    cTestShelf* to = Shelf(poolB);
    to->single.Set(Item(poolB, to, 99));
    // The destination array is empty and its pointer holds item 99, so the two assignments delete
    // one object.
    const int deletedBefore = s_deleted;
    to->items = from->items;
    to->single = from->single;
    EXPECT_EQ(s_deleted, deletedBefore + 1); // the pointer's old object

    ASSERT_EQ(to->items.GetSize(), 3);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(to->items.GetData()), &poolB);
    for (int i : {0, 2})
    {
        EXPECT_NE(to->items[i], from->items[i]);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(to->items[i]), &poolB) << i;
        EXPECT_EQ(to->items[i]->GetOwner(), to) << i;
        EXPECT_EQ(to->items[i]->value, from->items[i]->value);
    }
    EXPECT_EQ(to->items[1], nullptr);
    EXPECT_STREQ(to->items[2]->GetName(), "third");
    ASSERT_NE(to->single.Get(), nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(to->single.Get()), &poolB);
    EXPECT_EQ(to->single->GetOwner(), to);
    EXPECT_EQ(to->single->value, 5);

    // A whole object copied across pools brings its array and pointer along.
    cTestShelf* copy = static_cast<cTestShelf*>(from->Copy(&poolB, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->items[0]->GetOwner(), copy);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->items[0]), &poolB);

    delete copy;
    delete to;
    delete from;
    EXPECT_EQ(poolB.GetAllocator()->GetUsedSize(), 0u);
    EXPECT_EQ(poolA.GetAllocator()->GetUsedSize(), 0u);
}

TEST_F(OwningTest, EmptyPointerKeepsItsOwner)
{
    cTestShelf* shelf = Shelf(poolA);
    EXPECT_EQ(shelf->single.Get(), nullptr);
    // The owner belongs to the pointer, not to the held object, so that an object copied in later
    // can still be given it.
    EXPECT_EQ(shelf->single.GetOwner(), shelf);
    EXPECT_FALSE(shelf->single != nullptr);

    shelf->single.Set(Item(poolA, shelf, 1));
    EXPECT_TRUE(shelf->single != nullptr);
    cTestShelf* empty = Shelf(poolA);
    shelf->single = empty->single; // empty source: the object goes, the owner stays
    EXPECT_EQ(shelf->single.Get(), nullptr);
    EXPECT_EQ(shelf->single.GetOwner(), shelf);
    EXPECT_EQ(s_deleted, 1);
    delete empty;
    delete shelf;
}

// Assigning a part of the held object to its holder (p = p->child,
// a = a[0]->children) copies the part before the old contents go.
TEST_F(OwningTest, AssigningAPartOfTheHeldObjectToItsHolder)
{
    auto node = [this](cBase* owner, int value) {
        cTestTree* t = static_cast<cTestTree*>(cTestTree::New(&poolA, owner));
        t->value = value;
        return t;
    };
    cTestTree* root = node(nullptr, 0);
    cTestTree* a = node(root, 1);
    root->child.Set(a);
    a->child.Set(node(a, 2));
    a->child->child.Set(node(a->child.Get(), 3));
    // The source lies inside node 1, which this assignment deletes. Node 2 with its child 3 has to
    // be cloned first; the clones then hang under the root as 0, 2, 3.
    root->child = root->child->child;
    ASSERT_NE(root->child.Get(), nullptr);
    EXPECT_EQ(root->child->value, 2);
    EXPECT_EQ(root->child->GetOwner(), root);
    ASSERT_NE(root->child->child.Get(), nullptr);
    EXPECT_EQ(root->child->child->value, 3);

    root->children.SetSize(2);
    cTestTree* first = node(root, 10);
    root->children.Set(0, first);
    first->children.SetSize(3);
    for (int i = 0; i < 3; ++i)
        first->children.Set(i, node(first, 20 + i));
    // The source array is a member of first, itself an element of the destination. Freeing the two
    // old slots before the three children are cloned would destroy the source.
    root->children = root->children[0]->children;
    ASSERT_EQ(root->children.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(root->children[i]->value, 20 + i);
        EXPECT_EQ(root->children[i]->GetOwner(), root);
    }
    delete root;
    EXPECT_EQ(poolA.GetAllocator()->GetUsedSize(), 0u);
}

constexpr uint32_t kItemId = 0x7E570101;
constexpr uint32_t kShelfId = 0x7E570102;
// No class here is registered under this id, so a reader cannot create the object.
constexpr uint32_t kUnknownId = 0x7E57FFFF;
// Written right after the block under test, to show where the file position ends up.
constexpr uint32_t kEnd = 0xE0DE0DE0;

// One stored element: its type id and, unless none, a named object's block.
void StoredItem(ObjectFileWriter& w, uint32_t id, const char* name = "")
{
    w.TypeId(id);
    // This id stands for no object and has no block after it.
    if (id == 0xFFFFFFFF)
        return;
    w.BeginBlock(1).Name(name, 0).EndBlock();
}

class ArrayReadTest : public OwningTest
{
protected:
    // The bytes become a block of version 1 in a file that holds kEnd after
    // it; the call reads inside that block.
    template <class F>
    bool ReadInBlock(const std::function<void(ObjectFileWriter&)>& contents, F read)
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        contents(w);
        w.EndBlock().U32(kEnd);
        disc.Write("array.bin", w.Finish());
        cFile file;
        EXPECT_TRUE(file.Open("array.bin"));
        bool ok = false;
        {
            // The block object lives in an inner scope so that it is finished before the file is
            // read on directly.
            cReadBlock block(file, 1, true);
            ok = read(block);
            // Goes to the block's end however much the callback consumed, so a failed read too
            // leaves the file at kEnd.
            block.Skip();
        }
        // Zeroed so that a short read cannot pass for kEnd.
        uint8_t next[4] = {};
        file.ReadBytes(next, 4);
        EXPECT_EQ(cLoadBE32(next), kEnd);
        return ok;
    }
    std::string Names(const cBaseArray& array)
    {
        std::string out;
        for (int i = 0; i < array.GetSize(); ++i)
        {
            // An empty slot shows as a dash and each slot ends in a space, so an empty array gives
            // an empty string.
            out += array[i] ? static_cast<const cNamed*>(array[i])->GetName() : "-";
            out += ' ';
        }
        return out;
    }
    TempDisc disc;
};

TEST_F(ArrayReadTest, ArraysReadTheirElementsFromBlocks)
{
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> contents;
        int before;  // elements already in the array
        bool ok;
        std::string names;
    };
    using Items = std::vector<std::pair<uint32_t, const char*>>;
    // A negative count writes the true number of items; any other value is stored as it stands,
    // even when it disagrees with the items that follow.
    auto stored = [](Items items, int count = -1) {
        return [items, count](ObjectFileWriter& w) {
            w.U32(count < 0 ? static_cast<uint32_t>(items.size()) : static_cast<uint32_t>(count));
            for (const auto& [id, name] : items)
                StoredItem(w, id, name);
        };
    };
    // The names are those in the array after the read. An unknown or unfitting type costs its own
    // slot, not the read: its block is passed over and the next element is still found. A count
    // that the block or the 30-bit count field cannot hold is refused, with old0 and old1 kept.
    const Case cases[] = {
        {"items, none and an unknown type", stored({{kItemId, "a"}, {0xFFFFFFFF, ""}, {kUnknownId, "x"},
                                                   {kItemId, "b"}}),
         0, true, "a - - b "},
        {"all none", stored({{0xFFFFFFFF, ""}, {0xFFFFFFFF, ""}}), 0, true, "- - "},
        {"another type in a typed array", stored({{kShelfId, "s"}, {kItemId, "i"}}), 0, true, "- i "},
        {"count 0 empties", stored({}), 3, true, ""},
        {"fewer stored than held", stored({{kItemId, "n"}}), 3, true, "n "},
        {"count beyond the block", stored({{kItemId, "a"}}, 1000), 2, false, "old0 old1 "},
        {"count beyond the count field", stored({}, 0x40000000), 2, false, "old0 old1 "},
        // A read that fails changes nothing: the array keeps its size and
        // its elements, and the elements made for the read go.
        {"data ends inside the elements", stored({{kItemId, "a"}}, 3), 0, false, ""},
        {"data ends before the elements of a shorter count", stored({}, 1), 3, false, "old0 old1 old2 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cTestShelf* shelf = Shelf(poolA);
        for (int i = 0; i < c.before; ++i)
        {
            cTestItem* item = Item(poolA, shelf, i);
            item->SetName(("old" + std::to_string(i)).c_str());
            ASSERT_TRUE(shelf->items.InsertAt(i, item));
        }
        EXPECT_EQ(ReadInBlock(c.contents, [&](cReadBlock& b) { return b.Read(shelf->items); }), c.ok);
        EXPECT_EQ(Names(shelf->items), c.names);
        for (int i = 0; i < shelf->items.GetSize(); ++i)
            if (shelf->items[i])
            {
                EXPECT_EQ(shelf->items[i]->GetOwner(), shelf);
                EXPECT_EQ(cMemPool::GetPoolFromPtr(shelf->items[i]), &poolA);
                EXPECT_TRUE(shelf->items[i]->IsExactlyA(cTestItem::Type()));
            }
        delete shelf;
    }
}

TEST_F(ArrayReadTest, ElementOfTheSameTypeIsReadInPlace)
{
    cTestShelf* shelf = Shelf(poolA);
    cTestItem* kept = Item(poolA, shelf, 5);
    ASSERT_TRUE(shelf->items.InsertAt(0, kept));
    auto w = [](ObjectFileWriter& w) {
        w.U32(1);
        StoredItem(w, kItemId, "renamed");
    };
    s_deleted = 0;
    EXPECT_TRUE(ReadInBlock(w, [&](cReadBlock& b) { return b.Read(shelf->items); }));
    EXPECT_EQ(shelf->items[0], kept);
    // The stored block has a name but no value, so 5 survives only if the object was not replaced;
    // a new item would have 0.
    EXPECT_EQ(kept->value, 5);
    EXPECT_STREQ(kept->GetName(), "renamed");
    EXPECT_EQ(s_deleted, 0);
    delete shelf;
}

// An element whose own block its reader rejects (here a name block of a
// version the reader does not know) is passed over as the reader convention
// has it: never kept as if it had been read, whether it was made for the slot
// or already there; its slot stays empty and the elements after it are read.
// An element block that does not hold together fails the array's read.
TEST_F(ArrayReadTest, ElementsWhoseBlockIsRejectedAreNotKept)
{
    struct Case
    {
        const char* what;
        uint32_t nameVersion; // of the middle element's name block
        uint32_t endPatch;    // when not 0: the middle element's stored end offset
        bool heldBefore;      // the middle slot already holds an item
        bool ok;
        const char* names;
        int deleted;
    };
    // The one deletion is the item made for the middle slot or, in the third case, item 42 that
    // was already there.
    const Case cases[] = {
        {"a newer name block", 2, 0, false, true, "a - c ", 1},
        {"version 0", 0, 0, false, true, "a - c ", 1},
        {"a newer block over an item in place", 2, 0, true, true, "a - c ", 1},
        // The array's read fails before anything is made for it.
        {"a block that does not hold together", 1, 0x10000, false, false, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cTestShelf* shelf = Shelf(poolA);
        if (c.heldBefore)
        {
            shelf->items.SetSize(2);
            shelf->items.Set(1, Item(poolA, shelf, 42));
        }
        s_deleted = 0;
        // Start's result has to be handed to Finish, which returns the number passed over in
        // between.
        const int putAside = cPassedOver::Start();
        const bool ok = ReadInBlock(
            [&](ObjectFileWriter& w) {
                w.U32(3);
                StoredItem(w, kItemId, "a");
                w.TypeId(kItemId);
                // With endPatch the block header is laid out field by field, with an end offset of
                // 0x10000 that lies far past the few bytes stored; BeginBlock and EndBlock would
                // fill in the right one.
                if (c.endPatch)
                    w.Align4().U32(0).U32(c.endPatch).U32(c.nameVersion).Name("b", 0);
                else
                    w.BeginBlock(c.nameVersion).Name("b", 0).EndBlock();
                StoredItem(w, kItemId, "c");
            },
            [&](cReadBlock& b) { return b.Read(shelf->items); });
        // The rejected element is counted as passed over, so that whoever
        // loads the file can say so.
        EXPECT_EQ(cPassedOver::Finish(putAside), c.ok ? 1 : 0);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(Names(shelf->items), c.names);
        // The 0 in the failing case shows that not even the first element was made, so the blocks
        // are checked before objects are created.
        EXPECT_EQ(s_deleted, c.deleted);
        delete shelf;
    }
}

TEST_F(ArrayReadTest, SkipReadPassesOverAStoredArray)
{
    auto w = [](ObjectFileWriter& w) {
        w.U32(3);
        StoredItem(w, kItemId, "a");
        StoredItem(w, 0xFFFFFFFF);
        StoredItem(w, kShelfId, "b");
        w.U32(0x1234);
    };
    cTestShelf* shelf = Shelf(poolA);
    EXPECT_TRUE(ReadInBlock(w, [&](cReadBlock& b) {
        // The value stored behind the elements is read correctly only if SkipRead consumed the
        // item, the empty slot and the shelf to the byte.
        const bool skipped = shelf->items.SkipRead(b);
        unsigned after = 0;
        b.Read(after);
        EXPECT_EQ(after, 0x1234u);
        return skipped;
    }));
    EXPECT_EQ(shelf->items.GetSize(), 0);

    // Claims five elements but stores one, so the skip runs out of data and reports failure.
    auto cut = [](ObjectFileWriter& w) {
        w.U32(5);
        StoredItem(w, kItemId, "a");
    };
    EXPECT_FALSE(ReadInBlock(cut, [&](cReadBlock& b) { return shelf->items.SkipRead(b); }));
    delete shelf;
}

TEST_F(ArrayReadTest, PointersReadOneObjectAndKeepTheirOwnerWhenEmpty)
{
    struct Case
    {
        const char* what;
        uint32_t id;
        bool held; // an item is in the pointer before
        bool ok;
        const char* name; // null: empty afterwards
        bool inPlace;
    };
    // An unknown type is a successful read and still empties a pointer that held an item; a shelf
    // stored for an item pointer gives an empty one too.
    const Case cases[] = {
        {"into an empty pointer", kItemId, false, true, "one", false},
        {"same type read in place", kItemId, true, true, "one", true},
        {"none empties", 0xFFFFFFFF, true, true, nullptr, false},
        {"unknown type empties", kUnknownId, true, true, nullptr, false},
        {"another type in a typed pointer", kShelfId, false, true, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cTestShelf* shelf = Shelf(poolA);
        cTestItem* before = nullptr;
        if (c.held)
        {
            before = Item(poolA, shelf, 9);
            shelf->single.Set(before);
        }
        auto w = [&c](ObjectFileWriter& w) { StoredItem(w, c.id, "one"); };
        EXPECT_EQ(ReadInBlock(w, [&](cReadBlock& b) { return b.Read(shelf->single); }), c.ok);
        EXPECT_EQ(shelf->single.GetOwner(), shelf);
        if (c.name)
        {
            ASSERT_NE(shelf->single.Get(), nullptr);
            EXPECT_STREQ(shelf->single->GetName(), c.name);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(shelf->single.Get()), &poolA);
            // With nothing held earlier, before is null, so the comparison is false and inPlace
            // has to be false too.
            EXPECT_EQ(shelf->single.Get() == before, c.inPlace);
        }
        else
        {
            EXPECT_EQ(shelf->single.Get(), nullptr);
        }
        delete shelf;
    }
}

} // namespace
