#pragma once
// A run-time widget: one per widget node of a UI template instance's
// template, linked into the same tree shape. The root is the group instance
// that the template instance embeds (its owner is the template instance);
// every other widget is owned by its parent widget and sits in its parent's
// circular child ring (an only child is its own previous and next sibling).
//
// A widget holds the link to its node, its template instance and dialog,
// the flag word, the layout and draw attributes and its draw state: the
// copy of what drawing needs (state flags, opacity, local-to-parent draw
// transform, bounds and the child order as draw links), made once a frame
// by UpdateState while the render thread is idle. Drawing (OnRefTextures,
// OnDraw) reads only the draw state and the draw links, so the update side
// may change attributes and relink the live ring while a frame is drawn.
// A widget taken out of a live tree during an update (a node removed from
// the template, a kind that changed) leaves the tree and its template
// instance's table at once, but its memory stays until
// gcUITemplateInstance::FreeAllDestroyed, the step after drawing ends.
//
// Attribute changes leave dirty marks (bits 0x100 to 0x2000 of the flag
// word) on the widget, its relatives and ancestors, and tell the UI geom
// that shows the widget's dialog in the world; the size pass and the state
// update consume them.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/audio/eSound.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

#include <cstdint>

class cInStream;
class cOutStream;
class eCamera;
class eDrawContext;
class eViewport;
class eSprite;
class gcEventParams;
class gcEventStackData;
class gcUIDialogInstance;
class gcUITemplateInstance;
class gcUIWidget;
class gcViewport;

class gcUIWidgetInstance : public cBase
{
    C_REFLECTED_CLASS(gcUIWidgetInstance, cBase)
public:
    // The flag word.
    static constexpr uint32_t kFlagVisible = 0x1;           // shown and the parent visible
    static constexpr uint32_t kFlagShown = 0x2;             // the widget's own show request
    static constexpr uint32_t kFlagEnabled = 0x4;           // enable requested and the parent enabled
    static constexpr uint32_t kFlagEnableRequested = 0x8;   // the widget's own enable request
    static constexpr uint32_t kFlagFocusable = 0x10;
    static constexpr uint32_t kFlagFocused = 0x20;
    static constexpr uint32_t kFlagCapturesFocus = 0x40;    // keeps input while focused
    static constexpr uint32_t kFlagPointerOver = 0x80;
    static constexpr uint32_t kFlagDirtyXform = 0x100;      // the local transform changed
    static constexpr uint32_t kFlagDirtySize = 0x200;       // the bounds must be rebuilt
    static constexpr uint32_t kFlagDirtyState = 0x400;      // the draw state must be copied
    static constexpr uint32_t kFlagDirtyChildXform = 0x800;  // some descendant's transform changed
    static constexpr uint32_t kFlagDirtyChildSize = 0x1000;  // some descendant must be sized
    static constexpr uint32_t kFlagDirtyChildState = 0x2000; // some descendant's draw state is stale
    static constexpr uint32_t kFlagHasUpdateFocused = 0x4000;
    static constexpr uint32_t kFlagHasUpdateAppearance = 0x8000;
    static constexpr uint32_t kFlagVisited = 0x10000;       // placed in the running anchor pass
    static constexpr uint32_t kFlagWidthSet = 0x20000;
    static constexpr uint32_t kFlagHeightSet = 0x40000;
    static constexpr uint32_t kFlagNotDrawn = 0x80000;      // in the state flags: drawing passes over it
    static constexpr uint32_t kFlagPointerInputBelow = 0x100000;
    // The sound key index of a widget that no key started a sound on.
    static constexpr uint8_t kNoSoundKey = 255;

    // The defaults: no node, template instance, dialog, parent or children;
    // origin 5, empty bounds, unit scales, opacity 1, identity draw state.
    explicit gcUIWidgetInstance(cBase* owner = nullptr);
    // Stops the animation sound, deletes the children, detaches itself.
    ~gcUIWidgetInstance() override;
    gcUIWidgetInstance(const gcUIWidgetInstance&) = delete;
    // Copies the sub-handle, node, template instance, dialog, flag word,
    // origin, bounds, every attribute and the draw state. A copy of a live
    // widget starts outside every ring: the ring and draw links, the owner,
    // the children and the animation sound (which one widget stops) stay.
    gcUIWidgetInstance& operator=(const gcUIWidgetInstance& source);

