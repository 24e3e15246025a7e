/*
 * Builds known sets of dialogs in the full-screen and viewport UIs, saves them to a byte stream,
 * restores them, and prints their state as text lines that can be compared. Construction makes the
 * templates for the chosen shape, and Build then opens dialogs from them, changes their values and
 * runs a few frames. Save and Restore step through the two UIs in the same order, because the
 * stream is read back in the sequence it was written. Snapshot and Difference compare two states,
 * while RingsConsistent checks the links between dialogs. TearDown empties both UIs and also runs
 * before the templates are deleted.
 */
#include "tests/support/UISaveScene.h"

#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcState.h"
#include "game/script/gcStateMachine.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationHandler.h"
#include "game/ui/gcUIAnimationTrack.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "game/save/gcReplicationVisitor.h"
#include "sdk/dvd/DVD.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/UIFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace
{
using D = gcUIDialogInstance;

// Sets bit 16 above the index, so SceneSub(2) is 0x10002. Indices must stay below 0x10000 to give
// distinct handles. They need to be unique only within one template: Leaf and Middle both use
// SceneSub(1).
constexpr uint32_t SceneSub(int i)
{
    return 0x10000u | static_cast<uint32_t>(i);
}

// Stored files refer to objects by type id and GUID, so the object must have been made before the
// file that names it is written.
UIFiles::Ref RefTo(const cObject* object)
{
    return {object->GetType()->GetTypeId(), object->GetGUID()};
}

UIFiles::Node Group(const char* name, uint32_t subHandle, uint32_t flags = 3)
{
    UIFiles::Node n;
    n.name = name;
    n.subHandle = subHandle;
    n.flags = flags;
    return n;
}

// The embedded template's GUID goes into the stored node, so t must exist first; this is why the
// templates are made from the innermost outwards.
UIFiles::Node Embed(const char* name, uint32_t subHandle, const gcUITemplate* t)
{
    UIFiles::Node n = Group(name, subHandle);
    n.typeId = UIFiles::kTemplateWidgetTypeId;
    n.templateWidget = UIFiles::TemplateWidget{};
    n.templateWidget->embedded = {UIFiles::kTemplateTypeId, t->GetGUID()};
    return n;
}

// Eight digits with leading zeros. Callers that print a single byte drop the first six: 0x2A gives
// 0000002A, and substr(6) leaves 2A.
std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Hexadecimal floating point keeps the exact value, so two floats that differ only in their last
// bit, or only in the sign of zero, print differently. Decimal text with few digits could hide
// such a change after a restore.
std::string F(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

std::string V(const mVec3& v)
{
    return F(v.x) + "," + F(v.y) + "," + F(v.z);
}

// A null object prints as key 0, so an empty relationship or a missing parent still gives a
// comparable line.
uint32_t KeyOf(const cObject* object)
{
    return object ? object->GetKey().GetKey() : 0;
}

// Walks a circular list once, starting at head and stopping when the next link is head again or
// null. The link is read before f runs, so f may change the element it is given. The guard ends
// the walk after 100000 elements if a damaged ring never comes back to head.
template <class T, class F>
void EachRing(T* head, T* (T::*next)() const, F f)
{
    int guard = 0;
    for (T* x = head; x && guard < 100000; ++guard)
    {
        T* n = (x->*next)();
        f(x);
        x = n != head ? n : nullptr;
    }
}

// A widget's kind record as bytes.
std::string KindRecord(const gcUIWidgetInstance& w)
{
    uint8_t bytes[4096] = {}; // the last byte's unwritten bits read as 0
    cOutStream out(bytes, sizeof bytes);
    // A template widget gets an empty record here because SnapWidget descends into the instance it
    // holds and prints that in full.
    if (gcUITemplateWidgetInstance::dcast(&w))
        return "";
    w.OnWrite(out);
    std::string text;
    // The second bound keeps the loop inside the array even if the count goes past its size.
    for (int i = 0; i < out.NumBytesWritten() && i < static_cast<int>(sizeof bytes); ++i)
        text += Hex(bytes[i]).substr(6);
    return text;
}

void SnapWidget(const gcUIWidgetInstance& w, const std::string& path, std::vector<std::string>& out);

// Prints one template instance and then its widget tree. It and SnapWidget call each other: the
// tree starts at the root widget, and a template widget in it leads back here for its embedded
// instance. Paths grow on the way, so full:0/root/0/embedded is the instance held by the first
// child of the first full-screen dialog's root.
void SnapInstance(const gcUITemplateInstance& i, const std::string& path, std::vector<std::string>& out)
{
    out.push_back(path + " flags=" + Hex(i.GetTemplateFlags()));
    const auto& vars = i.GetVariables();
    for (int s = 0; s < vars.GetSize(); ++s)
        for (int j = 0; j < vars[s].GetSize(); ++j)
            out.push_back(path + " var" + std::to_string(s) + "." + std::to_string(j) + "=" + F(vars[s][j]));
    // The number of relationship, time-since and timer sets comes from the template, so an
    // instance whose template handle is empty skips these three groups.
    const gcUITemplate* t = i.GetTemplate().Get();
    for (int s = 0; t && s < t->GetRelationshipSets().GetSize(); ++s)
        for (int j = 0; j < 4; ++j)
            out.push_back(path + " rel" + std::to_string(s) + "." + std::to_string(j) + "=" +
                          Hex(KeyOf(i.GetRelationshipHandle(s, j).Get())));
    for (int s = 0; t && s < t->GetTimeSinceSets().GetSize(); ++s)
    {
        // The handle of a set may be empty, in which case the set adds no lines. Times are cut to
        // whole units, so a difference in the fraction does not show.
        const cEnumeration* e = t->GetTimeSinceSets()[s].Get();
        for (int j = 0; e && j < e->GetSize(); ++j)
            out.push_back(path + " since" + std::to_string(j) + "=" +
                          std::to_string(static_cast<int>(i.GetTimeSince(e->Get(j)))));
    }
    for (int s = 0; t && s < t->GetTimerSets().GetSize(); ++s)
    {
        const cEnumeration* e = t->GetTimerSets()[s].Get();
        for (int j = 0; e && j < e->GetSize(); ++j)
            out.push_back(path + " timer" + std::to_string(j) + "=" +
                          std::to_string(static_cast<int>(i.GetTimer(e->Get(j)))));
    }
    const gcStateInfo& state = i.GetStateInfo();
    out.push_back(path + " state=" + Hex(state.GetCurrentState().GetSubHandle()) + "/" +
                  Hex(state.GetPendingState().GetSubHandle()) + " timer=" +
                  std::to_string(static_cast<int>(state.GetStateTimer())) + "/" +
                  std::to_string(static_cast<int>(state.GetPendingTimer())));
    SnapWidget(*i.GetRootWidget(), path + "/root", out);
}

// Prints the widget's own state, then any embedded instance, then its children. Flags outside
// kSavedFlags are masked off, so they cannot make two snapshots differ. Children are numbered by
// their place in the sibling ring, which makes a change of order visible as well.
void SnapWidget(const gcUIWidgetInstance& w, const std::string& path, std::vector<std::string>& out)
{
    out.push_back(path + " sub=" + Hex(w.GetSubHandle()) +
                  " flags=" + Hex(w.GetFlags() & gcUIWidgetInstance::kSavedFlags) +
                  " origin=" + std::to_string(w.GetOrigin()) + " opacity=" + F(w.GetOpacity()));
    out.push_back(path + " bounds=" + V(w.GetBounds().min) + ";" + V(w.GetBounds().max));
    out.push_back(path + " layout=" + V(w.GetPosition()) + ";" + V(w.GetRotation()) + ";" + V(w.GetScale()) + ";" +
                  V(w.GetOffset()) + ";" + V(w.GetAnchorDisplacement()));
    out.push_back(path + " draw=" + V(w.GetDrawOffset()) + ";" + V(w.GetDrawRotation()) + ";" +
                  V(w.GetDrawScale()));
    out.push_back(path + " kind=" + KindRecord(w));
    if (const gcUITemplateWidgetInstance* holder = gcUITemplateWidgetInstance::dcast(&w))
        if (const gcUITemplateInstance* embedded = holder->GetEmbeddedInstance())
            SnapInstance(*embedded, path + "/embedded", out);
    int n = 0;
    EachRing<gcUIWidgetInstance>(w.GetFirstChild(), &gcUIWidgetInstance::GetNextSibling,
                                 [&](gcUIWidgetInstance* c) { SnapWidget(*c, path + "/" + std::to_string(n++), out); });
}

// A template instance named by its chain from the outermost instance.
std::string Chain(const gcUITemplateInstance* instance)
{
    // Kept distinct from the empty text that a chain of no bytes would give.
    if (!instance)
        return "none";
    uint8_t bytes[256] = {}; // the last byte's unwritten bits read as 0
    cOutStream out(bytes, sizeof bytes);
    instance->WriteTemplateChain(out);
    std::string text;
    for (int i = 0; i < out.NumBytesWritten(); ++i)
        text += Hex(bytes[i]).substr(6);
    return text;
}

// Prints a dialog, its template instance, its animations and its child dialogs. The dialog's own
// key is part of the first line, so a restored dialog matches only if it came back under the same
// key.
void SnapDialog(D& d, const std::string& path, std::vector<std::string>& out)
{
    out.push_back(path + " key=" + Hex(KeyOf(&d)) + " template=" + Hex(KeyOf(d.GetTemplate().Get())) +
                  " parent=" + Hex(KeyOf(d.GetParentDialog())) + " saved=" + std::to_string(d.IsSaved()));
    // A dialog that is not saved leaves only its first line; its contents, and any dialogs below
    // it, are left out of the comparison.
    if (!d.IsSaved())
        return;
    // The mask keeps bits 0, 1, 3 and 7 of the flags; a change in another bit does not count as a
    // difference.
    out.push_back(path + " dflags=" + Hex(d.GetFlags() & 0x8Bu) + " open=" +
                  std::to_string(static_cast<int>(d.GetTimeOpen())) +
                  " active=" + std::to_string(static_cast<int>(d.GetTimeActive())) + " focused=" +
                  Hex(d.GetFocusedWidget() ? d.GetFocusedWidget()->GetSubHandle() : 0));
    SnapInstance(d, path, out);
    int n = 0;
    // The next link is a plain field here, not a getter, so EachRing does not fit. The walk has no
    // guard and relies on the ring closing at its first state.
    for (const gcUIAnimationState* s = d.GetAnimationHandler().GetFirstState(); s;)
    {
        out.push_back(path + " anim" + std::to_string(n++) + "=" + Hex(s->m_nFlags) + " " +
                      Hex(KeyOf(s->m_animation.Get())) + " " + std::to_string(static_cast<int>(s->m_length)) + " " +
                      std::to_string(static_cast<int>(s->m_time)) + " " + std::to_string(s->m_nLayer) + " " +
                      std::to_string(s->m_nBlend) + " " + Chain(s->m_pInstance));
        s = s->m_pNext != d.GetAnimationHandler().GetFirstState() ? s->m_pNext : nullptr;
    }
    int c = 0;
    EachRing<D>(d.GetFirstChild(), &D::GetNext, [&](D* child) { SnapDialog(*child, path + "." + std::to_string(c++), out); });
}

// Prints the dialog tree, the focus order and the faders of one UI. The focus line starts at the
// focused dialog and follows the ring, so the same dialogs in another order give another text.
// Unsaved dialogs are left out of it.
void SnapUI(gcUI& ui, const std::string& name, std::vector<std::string>& out)
{
    int n = 0;
    EachRing<D>(ui.GetFirstDialog(), &D::GetNext, [&](D* d) { SnapDialog(*d, name + ":" + std::to_string(n++), out); });
    std::string focus;
    EachRing<D>(ui.GetFocusedDialog(), &D::GetFocusNext, [&](D* d) {
        if (d->IsSaved())
            focus += Hex(KeyOf(d)) + " ";
    });
    out.push_back(name + " focus=" + focus);
    for (int i = 0; i < gcUI::kNumFaders; ++i)
    {
        const gcUI::gcFader& f = ui.GetFader(i);
        // The three states run together as digits: 110 means active and rising but not holding. A
        // completion event is compared only by whether there is one.
        out.push_back(name + " fader" + std::to_string(i) + "=" + std::to_string(f.IsActive()) +
                      std::to_string(f.IsRising()) + std::to_string(f.IsHolding()) + " " +
                      std::to_string(static_cast<int>(f.GetRamp())) + " " +
                      std::to_string(static_cast<int>(f.GetRemaining())) + " " + F(f.GetLevel()) + " event=" +
                      std::to_string(f.GetCompletionEvent() != nullptr));
    }
}
} // namespace

// Objects made by the factory need the pool's factory to be set and the game to be running before
// the templates are read, so MakeTemplates comes last.
UISaveScene::UISaveScene(Shape shape, int gridDialogs, int gridWidgets)
    : m_shape(shape),
      m_gridDialogs(gridDialogs),
      m_gridWidgets(gridWidgets),
      m_pool("ui save scene", 64u << 20, 0)
{
    m_pool.SetFactory(&m_factory);
    // Dialog instances take their memory from the game's dynamic pool. The grid shape opens a
    // chosen number of dialogs with a chosen number of widgets, so it gets 96 MiB where the others
    // get 4 MiB.
    const unsigned budget = shape == kGrid ? 96u << 20 : 4u << 20;
    m_game = std::make_unique<TestUIGame>(budget);
    m_viewportUI.SetRect(eRect{0.0f, 0.0f, 320.0f, 240.0f});
    // The full-screen UI is the program's own: a game run earlier in this
    // process may have left dialogs in its focus ring or a fade going.
    TearDown();
    MakeTemplates();
}

// Runs in order of dependence: dialogs close and are freed while their templates still exist, then
// the objects go, and then the game whose dynamic pool held the instances. Objects are deleted
// newest first, so Main goes before the Middle it embeds, and Middle before Leaf.
UISaveScene::~UISaveScene()
{
    TearDown();
    gcUITemplateInstance::FreeAllDestroyed();
    while (!m_factory.objects.empty())
    {
        cObject* object = m_factory.objects.back();
        m_factory.objects.pop_back();
        delete object;
    }
    m_game.reset();
    // With an error code, a failed removal does not throw a filesystem error out of the
    // destructor.
    std::error_code ignored;
    if (!m_disc.empty())
        std::filesystem::remove_all(m_disc, ignored);
}

// Each call takes the next number for its GUID, so objects in one scene never share one and
// references between their files stay unambiguous. Failure aborts, so callers use the result
// unchecked.
template <class T>
T* UISaveScene::Make(const char* name)
{
    // Marked loaded, as objects read from the disc are: keys read from
    // streams find only loaded objects.
    T* object = m_factory.Make<T>(cGUID(0x5A7E, ++m_guids), name);
    if (!object)
        std::abort();
    object->AddFlags(cObject::kFlagLoaded);
    return object;
}

// Passes the bytes through a real file, so the object is read by the same cFile and DVD calls as
// data from a disc. The temporary directory is made on first use and kept for later reads; each
// read writes a file of its own. Returns false if the directory cannot be made, the file does not
// open or the object refuses the data.
bool UISaveScene::ReadObject(cObject* object, const std::vector<uint8_t>& bytes)
{
    if (m_disc.empty())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "uisave-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in
        // a zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (!::mkdtemp(buffer.data()))
            return false;
        m_disc = buffer.data();
    }
    const std::string name = "t" + std::to_string(m_files++) + ".bin";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before cFile opens
        // the file.
        std::ofstream file(std::filesystem::path(m_disc) / name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The DVD root is shared by the process, so the old one is remembered and put back below
    // whether or not the read succeeded.
    const std::string previous = DVDHostGetRoot();
    DVDInit();
    DVDHostSetRoot(m_disc.c_str());
    DVDHostSetDriveStatus(DVD_STATE_END);
    bool ok = false;
    {
        cFile file;
        if (file.Open(name.c_str()))
        {
            ok = object->Read(file, &m_pool);
            file.Close(false);
        }
    }
    DVDHostSetDriveStatus(DVD_STATE_END);
    DVDHostFlush();
    DVDHostSetRoot(previous.c_str());
    return ok;
}

// Makes the object, fills it from the bytes and resets it with the scene's pool. The reset must
// follow the read, since it works on the fields just loaded. A failed read aborts, so the scene
// never goes on with a half-read template.
gcUITemplate* UISaveScene::ReadTemplateBytes(const char* name, const std::vector<uint8_t>& bytes)
{
    gcUITemplate* t = Make<gcUITemplate>(name);
    if (!ReadObject(t, bytes))
        std::abort();
    t->Reset(&m_pool, true);
    return t;
}

gcUIDialog* UISaveScene::ReadDialogBytes(const char* name, const std::vector<uint8_t>& bytes)
{
    gcUIDialog* t = Make<gcUIDialog>(name);
    if (!ReadObject(t, bytes))
        std::abort();
    t->Reset(&m_pool, true);
    return t;
}

cObject* UISaveScene::Other() const
{
    return m_other;
}

// Makes the objects in order of reference: enumerations, state machine and animations first, then
// Leaf, Middle and Main, because each stored file needs the GUIDs of what it names.
void UISaveScene::MakeTemplates()
{
    auto enumeration = [&](const char* name, int count) {
        cEnumeration* e = Make<cEnumeration>(name);
        e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < count; ++i)
        {
            cEnumerationValue value;
            e->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        return e;
    };
    // Runs body on a new writer and returns the finished bytes, so each template below can be
    // described and read in one expression.
    auto written = [](auto body) {
        ObjectFileWriter w;
        body(w);
        return w.Finish();
    };

    // The grid needs just this one template. Returning here leaves the other template members
    // unmade, so Build must not open them for this shape.
    if (m_shape == kGrid)
    {
        UIFiles::Dialog d;
        d.body.name = "Grid";
        for (int i = 1; i <= m_gridWidgets; ++i)
            d.body.root.children.push_back(Group("Cell", SceneSub(i)));
        // The count includes the root: 10 cells give 11 widgets.
        d.body.widgetCount = m_gridWidgets + 1;
        m_grid = ReadDialogBytes("Grid", written([&](ObjectFileWriter& w) { UIFiles::DialogBlock(w, d); }));
        return;
    }

    m_vars = enumeration("Vars", 3);
    m_links = enumeration("Links", 2);
    m_since = enumeration("Since", 2);
    m_timers = enumeration("Timers", 2);
    m_other = enumeration("Other", 1);

    m_machine = Make<gcStateMachine>("Machine");
    m_machine->SetFlags(m_machine->GetFlags() | cObject::kFlagLoaded);
    gcStatePair idle;
    auto* state = static_cast<gcState*>(m_machine->CreateSubObject(gcState::Type(), &idle));
    state->SetName("Idle");
    gcStatePair busy;
    static_cast<gcState*>(m_machine->CreateSubObject(gcState::Type(), &busy))->SetName("Busy");
    m_machine->SetDefaultState(idle);
    m_machine->Reset(&m_pool, false);

    // Makes an opacity track on the root widget with two keys, from at time 0 and to at time
    // length. Pulse thus goes from 1 to 0.25 over 6000, and Fade out from 1 to 0 over 600.
    auto animation = [&](const char* name, float from, float to, float length) {
        UIFiles::Animation stored;
        stored.name = name;
        UIFiles::AnimationNode node;
        node.widget = UIFiles::kRootSubHandle;
        UIFiles::Track track;
        track.keyType = gcUIAnimationTrack::kOpacity;
        track.xs = {0.0f, length};
        track.values = {from, to};
        track.curveTypes = {1, 1};
        node.tracks = {track};
        stored.nodes = {node};
        gcUIAnimation* a = Make<gcUIAnimation>(name);
        if (!ReadObject(a, written([&](ObjectFileWriter& w) { UIFiles::AnimationBlock(w, stored); })))
            std::abort();
        a->Reset(&m_pool, false);
        return a;
    };
    m_pulse = animation("Pulse", 1.0f, 0.25f, 6000.0f);
    m_fadeOut = animation("Fade out", 1.0f, 0.0f, 600.0f);

    // Vars has three entries, so each set passes three starting values, one for each entry.
    auto variables = [&](std::vector<float> values) {
        return UIFiles::FloatSet{1, 1, RefTo(m_vars), std::move(values), std::nullopt};
    };

    UIFiles::Template leaf;
    leaf.name = "Leaf";
    leaf.variableSets = {variables({4.0f, 5.0f, 6.0f})};
    leaf.root.children = {Group("LeafA", SceneSub(1))};
    leaf.widgetCount = 2;
    m_leaf = ReadTemplateBytes("Leaf", written([&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, leaf); }));

    UIFiles::Template middle;
    middle.name = "Middle";
    middle.root.children = {Group("MidA", SceneSub(1)), Embed("ToLeaf", SceneSub(2), m_leaf)};
    middle.widgetCount = 3;
    m_middle = ReadTemplateBytes("Middle", written([&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, middle); }));

    UIFiles::Dialog main;
    main.body.name = "Main";
    main.body.flags = 1;
    main.body.stateMachine = RefTo(m_machine);
    main.body.variableSets = {variables({1.0f, 2.0f, 3.0f})};
    main.body.relationshipSets.refs = {RefTo(m_links)};
    main.body.timeSinceSets.refs = {RefTo(m_since)};
    main.body.timerSets.refs = {RefTo(m_timers)};
    UIFiles::Node panel = Group("Panel", kPanelWidget);
    panel.children = {Group("Inner", kInnerWidget)};
    main.body.root.children = {Embed("ToMiddle", kEmbedWidget, m_middle), Group("Button", kButtonWidget, 7), panel};
    // Nested widgets count, embedded ones do not: the root, ToMiddle, Button, Panel and Inner make
    // 5, while the widgets of Middle and Leaf belong to their own templates' counts.
    main.body.widgetCount = 5;
    m_main = ReadDialogBytes("Main", written([&](ObjectFileWriter& w) { UIFiles::DialogBlock(w, main); }));

    UIFiles::Dialog child;
    child.body.name = "Child";
    child.body.variableSets = {variables({9.0f, 8.0f, 7.0f})};
    child.body.root.children = {Group("ChildA", SceneSub(1), 7)};
    child.body.widgetCount = 2;
    m_child = ReadDialogBytes("Child", written([&](ObjectFileWriter& w) { UIFiles::DialogBlock(w, child); }));

    UIFiles::Dialog popup;
    popup.body.name = "Popup";
    popup.body.root.children = {Group("PopA", SceneSub(1), 7)};
    popup.body.widgetCount = 2;
    m_popup = ReadDialogBytes("Popup", written([&](ObjectFileWriter& w) { UIFiles::DialogBlock(w, popup); }));

    // A copy of Popup with its widgets and count, so only the name and the close animation differ.
    // That animation lets Build leave a dialog waiting in the middle of its close.
    UIFiles::Dialog closing = popup;
    closing.body.name = "Closing";
    closing.closeAnimation = RefTo(m_fadeOut);
    m_closing = ReadDialogBytes("Closing", written([&](ObjectFileWriter& w) { UIFiles::DialogBlock(w, closing); }));
}

