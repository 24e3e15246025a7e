/*
 * Checks the type registry and the object services built on it. The registry tests each fill a
 * private cTypeRegistry, so small ids such as 1 or 10 can't clash with those of the process. The
 * later tests use three small classes that the macros enter in the process registry, and go from a
 * type to its factory, then to copies, owner chains and reference visits. Objects made through a
 * factory or Copy live in the pool passed in and are deleted before that pool goes out of scope.
 */
#include "core/cBase.h"
#include "core/cType.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Test classes register in the process registry under ids of their own.
constexpr unsigned kAnimalId = 0x7E570001;
// The ids must differ, since registering a taken id hands back the first record instead of a new
// one.
constexpr unsigned kDogId = 0x7E570002;
constexpr unsigned kKennelId = 0x7E570003;

// Abstract through Legs(), so it is registered with a null factory and serves as a parent type
// only.
class cTestAnimal : public cBase
{
    C_REFLECTED_CLASS(cTestAnimal, cBase)
public:
    explicit cTestAnimal(cBase* owner) : cBase(owner) {}
    virtual int Legs() const = 0;
    // Each level copies its own fields after calling its parent. The cast is unchecked, so source
    // must be of this class or derived from it.
    void AssignCopy(const cBase* source) override
    {
        cBase::AssignCopy(source);
        name = static_cast<const cTestAnimal*>(source)->name;
    }
    int name = 0;
};

class cTestDog : public cTestAnimal
{
    C_REFLECTED_CLASS(cTestDog, cTestAnimal)
public:
    explicit cTestDog(cBase* owner) : cTestAnimal(owner) {}
    int Legs() const override { return 4; }
    void AssignCopy(const cBase* source) override
    {
        cTestAnimal::AssignCopy(source);
        tricks = static_cast<const cTestDog*>(source)->tricks;
    }
    int tricks = 0;
};

// Owns a list of animals and visits them.
class cTestKennel : public cBase
{
    C_REFLECTED_CLASS(cTestKennel, cBase)
public:
    explicit cTestKennel(cBase* owner) : cBase(owner) {}
    void AssignCopy(const cBase* source) override { cBase::AssignCopy(source); }
    // The base call reports the edge from the caller to this kennel. Each animal is then visited
    // with the kennel as its origin, so the edges come out parent first.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override
    {
        cBase::VisitReferences(mark, from, callback, user, pass);
        for (cBase* a : animals)
            a->VisitReferences(mark, this, callback, user, pass);
    }
    // Plain pointers: the vector does not delete what they point to, and giving an animal this
    // kennel as owner does not add it here.
    std::vector<cBase*> animals;
};
} // namespace

// The dog below passes no directory, extension or flags and so takes "Animals", "ani" and 5 from
// this entry.
C_REFLECTED_TYPE(cTestAnimal, "Test Animal", kAnimalId, nullptr, "Animals", "ani", 5)
C_REFLECTED_TYPE(cTestDog, "Test Dog", kDogId, &cTestDog::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestKennel, "Test Kennel", kKennelId, &cTestKennel::New, nullptr, nullptr, 0)

namespace
{
struct TestPool
{
    cDynamicMemPool pool{"Type Test", 64 * 1024, 0};
};
} // namespace

TEST(cTypeRegistry, ChildInheritsFlagsDirectoryAndExtensionWhereNotGiven)
{
    auto registry = std::make_unique<cTypeRegistry>();
    const cType* root = registry->Register("cRoot", "Root", 1, nullptr, nullptr, nullptr, nullptr, 0);
    const cType* file = registry->Register("cFile", "File", 10, root, nullptr, "Files", "fil", 5);
    struct Case
    {
        const char* dir;
        const char* ext;
        unsigned flags;
        const char* wantDir;
        const char* wantExt;
        unsigned wantFlags;
    };
    // Null strings and zero flags mean "inherit". Flags that are given replace the parent's
    // instead of being merged: 0x80 under a parent with 5 gives 0x80, not 0x85, so the child is
    // not external.
    const Case cases[] = {
        {nullptr, nullptr, 0, "Files", "fil", 5},
        {"Own", nullptr, 0, "Own", "fil", 5},
        {nullptr, "own", 0x80, "Files", "own", 0x80},
        {"A", "b", 0x1, "A", "b", 0x1},
    };
    // Each row needs a fresh id, or Register would return the first row's record. The repeated
    // class name does no harm.
    unsigned id = 100;
    for (const Case& c : cases)
    {
        const cType* t = registry->Register("cChild", "Child", id++, file, nullptr, c.dir, c.ext, c.flags);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->GetDataDirectory(), c.wantDir);
        EXPECT_STREQ(t->GetFileExtension(), c.wantExt);
        EXPECT_EQ(t->GetFlags(), c.wantFlags);
        EXPECT_EQ(t->IsExternal(), (c.wantFlags & 1) != 0);
        EXPECT_EQ(t->GetParent(), file);
    }
    // Nothing to inherit from the root.
    EXPECT_EQ(root->GetDataDirectory(), nullptr);
    EXPECT_EQ(root->GetFlags(), 0u);
}

