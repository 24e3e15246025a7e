#pragma once
// A UI template instance: the run-time copy of a UI template. It holds a
// tree of widget instances under its embedded root group instance (one
// widget per node of the template's tree), a table that finds a widget by
// the sub-handle of its node (entry i: the widget of the node with index i,
// or null), its own float variables, time-since counters, timers and
// relationship overrides (one row per set of the template, one slot per
// entry of the set's enumeration) and a running state machine.
//
// Every dialog is one; a template widget embeds one in another instance.
// Dialogs and other top-level instances are made by
// gcUITemplate::CreateDynamicInstance in the game's "Dynamic Instances" pool,
// carved with what they allocate from one block of the template's recorded
// size; every table lives in the pool that holds the instance. The template
// must outlive its instances: they resolve its handle on every use and
// behave as empty once it is gone.
//
// Widgets taken out of the tree during an update are freed by
// FreeAllDestroyed, the step after drawing: drawing may still walk them. So
// is an embedded instance that its template widget replaced or dropped.
#include "core/cArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "core/cTimeValue.h"
#include "game/script/gcStateInfo.h"
#include "game/ui/gcUIGroupInstance.h"

#include <cstdint>

class gcEventParams;
class gcEventStackData;
class gcUIAnimation;
class gcUIDialogInstance;
class gcUITemplate;
class gcUIWidgetInstance;

class gcUITemplateInstance : public cObject
{
    C_REFLECTED_CLASS(gcUITemplateInstance, cObject)
public:
    // Instance flags.
    static constexpr uint32_t kFlagNeedsInitialUpdate = 0x1;
    static constexpr uint32_t kFlagUpdateFocused = 0x2;    // the template handles update focused
    static constexpr uint32_t kFlagUpdateAppearance = 0x4; // the template handles update appearance
    static constexpr uint32_t kFlagResetLocked = 0x8;      // Reset does nothing

    // No template, empty tables, no machine; the root's owner is the
    // instance.
    explicit gcUITemplateInstance(cBase* owner = nullptr);
    // Frees the widgets waiting to be freed, the tables, then the root with
    // the whole widget tree; leaves the instance manager.
    ~gcUITemplateInstance() override;
    gcUITemplateInstance(const gcUITemplateInstance&) = delete;

    // Rebuilds the instance from its template (nothing while reset locked):
    // the flag word 1 with the template's two update answers, variables from
    // the variable sets' values, relationship rows sized to their
    // enumerations with the references equal to the template's defaults
    // cleared, time-since counters and timers sized and zeroed, the widget
    // table sized to the template's, the state machine started in its
    // default state, and the widget tree built, reused or trimmed to match
    // the template's. Without a template everything is emptied.
    void Reset(cMemPool* pool, bool full) override;
    // The flags, template, widget table (the pointers), root attributes,
    // variables, counters, timers, relationships and state of another
    // instance; a source of another type changes nothing.
    void AssignCopy(const cBase* source) override;

    bool AllowReset() const { return (m_nFlags & kFlagResetLocked) == 0; }
    // Sets (on) or clears the given flag bits.
    void SetTemplateFlag(int flags, bool on);
    uint32_t GetTemplateFlags() const { return m_nFlags; }
    bool NeedsInitialUpdate() const { return (m_nFlags & kFlagNeedsInitialUpdate) != 0; }
    // The state runs a machine that wants its update.
    bool StateMachineNeedsUpdate() const { return m_state.NeedsUpdate(); }

    cHandleT<gcUITemplate> GetTemplate() const { return m_template; }
    void SetTemplate(const gcUITemplate* source);

    // 0 gives null, 0x7FFFFFFF the root; otherwise the table entry at the
    // low 16 bits when its sub-handle is the whole value, else null.
    gcUIWidgetInstance* GetWidget(uint32_t subHandle) const;
    gcUIGroupInstance* GetRootWidget() { return &m_root; }
    const gcUIGroupInstance* GetRootWidget() const { return &m_root; }
    const cArray<gcUIWidgetInstance*>& GetWidgets() const { return m_widgets; }
    // This instance when it is a dialog; else the dialog of the template
    // widget that embeds it; else null.
    gcUIDialogInstance* GetDialog() const;

    // The position of the template's first variable set with the value's
    // enumeration (-1 when none or without a template) and the index of the
    // value's entry (-1 unless a set was found and the entry resolves).
    void FindVariable(const cEnumerationValue& value, bool flag, int* set, int* entry) const;
    // Row per variable set, one value per entry.
    cArray<cArray<float>>& GetVariables() { return m_variables; }
    const cArray<cArray<float>>& GetVariables() const { return m_variables; }
    // Counters and timers by an enumeration value: 0 and nothing done when
    // the template, the set or the entry is not found.
    cTimeValue GetTimeSince(const cEnumerationValue& value) const;
    void SetTimeSince(const cEnumerationValue& value, cTimeValue time);
    cTimeValue GetTimer(const cEnumerationValue& value) const;
    void SetTimer(const cEnumerationValue& value, cTimeValue time);

    // The object related through the slot the value names: this instance's
    // reference when it resolves, else the template's default; null when
    // the set or the entry is not found. The flag changes nothing.
    cObject* GetRelationship(const cEnumerationValue& value, bool flag) const;
    // The same by set and entry index; null for a negative index.
    cObject* GetRelationship(int set, int entry) const;
    // The objects of the first min(max, row length) slots of the set (null
    // where none); answers how many were written, 0 for a set the template
    // lacks.
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const;
    // Stores object for (set, entry), growing this instance's rows.
    void SetRelationship(int set, int entry, const cObject* object);
    // The set and entry index of the slot the value names: the template
    // resolves, its enumeration is one of the template's relationship sets
    // and its entry is valid there. False otherwise.
    bool FindRelationshipSlot(const cEnumerationValue& value, int* set, int* entry) const;
    // The handle this instance itself stores for (set, entry); the null
    // handle outside its rows.
    cHandle GetRelationshipHandle(int set, int entry) const;
    // Stores handle exactly as given for (set, entry), growing the rows.
    void SetRelationshipHandle(int set, int entry, const cHandle& handle);