// A null parent opens a top-level dialog, otherwise the new one belongs to parent. Aborts when the
// UI refuses, so Build can use the result directly.
gcUIDialogInstance* UISaveScene::Open(gcUI& ui, gcUIDialog* t, gcUIDialogInstance* parent)
{
    gcEventParams params;
    gcUIDialogInstance* d = ui.OpenDialog(t, parent, nullptr, params, gcEventStackData());
    if (!d)
        std::abort();
    return d;
}

// Goes down two levels of embedding: the ToMiddle widget of main, then the ToLeaf widget,
// SceneSub(2), of Middle. A null or wrong widget at either level gives null instead of a crash.
gcUITemplateInstance* UISaveScene::LeafOf(gcUITemplateInstance* main)
{
    auto* toMiddle = main ? gcUITemplateWidgetInstance::dcast(main->GetWidget(kEmbedWidget)) : nullptr;
    gcUITemplateInstance* middle = toMiddle ? toMiddle->GetEmbeddedInstance() : nullptr;
    auto* toLeaf = middle ? gcUITemplateWidgetInstance::dcast(middle->GetWidget(SceneSub(2))) : nullptr;
    return toLeaf ? toLeaf->GetEmbeddedInstance() : nullptr;
}

// Moves a Main dialog away from its template's values, so a restore that only rebuilt the defaults
// would show up in the snapshot. With seed 7.5 variable 1 becomes 7.5 instead of 2, the time since
// becomes 75 and the leaf's variable 2 becomes 15 instead of 6. With seed -3.25 the time is -32,
// as the cast drops the fraction of -32.5.
void UISaveScene::FillMain(gcUIDialogInstance* main, float seed)
{
    main->GetVariables()[0][1] = seed;
    main->SetRelationship(0, 1, m_other);
    main->SetTimeSince(m_since->Get(0), static_cast<int>(seed * 10.0f));
    main->SetTimer(m_timers->Get(1), 900);
    main->GetStateInfo().SetStateTimer(500);
    gcUIWidgetInstance* button = main->GetWidget(kButtonWidget);
    button->SetPositionX(seed);
    button->SetDrawScaleZ(2.0f);
    main->FocusWidget(button);
    gcUIWidgetInstance* panel = main->GetWidget(kPanelWidget);
    panel->SetOpacity(0.5f);
    panel->SetRotationH(45.0f);
    main->GetWidget(kInnerWidget)->Show(false, false);
    gcUITemplateInstance* leaf = LeafOf(main);
    if (!leaf)
        std::abort();
    leaf->GetVariables()[0][2] = seed * 2.0f;
    // The same animation is played on the leaf and on the dialog itself, so the two states differ
    // in the chain that names their instance.
    main->PlayAnimation(cHandleT<gcUIAnimation>(m_pulse), leaf, 1, 0);
    main->PlayAnimation(cHandleT<gcUIAnimation>(m_pulse), main, 2, 3);
}