TEST(cTypeRegistry, ReRegistrationReturnsTheFirstRecordAndTheCountStays)
{
    auto registry = std::make_unique<cTypeRegistry>();
    const cType* root = registry->Register("cRoot", "Root", 1, nullptr, nullptr, nullptr, nullptr, 0);
    // The top bit is set, so a signed comparison would sort this id below 7 and could mislead the
    // lookup.
    const cType* a = registry->Register("cA", "A", 0x80000000u, root, nullptr, "Dir", "ext", 4);
    registry->Register("cB", "B", 7, root, nullptr, nullptr, nullptr, 0);
    const int count = registry->GetCount();
    // Name, parent, strings and flags all differ here; none of them may reach the record already
    // stored.
    const cType* again = registry->Register("cOther", "Other", 0x80000000u, nullptr, nullptr, "X", "y", 1);
    EXPECT_EQ(again, a);
    EXPECT_EQ(registry->GetCount(), count);
    EXPECT_STREQ(again->GetClassName(), "cA");
    EXPECT_STREQ(again->GetDataDirectory(), "Dir");
    EXPECT_EQ(again->GetFlags(), 4u);
    // Lookups are by unsigned id.
    EXPECT_EQ(registry->Find(0x80000000u), a);
    EXPECT_EQ(registry->Find(7)->GetTypeId(), 7u);
    EXPECT_EQ(registry->Find(8), nullptr);
}

TEST(cTypeRegistry, TheEightHundredAndFirstRegistrationIsNull)
{
    auto registry = std::make_unique<cTypeRegistry>();
    // The root takes one slot, so the loop from 1 adds kMaxTypes - 1 more and fills the registry
    // exactly.
    const cType* root = registry->Register("cRoot", "Root", 1, nullptr, nullptr, nullptr, nullptr, 0);
    // Ids in a scrambled order, so that lookups rely on the sort.
    for (unsigned i = 1; i < cType::kMaxTypes; ++i)
        ASSERT_NE(registry->Register("cT", "T", 2 + (i * 7919u) % 5000u, root, nullptr, nullptr, nullptr, 0), nullptr)
            << i;
    EXPECT_EQ(registry->GetCount(), cType::kMaxTypes);
    EXPECT_EQ(registry->Register("cMore", "More", 99999, root, nullptr, nullptr, nullptr, 0), nullptr);
    // The capacity check comes before the duplicate check, so the rule that a known id returns its
    // record holds only while there is room.
    EXPECT_EQ(registry->Register("cRoot", "Root", 1, nullptr, nullptr, nullptr, nullptr, 0), nullptr)
        << "once full, even a registered id answers null";
    EXPECT_EQ(registry->GetCount(), cType::kMaxTypes);
    for (unsigned i = 1; i < cType::kMaxTypes; ++i)
    {
        // Same formula as at registration: i = 1 gives 2921 and i = 2 gives 840. 7919 shares no
        // factor with 5000, so the ids don't repeat in this range, and they stay within 2 to 5001,
        // clear of the root's 1.
        const unsigned id = 2 + (i * 7919u) % 5000u;
        ASSERT_NE(registry->Find(id), nullptr) << id;
        ASSERT_EQ(registry->Find(id)->GetTypeId(), id);
    }
}

