#pragma once
// A user interface to save and restore, for tests, fuzz targets and
// benchmarks (no test framework): templates read from their stored forms
// through a factory of their own, a running game, and two layers, the
// full-screen layer and a viewport's, filled with open dialogs in one of a
// few shapes. Snapshot lists every field the save state carries, one line
// each, so that two scenes (or one before a save and after its restore)
// compare field by field.
//
// Shape kFull: on the full-screen layer the dialog "Main" (variables,
// relationships, counters, timers, a state machine, a focused widget, a
// template widget embedding "Middle", which embeds "Leaf", and an animation
// playing on the Leaf instance two template widgets deep) with two
// children, one saved with a child of its own and one marked not saved;
// three "Popup" dialogs that make the focus ring; a dialog whose close waits
// for its animation; the screen fader running. On the viewport layer a
// "Main" with one child and the bars fader running.
// Shape kEmpty: no dialog anywhere. Shape kFocus: the three popups alone.
// Shape kGrid (benchmarks): count dialogs of a template of width widgets.
#include "core/cMemPool.h"
#include "game/ui/gcUI.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestUI.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cEnumeration;
class gcStateMachine;
class gcUIAnimation;
class gcUIDialog;
class gcUIDialogInstance;
class gcUITemplate;
class gcUITemplateInstance;

class UISaveScene
{
public:
    enum Shape : int
    {
        kFull = 0,
        kEmpty = 1,
        kFocus = 2,
        kGrid = 3,
    };
    static constexpr int kNumShapes = 3; // the shapes the fuzz selector picks

    // gridDialogs and gridWidgets size the grid shape.
    explicit UISaveScene(Shape shape = kFull, int gridDialogs = 0, int gridWidgets = 0);
    // Closes and frees every dialog of both layers, then the templates.
    ~UISaveScene();
    UISaveScene(const UISaveScene&) = delete;
    UISaveScene& operator=(const UISaveScene&) = delete;

    // Opens the shape's dialogs and runs a few frames.
    void Build();
    // One frame of both layers: update, free, hand-over.
    void Frame(cTimeValue step = 20);

    gcUI& Fullscreen() { return gcUI::s_fullscreenUI; }
    gcUI& Viewport() { return m_viewportUI; }

    // The game's order: pass 0 of both layers, pass 1 of both, then the
    // layers' records. Empty when the buffer of capacity bytes overflowed.
    std::vector<uint8_t> Save(int capacity = 1 << 20);
    // Closes and frees every dialog of both layers and idles the faders.
    void TearDown();
    // Restores what Save wrote in the same order; false at the first record
    // that was refused (the rest is not read).
    bool Restore(const std::vector<uint8_t>& bytes);
    bool Restore(const uint8_t* data, int size);

    // One line per saved field of both layers.
    std::vector<std::string> Snapshot();
    // The first line where two snapshots differ ("" when equal).
    static std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b);
    // Whether every ring of both layers is closed and consistent (sibling,
    // child, focus, destroyed and draw rings; parents and layers; counts).
    bool RingsConsistent();

    // The objects of the full shape.
    gcUIDialog* MainTemplate() const { return m_main; }
    gcUIDialog* ChildTemplate() const { return m_child; }
    gcUIDialog* PopupTemplate() const { return m_popup; }
    gcUITemplate* LeafTemplate() const { return m_leaf; }
    gcUIAnimation* Pulse() const { return m_pulse; }
    gcUIDialogInstance* Main() const { return m_pMain; }
    gcUIDialogInstance* Unsaved() const { return m_pUnsaved; }
    gcUIDialogInstance* SavedChild() const { return m_pSavedChild; }
    // The Leaf instance two template widgets deep in a Main dialog.
    static gcUITemplateInstance* LeafOf(gcUITemplateInstance* main);
    // An object that is not a dialog (the relationship target).
    cObject* Other() const;
    cMemPool* Pool() { return &m_pool; }
    cTestFactory& Factory() { return m_factory; }

    // The sub-handles of the Main template's nodes.
    static constexpr uint32_t kEmbedWidget = 0x10001;  // template widget (Middle)
    static constexpr uint32_t kButtonWidget = 0x10002; // focusable group
    static constexpr uint32_t kPanelWidget = 0x10003;  // group with a child
    static constexpr uint32_t kInnerWidget = 0x10004;  // the panel's child

private:
    template <class T>
    T* Make(const char* name);
    bool ReadObject(cObject* object, const std::vector<uint8_t>& bytes);
    gcUITemplate* ReadTemplateBytes(const char* name, const std::vector<uint8_t>& bytes);
    gcUIDialog* ReadDialogBytes(const char* name, const std::vector<uint8_t>& bytes);
    void MakeTemplates();
    void MakeGrid();
    void FillMain(gcUIDialogInstance* main, float seed);
    gcUIDialogInstance* Open(gcUI& ui, gcUIDialog* t, gcUIDialogInstance* parent);

    Shape m_shape;
    int m_gridDialogs;
    int m_gridWidgets;
    cTestFactory m_factory;
    cDynamicMemPool m_pool;
    std::unique_ptr<TestUIGame> m_game;
    gcUI m_viewportUI;
    uint32_t m_guids = 0;
    int m_files = 0;
    std::string m_disc;

    cEnumeration* m_vars = nullptr;
    cEnumeration* m_links = nullptr;
    cEnumeration* m_since = nullptr;
    cEnumeration* m_timers = nullptr;
    cEnumeration* m_other = nullptr;
    gcStateMachine* m_machine = nullptr;
    gcUIAnimation* m_pulse = nullptr;
    gcUIAnimation* m_fadeOut = nullptr;
    gcUITemplate* m_leaf = nullptr;
    gcUITemplate* m_middle = nullptr;
    gcUIDialog* m_main = nullptr;
    gcUIDialog* m_child = nullptr;
    gcUIDialog* m_popup = nullptr;
    gcUIDialog* m_closing = nullptr;
    gcUIDialog* m_grid = nullptr;
    gcUIDialogInstance* m_pMain = nullptr;
    gcUIDialogInstance* m_pUnsaved = nullptr;
    gcUIDialogInstance* m_pSavedChild = nullptr;
};
