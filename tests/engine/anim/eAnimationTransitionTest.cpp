// Transition tables: reading with their categories and rules, the names of
// rules, the transition lookup of dynamic models, and the refusal of
// damaged blocks of every kind of this family.
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eModelAnimationState.h"
#include "tests/engine/anim/AnimationFixture.h"

#include <cstring>
#include <sstream>
#include <string>

namespace
{
using namespace AnimationFiles;
using namespace AnimationTest;
using tCategory = eAnimation::tTransitionCategory;

// High half of the GUID of each table made here. Stored references are written with the same
// value, so a rule in a file can name a table by its GUID.
constexpr uint32_t kTableHigh = 0x7AB;

// Two ways to get a table: Load reads one from a stored block, while AddCategory and AddRule build
// one in memory, member by member. The lookup tests further down reuse the second way.
class TransitionTables : public AnimationFixture
{
protected:
    // The table exists under its GUID before its block is read, so a rule inside the block can
    // refer to the very table being loaded. EXPECT_NE does not end the test, hence the null check
    // before reading and the ASSERT_NE a caller needs on the result.
    eAnimationTransitionTable* Load(const TransitionTable& stored, uint32_t low)
    {
        auto* table = Make<eAnimationTransitionTable>(cGUID(kTableHigh, low));
        EXPECT_NE(table, nullptr);
        if (table)
            ReadBlock(table, [&](ObjectFileWriter& w) { TransitionTableBlock(w, stored); }, nullptr);
        return table;
    }

    // A rule added at the end of category's rules.
    eAnimationTransition* AddRule(eAnimationTransitionCategory* category, const tCategory& from, int blendTime,
                                  uint8_t flags = 0, float startPhase = 0.0f)
    {
        auto* rule = static_cast<eAnimationTransition*>(eAnimationTransition::New(&game.pool, category));
        rule->m_fromCategory = from;
        rule->m_blendTime = blendTime;
        rule->m_flags = flags;
        rule->m_startPhase = startPhase;
        // Appending keeps the rules in the order of the calls. The lookup cases depend on that,
        // since their results change with the order of rules that match equally well.
        EXPECT_TRUE(category->m_transitions.InsertAt(category->m_transitions.GetSize(), rule));
        return rule;
    }

    // sub is the handle by which rules find the category. In these tests its low 16 bits equal the
    // index the category gets in the table, as with 0x00910001 for the second one, so the order of
    // the calls has to fit the handles.
    eAnimationTransitionCategory* AddCategory(eAnimationTransitionTable* table, const char* name, uint32_t sub)
    {
        auto* category =
            static_cast<eAnimationTransitionCategory*>(eAnimationTransitionCategory::New(&game.pool, table));
        category->SetName(name);
        category->m_subHandle = sub;
        EXPECT_TRUE(table->m_categories.InsertAt(table->m_categories.GetSize(), category));
        return category;
    }