    // Brings the widget and its subtree in line with its node: the node's
    // sub-handle, flags (visible and shown from node flag 0x2, enabled and
    // enable requested from 0x1, focusable from 0x4, the two handler bits
    // from the node's answers; other bits kept), attributes, then the
    // children (ResetChildren) and the transform, size and state marks.
    // Without a node: the defaults, flag word 0, every child deleted, no
    // marks.
    void Reset(cMemPool* pool, bool flag) override;
    // Deletes the children whose node left the template or whose kind
    // changed, makes the missing ones with their kinds' factories, and
    // resets each in the nodes' order; the pointer-input-below bit follows
    // the children handled. A factory that gives nothing stops there.
    void ResetChildren(cMemPool* pool);
    // "???" without a node, else the node's name.
    void GetName(char* out) const override;

    // Makes child the last of this widget's children (nothing when it is
    // one already): it leaves its old parent, takes this widget as owner
    // and this widget's template instance, and enters the instance's table
    // at its index (unless it is the root's sub-handle).
    void AddWidget(gcUIWidgetInstance* child);
    // Takes the widget out of its parent's ring (nothing without a parent
    // widget); its owner becomes null and its table entry is cleared when it
    // holds this widget. Sub-handle, template instance and dialog stay; the
    // containing dialog hears of it.
    void Detach();

    // The owner when it is a widget instance, else null.
    gcUIWidgetInstance* GetParent() const;
    gcUITemplateInstance* GetTemplateInstance() const { return m_instance; }
    void SetTemplateInstance(gcUITemplateInstance* instance) { m_instance = instance; }
    gcUIDialogInstance* GetDialog() const { return m_dialog; }
    void SetDialog(gcUIDialogInstance* dialog) { m_dialog = dialog; }
    // The dialog that contains the widget: its template instance when that
    // is a dialog, else the dialog around the template widget that embeds
    // the instance, and so on outward; null when none.
    gcUIDialogInstance* GetContainingDialog() const;
    const gcUIWidget* GetNode() const { return m_node; }
    void SetNode(const gcUIWidget* node) { m_node = node; }
    uint32_t GetSubHandle() const { return m_subHandle; }
    void SetSubHandle(uint32_t subHandle) { m_subHandle = subHandle; }

    // Transforms of the layout attributes (a point p maps to p * basis +
    // position). Computing any of them clears the transform mark.
    // Into the parent's space: basis = rotation scaled row by row, position
    // = position + anchor displacement + the offset through the basis.
    mOCS GetLocalToParent() const;
    // The same with the draw offset, draw rotation and draw scale: what is
    // drawn and what the pointer hits.
    mOCS GetLocalToParentDraw() const;
    // The layout transform without the anchor displacement.
    mOCS GetLocalToAnchor() const;
    // The draw transform composed with those of every widget ancestor, into
    // the space of the outermost widget's owner. Nothing is cached.
    mOCS GetLocalToWorld() const;

    // The size pass: empties the bounds; for a shown widget (and run) sizes
    // the marked children, places the children on their anchors, gathers the
    // children's bounds under their transforms and derives the offset from
    // the origin. Always clears the size mark.
    void UpdateSize(bool run);
    // Places the children on their anchors, axis 0 (X) then axis 1 (Z).
    void UpdateAnchor();
    // Places this widget on one axis against its anchor (placing the anchor
    // first); a changed displacement marks the widget's transform and state.
    // A chain of anchors is walked without recursion, however long.
    void UpdateAnchor(int axis);
    // The widget this one is anchored to on the axis: the parent, the root
    // or a sibling; null for none or an anchor whose widget has gone.
    gcUIWidgetInstance* GetAnchor(int axis) const;
    bool IsVisited() const { return (m_nFlags & kFlagVisited) != 0; }