// Opens the dialogs of the chosen shape and then runs three frames, even for the empty shape. The
// pointers to the main, saved and unsaved dialogs are set only by the full shape.
void UISaveScene::Build()
{
    switch (m_shape)
    {
    case kEmpty:
        break;
    case kGrid:
        for (int i = 0; i < m_gridDialogs; ++i)
            Open(Fullscreen(), m_grid, nullptr);
        break;
    case kFocus:
        for (int i = 0; i < 3; ++i)
            Open(Fullscreen(), m_popup, nullptr);
        break;
    case kFull:
    {
        m_pMain = Open(Fullscreen(), m_main, nullptr);
        m_pSavedChild = Open(Fullscreen(), m_child, m_pMain);
        // This dialog is a child of the saved child, giving a third level; its first variable is
        // 11 where the template has 9.
        Open(Fullscreen(), m_child, m_pSavedChild)->GetVariables()[0][0] = 11.0f;
        m_pUnsaved = Open(Fullscreen(), m_child, m_pMain);
        // Marked not saved after opening. Its 42 appears in no snapshot, because SnapDialog stops
        // after the first line of such a dialog.
        m_pUnsaved->SetFlag(gcUIDialogInstance::kFlagNotSaved, true);
        m_pUnsaved->GetVariables()[0][0] = 42.0f;
        m_pSavedChild->GetVariables()[0][2] = 17.5f;
        FillMain(m_pMain, 7.5f);
        for (int i = 0; i < 3; ++i)
            Open(Fullscreen(), m_popup, nullptr);
        gcUIDialogInstance* v = Open(Viewport(), m_main, nullptr);
        Open(Viewport(), m_child, v);
        FillMain(v, -3.25f);
        Fullscreen().GetFader(gcUI::kScreenFader)
            .Fade(true, true, false, cHandleT<eMaterial>(), 0.0f, 300, nullptr, cHandle(m_pMain), 2.0f);
        Viewport().GetFader(gcUI::kBarsFader)
            .Fade(true, true, false, cHandleT<eMaterial>(), 40.0f, 200, nullptr, cHandle(), 0.0f);
        break;
    }
    }
    // Runs updates and draw-state copies, so the state that gets saved has been through the normal
    // frame steps and its timers have advanced.
    for (int i = 0; i < 3; ++i)
        Frame();
    // Done after the frames, so none of them advances the fade-out or completes the close; the
    // dialog is still closing when Build returns.
    if (m_shape == kFull)
    {
        // A close that waits for its animation, with a transform and a text.
        gcUIDialogInstance* closing = Open(Fullscreen(), m_closing, nullptr);
        mOCS transform = mOCS::Identity();
        transform.position.Set(1.5f, -2.25f, 3.0f);
        char16_t text[] = u"bye";
        gcEventParams params(nullptr, m_other, &transform);
        params.m_pText = text;
        gcEventStackData stackData;
        stackData.m_fArguments[0] = 4.0f;
        Fullscreen().CloseDialog(closing, nullptr, params, stackData);
    }
}

