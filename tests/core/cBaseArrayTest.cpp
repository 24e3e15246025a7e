#include "core/cBaseArray.h"

#include "core/cBasePtr.h"
#include "core/cMemPool.h"
#include "core/cNamed.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

int s_deleted = 0;
int s_nameChanges = 0;

class cTestItem : public cNamed
{
    C_REFLECTED_CLASS(cTestItem, cNamed)
public:
    explicit cTestItem(cBase* owner) : cNamed(owner) {}
    ~cTestItem() override { ++s_deleted; }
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
    explicit cTestShelf(cBase* owner) : cNamed(owner), items(this), single(this) {}
    void AssignCopy(const cBase* source) override
    {
        cNamed::AssignCopy(source);
        const cTestShelf* from = static_cast<const cTestShelf*>(source);
        items = from->items;
        single = from->single;
    }
    cBaseArrayT<cTestItem> items;
    cBasePtrT<cTestItem> single;
};

} // namespace

C_REFLECTED_TYPE(cTestItem, "Test Item", 0x7E570101, &cTestItem::New, nullptr, nullptr, 0)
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
    static_cast<cBase*>(a)->GetName(out);
    EXPECT_STREQ(out, "100% crate");

    cTestShelf* owner = Shelf(poolB);
    cBase* copy = a->Copy(&poolB, owner);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(static_cast<cNamed*>(copy)->GetName(), "100% crate");
    EXPECT_EQ(static_cast<cNamed*>(copy)->GetNameRecord(), a->GetNameRecord());
    EXPECT_EQ(copy->GetOwner(), owner); // the owner is the copy's own, not the source's
    delete copy;
    delete a;
    delete owner;
}

TEST_F(OwningTest, GenerateNameDropsTrailingDigits)
{
    cTestItem* item = Item(poolA, nullptr, 0);
    struct Case
    {
        const char* base;
        std::string prefix;
    };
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
    EXPECT_TRUE(items.InsertAt(-4, Item(poolA, shelf, 9)));
    EXPECT_EQ(items[0]->value, 9);
    EXPECT_EQ(items[1], second);
    EXPECT_FALSE(items.InsertAt(10, nullptr));

    items.SetSize(5);
    EXPECT_EQ(items.Find(nullptr), 3);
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

} // namespace