    // The attributes a component setter writes.
    enum eAttribute : uint8_t
    {
        kPosition,
        kRotation,
        kScale,
        kOffset,
        kDrawOffset,
        kDrawRotation,
        kDrawScale,
        kNumAttributes
    };
    // Sets one component (0 x or heading, 1 y or pitch, 2 z or roll) of an
    // attribute. False, with nothing stored or marked, when it equals the
    // stored value or is not a number; otherwise stores it, marks the
    // transform (and, for rotation, scale and offset, the size too) and
    // returns true, also when the widget was marked already.
    bool SetComponent(eAttribute attribute, int component, float value);
    bool SetPositionX(float v) { return SetComponent(kPosition, 0, v); }
    bool SetPositionY(float v) { return SetComponent(kPosition, 1, v); }
    bool SetPositionZ(float v) { return SetComponent(kPosition, 2, v); }
    bool SetRotationH(float v) { return SetComponent(kRotation, 0, v); }
    bool SetRotationP(float v) { return SetComponent(kRotation, 1, v); }
    bool SetRotationR(float v) { return SetComponent(kRotation, 2, v); }
    bool SetScaleX(float v) { return SetComponent(kScale, 0, v); }
    bool SetScaleY(float v) { return SetComponent(kScale, 1, v); }
    bool SetScaleZ(float v) { return SetComponent(kScale, 2, v); }
    bool SetOffsetX(float v) { return SetComponent(kOffset, 0, v); }
    bool SetOffsetY(float v) { return SetComponent(kOffset, 1, v); }
    bool SetOffsetZ(float v) { return SetComponent(kOffset, 2, v); }
    bool SetDrawOffsetX(float v) { return SetComponent(kDrawOffset, 0, v); }
    bool SetDrawOffsetY(float v) { return SetComponent(kDrawOffset, 1, v); }
    bool SetDrawOffsetZ(float v) { return SetComponent(kDrawOffset, 2, v); }
    bool SetDrawRotationH(float v) { return SetComponent(kDrawRotation, 0, v); }
    bool SetDrawRotationP(float v) { return SetComponent(kDrawRotation, 1, v); }
    bool SetDrawRotationR(float v) { return SetComponent(kDrawRotation, 2, v); }
    bool SetDrawScaleX(float v) { return SetComponent(kDrawScale, 0, v); }
    bool SetDrawScaleY(float v) { return SetComponent(kDrawScale, 1, v); }
    bool SetDrawScaleZ(float v) { return SetComponent(kDrawScale, 2, v); }
    // Clamps to 0..1 (not a number counts as 0); false when that equals the
    // stored opacity, else stores it, marks the state and returns true.
    bool SetOpacity(float opacity);
    // Change one half of the size through the kind's size pair; the result
    // is SetLocalSize's.
    bool SetLocalWidth(float width);
    bool SetLocalHeight(float height);

    // The position among the siblings (0 first); -1 without a parent widget.
    int GetDrawOrder() const;
    // Moves the widget to position n among its siblings (n <= 0 first, n at
    // or past the others' count last); false without a parent widget.
    // Drawing follows at the next state update.
    bool SetDrawOrder(int n);

    gcUIWidgetInstance* GetFirstChild() const { return m_firstChild; }
    gcUIWidgetInstance* GetPrevSibling() const { return m_prev; }
    gcUIWidgetInstance* GetNextSibling() const { return m_next; }
    // The child order drawing walks: the first child and the next sibling as
    // the last state update found them (null-terminated).
    gcUIWidgetInstance* GetDrawFirstChild() const { return m_drawFirstChild; }
    gcUIWidgetInstance* GetDrawNext() const { return m_drawNext; }

    uint32_t GetFlags() const { return m_nFlags; }
    bool HasFlags(uint32_t flags) const { return (m_nFlags & flags) == flags; }
    // Sets (on) or clears the given bits of the flag word.
    void SetWidgetFlag(int flags, bool on);

    // Layout and draw attributes.
    uint8_t GetOrigin() const { return m_origin; }
    const mBox& GetBounds() const { return m_bounds; }
    void SetBounds(const mBox& bounds) { m_bounds = bounds; }
    const mVec3& GetPosition() const { return m_position; }
    const mVec3& GetRotation() const { return m_rotation; }
    const mVec3& GetScale() const { return m_scale; }
    const mVec3& GetOffset() const { return m_offset; }
    const mVec3& GetAnchorDisplacement() const { return m_anchorDisplacement; }
    const mVec3& GetDrawOffset() const { return m_drawOffset; }
    const mVec3& GetDrawRotation() const { return m_drawRotation; }
    const mVec3& GetDrawScale() const { return m_drawScale; }
    float GetOpacity() const { return m_fOpacity; }

    // The draw state.
    uint32_t GetStateFlags() const { return m_nStateFlags; }
    float GetStateOpacity() const { return m_fStateOpacity; }
    const mOCS& GetStateTransform() const { return m_stateXform; }
    const mBox& GetStateBounds() const { return m_stateBounds; }

    // The 2-D sound a UI animation's sound key started on the widget, and
    // that key's index (kNoSoundKey for none).
    eSound2DHandle GetAnimationSound() const { return m_sound; }
    void SetAnimationSound(eSound2DHandle sound) { m_sound = sound; }
    uint8_t GetSoundKey() const { return m_nSoundKey; }
    void SetSoundKey(uint8_t key) { m_nSoundKey = key; }