// Both UIs update first, then the instances destroyed by either are freed in one call, and only
// then is the draw state copied, so the copy is taken from what is left.
void UISaveScene::Frame(cTimeValue step)
{
    for (gcUI* ui : {&Fullscreen(), &Viewport()})
        ui->Update(step, mOCS::Identity(), false);
    gcUI::FreeAllDestroyed();
    for (gcUI* ui : {&Fullscreen(), &Viewport()})
        ui->CopyUpdateToDrawState();
}

// Returns the bytes written, cut to their real length, or an empty vector when capacity was too
// small.
std::vector<uint8_t> UISaveScene::Save(int capacity)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
    cOutStream out(bytes.data(), capacity);
    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
    // The pass is the outer loop, so the stream holds pass 0 of the full-screen UI and of the
    // viewport, then pass 1 of both, and after these the two Write records. Restore has to read in
    // exactly this order.
    for (int pass = 0; pass < 2; ++pass)
        for (gcUI* ui : {&Fullscreen(), &Viewport()})
            ui->MemoryCardReplicateDynamic(visitor, pass);
    for (gcUI* ui : {&Fullscreen(), &Viewport()})
        ui->Write(out);
    // A stream that overflowed is incomplete, so nothing of it is returned.
    if (out.HasBufferOverflowed())
        return {};
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

