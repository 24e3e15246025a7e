// UI template and dialog template files: the widget tree and table a file
// gives, the stored versions, the default-relationship table, copies, and
// damaged files (each refused cleanly, leaving an object every operation
// handles).
#include "game/script/gcStateMachine.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIGroupInstance.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/save/gcFloatSet.h"
#include "tests/game/ui/UITemplateFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <functional>
#include <string>
#include <vector>

namespace gcUITemplateTestNs
{
using UITemplateBuilder::Sub;
using UITemplateBuilder::Widget;

// A widget kind whose block is the node block alone, so that a tree nests
// one block a level.
class cTestPlainWidget : public gcUIWidget
{
    C_REFLECTED_CLASS(cTestPlainWidget, gcUIWidget)
public:
    explicit cTestPlainWidget(cBase* owner = nullptr) : gcUIWidget(owner) {}
    // Takes the node part from a widget of any kind, not just from this one. A null source or an
    // object that is no widget leaves the target as it was.
    void AssignCopy(const cBase* source) override
    {
        if (source && source->IsA(gcUIWidget::Type()))
            gcUIWidget::operator=(*static_cast<const gcUIWidget*>(source));
    }
    // Borrows the group's instance type, so this kind needs no instance class of its own.
    const cType* GetInstanceType() const override { return gcUIGroupInstance::Type(); }
};
// The type id given here is what a file node carries to name this kind; the depth cases below
// write it through GetTypeId().
C_REFLECTED_TYPE(cTestPlainWidget, "Test Plain Widget", 0x7E610001, &cTestPlainWidget::New, nullptr, nullptr, 0)

class UITemplateTest : public UITemplateFixture
{
protected:
    // What every damaged or refused object must still take: a reset, a copy
    // both ways, a visit and deletion.
    void Exercise(gcUITemplate* t)
    {
        // The order matters: the object is reset as the read left it, then copied out to a new
        // template, and then overwritten from that copy. So both a damaged source and a damaged
        // target go through AssignCopy, and the visit runs on the result.
        t->Reset(Pool(), false);
        gcUITemplate* copy = New<gcUITemplate>();
        copy->AssignCopy(t);
        t->AssignCopy(copy);
        int visited = 0;
        // The callback captures nothing, so its counter travels through the void pointer. Even an
        // object whose read failed has to report at least one visit.
        t->VisitReferences(0, nullptr, [](cBase*, cBase*, void* n) { ++*static_cast<int*>(n); }, &visited, 0);
        EXPECT_GE(visited, 1);
        delete copy;
    }
};

// A dialog file with a template of version 4 and a widget count of 9, whose
// root holds a node without a sub-handle, a node block of a refused
// version, a node at index 5 and one at index 2 anchored to itself.
UIFiles::Dialog AcceptanceDialog(uint32_t version)
{
    // The version argument goes to the dialog block alone. The template inside stays the same, so
    // a refusal in the test below can come from nothing but the dialog's version.
    UIFiles::Dialog d;
    d.version = version;
    d.flags = 0x402;
    d.initialFocus = Sub(5);
    d.body.name = "Accept";
    // Larger than the highest index in use, which is 5, so the test can see the table being cut
    // down after the read.
    d.body.widgetCount = 9;
    UIFiles::Node fresh = Widget("Fresh", 0);
    // Widget() takes an index for the sub-handle; writing 0 over it leaves the node unnamed, and
    // the reader has to assign a handle itself.
    fresh.subHandle = 0;
    UIFiles::Node refused = Widget("Refused", 7);
    // The child below this node must vanish with it: a reader that failed to skip the refused
    // block to its end would take "Lost" for a node of its own.
    refused.version = 8;
    refused.children = {Widget("Lost", 8)};
    UIFiles::Node five = Widget("Five", 5);
    UIFiles::Node two = Widget("Two", 2);
    two.anchors[0] = Sub(2);
    two.anchors[1] = UIFiles::kRootSubHandle;
    d.body.root.children = {fresh, refused, five, two};
    return d;
}

TEST_F(UITemplateTest, ADialogFileGivesItsTreeItsTableAndItsFields)
{
    const UIFiles::Dialog d = AcceptanceDialog(11);
    // Selector 1 goes with a dialog block; the template seed in the next test uses selector 0.
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / "dialog_v11",
                     SelectorSeed(1, [&](ObjectFileWriter& w) { UIFiles::DialogBlock(w, d); }));
    gcUIDialog* dialog = New<gcUIDialog>();
    uint32_t marker = 0;
    // The marker is the value read after the block. It equals kMarker only if the reader stopped
    // exactly at the block's end, whether it accepted the block or not.
    ASSERT_TRUE(ReadDialog(dialog, d, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_STREQ(dialog->GetName(), "Accept");
    EXPECT_EQ(dialog->GetDialogFlags(), 0x402u);
    EXPECT_EQ(dialog->GetInitialFocus(), Sub(5));
    EXPECT_EQ(dialog->GetOpenAnimation().Get(), nullptr);
    EXPECT_EQ(dialog->GetCloseAnimation().Get(), nullptr);
    EXPECT_EQ(dialog->GetInstanceType(), gcUIDialogInstance::Type());

    const gcUIGroup* root = dialog->GetRootWidget();
    EXPECT_STREQ(root->GetName(), "Main");
    EXPECT_EQ(root->GetSubHandle(), gcUITemplate::kRootWidget);
    const std::vector<gcUIWidget*> kids = Children(root);
    ASSERT_EQ(kids.size(), 4u) << "the refused node is added all the same";
    EXPECT_STREQ(kids[0]->GetName(), "Fresh");
    // A sub-handle holds the table index in its low 16 bits and a serial above them. Nodes without
    // a usable handle get a free index and a serial whose lowest bit is set, so an assigned handle
    // is never 0, even at index 0.
    EXPECT_EQ(kids[0]->GetSubHandle() & 0xFFFFu, 0u) << "the first free index";
    EXPECT_NE(kids[0]->GetSubHandle() & 0x10000u, 0u);
    EXPECT_STREQ(kids[1]->GetName(), "") << "skipped to its end";
    EXPECT_EQ(kids[1]->GetFirstChild(), nullptr);
    EXPECT_EQ(kids[1]->GetSubHandle() & 0xFFFFu, 1u);
    EXPECT_NE(kids[1]->GetSubHandle() & 0x10000u, 0u);
    EXPECT_EQ(kids[2]->GetSubHandle(), Sub(5));
    EXPECT_EQ(kids[3]->GetSubHandle(), Sub(2));
    EXPECT_EQ(kids[3]->GetAnchor(0), 0u) << "a node cannot anchor to itself";
    EXPECT_EQ(kids[3]->GetAnchor(1), gcUITemplate::kRootWidget) << "its parent";
    // The table is ordered by index, not by the nodes' order in the file: "Two" is last among the
    // children but sits in slot 2, "Five" sits in slot 5, and slots 3 and 4 are holes. The nine
    // slots the file asked for shrink to six.
    EXPECT_EQ(Table(dialog), (std::vector<gcUIWidget*>{kids[0], kids[1], kids[3], nullptr, nullptr, kids[2]}))
        << "trimmed to the last node";
    for (gcUIWidget* kid : kids)
    {
        EXPECT_EQ(dialog->FindWidget(kid->GetSubHandle()), kid);
        EXPECT_EQ(kid->GetParent(), root);
        EXPECT_EQ(kid->GetTemplate(), dialog);
    }
    EXPECT_EQ(dialog->FindWidget(gcUITemplate::kRootWidget), root);
    EXPECT_EQ(dialog->FindWidget(0), nullptr);
    // Slot 5 is occupied, but the lookup compares the whole handle and not just the index, so
    // another serial finds nothing.
    EXPECT_EQ(dialog->FindWidget(0x20005), nullptr) << "a stale serial";

    // The same template in a dialog block of version 13: refused whole.
    gcUIDialog* refused = New<gcUIDialog>();
    // A name set beforehand shows whether the refused read touched the object; an empty name could
    // not tell.
    refused->SetName("Before");
    ASSERT_FALSE(ReadDialog(refused, AcceptanceDialog(13), &marker));
    EXPECT_EQ(marker, kMarker) << "at the block's end";
    EXPECT_STREQ(refused->GetName(), "Before");
    EXPECT_EQ(refused->GetDialogFlags(), gcUIDialog::kDefaultFlags);
    EXPECT_EQ(refused->GetRootWidget()->GetFirstChild(), nullptr);
    EXPECT_EQ(refused->GetWidgets().GetSize(), 0);
    delete refused;
    delete dialog;
}

// Template versions 1 to 4 and dialog versions 11 and 12, and the default
// relationships with template flag 0x1 clear and set.
TEST_F(UITemplateTest, EachVersionReadsItsFields)
{
    // Different lengths, so that a row or a set sized by the wrong enumeration shows up in the
    // counts below.
    cEnumeration* five = MakeEnumeration("Five", 5);
    cEnumeration* two = MakeEnumeration("Two", 2);
    gcStateMachine* machine = Make<gcStateMachine>("Machine");
    cEnumeration* related = MakeEnumeration("Related", 1);
    struct Case
    {
        uint32_t version;
        bool reads;
        bool machine;
        int timeSince;
        int timers;
    };
    // Versions 0 and 5 lie just outside the accepted range. Version 2 brings the time-since sets,
    // 3 the state machine and 4 the timer sets; the input names one time-since set and two timer
    // sets, hence the counts 1 and 2.
    const Case cases[] = {
        {0, false, false, 0, 0}, {1, true, false, 0, 0}, {2, true, false, 1, 0},
        {3, true, true, 1, 0},   {4, true, true, 1, 2},  {5, false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        for (uint32_t flags : {0u, 1u})
        {
            SCOPED_TRACE("version " + std::to_string(c.version) + ", flags " + std::to_string(flags));
            UIFiles::Template t = UITemplateBuilder::Chain(2);
            t.version = c.version;
            t.flags = flags;
            t.memorySize = 0x1234;
            t.stateMachine = RefTo(machine);
            // The first set stores seven values for an enumeration of five and the second stores
            // none for one of two, so the reader must cut one and fill up the other. Value 4 of
            // the first is then 5.0, the last one kept.
            t.variableSets = {{1, 1, RefTo(five), {1, 2, 3, 4, 5, 6, 7}, {}}, {1, 1, RefTo(two), {}, {}}};
            t.relationshipSets.refs = {RefTo(five), RefTo(two)};
            // Three rows for two sets. The first has two entries and grows to five, the second is
            // empty and grows to two, and the third has no set and is dropped.
            t.defaultRelationships = {{{RefTo(related), RefTo(related)}, {}}, {{}, {}}, {{RefTo(related)}, {}}};
            t.timeSinceSets.refs = {RefTo(five)};
            t.timerSets.refs = {RefTo(five), RefTo(two)};
            // Written for one combination of the twelve, the one where every optional part is
            // present.
            if (c.version == 4 && flags == 1)
                CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / "template_v4",
                                 SelectorSeed(0, [&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, t); }));
            gcUITemplate* object = New<gcUITemplate>();
            object->SetName("Before");
            uint32_t marker = 0;
            ASSERT_EQ(ReadTemplate(object, t, &marker), c.reads);
            EXPECT_EQ(marker, kMarker);
            // A refused version must leave the name, the tree and the flags as they were before
            // the read.
            if (!c.reads)
            {
                EXPECT_STREQ(object->GetName(), "Before");
                EXPECT_EQ(object->GetRootWidget()->GetFirstChild(), nullptr);
                EXPECT_EQ(object->GetTemplateFlags(), 0u);
                delete object;
                continue;
            }
            EXPECT_STREQ(object->GetName(), "Chain");
            EXPECT_EQ(object->GetTemplateFlags(), flags);
            EXPECT_EQ(object->GetInstanceMemorySize(), 0x1234u);
            EXPECT_EQ(object->GetStateMachine().Get(), c.machine ? machine : nullptr);
            EXPECT_EQ(object->GetTimeSinceSets().GetSize(), c.timeSince);
            EXPECT_EQ(object->GetTimerSets().GetSize(), c.timers);
            if (c.timers)
            {
                EXPECT_EQ(object->GetTimerSets()[1].Get(), two);
            }
            ASSERT_EQ(object->GetVariableSets().GetSize(), 2);
            const gcFloatSet* set = object->GetVariableSets()[0];
            ASSERT_NE(set, nullptr);
            ASSERT_EQ(set->GetSize(), 5) << "sized to the enumeration";
            EXPECT_EQ(set->Get(4), 5.0f);
            EXPECT_EQ(object->GetVariableSets()[1]->GetSize(), 2) << "missing values are 0";
            EXPECT_EQ(object->GetVariableSets()[1]->Get(1), 0.0f);
            EXPECT_EQ(object->FindRelationshipSetIndex(cHandleT<cEnumeration>(two)), 1);
            // "Related" appears as an entry inside a row, not as a set, so the search must not
            // find it.
            EXPECT_EQ(object->FindRelationshipSetIndex(cHandleT<cEnumeration>(related)), -1);
            if (flags)
            {
                // One row per set, each as long as its enumeration.
                ASSERT_EQ(object->GetDefaultRelationships().GetSize(), 2);
                EXPECT_EQ(object->GetRelationshipCount(0), 5);
                EXPECT_EQ(object->GetRelationshipCount(1), 2);
                // Entry 1 is the last one the file stored; entry 4 exists only because the row was
                // lengthened, and is null.
                EXPECT_EQ(object->GetRelationship(0, 1), related);
                EXPECT_EQ(object->GetRelationship(0, 4), nullptr);
            }
            else
            {
                // With flag 0x1 clear the object ends up without rows, although the input
                // describes three; the lookups then answer null instead of indexing an empty
                // table.
                EXPECT_EQ(object->GetDefaultRelationships().GetSize(), 0);
                EXPECT_EQ(object->GetRelationship(0, 0), nullptr);
            }
            // The three edges of the lookup: a negative set, the entry just past a row of five,
            // and the set just past the last of two.
            EXPECT_EQ(object->GetRelationship(-1, 0), nullptr);
            EXPECT_EQ(object->GetRelationship(0, 5), nullptr);
            EXPECT_EQ(object->GetRelationship(2, 0), nullptr);
            delete object;
        }
    }

    // A set whose enumeration does not resolve keeps its stored row.
    UIFiles::Template t = UITemplateBuilder::Chain(1);
    t.flags = 1;
    // No object has this GUID, so there is no enumeration length to fit the row to, and its three
    // entries must survive.
    t.relationshipSets.refs = {{UIFiles::kEnumerationTypeId, cGUID(0xDEAD, 1)}};
    t.defaultRelationships = {{{RefTo(related), RefTo(related), RefTo(related)}, {}}};
    gcUITemplate* object = New<gcUITemplate>();
    ASSERT_TRUE(ReadTemplate(object, t));
    EXPECT_EQ(object->GetRelationshipCount(0), 3);
    EXPECT_EQ(object->GetRelationship(0, 2), related);
    delete object;

    // Dialog versions: the animations from version 12.
    gcUIAnimation* open = Make<gcUIAnimation>("Open");
    gcUIAnimation* close = Make<gcUIAnimation>("Close");
    for (uint32_t version : {10u, 11u, 12u, 13u})
    {
        SCOPED_TRACE("dialog version " + std::to_string(version));
        UIFiles::Dialog d;
        d.version = version;
        d.flags = 0x1FFF;
        d.initialFocus = gcUITemplate::kRootWidget;
        d.openAnimation = RefTo(open);
        d.closeAnimation = RefTo(close);
        gcUIDialog* dialog = New<gcUIDialog>();
        uint32_t marker = 0;
        // Versions 10 and 13 are refused and leave the flags at 0x2. Version 11 reads the flags
        // but leaves both animations null, even though the input names them.
        const bool reads = version == 11 || version == 12;
        ASSERT_EQ(ReadDialog(dialog, d, &marker), reads);
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(dialog->GetDialogFlags(), reads ? 0x1FFFu : 0x2u);
        EXPECT_EQ(dialog->GetOpenAnimation().Get(), version == 12 ? open : nullptr);
        EXPECT_EQ(dialog->GetCloseAnimation().Get(), version == 12 ? close : nullptr);
        delete dialog;
    }
}

// A dialog copies the template and its four fields; a template takes
// nothing from an object of another type.
TEST_F(UITemplateTest, CopiesTakeTheTemplateAndTheDialogFields)
{
    gcUIAnimation* open = Make<gcUIAnimation>("Open");
    cEnumeration* five = MakeEnumeration("Five", 5);
    UIFiles::Dialog d;
    d.body = UITemplateBuilder::Grid(2, 3);
    d.body.flags = 1;
    d.body.relationshipSets.refs = {RefTo(five)};
    d.body.defaultRelationships = {{{RefTo(five)}, {}}};
    d.body.variableSets = {{1, 1, RefTo(five), {9}, {}}};
    d.flags = 0x10;
    d.initialFocus = Sub(4);
    d.openAnimation = RefTo(open);
    gcUIDialog* source = New<gcUIDialog>();
    ASSERT_TRUE(ReadDialog(source, d));
    gcUIDialog* copy = New<gcUIDialog>();
    copy->AssignCopy(source);
    EXPECT_EQ(copy->GetDialogFlags(), 0x10u);
    EXPECT_EQ(copy->GetInitialFocus(), Sub(4));
    EXPECT_EQ(copy->GetOpenAnimation().Get(), open);
    EXPECT_STREQ(copy->GetName(), "Grid");
    EXPECT_EQ(copy->GetRelationship(0, 0), five);
    ASSERT_EQ(copy->GetVariableSets().GetSize(), 1);
    // Each template needs sets of its own: all three objects here are deleted one by one, and a
    // change to a shared set would show in the other template.
    EXPECT_NE(copy->GetVariableSets()[0], source->GetVariableSets()[0]) << "a deep copy";
    EXPECT_EQ(copy->GetVariableSets()[0]->Get(0), 9.0f);
    // The tree is copied with the source's sub-handles.
    ASSERT_EQ(copy->GetWidgets().GetSize(), 6);
    for (int i = 0; i < 6; ++i)
    {
        const gcUIWidget* mine = copy->FindWidget(Sub(i));
        const gcUIWidget* theirs = source->FindWidget(Sub(i));
        ASSERT_NE(mine, nullptr) << i;
        EXPECT_NE(mine, theirs);
        EXPECT_STREQ(mine->GetName(), theirs->GetName());
        // A copied node must point at its new template; a pointer kept from the source would
        // dangle once the source is deleted.
        EXPECT_EQ(mine->GetTemplate(), copy);
        // Anchors are sub-handles and not pointers, so the same value names the matching node in
        // the copy's own tree.
        EXPECT_EQ(mine->GetAnchor(0), theirs->GetAnchor(0));
        EXPECT_EQ(mine->GetNeighbor(gcUIWidget::kDown), theirs->GetNeighbor(gcUIWidget::kDown));
    }
    gcUITemplate* plain = New<gcUITemplate>();
    plain->AssignCopy(source);
    EXPECT_EQ(plain->GetWidgets().GetSize(), 6) << "a dialog's template part";
    // The reverse direction: the dialog takes the template part but has no dialog fields to take,
    // so its flags stay at 0x10 and do not fall back to the default.
    copy->AssignCopy(plain);
    EXPECT_EQ(copy->GetDialogFlags(), 0x10u) << "a plain template is no dialog";
    plain->AssignCopy(five);
    EXPECT_EQ(plain->GetWidgets().GetSize(), 6) << "nothing from an enumeration";
    delete plain;
    delete copy;
    delete source;
}

// The widget table holds at most 65,536 nodes; a new node in a full table
// keeps sub-handle 0 and stays out of it. No new sub-handle names the root.
TEST_F(UITemplateTest, AFullTableTakesNoNewNodeAndNoSubHandleNamesTheRoot)
{
    // The serial is cut to 15 bits and its lowest bit is set, which keeps a handle from being 0.
    // For index 0xFFFF, serial 0x7FFF would give 0x7FFFFFFF, the root's handle, so 0x7FFD is used
    // instead. 0xFFFE ends the same way: cut to 0x7FFE, raised to 0x7FFF, then replaced.
    EXPECT_EQ(gcUITemplate::MakeSubHandle(0xFFFF, 0x7FFF), 0x7FFDFFFFu);
    EXPECT_EQ(gcUITemplate::MakeSubHandle(0xFFFF, 0xFFFE), 0x7FFDFFFFu);
    EXPECT_EQ(gcUITemplate::MakeSubHandle(3, 0), 0x10003u);
    EXPECT_EQ(gcUITemplate::MakeSubHandle(3, 0xFFFFFFFF), 0x7FFF0003u);

    gcUITemplate* t = New<gcUITemplate>();
    // One widget fills the whole table by being added again under each handle, which saves making
    // 65,536 nodes. Starting at the top index stretches the table to full size at once; the loop
    // then fills slots 0 to 65,534.
    gcUIGroup* filler = Node(t, "Filler", Sub(0xFFFF));
    t->AddWidget(filler);
    for (int i = 0; i < gcUITemplate::kMaxWidgets - 1; ++i)
    {
        filler->SetSubHandle(Sub(i));
        t->AddWidget(filler);
    }
    ASSERT_EQ(t->GetWidgets().GetSize(), gcUITemplate::kMaxWidgets);
    // Made without a sub-handle, so AddWidget has to look for a free index and finds none.
    gcUIGroup* late = Node(t, "Late");
    t->AddWidget(late);
    EXPECT_EQ(late->GetSubHandle(), 0u);
    EXPECT_EQ(t->GetWidgets().GetSize(), gcUITemplate::kMaxWidgets);
    // Give the filler's entries back before it goes.
    for (int i = 0; i < gcUITemplate::kMaxWidgets; ++i)
    {
        // The filler carries one handle at a time, so it must be renamed before each removal. Any
        // slot left out would keep pointing at it after it is deleted.
        filler->SetSubHandle(Sub(i));
        t->RemoveWidget(filler);
    }
    // The same node that was turned away can be added again once there is room, and gets index 0.
    t->AddWidget(late);
    EXPECT_EQ(late->GetSubHandle() & 0xFFFFu, 0u);
    EXPECT_NE(late->GetSubHandle() & 0x10000u, 0u);
    // Being in the table does not put a node in the tree. "Late" joins the tree so that it goes
    // with the template; the filler never joins it and is deleted by hand.
    t->GetRootWidget()->AddWidget(late);
    delete filler;
    delete t;

    // A file's count above 65,536 is refused.
    UIFiles::Template big = UITemplateBuilder::Chain(1);
    // The limit itself is accepted and one more is refused. The count is only a size for the
    // table, so a chain of one node still ends with a table of one.
    big.widgetCount = gcUITemplate::kMaxWidgets;
    gcUITemplate* object = New<gcUITemplate>();
    EXPECT_TRUE(ReadTemplate(object, big));
    EXPECT_EQ(object->GetWidgets().GetSize(), 1) << "trimmed";
    big.widgetCount = gcUITemplate::kMaxWidgets + 1;
    EXPECT_FALSE(ReadTemplate(object, big));
    delete object;
}

// Damaged files: every count the block cannot hold, a widget count over
// 65,536, a tree deeper than 128 levels and every truncation fail the read,
// and what is left takes a reset, copies, a visit and deletion.
TEST_F(UITemplateTest, DamagedFilesFailAndLeaveObjectsEveryOperationHandles)
{
    cEnumeration* five = MakeEnumeration("Five", 5);
    // Builds a new template on each call, so the damage of one case cannot reach the next. Every
    // list has at least one entry, and the grid gives the root four children, which the cases
    // below index up to 3.
    auto base = [&] {
        UIFiles::Template t = UITemplateBuilder::Grid(2, 2);
        t.flags = 1;
        t.variableSets = {{1, 1, RefTo(five), {1, 2}, {}}};
        t.relationshipSets.refs = {RefTo(five)};
        t.defaultRelationships = {{{RefTo(five)}, {}}};
        t.timeSinceSets.refs = {RefTo(five)};
        t.timerSets.refs = {RefTo(five)};
        return t;
    };
    // 16,777,216 entries, far more than these small blocks have bytes for, yet still a positive
    // 32-bit count.
    static constexpr int32_t kHuge = 0x01000000;
    struct Case
    {
        const char* what;
        std::function<void(UIFiles::Template&)> damage;
    };
    const Case cases[] = {
        {"handlers", [](UIFiles::Template& t) { t.handlers.count = kHuge; }},
        {"handlers negative", [](UIFiles::Template& t) { t.handlers.count = -1; }},
        {"variable sets", [](UIFiles::Template& t) { t.variableSetCount = kHuge; }},
        {"relationship sets", [](UIFiles::Template& t) { t.relationshipSets.count = kHuge; }},
        {"default rows", [](UIFiles::Template& t) { t.defaultRowCount = kHuge; }},
        {"default entries", [](UIFiles::Template& t) { t.defaultRelationships[0].count = kHuge; }},
        {"time-since sets", [](UIFiles::Template& t) { t.timeSinceSets.count = kHuge; }},
        {"timer sets", [](UIFiles::Template& t) { t.timerSets.count = kHuge; }},
        {"properties", [](UIFiles::Template& t) { t.properties.count = kHuge; }},
        {"properties negative", [](UIFiles::Template& t) { t.properties.count = -2; }},
        {"root children", [](UIFiles::Template& t) { t.root.childCount = kHuge; }},
        {"grandchildren", [](UIFiles::Template& t) { t.root.children[1].children = {Widget("G", 7)};
                                                     t.root.children[1].childCount = kHuge; }},
        {"node handlers", [](UIFiles::Template& t) { t.root.children[3].handlers.count = kHuge; }},
        {"widget count", [](UIFiles::Template& t) { t.widgetCount = gcUITemplate::kMaxWidgets + 1; }},
        {"129 levels", [](UIFiles::Template& t) {
             // The root is level 1, so the loop adds 128 nodes to reach level 129. The parent
             // pointer stays valid because each later push goes into the new node's own list and
             // never again into the list that holds it.
             UIFiles::Node* parent = &t.root;
             for (int level = 2; level <= 129; ++level)
             {
                 UIFiles::Node node = Widget("Deep", level);
                 node.typeId = cTestPlainWidget::Type()->GetTypeId();
                 // Without the wrapping the node is one block, so the nesting grows by one block
                 // for each level.
                 node.wrapped = false;
                 parent->children.push_back(node);
                 parent = &parent->children.back();
             }
             // Covers the highest index used, so the depth is what fails here and not the widget
             // count.
             t.widgetCount = 200;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UIFiles::Template t = base();
        c.damage(t);
        gcUITemplate* object = New<gcUITemplate>();
        uint32_t marker = 0;
        // Each case reads into a new object, so what Exercise gets is exactly what this one failed
        // read left behind.
        EXPECT_FALSE(ReadTemplate(object, t, &marker));
        EXPECT_EQ(marker, kMarker) << "the block is passed over";
        Exercise(object);
        delete object;
    }

    // One level fewer reads.
    {
        UIFiles::Template t = base();
        UIFiles::Node* parent = &t.root;
        for (int level = 2; level <= 128; ++level)
        {
            // The offset of 2 puts the chain at indexes 4 to 130, clear of the grid's 0 to 3, so
            // that Sub(130) can name nothing but the node at level 128.
            UIFiles::Node node = Widget("Deep", level + 2);
            node.typeId = cTestPlainWidget::Type()->GetTypeId();
            node.wrapped = false;
            parent->children.push_back(node);
            parent = &parent->children.back();
        }
        t.widgetCount = 200;
        gcUITemplate* object = New<gcUITemplate>();
        EXPECT_TRUE(ReadTemplate(object, t));
        EXPECT_NE(object->FindWidget(Sub(130)), nullptr) << "the deepest node";
        delete object;
    }

    // A variable set whose values the block cannot hold is rejected by its
    // own reader and passed over: its slot stays empty, never kept as if it
    // had been read, and the template reads on.
    {
        UIFiles::Template t = base();
        // This damages the count inside one set; the number of sets, damaged in the table above,
        // fails the whole template instead.
        t.variableSets[0].count = kHuge;
        gcUITemplate* object = New<gcUITemplate>();
        EXPECT_TRUE(ReadTemplate(object, t));
        // The slot is kept although it is empty, so the sets after a rejected one would keep their
        // positions. Code that walks this list must expect null.
        ASSERT_EQ(object->GetVariableSets().GetSize(), 1);
        EXPECT_EQ(object->GetVariableSets()[0], nullptr);
        EXPECT_EQ(object->GetWidgets().GetSize(), 4);
        delete object;
    }

    // Counts of 0 or below empty the reference lists and the children.
    {
        UIFiles::Template t = base();
        // Unlike negative handler and property counts, which fail the read, these are taken as
        // empty. The default row from base() is still there, now with no set to belong to.
        t.relationshipSets = {{}, -3};
        t.timeSinceSets = {{}, -1};
        t.root.children.clear();
        t.root.childCount = -5;
        gcUITemplate* object = New<gcUITemplate>();
        EXPECT_TRUE(ReadTemplate(object, t));
        EXPECT_EQ(object->GetRelationshipSets().GetSize(), 0);
        EXPECT_EQ(object->GetTimeSinceSets().GetSize(), 0);
        EXPECT_EQ(object->GetRootWidget()->GetFirstChild(), nullptr);
        delete object;
    }

    // Every truncation of a whole file (inside a dialog block).
    UIFiles::Dialog d;
    d.body = base();
    ObjectFileWriter w;
    UIFiles::DialogBlock(w, d);
    const std::vector<uint8_t> whole = w.Finish();
    // The length of an empty file without its last 4 bytes. Starting the cuts here keeps the
    // header whole, so each failure comes from reading the object and not from opening the file.
    const size_t headerSize = ObjectFileWriter().Finish().size() - 4;
    // Stops short of the cut that would lose just the last 4 bytes: for a file of 1,000 bytes the
    // longest piece is 995, so at least one byte before those four is always gone.
    for (size_t size = headerSize; size + 4 < whole.size(); ++size)
    {
        SCOPED_TRACE("cut at " + std::to_string(size));
        auto file = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        gcUIDialog* object = New<gcUIDialog>();
        EXPECT_FALSE(object->Read(*file, Pool()));
        // The dialog passes as its template base, so this also copies a cut-off dialog into a
        // plain template and back.
        Exercise(object);
        delete object;
    }
}

} // namespace gcUITemplateTestNs