    // Dirty marks. Each does nothing at all when it finds its bits set on
    // the widget; the four non-recursive ones then tell the UI geom that
    // shows the widget's dialog in the world.
    void SetDirtyState();
    void SetDirtyXform();
    void SetDirtyXformRecurse();
    void SetDirtySize();
    void SetDirtySizeRecurse();
    void SetDirtyXformSize();

    // The message bubbles from this widget through its ancestors to the
    // template instance; the first non-zero answer wins. The first object
    // slot of params names each receiver as it is asked (the caller's
    // params are changed).
    float SendRecursive(const cEnumerationValue& message, gcEventParams& params, const gcEventStackData& stackData);
    // Sets the own show request; when the visible bit changes (or force),
    // marks the widget, lets the children follow (OnShow), then sends
    // message 22 (shown) or 23 (hidden) when the request was met and tells
    // the template instance, both only while events are enabled. False when
    // nothing was to be done.
    bool Show(bool show, bool force);
    // The same for the enable request; no message is sent.
    bool Enable(bool enable, bool force);
    // For a focused widget: OnUpdateFocused, then message 27 when it is still
    // focused and handles it. False when no message went out.
    bool UpdateFocused(cTimeValue step, const gcEventStackData& stackData);
    // Copies the draw state of the widget and of its marked visible
    // descendants; consumes the state marks (a hidden widget keeps its
    // descendant-state mark).
    void UpdateState();