// Closes the dialogs of both UIs, handles the pending draw-list commands, sets the faders back to
// their default state and then frees what was destroyed. The dialog pointers kept by Build are not
// cleared, so they must not be followed afterwards.
void UISaveScene::TearDown()
{
    for (gcUI* ui : {&Fullscreen(), &Viewport()})
    {
        ui->CloseAllDialogs(true);
        ui->HandleDrawListCmds();
        for (int i = 0; i < gcUI::kNumFaders; ++i)
            ui->GetFader(i) = gcUI::gcFader();
    }
    gcUITemplateInstance::FreeAllDestroyed();
}

bool UISaveScene::Restore(const std::vector<uint8_t>& bytes)
{
    return Restore(bytes.data(), static_cast<int>(bytes.size()));
}

// Mirrors Save step by step and stops at the first step that fails, because later reads would
// start at the wrong place in the stream. Steps already done are not undone, so after false the
// UIs may be partly restored.
bool UISaveScene::Restore(const uint8_t* data, int size)
{
    cInStream in(data, size);
    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
    for (int pass = 0; pass < 2; ++pass)
        for (gcUI* ui : {&Fullscreen(), &Viewport()})
            if (!ui->MemoryCardReplicateDynamic(visitor, pass))
                return false;
    for (gcUI* ui : {&Fullscreen(), &Viewport()})
        if (!ui->Read(in))
            return false;
    return true;
}

