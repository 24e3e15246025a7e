#pragma once
// User-interface helpers for tests, fuzz targets and benchmarks:
//   - a running game with the game globals (whose system-message enumeration
//     the widgets and template instances send from) and a "Dynamic
//     Instances" pool of a chosen size, for gcUITemplate::CreateDynamicInstance;
//   - recording message handlers: each logs the message's tag, the receiver
//     (the first object of the message's parameters) and the first float
//     argument, and answers a configured value;
//   - a test widget kind (node and instance) with a local size, whose size
//     pass measures the rectangle of that size centred on the widget's
//     origin and whose drawing is logged.
// Stored forms: the test node is a block of version 1 holding the node
// block, then its width and height; the record action (class block version
// 1 after the action part) holds its tag and its answer.
#include "core/cMemPool.h"
#include "game/runtime/gcConfig.h"
#include "game/script/gcAction.h"
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mOCS.h"
#include "math/mVec2.h"

#include <cstdint>
#include <memory>

class gcGame;
class gcGameGlobals;
class gcUI;
class gcUIDialog;
class gcUITemplateInstance;

constexpr uint32_t kTestUIWidgetId = 0x7E610101;
constexpr uint32_t kTestUIWidgetInstanceId = 0x7E610102;
constexpr uint32_t kTestUIRecordActionId = 0x7E610103;

// The game globals and a game in a pool of their own; the game's dynamic
// instance pool holds dynamicBudget bytes (before the host margin). Given
// globals (a test's own) are used instead of new ones and stay the test's.
class TestUIGame
{
public:
    explicit TestUIGame(unsigned dynamicBudget = 0x80000, gcGameGlobals* globals = nullptr);
    ~TestUIGame();
    TestUIGame(const TestUIGame&) = delete;
    TestUIGame& operator=(const TestUIGame&) = delete;

    gcGame* GetGame() const { return m_game; }
    gcGameGlobals* GetGlobals() const { return m_globals; }
    cMemPool* GetDynamicPool() const;

private:
    std::unique_ptr<gcConfig> m_config;
    cDynamicMemPool m_pool{"test ui game", 4u << 20, 0};
    gcGameGlobals* m_globals = nullptr;
    bool m_bOwnsGlobals = false;
    gcGame* m_game = nullptr;
};

// Logs (tag, receiver, first argument) and answers its answer as the
// event's result (with the return flag).
class cTestUIRecordAction : public gcAction
{
    C_REFLECTED_CLASS(cTestUIRecordAction, gcAction)
public:
    static constexpr int kLogCapacity = 256;
    struct Entry
    {
        int tag;
        const cBase* receiver;
        float argument;
    };

    explicit cTestUIRecordAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The log: entries past the capacity are counted, not kept.
    static void ClearLog() { s_logCount = 0; }
    static int GetLogCount() { return s_logCount; }
    static const Entry& GetLogEntry(int i) { return s_log[i]; }

    int tag = 0;
    float answer = 0.0f;

private:
    static Entry s_log[kLogCapacity];
    static int s_logCount;
};

// A handler of message (kind 0) in pool, owned by owner, whose event holds
// one record action with tag and answer.
gcMessageHandler* RecordingHandler(cMemPool* pool, cBase* owner, const cEnumerationValue& message, int tag,
                                   float answer);

// The test widget kind's node: a node with a width and height.
class cTestUIWidget : public gcUIWidget
{
    C_REFLECTED_CLASS(cTestUIWidget, gcUIWidget)
public:
    static constexpr uint32_t kVersion = 1;

    explicit cTestUIWidget(cBase* owner = nullptr) : gcUIWidget(owner) {}
    // A block of version 1: the node block, then width and height.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override;

    mVec2 size{0.0f, 0.0f};
};

// The test widget kind's instance: its local size comes from the node at
// each reset; its bounds are the rectangle of that size in the X-Z plane,
// centred on its origin, enclosing its children; drawing is logged.
class cTestUIWidgetInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(cTestUIWidgetInstance, gcUIWidgetInstance)
public:
    static constexpr int kDrawLogCapacity = 1024;
    struct DrawEntry
    {
        const cTestUIWidgetInstance* widget;
        mOCS world;
        float opacity;
    };

    explicit cTestUIWidgetInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}
    void AssignCopy(const cBase* source) override;
    void Reset(cMemPool* pool, bool flag) override;
    mVec2 GetLocalSize() const override { return m_size; }
    // Stores a new size and marks the widget's size; true when it changed.
    bool SetLocalSize(const mVec2& size) override;
    void OnPreUpdateSize() override;
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;

    // The draw log: entries past the capacity are counted, not kept.
    static void ClearDrawLog() { s_drawCount = 0; }
    static int GetDrawCount() { return s_drawCount; }
    static const DrawEntry& GetDrawEntry(int i) { return s_draws[i]; }
    // The opacity the widget was last drawn with in the log; -1 when not
    // drawn.
    static float DrawnOpacity(const gcUIWidgetInstance* widget);

private:
    mVec2 m_size{0.0f, 0.0f};
    static DrawEntry s_draws[kDrawLogCapacity];
    static int s_drawCount;
};

// A dialog template with the given dialog flags and an empty widget tree,
// registered under a GUID of its own and made in pool; it goes with the
// helper. Dialogs of it open in any layer while a game runs (their memory
// is the game's dynamic instance pool).
class TestDialogTemplate
{
public:
    explicit TestDialogTemplate(cMemPool* pool, uint32_t flags = 0x2);
    ~TestDialogTemplate();
    TestDialogTemplate(const TestDialogTemplate&) = delete;
    TestDialogTemplate& operator=(const TestDialogTemplate&) = delete;

    gcUIDialog* Get() const { return m_template; }

private:
    gcUIDialog* m_template = nullptr;
};

// A dialog of a modal template that never takes the focus, made by the
// test: attached to a layer it pauses the game as a script's dialog does;
// taking it out is what its close does to the counts. It leaves its layer
// when it goes.
class TestPausingDialog
{
public:
    explicit TestPausingDialog(cMemPool* pool);
    ~TestPausingDialog() { m_dialog.Detach(); }
    TestPausingDialog(const TestPausingDialog&) = delete;
    TestPausingDialog& operator=(const TestPausingDialog&) = delete;

    // Attaches the dialog to ui (opening it there the first time) or takes
    // it out. A dialog opened in one layer stays that layer's.
    void Set(gcUI& ui, bool pausing);
    gcUIDialogInstance& Get() { return m_dialog; }

private:
    cMemPool* m_pool;
    TestDialogTemplate m_template;
    gcUIDialogInstance m_dialog;
    bool m_bOpened = false;
};

namespace UIBuild
{
// Makes widget a drawn child of the instance's root as a hand-over leaves
// it: a visible child in the root's draw links with its draw state copied.
// A widget leaves its parent when it is destroyed, so a widget on the stack
// must go before the instance (or be taken out first).
void AddDrawnChild(gcUITemplateInstance& instance, gcUIWidgetInstance& widget);
// Opens dialog (made by the test, which must take it out or delete it
// before its layer frees dialogs) in ui as a script's dialog opens, and
// runs the hand-over, so that it is in the draw ring; then its root's draw
// state takes the flags rootState (the visible bit and the bit that keeps
// it out of the frame's textures).
void OpenForDrawing(gcUI& ui, gcUIDialogInstance& dialog, uint32_t rootState);
} // namespace UIBuild