    std::string NameOf(const eAnimationTransition& rule)
    {
        char out[64];
        // The buffer is larger than a name may be and filled with a known character, so a write
        // beyond kNameCapacity shows up as a changed byte instead of corrupting the stack.
        std::memset(out, '#', sizeof out);
        rule.GetName(out);
        // Nothing written past a name buffer.
        for (size_t i = cHandle::kNameCapacity; i < sizeof out; ++i)
            EXPECT_EQ(out[i], '#') << i;
        // The conversion stops at the first zero byte, so it relies on GetName having ended the
        // name within the buffer.
        return out;
    }
};

TEST_F(TransitionTables, ReadCategoriesAndRulesInFileOrder)
{
    TransitionTable stored;
    stored.name = "moves";
    TransitionCategory walk;
    walk.name = "walk";
    walk.subHandle = 0x00570000;
    walk.doneLeadTime = 45;
    // No source table or category is set, so this rule must come back with an empty reference,
    // equal to a default tCategory.
    Transition fromNothing;
    fromNothing.flags = 0x02;
    fromNothing.blendTime = 30;
    fromNothing.startPhase = 0.25f;
    Transition fromRun;
    // The same GUID that Load is given below, which makes the reference point back into the table
    // being read.
    fromRun.fromTable = TransitionTableReference(kTableHigh, 1);
    // The low half, 2, is the index of "run" in the stored list. It fits after reading only
    // because the refused category before it keeps its slot.
    fromRun.fromCategory = 0x00910002;
    // A negative time checks that the sign survives storing and reading.
    fromRun.blendTime = -5;
    Transition null;
    // A null element among the rules also has to keep its place, so fromRun is expected at index 2
    // and not at 1.
    null.null = true;
    walk.transitions = {fromNothing, null, fromRun};
    TransitionCategory skipped;
    skipped.version = 2;
    skipped.name = "newer";
    TransitionCategory run;
    run.name = "run";
    run.subHandle = 0x00910002;
    stored.categories = {walk, skipped, run};

    eAnimationTransitionTable* table = Load(stored, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetName(), "moves");
    const auto& categories = table->GetCategories();
    // An assertion that ends the test, because the lines below index the array up to slot 2.
    ASSERT_EQ(categories.GetSize(), 3);
    EXPECT_EQ(categories[1], nullptr) << "a category of another version is passed over";
    const eAnimationTransitionCategory* w = categories[0];
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->GetName(), "walk");
    EXPECT_EQ(w->GetSubHandleValue(), 0x00570000u);
    EXPECT_EQ(static_cast<int>(w->GetDoneLeadTime()), 45);
    ASSERT_EQ(w->GetTransitions().GetSize(), 3);
    EXPECT_EQ(w->GetTransitions()[1], nullptr);
    const eAnimationTransition* first = w->GetTransitions()[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFlags(), 0x02);
    EXPECT_EQ(static_cast<int>(first->GetBlendTime()), 30);
    // Exact comparison is fine here: 0.25 has an exact binary form and is stored and read without
    // arithmetic.
    EXPECT_EQ(first->GetStartPhase(), 0.25f);
    EXPECT_TRUE(first->GetFromCategory() == tCategory());
    const eAnimationTransition* last = w->GetTransitions()[2];
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<int>(last->GetBlendTime()), -5);
    // The table names itself: the reference resolves to the table read.
    EXPECT_EQ(last->GetFromCategory().Get(), table);
    // Resolving the sub handle must give the same category object the table holds, not just one
    // with an equal handle.
    EXPECT_EQ(last->GetFromCategory().GetSubObject(0), categories[2]);
    EXPECT_EQ(categories[2]->GetSubHandleValue(), 0x00910002u);

    // A copy holds its own categories and rules.
    auto* copy = Make<eAnimationTransitionTable>(cGUID(kTableHigh, 2));
    copy->AssignCopy(table);
    EXPECT_STREQ(copy->GetName(), "moves");
    ASSERT_EQ(copy->GetCategories().GetSize(), 3);
    const eAnimationTransitionCategory* copied = copy->GetCategories()[0];
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, w);
    EXPECT_EQ(copied->GetOwner(), copy);
    EXPECT_EQ(static_cast<int>(copied->GetDoneLeadTime()), 45);
    ASSERT_EQ(copied->GetTransitions().GetSize(), 3);
    ASSERT_NE(copied->GetTransitions()[2], nullptr);
    // The reference is copied as it is. The copied rule therefore still names the category "run"
    // of the first table, not the one in the copy.
    EXPECT_TRUE(copied->GetTransitions()[2]->GetFromCategory() == last->GetFromCategory());
}