// The full and view prefixes keep the lines of the two UIs apart, so a difference also tells which
// UI it is in.
std::vector<std::string> UISaveScene::Snapshot()
{
    std::vector<std::string> out;
    SnapUI(Fullscreen(), "full", out);
    SnapUI(Viewport(), "view", out);
    return out;
}

// Returns the first pair of lines that differ, or an empty string when the lists are equal. A list
// that ends early supplies <end>: if a has two lines and b has the same two and a third, the
// result is <end> on the left and that third line on the right.
std::string UISaveScene::Difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (size_t i = 0; i < a.size() || i < b.size(); ++i)
    {
        const std::string x = i < a.size() ? a[i] : "<end>";
        const std::string y = i < b.size() ? b[i] : "<end>";
        if (x != y)
            return x + "  |  " + y;
    }
    return "";
}

bool UISaveScene::RingsConsistent()
{
    for (gcUI* ui : {&Fullscreen(), &Viewport()})
    {
        // One set serves the whole tree of a UI, so a dialog that is reached twice, even under
        // different parents, fails the insert.
        std::set<D*> seen;
        bool ok = true;
        int top = 0;
        // Sibling rings, recursively: links agree, parents and layers match.
        auto checkRing = [&](auto& self, D* head, D* parent, int depth) -> void {
            // Stops the recursion when a child link leads back to an ancestor, which would
            // otherwise descend without end.
            if (depth > 100)
            {
                ok = false;
                return;
            }
            EachRing<D>(head, &D::GetNext, [&](D* d) {
                if (!d->IsAttached() || d->GetParentDialog() != parent || d->GetUI() != ui || !seen.insert(d).second)
                    ok = false;
                // Only dialogs without a parent are counted, since the kMaxDialogs limit below is
                // applied to the top level alone.
                if (!parent)
                    ++top;
                self(self, d->GetFirstChild(), d, depth + 1);
            });
        };
        checkRing(checkRing, ui->GetFirstDialog(), nullptr, 0);
        if (top > gcUI::kMaxDialogs)
            ok = false;
        // The focus ring is a separate list through the same dialogs, so it has its own set. Each
        // member must be marked as in the ring, belong to this UI, occur once and lead to another
        // marked member.
        std::set<D*> focus;
        EachRing<D>(ui->GetFocusedDialog(), &D::GetFocusNext, [&](D* d) {
            if (!d->IsInFocusRing() || d->GetUI() != ui || !focus.insert(d).second ||
                !d->GetFocusNext()->IsInFocusRing())
                ok = false;
        });
        if (!ok)
            return false;
    }
    return true;
}