    // Delivers a script message: through the state machine with the
    // template's handlers when one runs, else the first template handler
    // whose message equals message in both halves. 0 without a template.
    float Send(const cEnumerationValue& message, const gcEventParams& params, const gcEventStackData& stackData);
    // The state timer (message 3 when it runs out) and message 2 unless
    // the state suppresses it, to the machine alone.
    void UpdateStateMachine(cTimeValue step, const gcEventStackData& stackData);
    // Time-since counters advance; timers that run out fire their own
    // message once; then the widget tree's appearance step and message 26
    // to the root and to the instance when they handle it.
    void UpdateAppearance(cTimeValue step, const gcEventStackData& stackData);
    // When the root is marked for sizing: the size pass from the root, then
    // the root placed on axis 0 and on axis 1.
    void UpdateSize();
    // Copies the draw state of the marked widgets (and the draw links after
    // the tree changed).
    virtual void UpdateState();
    // A widget's state changed: passed to the enclosing instance.
    virtual void OnWidgetChanged(gcUIWidgetInstance* widget, unsigned oldFlags, unsigned newFlags);
    // An event of a playing UI animation: message with n as the first float
    // argument, delivered as a timer's message.
    virtual void OnAnimationEvent(cHandleT<gcUIAnimation> animation, int n, const cEnumerationValue& message);

    gcStateInfo& GetStateInfo() { return m_state; }
    const gcStateInfo& GetStateInfo() const { return m_state; }

    // Frees the widgets that left the trees of every instance during the
    // update, and the instances given up whole (DeleteAfterDrawing) on
    // which no delivery runs. Called once drawing has ended.
    static void FreeAllDestroyed();
    // Gives the instance up: it owns itself and is deleted by the next
    // FreeAllDestroyed, so a script of its own that gave it up, and drawing,
    // may still use it until then.
    void DeleteAfterDrawing();

    // The saved state (nothing without a template): the flag word; the
    // variables, each a bit for "differs from the template's value" and then
    // the value, and the relationships as keys, each only where the rows
    // have the shape of the template's sets; every time-since counter and
    // timer; the state machine's runtime; the root widget's record.
    using cObject::Read;
    void Write(cOutStream& stream) const;
    // Reads what Write wrote; a value saved as the default takes the
    // template's. False when the stream ran out or a widget record was
    // refused.
    bool Read(cInStream& stream);
    // The reference of this instance without its closing bit: bit 1, the key
    // of the outermost instance, then for each template widget on the way
    // down to this one bit 1 and the widget's sub-handle.
    void WriteTemplateChain(cOutStream& stream) const;
    // Reads a reference closed by bit 0 (a lone bit 0 names no instance).
    // instance receives the instance it names, null when a key or a
    // sub-handle leads nowhere (the reference is still read whole). False
    // when the stream ran out or the chain passes kMaxChain template
    // widgets.
    static bool Read(cInStream& stream, gcUITemplateInstance*& instance);
    static constexpr int kMaxChain = 16;
    // The dialog that shows this instance, through the template widgets
    // that embed it; null when none.
    gcUIDialogInstance* GetOutermostDialog() const;

private:
    friend class gcUIWidgetInstance;

    // Enters widget in the table at its index (growing it), unless it
    // carries the root's sub-handle.
    void EnterWidget(gcUIWidgetInstance* widget);
    // Clears widget's table entry when it holds widget.
    void RemoveWidget(const gcUIWidgetInstance* widget);
    // The tree's shape changed: the draw links are copied at the next state
    // update.
    void RelinkDrawLater() { m_bRelinkDraw = true; }
    // Keeps widget (out of the tree) until FreeAllDestroyed.
    void FreeAfterDrawing(gcUIWidgetInstance* widget);
    void FreeDestroyed();
    // A message delivered as the template's handlers or machine take it.
    float Deliver(const cEnumerationValue& message, const gcEventParams& params, const gcEventStackData& stackData);
    // Finds set and entry of a counter or timer among sets.
    bool FindSlot(const cArray<cHandleT<cEnumeration>>& sets, const cEnumerationValue& value, int* set,
                  int* entry) const;
    // Rows sized to the sets' enumerations (0 for one that does not
    // resolve), every value 0.
    static void SizeCounters(cArray<cArray<cTimeValue>>& rows, const cArray<cHandleT<cEnumeration>>& sets);

    uint32_t m_nFlags = 0;
    cHandleT<gcUITemplate> m_template;
    cArray<gcUIWidgetInstance*> m_widgets;
    gcUIGroupInstance m_root;
    cArray<cArray<float>> m_variables;
    cArray<cArray<cTimeValue>> m_timeSince;
    cArray<cArray<cTimeValue>> m_timers;
    cArray<cArray<cHandle>> m_relationships;
    gcStateInfo m_state;
    bool m_bRelinkDraw = false;
    // Widgets to free after drawing, and the instances that have some.
    gcUIWidgetInstance* m_pDestroyed = nullptr;
    gcUITemplateInstance* m_pNextPending = nullptr;
    bool m_bPending = false;
    // Given up whole: FreeAllDestroyed deletes it.
    bool m_bDeleteWhole = false;
    static gcUITemplateInstance* s_pFirstPending;
};