TEST(cTypeRegistry, ChildrenRingInRegistrationOrder)
{
    auto registry = std::make_unique<cTypeRegistry>();
    const cType* root = registry->Register("cRoot", "Root", 1, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(root->GetFirstChild(), nullptr);
    // A type without siblings is a ring of one, linked to itself both ways, whereas a missing
    // child is null.
    EXPECT_EQ(root->GetNextSibling(), root);
    EXPECT_EQ(root->GetPrevSibling(), root);
    // Deliberately out of numeric order, so a ring that followed the sorted ids would start with 3
    // and fail.
    const unsigned ids[] = {50, 3, 900, 12};
    for (unsigned id : ids)
        registry->Register("cChild", "Child", id, root, nullptr, nullptr, nullptr, 0);
    // Goes under type 3 and must not show up in the root's ring.
    registry->Register("cGrandChild", "Grand", 77, registry->Find(3), nullptr, nullptr, nullptr, 0);

    const cType* first = root->GetFirstChild();
    ASSERT_NE(first, nullptr);
    const cType* t = first;
    for (unsigned id : ids)
    {
        EXPECT_EQ(t->GetTypeId(), id);
        EXPECT_EQ(t->GetNextSibling()->GetPrevSibling(), t);
        t = t->GetNextSibling();
    }
    EXPECT_EQ(t, first) << "the ring closes after the last child";
    // Stepping back from the first child reaches the last one registered.
    EXPECT_EQ(first->GetPrevSibling()->GetTypeId(), 12u);
    EXPECT_EQ(registry->Find(3)->GetFirstChild()->GetTypeId(), 77u);
}

TEST(cType, DerivationTests)
{
    const cType* animal = cTestAnimal::Type();
    const cType* dog = cTestDog::Type();
    ASSERT_NE(dog, nullptr);
    // A type counts as derived from itself; a null type gives false.
    EXPECT_TRUE(dog->IsDerivedFrom(dog));
    EXPECT_TRUE(dog->IsDerivedFrom(animal));
    EXPECT_TRUE(dog->IsDerivedFrom(cBase::Type()));
    EXPECT_FALSE(animal->IsDerivedFrom(dog));
    EXPECT_FALSE(dog->IsDerivedFrom(nullptr));
    EXPECT_FALSE(dog->IsDerivedFrom(cTestKennel::Type()));
    // The macro registered the classes with their arguments, parents first.
    EXPECT_EQ(cType::GetTypeFromId(kDogId), dog);
    EXPECT_STREQ(dog->GetClassName(), "cTestDog");
    EXPECT_STREQ(dog->GetDisplayName(), "Test Dog");
    EXPECT_STREQ(dog->GetDataDirectory(), "Animals");
    EXPECT_EQ(dog->GetFlags(), 5u);
    EXPECT_EQ(animal->GetFactory(), nullptr);
    EXPECT_EQ(cTestAnimal::New(nullptr, nullptr), nullptr) << "abstract classes are not created";
}

TEST(cBase, NewCopyAndTypeQueries)
{
    TestPool p;
    // Creates through the registered factory, so the caller needs the id but not the class. The
    // arguments are the pool and the owner.
    cBase* made = cType::GetTypeFromId(kDogId)->New(&p.pool, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(made), &p.pool);
    auto* dog = static_cast<cTestDog*>(made);
    dog->name = 11;
    dog->tricks = 3;
    EXPECT_TRUE(dog->IsA(cTestAnimal::Type()));
    EXPECT_TRUE(dog->IsExactlyA(cTestDog::Type()));
    EXPECT_FALSE(dog->IsExactlyA(cTestAnimal::Type()));
    EXPECT_FALSE(dog->IsA(cTestKennel::Type()));

    cTestKennel kennel(nullptr);
    // The copy gets the source's exact type and fields but the owner passed here; the source
    // itself has none.
    cBase* copy = dog->Copy(&p.pool, &kennel);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsExactlyA(cTestDog::Type()));
    EXPECT_EQ(copy->GetOwner(), &kennel);
    EXPECT_EQ(static_cast<cTestDog*>(copy)->name, 11);
    EXPECT_EQ(static_cast<cTestDog*>(copy)->tricks, 3);

    // A pool without room: the copy fails as a whole.
    cStaticMemPool full("full", 0, 0);
    EXPECT_EQ(dog->Copy(&full, nullptr), nullptr);

    delete copy;
    delete dog;
    // Deleting both objects returns their memory to the pool. They must go before p does, as it is
    // their storage.
    EXPECT_EQ(p.pool.GetAllocator()->GetUsedSize(), 0u);
}

TEST(cBase, GetFirstOwnerNeverReturnsTheObjectItself)
{
    // Builds the owner chain dog, inner, topDog, outer, with dogs and kennels alternating so that
    // a search by type has to skip a level.
    cTestKennel outer(nullptr);
    cTestDog topDog(&outer);
    cTestKennel inner(&topDog);
    cTestDog dog(&inner);

    EXPECT_EQ(dog.GetFirstOwner(cTestDog::Type()), &topDog) << "skips the dog itself";
    EXPECT_EQ(dog.GetFirstOwner(cTestKennel::Type()), &inner);
    // Every object here is a cBase, so the search stops at the nearest owner.
    EXPECT_EQ(dog.GetFirstOwner(cBase::Type()), &inner);
    EXPECT_EQ(topDog.GetFirstOwner(cTestDog::Type()), nullptr) << "none above, and never itself";
    EXPECT_EQ(outer.GetFirstOwner(cBase::Type()), nullptr);
}

TEST(cBase, VisitReferencesReportsEveryEdge)
{
    cTestKennel kennel(nullptr);
    cTestDog a(&kennel);
    cTestDog b(&kennel);
    // Filled by hand, and the order matters: the visit follows the vector, so the edge to a is
    // expected before the edge to b.
    kennel.animals = {&a, &b};
    std::vector<std::pair<cBase*, cBase*>> edges;
    kennel.VisitReferences(
        1u << 18, nullptr,
        [](cBase* from, cBase* to, void* user) {
            // The lambda captures nothing, so that it converts to a plain function pointer; the
            // list arrives through user instead.
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->emplace_back(from, to);
        },
        &edges, 1);
    // The starting object is reported too, with the null origin given in the call.
    const std::vector<std::pair<cBase*, cBase*>> want = {{nullptr, &kennel}, {&kennel, &a}, {&kennel, &b}};
    EXPECT_EQ(edges, want);
    // A marking pass without a callback visits quietly.
    kennel.VisitReferences(1u << 18, nullptr, nullptr, nullptr, 1);
}