TEST_F(TransitionTables, ARuleIsNamedByTheCategoryItLeaves)
{
    auto* table = Make<eAnimationTransitionTable>(cGUID(kTableHigh, 1));
    table->SetName("moves");
    eAnimationTransitionCategory* walk = AddCategory(table, "walk", 0x00570000);
    AddCategory(table, "run", 0x00910001);
    // Gets no SetName call, which is what brings out the "( Unnamed )" text in the cases below.
    auto* unnamed = Make<eAnimationTransitionTable>(cGUID(kTableHigh, 2));
    AddCategory(unnamed, "idle", 0x00330000);
    auto* gone = Make<eAnimationTransitionTable>(cGUID(kTableHigh, 3));
    gone->SetName("gone");
    const tCategory goneRef(gone, 0);
    delete gone;
    auto* longName = Make<eAnimationTransitionTable>(cGUID(kTableHigh, 4));
    // 35 characters. With the dot and three characters of the category's name that makes the 39
    // expected below, or 40 bytes with the terminating zero.
    longName->SetName("abcdefghijklmnopqrstuvwxyz012345678");
    AddCategory(longName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", 0x00010000);

    const struct
    {
        tCategory from;
        const char* name;
    } cases[] = {
        {tCategory(), "<none>"},
        {goneRef, "[???]"},
        {tCategory(unnamed, 0x00330000), "( Unnamed ).idle"},
        {tCategory(unnamed, 0), "( Unnamed ).<none>"},
        {tCategory(table, 0x00910001), "moves.run"},
        {tCategory(table, 0), "moves.<none>"},
        {tCategory(table, 0x00920001), "moves.???"},
        {tCategory(table, 0x00570005), "moves.???"},
        // Cut to what a name buffer holds.
        {tCategory(longName, 0x00010000), "abcdefghijklmnopqrstuvwxyz012345678.ABC"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rules pile up in "walk" from case to case, which does no harm: the name comes from
        // the source reference alone, and "walk" itself appears in none of the expected texts.
        eAnimationTransition* rule = AddRule(walk, c.from, 0);
        EXPECT_EQ(NameOf(*rule), c.name);
    }
}

// The transition lookup over one table: the categories A and B that
// playing animations name and the target category of the new animation,
// whose rules each case sets.
class TransitionLookup : public TransitionTables
{
protected:
    // The values index the animations array, and kA and kB also serve as Rule::from, so they must
    // stay 0 to 3 in this order.
    enum Playing
    {
        kA,
        kB,
        kNone,  // an animation without category
        kStale, // an animation that is gone
    };
    struct Rule
    {
        int from; // kA, kB, -1: any category of the table, -2: nothing
        int blendTime;
        uint8_t flags = 0;
        float startPhase = 0.0f;
    };
    struct State
    {
        Playing animation;
        float weight;
        float phase;
    };
    // The cases are filled by position, so the order of the fields is part of every table below.
    // In "true, false, 70" the values are newHasCategory, loops and the expected blendTime. Moving
    // or inserting a field would shift them, often without a compile error.
    struct Case
    {
        const char* what;
        std::vector<Rule> rules;
        std::vector<State> states; // oldest first, the current state last
        bool newHasCategory = true;
        bool loops = false; // both the playing and the new animations
        // From here on the fields are expected results. The default of 45 is the lead time SetUp
        // gives the target category; a new animation without category is expected to give 100
        // instead.
        int blendTime;
        int doneLeadTime = 45;
        float startPhase = 0.0f;
    };

    // Builds what the cases share: one table with three categories, the playing animations and the
    // new one. Only rules, flags and the new animation's category change from case to case, and
    // Run sets those anew each time.
    void SetUp() override
    {
        table = Make<eAnimationTransitionTable>(cGUID(kTableHigh, 1));
        a = AddCategory(table, "a", 0x00A00000);
        b = AddCategory(table, "b", 0x00B00001);
        target = AddCategory(table, "target", 0x00C00002);
        target->m_doneLeadTime = 45;
        // The low GUID parts 0 to 3 are taken here, so the new animation below uses 10. The one at
        // kNone is never given a category.
        for (int i = 0; i < 4; ++i)
            animations[i] = Make<eAnimation>(cGUID(0xA41, static_cast<uint32_t>(i)));
        animations[kA]->m_transitionCategory = tCategory(table, a->GetSubHandleValue());
        animations[kB]->m_transitionCategory = tCategory(table, b->GetSubHandleValue());
        newAnimation = Make<eAnimation>(cGUID(0xA41, 10));
        // The handle must be taken before the animation is deleted. Clearing the array slot
        // afterwards keeps the dead pointer from being used; Run goes through this handle for
        // kStale.
        stale = cHandleT<eAnimation>(animations[kStale]);
        delete animations[kStale];
        animations[kStale] = nullptr;
    }

    // Turns the short codes of Rule::from into references. A table with sub handle 0 stands for
    // any of its categories, while an empty reference stands for coming from nothing.
    tCategory From(int from) const
    {
        switch (from)
        {
        case kA:
            return tCategory(table, a->GetSubHandleValue());
        case kB:
            return tCategory(table, b->GetSubHandleValue());
        case -1:
            return tCategory(table, 0);
        default:
            return tCategory();
        }
    }

    void Run(const Case& c)
    {
        SCOPED_TRACE(c.what);
        // Rules of the previous case would otherwise take part in the lookup, so each case starts
        // from an empty list.
        target->m_transitions.RemoveAll();
        for (const Rule& r : c.rules)
            AddRule(target, From(r.from), r.blendTime, r.flags, r.startPhase);
        // The kStale slot is left out because it is null by now.
        for (eAnimation* animation : {animations[kA], animations[kB], animations[kNone]})
            animation->m_flags = c.loops ? eAnimation::kFlagLoops : 0;
        newAnimation->m_flags = c.loops ? eAnimation::kFlagLoops : 0;
        newAnimation->m_transitionCategory =
            c.newHasCategory ? tCategory(table, target->GetSubHandleValue()) : tCategory();

        // The ring: the current state is the newest, its m_pNext the next
        // older, its m_pPrev the oldest.
        std::vector<eModelAnimationState> states(c.states.size());
        // Signed, so that the index arithmetic of the ring below is done in int throughout.
        const int n = static_cast<int>(states.size());
        for (int i = 0; i < n; ++i)
        {
            const State& s = c.states[i];
            states[i].m_animation = s.animation == kStale ? stale : cHandleT<eAnimation>(animations[s.animation]);
            states[i].m_weight = s.weight;
            states[i].m_phase = s.phase;
            // With three states, states[2] is current: its m_pNext is states[1], its m_pPrev wraps
            // round to states[0], and m_pNext of states[0] leads back to states[2]. A single state
            // points to itself. The vector has its full size from the start and must not grow, or
            // these pointers would dangle.
            states[i].m_pNext = &states[(i + n - 1) % n];
            states[i].m_pPrev = &states[(i + 1) % n];
        }
        // Without any state the lookup gets a null pointer, which is the "from nothing" situation.
        eModelAnimationState* current = n ? &states[n - 1] : nullptr;

        // No case expects -9, so an output that the lookup fails to write is noticed.
        float startPhase = -9.0f;
        cTimeValue blendTime = -9;
        cTimeValue doneLeadTime = -9;
        // 0.625 is the caller's own start phase. It differs from every phase in the rules and
        // states, so a result of 0.625 can have come from nowhere else.
        eDynamicModel::GetAnimationTransitionValues(current, cHandleT<eAnimation>(newAnimation), 0.625f, &startPhase,
                                                    &blendTime, &doneLeadTime);
        EXPECT_EQ(static_cast<int>(blendTime), c.blendTime);
        EXPECT_EQ(static_cast<int>(doneLeadTime), c.doneLeadTime);
        EXPECT_EQ(startPhase, c.startPhase);
    }

    eAnimationTransitionTable* table = nullptr;
    eAnimationTransitionCategory* a = nullptr;
    eAnimationTransitionCategory* b = nullptr;
    eAnimationTransitionCategory* target = nullptr;
    eAnimation* animations[4] = {};
    eAnimation* newAnimation = nullptr;
    cHandleT<eAnimation> stale;
};

// These cases also fix which rule counts. A rule for the exact category beats one for any
// category, wherever it stands. Among any-category rules the last wins, but among from-nothing
// rules the first does, giving 12 and not 13. Without a matching rule a playing state counts as
// 100, while starting from nothing gives -1. A new animation without category gets 100 in both
// situations.
TEST_F(TransitionLookup, BlendTimes)
{
    const std::vector<Rule> aAndB40 = {{kA, 100}, {kB, 40}};
    // The times are folded from the oldest state to the newest, each newer one mixed in by its
    // weight: 100 and 40 at 0.5 give 70. With three states, 0 becomes 50 after mixing in 100 at
    // 0.5, then 25 after mixing in 0 at 0.5. The fallback of 100 joins in the same way: 10 * 0.75
    // + 100 * 0.25 = 32.5, rounded to 33, and for the stale animation 100 * 0.75 + 40 * 0.25 = 85.
    const Case cases[] = {
        {"two states blend by the current weight", aAndB40, {{kA, 1, 0}, {kB, 0.5f, 0}}, true, false, 70},
        {"a half tick rounds away from zero", {{kA, 100}, {kB, 41}}, {{kA, 1, 0}, {kB, 0.5f, 0}}, true, false, 71},
        {"negative times round away from zero", {{kA, -100}, {kB, -41}}, {{kA, 1, 0}, {kB, 0.5f, 0}}, true, false,
         -71},
        {"three states, oldest first", {{kA, 100}, {kB, 0}}, {{kB, 1, 0}, {kA, 0.5f, 0}, {kB, 0.5f, 0}}, true, false,
         25},
        {"one state gives its own rule", aAndB40, {{kB, 1, 0}}, true, false, 40},
        {"a state without rule counts the fallback", {{kA, 10}}, {{kA, 1, 0}, {kB, 0.25f, 0}}, true, false, 33},
        {"a stale animation counts the fallback", aAndB40, {{kStale, 1, 0}, {kB, 0.25f, 0}}, true, false, 85},
        {"a playing animation without category takes the from-nothing rule", {{-2, 12}}, {{kNone, 1, 0}}, true,
         false, 12},
        {"from nothing", {{kA, 5}, {-2, 12}, {-2, 13}}, {}, true, false, 12},
        {"from nothing without a rule", aAndB40, {}, true, false, -1},
        {"no category", aAndB40, {{kB, 1, 0}}, false, false, 100, 100},
        {"no category from nothing", aAndB40, {}, false, false, 100, 100},
        {"an exact rule wins over an earlier any-category rule", {{-1, 7}, {kB, 40}, {-1, 9}}, {{kB, 1, 0}}, true,
         false, 40},
        {"of two any-category rules the last wins", {{-1, 7}, {kA, 40}, {-1, 9}}, {{kB, 1, 0}}, true, false, 9},
    };
    for (const Case& c : cases)
        Run(c);
}

// The order of precedence: flag 0x02 gives the caller's phase, even when 0x01 is set too.
// Otherwise, if both animations loop and the rule has 0x01 or there is no rule, the current
// state's phase goes on. Otherwise the rule's phase is used, or 0 without a rule. With nothing
// playing there is no phase to continue, so 0x01 has no effect and the rule's 0.5 stands.
TEST_F(TransitionLookup, StartPhases)
{
    // Rule, playing state and caller mostly have the phases 0.5, 0.75 and 0.625, so the expected
    // number tells which source was chosen. In the case with two states the older one's rule has
    // flag 0x02 and would give 0.625; the expected 0.25 shows that only the current state's rule
    // is asked.
    const Case cases[] = {
        {"bit 1 takes the caller's phase", {{kB, 40, 0x03, 0.5f}}, {{kB, 1, 0.75f}}, true, true, 40, 45, 0.625f},
        {"both looping with bit 0 continue", {{kB, 40, 0x01, 0.5f}}, {{kB, 1, 0.75f}}, true, true, 40, 45, 0.75f},
        {"both looping without a rule continue", {}, {{kB, 1, 0.75f}}, true, true, 100, 45, 0.75f},
        {"both looping, no category", {}, {{kB, 1, 0.75f}}, false, true, 100, 100, 0.75f},
        {"looping without bit 0 takes the rule's phase", {{kB, 40, 0x00, 0.5f}}, {{kB, 1, 0.75f}}, true, true, 40, 45,
         0.5f},
        {"not looping takes the rule's phase", {{kB, 40, 0x01, 0.5f}}, {{kB, 1, 0.75f}}, true, false, 40, 45, 0.5f},
        {"not looping without a rule starts at 0", {}, {{kB, 1, 0.75f}}, true, false, 100, 45, 0.0f},
        {"the rule of the current state decides", {{kA, 40, 0x02, 0.5f}, {kB, 60, 0x00, 0.25f}},
         {{kA, 1, 0.1f}, {kB, 1, 0.75f}}, true, false, 60, 45, 0.25f},
        {"from nothing, the rule's phase", {{-2, 8, 0x01, 0.5f}}, {}, true, true, 8, 45, 0.5f},
        {"from nothing, the caller's phase", {{-2, 8, 0x02, 0.5f}}, {}, true, true, 8, 45, 0.625f},
        {"from nothing without a rule", {}, {}, true, true, -1, 45, 0.0f},
    };
    for (const Case& c : cases)
        Run(c);
}

// Damaged blocks of each kind: another version, a failing name part, or
// contents cut off at any byte (the block's end moved in with them). Each is
// refused and passed over whole, and the object keeps what it had.
TEST_F(TransitionTables, DamagedBlocksAreRefusedAndChangeNothing)
{
    // The rule below refers to this GUID, so its reference has a live table behind it while the
    // blocks are read.
    Make<eAnimationTransitionTable>(cGUID(kTableHigh, 9));
    // The samples are nested: this rule goes into the category, and the category into the table.
    // Cutting the table's block therefore also cuts through a category and a rule inside it.
    Transition rule;
    rule.flags = 3;
    rule.blendTime = 17;
    rule.startPhase = 0.5f;
    rule.fromTable = TransitionTableReference(kTableHigh, 9);
    rule.fromCategory = 0x00010000;
    TransitionCategory category;
    category.name = "walk";
    category.doneLeadTime = 9;
    category.transitions = {rule};
    category.subHandle = 0x00440000;
    TransitionTable table;
    table.name = "moves";
    table.categories = {category};
    BlendNodeEntry entry;
    entry.name = "lean";
    entry.subHandle = 0x00550000;
    entry.defaultWeight = 0.5f;
    BlendNodeConfig config;
    config.name = "aim";
    config.entries = {entry};
    config.flags = 0x80;

    // What the common loop needs for one kind of object: how to create it, how to write it sound
    // or damaged, and how to put its state into text. A new kind of this family needs only another
    // entry in kinds.
    struct Kind
    {
        const char* what;
        const cType* type;
        bool element; // stored as an array element: its type id, then its block
        // The stored form, with the block's version and, when badName, a
        // name part that fails.
        std::function<void(ObjectFileWriter&, uint32_t version, bool badName)> write;
        // Two equal texts count as "unchanged", so a member left out here could change after a
        // refused read without being noticed.
        std::function<std::string(const cBase*)> snapshot;
    };
    // The separator keeps neighbouring values apart, so that "1" and "23" cannot look the same as
    // "12" and "3".
    const auto named = [](const cBase* o) { return std::string(static_cast<const cNamed*>(o)->GetName()) + "|"; };
    // This and badNamedPart write complete, properly ended blocks, so the read has to fail on what
    // the part says and not for lack of bytes. Kinds stored with an object part use this one, the
    // others badNamedPart.
    const auto badObjectPart = [](ObjectFileWriter& w, const std::string& name) {
        w.BeginBlock(3);
        w.BeginBlock(1).Name(name, 0).EndBlock();
        w.U16(0);
        w.EndBlock();
    };
    const auto badNamedPart = [](ObjectFileWriter& w, const std::string& name) {
        w.BeginBlock(2).Name(name, 0).EndBlock();
    };
    const Kind kinds[] = {
        {"entry", eAnimationBlendNodeEntry::Type(), true,
         [&](ObjectFileWriter& w, uint32_t version, bool badName) {
             // A copy, because the samples are captured by reference and a changed version would
             // carry over into later writes.
             BlendNodeEntry e = entry;
             e.version = version;
             if (!badName)
                 return BlendNodeEntryObject(w, e);
             w.TypeId(kBlendNodeEntryTypeId).BeginBlock(version);
             badNamedPart(w, "lean");
             // The fields after the failing name are still written, so the refusal cannot be put
             // down to a block that is too short.
             w.U32(1).U8(1).F32(0).F32(0).F32(1);
             w.EndBlock();
         },
         [&](const cBase* o) {
             const auto* e = static_cast<const eAnimationBlendNodeEntry*>(o);
             std::ostringstream s;
             // The cast to int prints small flags as a number; a byte-sized type would be streamed
             // as a character.
             s << named(o) << e->GetSubHandleValue() << "|" << int(e->GetFlags()) << "|" << e->GetDefaultWeight()
               << "|" << e->GetMinWeight() << "|" << e->GetMaxWeight();
             return s.str();
         }},
        {"configuration", eAnimationBlendNodeConfig::Type(), false,
         [&](ObjectFileWriter& w, uint32_t version, bool badName) {
             BlendNodeConfig c = config;
             c.version = version;
             if (!badName)
                 return BlendNodeConfigBlock(w, c);
             w.BeginBlock(version);
             badObjectPart(w, "aim");
             w.U32(0).U8(1);
             w.EndBlock();
         },
         [&](const cBase* o) {
             const auto* c = static_cast<const eAnimationBlendNodeConfig*>(o);
             std::ostringstream s;
             // The configuration has flags of its own that hide those of cObject, hence the
             // qualified call. Both go into the text.
             s << named(o) << c->cObject::GetFlags() << "|" << c->GetSize() << "|" << int(c->GetFlags());
             return s.str();
         }},
        {"rule", eAnimationTransition::Type(), true,
         [&](ObjectFileWriter& w, uint32_t version, bool) {
             Transition t = rule;
             t.version = version;
             TransitionObject(w, t);
         },
         [&](const cBase* o) {
             const auto* t = static_cast<const eAnimationTransition*>(o);
             std::ostringstream s;
             // Raw handle values are compared, so the text does not depend on whether the
             // reference can be resolved.
             s << int(t->GetFlags()) << "|" << int(t->GetBlendTime()) << "|" << t->GetStartPhase() << "|"
               << t->GetFromCategory().GetOwnerHandle().GetValue() << "|"
               << static_cast<uint32_t>(t->GetFromCategory().GetSubHandle());
             return s.str();
         }},
        {"category", eAnimationTransitionCategory::Type(), true,
         [&](ObjectFileWriter& w, uint32_t version, bool badName) {
             TransitionCategory c = category;
             c.version = version;
             if (!badName)
                 return TransitionCategoryObject(w, c);
             w.TypeId(kTransitionCategoryTypeId).BeginBlock(version);
             badNamedPart(w, "walk");
             w.S32(1).U32(0).U32(1);
             w.EndBlock();
         },
         [&](const cBase* o) {
             const auto* c = static_cast<const eAnimationTransitionCategory*>(o);
             std::ostringstream s;
             s << named(o) << int(c->GetDoneLeadTime()) << "|" << c->GetTransitions().GetSize() << "|"
               << c->GetSubHandleValue();
             return s.str();
         }},
        {"table", eAnimationTransitionTable::Type(), false,
         [&](ObjectFileWriter& w, uint32_t version, bool badName) {
             TransitionTable t = table;
             t.version = version;
             if (!badName)
                 return TransitionTableBlock(w, t);
             w.BeginBlock(version);
             badObjectPart(w, "moves");
             w.U32(0);
             w.EndBlock();
         },
         [&](const cBase* o) {
             const auto* t = static_cast<const eAnimationTransitionTable*>(o);
             std::ostringstream s;
             s << named(o) << t->cObject::GetFlags() << "|" << t->GetCategories().GetSize();
             return s.str();
         }},
    };

    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        // Every read gets a new object, since one that was read successfully no longer has its
        // initial state. It is created without an owner, and the caller deletes it.
        const auto fresh = [&] {
            cBase* object = kind.type->GetFactory()(&game.pool, nullptr);
            EXPECT_NE(object, nullptr);
            return object;
        };
        // Reads an element's block after its type id.
        const auto read = [&](cBase* object, cFile& file) {
            // ReadMarker serves here just to consume the four bytes of the type id, so that Read
            // starts at the block itself.
            if (kind.element)
                ReadMarker(file);
            return object->Read(file, &game.pool);
        };
        // A table's categories come last: a category cut off is passed over
        // by the array, which leaves its slot empty and reads on, so the
        // table is read without it. Everything else is refused.
        const auto refused = [&](const std::function<void(ObjectFileWriter&)>& body) {
            // Runs one damaged block through a fresh object. body writes the block, and the marker
            // found behind it shows whether the read left the file at the right place.
            cBase* object = fresh();
            const std::string before = kind.snapshot(object);
            auto file = OpenBlock(body);
            const bool ok = read(object, *file);
            if (ok && kind.type == eAnimationTransitionTable::Type())
            {
                // (The broken category block was passed over to the end of
                // the file, so the marker is not read after it.)
                // (A cut inside the count leaves, once padded, a count of 0.)
                const auto& categories = static_cast<eAnimationTransitionTable*>(object)->GetCategories();
                EXPECT_LE(categories.GetSize(), 1);
                // The size is tested first, so the slot is not touched when the array is empty.
                EXPECT_TRUE(categories.GetSize() == 0 || categories[0] == nullptr);
            }
            else
            {
                EXPECT_FALSE(ok);
                // Finding the marker proves that the refused block was skipped to its exact end. A
                // reader that stopped in the middle would spoil whatever follows in a real file.
                EXPECT_EQ(ReadMarker(*file), kMarker);
                EXPECT_EQ(kind.snapshot(object), before);
            }
            delete object;
        };

        // The whole block reads.
        {
            // The counter-check for all refusals below: the undamaged form must be accepted and
            // must change the snapshot. Otherwise the refusals could come from a faulty writer, or
            // the comparison could be blind to changes.
            cBase* object = fresh();
            const std::string before = kind.snapshot(object);
            auto file = OpenBlock([&](ObjectFileWriter& w) { kind.write(w, 1, false); });
            EXPECT_TRUE(read(object, *file));
            EXPECT_EQ(ReadMarker(*file), kMarker);
            EXPECT_NE(kind.snapshot(object), before);
            delete object;
        }
        // Version 1 is the one accepted, so these are its two neighbours and the largest value the
        // field can hold.
        for (uint32_t version : {0u, 2u, 0xFFFFFFFFu})
        {
            SCOPED_TRACE(version);
            refused([&](ObjectFileWriter& w) { kind.write(w, version, false); });
        }
        // The rule's writer would produce a sound block here, which would be read successfully and
        // fail the test.
        if (kind.type != eAnimationTransition::Type())
        {
            SCOPED_TRACE("a failing name part");
            refused([&](ObjectFileWriter& w) { kind.write(w, 1, true); });
        }

        ObjectFileWriter whole(false);
        // Offsets are counted from here, so anything the writer may already hold is not taken for
        // part of the block.
        const size_t start = whole.Size();
        kind.write(whole, 1, false);
        const std::vector<uint8_t>& bytes = whole.Bytes();
        // The contents begin after a block head of 12 bytes, and for an element after 4 more bytes
        // of type id. The 4 bytes taken off the end below close the block and are not contents
        // either.
        const size_t first = start + (kind.element ? 16 : 12);
        const size_t last = bytes.size() - 4;
        const size_t contentsSize = last - first;
        // Starts with no contents at all and adds one byte each time. For contents of 20 bytes,
        // the cuts at 0 to 16 are tested, while 17 to 19 would be padded back to 20 and are
        // skipped.
        for (size_t cut = first; cut < last; ++cut)
        {
            SCOPED_TRACE(cut - first);
            // A cut inside the last word leaves a whole block (its end
            // padded with zeros).
            if ((cut - first + 3) / 4 * 4 == contentsSize)
                continue;
            refused([&](ObjectFileWriter& w) {
                // The type id stays intact, so the damage lies in the block alone.
                if (kind.element)
                    w.Bytes(bytes.data() + start, 4);
                // A new head and end are written around the shortened contents instead of cutting
                // the file short. The block is thus well formed in itself, and the reader has to
                // notice that the contents run out before the block's end.
                w.BeginBlock(1);
                w.Bytes(bytes.data() + first, cut - first);
                w.EndBlock();
            });
        }
    }
}
} // namespace