    // Virtual operations, in slot order after cBase's.
    virtual cHandleT<eSprite> GetSprite() const;
    virtual bool SetSprite(cHandleT<eSprite> sprite);
    virtual bool SetScrollPos(const mVec2& position);
    virtual mVec2 GetScrollPos() const;
    virtual mVec2 GetLocalSize() const;
    virtual bool SetLocalSize(const mVec2& size);
    // The first handler of the node whose message equals message in both
    // halves runs; 0 without a node, a template instance or a match.
    virtual float Send(const cEnumerationValue& message, const gcEventParams& params,
                       const gcEventStackData& stackData);
    virtual void OnOpened();
    virtual void OnClosed();
    virtual bool ShouldUpdateFocusedChildren() const { return true; }
    virtual bool ShouldUpdateAppearanceChildren() const { return true; }
    virtual bool ShouldFocusChildren() const { return true; }
    virtual bool ShouldSendVirtualUpdateFocused() const { return true; }
    virtual bool ShouldSendVirtualUpdateAppearance() const { return true; }
    // Steps 1 to 4 of UpdateFocused on each child.
    virtual void OnUpdateFocused(cTimeValue step, const gcEventStackData& stackData);
    // For a visible widget: each child's own appearance step, then message
    // 26 to each child that handles it (a hidden child too).
    virtual void OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData);
    // The pointer walk below this widget (transform and opacity its own):
    // each child's UpdateMouse in ring order, when some descendant takes the
    // pointer.
    virtual void OnUpdateMouse(const mOCS& world, float opacity);
    // Message 20 (21) to the widget; true when handled.
    virtual bool OnConfirm(const gcEventStackData& stackData);
    virtual bool OnBack(const gcEventStackData& stackData);
    // Stops the animation sound of a widget that is not visible; each child
    // follows its own show request.
    virtual void OnShow(bool force);
    // Each child follows its own enable request.
    virtual void OnEnable(bool force);
    // Children follow the focus when ShouldFocusChildren answers true.
    virtual void OnFocus(bool focus);
    // Hooks of the size pass, before and after the children are measured.
    virtual void OnPreUpdateSize() {}
    virtual void OnUpdateSize() {}
    // Each drawn child (visible and not kept out in its state flags) in draw
    // order. Kinds with textures reference them, then walk as the base does.
    virtual void OnRefTextures(eDrawContext& dc, bool ref) const;
    // Draws each drawn child in draw order under the world transform with
    // the opacity product, skipping a child whose opacity product is 0 or
    // whose transformed bounds lie outside the camera's frustum, with its
    // subtree. Kinds draw their content first, then walk as the base does.
    virtual void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity);
    // The screen rectangle, in pixels of the render buffer, between two
    // world corners, clipped to the context's current viewport: the
    // projected corners are ordered first (a turned or mirrored widget still
    // has a positive size) and placed from the viewport's corner. A corner
    // behind the camera gives an empty rectangle.
    static void CalcViewport(const eDrawContext& dc, const eCamera& camera, const mVec3& low, const mVec3& high,
                             eViewport* out);
    // Clips further drawing to the widget's rectangle of size, centred on
    // its origin, through the scissor; saved receives the scissor in force.
    // A widget of a dialog shown in the world takes its rectangle from its
    // drawn bounds and also draws their face into the stencil buffer. The
    // caller restores saved and switches the stencil test off.
    void BeginDrawMask(eDrawContext& dc, const eCamera& camera, const mOCS& localToWorld, const mVec2& size,
                       eViewport* saved) const;
    // Draws the widget and its subtree under the parent's world transform
    // and opacity, unless it is not drawn, its opacity product is 0 or its
    // transformed bounds lie outside the camera's frustum.
    void DrawUnder(eDrawContext& dc, const eCamera& camera, const mOCS& parent, float opacity);
    // The copy of the draw state: flags (then transform dirty cleared),
    // opacity, local-to-parent draw transform, bounds and the child order.
    virtual void OnUpdateState();
    // The save state of the kinds' own fields; OnRead answers false, with
    // the widget unchanged, for a record that does not read whole.
    virtual void OnWrite(cOutStream&) const {}
    virtual bool OnRead(cInStream&) { return true; }

    // The bits of the flag word a saved state carries: visible, shown,
    // enabled, enable requested, focusable, focused, captures focus, width
    // set, height set and not drawn.
    static constexpr uint32_t kSavedFlags = 0x000E007F;
    // The widget's saved state and then its children's, in child-ring order
    // (no count: the reader walks the same tree): the saved flag bits, the
    // origin, the ten layout and draw vectors (each the big-endian image of
    // its three floats), the opacity and the kind's own record.
    using cBase::Read;
    void Write(cOutStream& stream) const;
    // Reads what Write wrote over this widget and its children, then marks
    // the widget's transform, size and state afresh. False when the stream
    // ran out or a kind refused its record (the rest is then not read).
    bool Read(cInStream& stream);

    // Focus. A widget can take focus when focusable, enabled and visible.
    bool CanTakeFocus() const { return HasFlags(kFlagFocusable | kFlagEnabled | kFlagVisible); }
    bool CapturesFocus() const { return (m_nFlags & kFlagCapturesFocus) != 0; }
    // Sets or clears the focused flag: OnFocus, then message 24 (25) and
    // the template instance's OnWidgetChanged. True when the flag changed
    // and stayed changed.
    bool Focus(bool focus);
    // Sets the focusable flag and tells the template instance.
    void SetFocusable(bool focusable);
    // This widget when it can take focus, else the top of the first unbroken
    // run of ancestors that can; null when none can.
    gcUIWidgetInstance* GetOuterMostFocusable() const;
    // The neighbour in a direction (gcUIWidget::gcUINeighbor), resolved in
    // this widget's own template instance; null when none.
    gcUIWidgetInstance* GetNeighbor(int direction) const;
    // Visible and enabled: OnConfirm; unhandled and with passUp, the parent
    // whose node takes its children's confirms goes on. True when handled.
    bool Confirm(const gcEventStackData& stackData, bool passUp);
    bool Back(const gcEventStackData& stackData, bool passUp);

    // Pointers. The walk of this widget and its subtree under the parent's
    // transform and opacity: a hidden or transparent widget stops it.
    void UpdateMouse(const mOCS& parent, float opacity);
    // Tests the dialog's pointers against this widget (world: its
    // transform), recording hits and the pointer-over flag.
    void UpdateMouseOver(const mOCS& world);
    // Some pointer passes through the bounds; records nothing.
    bool UpdateMouseOverCheck(const mOCS& world) const;
    // The ray from the viewport's eye through point, in the frame world,
    // enters the bounds: hit receives the entry point in the local frame. A
    // point or frame that is not finite hits nothing.
    bool MouseIntersectsBounds(const mVec3& point, const gcViewport* viewport, const mOCS& world,
                               mVec3* hit) const;
    bool IsMouseOver() const { return (m_nFlags & kFlagPointerOver) != 0; }
    // The node takes pointer input, visible, enabled and bounds not empty.
    bool TakesPointer() const;

    // Takes child (of this widget) out of the live tree and hands it to its
    // template instance to be freed after drawing; without a template
    // instance it is deleted at once.
    void DestroyChild(gcUIWidgetInstance* child);

protected:
    // Size codes of a stored width or height: -1 the current UI's safe
    // frame, -2 its screen rectangle, -3 the parent widget's local size,
    // -4 own (0 when null). Compared exactly; any other value, 0 and -0
    // among them, is a length and leaves the component as it is. A missing
    // UI or parent gives 0. An axis pinned by the width-set or height-set
    // flag keeps its value.
    void ResolveSizeCodes(const mVec2& codes, mVec2& size, const mVec2* own) const;
    // The sized kinds' SetLocalSize: false when size already holds to;
    // else pins each axis that changes (width-set, height-set flag), stores
    // it, marks the size and returns true.
    bool SetPinnedSize(mVec2& size, const mVec2& to);
    // A size in the saved state: 8 raw bytes, width then height, each the
    // big-endian image of the float.
    static void WriteRawSize(cOutStream& out, const mVec2& size);
    static void ReadRawSize(cInStream& in, mVec2& size);
    // The rectangle of a size centred on the origin in the x-z plane.
    static mBox CentredRect(const mVec2& size);

    // The base Send of this class (the node's own handlers), whatever a kind
    // overrides.
    float SendToNode(const cEnumerationValue& message, const gcEventParams& params,
                     const gcEventStackData& stackData) const;

    // Attributes the kinds and the setters change.
    uint32_t m_subHandle = 0;
    const gcUIWidget* m_node = nullptr;
    gcUITemplateInstance* m_instance = nullptr;
    gcUIDialogInstance* m_dialog = nullptr;
    // Mutable: computing a transform clears its mark, also through const
    // access.
    mutable uint32_t m_nFlags = 0;
    gcUIWidgetInstance* m_firstChild = nullptr;
    gcUIWidgetInstance* m_prev = nullptr;
    gcUIWidgetInstance* m_next = nullptr;
    eSound2DHandle m_sound;
    uint8_t m_nSoundKey = kNoSoundKey;
    uint8_t m_origin = 5;
    mBox m_bounds;
    mVec3 m_position{0.0f, 0.0f, 0.0f};
    mVec3 m_rotation{0.0f, 0.0f, 0.0f};
    mVec3 m_scale{1.0f, 1.0f, 1.0f};
    mVec3 m_offset{0.0f, 0.0f, 0.0f};
    mVec3 m_anchorDisplacement{0.0f, 0.0f, 0.0f};
    mVec3 m_drawOffset{0.0f, 0.0f, 0.0f};
    mVec3 m_drawRotation{0.0f, 0.0f, 0.0f};
    mVec3 m_drawScale{1.0f, 1.0f, 1.0f};
    float m_fOpacity = 1.0f;
    // The draw state.
    uint32_t m_nStateFlags = 0;
    float m_fStateOpacity = 1.0f;
    mOCS m_stateXform;
    mBox m_stateBounds;

private:
    friend class gcUITemplateInstance;

    // The displacement on one axis against the anchor as it stands (the
    // anchor placed already, or being placed when anchors form a ring).
    void PlaceOnAnchor(int axis);
    // Copies the live child order into the draw links.
    void CopyDrawLinks();
    // The same for the whole subtree.
    void CopyDrawLinksRecurse();
    // Stops the sounds of the subtree; its widgets below this one leave the
    // widget-instance table (entries that hold them) and the containing
    // dialog hears of each. The subtree keeps its links.
    void LeaveInstance();
    // Stops the animation sound when its handle still names one.
    void StopSound();
    // Tells the UI geom that shows the dialog in the world that the draw
    // state must be refreshed.
    void NotifyGeom() const;
    // The layout transform with or without the anchor displacement, or the
    // draw transform; clears the transform mark.
    mOCS ComposeLocal(bool anchored, bool draw) const;
    // Sets bits on every ancestor; on the parent the parent's bits.
    void MarkAncestors(uint32_t parentBits, uint32_t aboveBits) const;
    // Sends a system message to the widget: through Send when virtual, else
    // through the node's handlers.
    float SendSystem(int message, const gcEventStackData& stackData, bool virtualSend);
    // Steps 1 to 4 of UpdateFocused.
    bool UpdateFocusedStep(cTimeValue step, const gcEventStackData& stackData);

    // The draw links.
    gcUIWidgetInstance* m_drawFirstChild = nullptr;
    gcUIWidgetInstance* m_drawNext = nullptr;
    // The template instance's list of widgets to free after drawing.
    gcUIWidgetInstance* m_destroyedNext = nullptr;
};
