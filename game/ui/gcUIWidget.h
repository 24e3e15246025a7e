#pragma once
// A widget node of a UI template: what every widget kind shares (flags, its
// place in the tree, its own message handlers, focus neighbours, anchors,
// the initial transform and opacity). Each node is known inside its template
// by its sub-handle: 0 names no node, 0x7FFFFFFF the template's root group
// "Main", anything else holds the node's index in the template's widget
// table (low 16 bits) and a serial with bit 16 set.
//
// Children form a circular doubly linked ring (an only child is its own
// previous and next sibling) and are owned by their parent; a node's parent
// is its owner when the owner is a node. Nodes are read from the template's
// file, reset once with it (anchors that break the anchoring rule are
// cleared) and then only read by the instances made from them.
#include "core/cBaseArray.h"
#include "core/cNamed.h"
#include "core/cSubHandleT.h"
#include "game/script/gcMessageHandler.h"
#include "math/mVec3.h"

#include <cstdint>

class cFile;
class cMemPool;
class gcUITemplate;

class gcUIWidget : public cNamed
{
    C_REFLECTED_CLASS(gcUIWidget, cNamed)
public:
    using tSubHandle = cSubHandleT<gcUIWidget>;

    // Node flags (the instances' flag word is another word).
    static constexpr uint32_t kFlagEnabled = 0x1;
    static constexpr uint32_t kFlagVisible = 0x2;
    static constexpr uint32_t kFlagFocusable = 0x4;
    static constexpr uint32_t kFlagPointerInput = 0x8;
    static constexpr uint32_t kFlagTakesChildConfirm = 0x10;
    static constexpr uint32_t kFlagTakesChildBack = 0x20;
    static constexpr uint32_t kDefaultFlags = kFlagEnabled | kFlagVisible;

    // Focus-navigation directions.
    enum gcUINeighbor : int
    {
        kLeft = 0,
        kRight = 1,
        kUp = 2,
        kDown = 3,
        kNumNeighbors = 4,
    };
    static constexpr int kNumAxes = 2;
    // Origin 5 is the centre of the bounds; 0 none.
    static constexpr uint8_t kOriginCentre = 5;
    static constexpr uint32_t kNodeVersion = 7;
    // Nodes deeper than this many widget levels are refused: reading a tree
    // recurses on the stack.
    static constexpr int kMaxReadDepth = 128;

    // The defaults; the template is the first owner up the chain that is a
    // UI template.
    explicit gcUIWidget(cBase* owner = nullptr);
    // Deletes the children, takes the node out of its parent and deletes
    // its handlers.
    ~gcUIWidget() override;
    gcUIWidget(const gcUIWidget&) = delete;

    // The node block (version 7 only): the name, flags, sub-handle,
    // handlers, neighbours, anchors, alignments, origin, position, rotation,
    // scale, offset, opacity and the children, each a polymorphic widget
    // created with the template as owner. Children held before are deleted
    // first; a child whose own read failed is still added; the node then
    // registers itself with its template. Another version, or a failing name
    // block, is skipped whole with the node unchanged, and the read fails.
    // A count the block cannot hold, data that ends early, a child read past
    // the deepest level or a child whose tree is damaged likewise fail the
    // read (what was read stays, in a state every operation handles).
    bool Read(cFile& file, cMemPool* pool) override;
    // Origin and offset as the layout needs them, anchors that name no node
    // or break the anchoring rule cleared; then each child.
    void Reset(cMemPool* pool, bool flag) override;
    // Reports the node, then visits its handlers and children.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The type of the widget instance this kind creates.
    virtual const cType* GetInstanceType() const = 0;
    // Some handler of the node takes system message 27 (update focused) or
    // 26 (update appearance) and has something to run.
    virtual bool HasUpdateFocused() const;
    virtual bool HasUpdateAppearance() const;

    // Makes child the last child of this node (nothing when it already is a
    // child), its owner this node, and registers it and its subtree with
    // this node's template.
    void AddWidget(gcUIWidget* child);
    // Takes the node out of its parent's ring; its template's table entry
    // is cleared when it holds this node. The sub-handle stays.
    void Detach();
    // Registers the node and its subtree with t.
    void AddToTemplate(gcUITemplate* t);
    // Whether this node may be anchored to target on axis (0 horizontal, 1
    // vertical): not itself; its parent; else a sibling whose anchor chain
    // on that axis does not come back to this node. The walk takes at most
    // as many links as the template has nodes.
    bool CanAnchorTo(const gcUIWidget* target, int axis) const;
    // The copy the kinds' AssignCopy build on: name, flags, handlers (deep),
    // origin, transform, opacity, anchors with alignments and neighbours;
    // between templates the source's sub-handle (this node registered with
    // its own template); then clones of the source's children.
    gcUIWidget& operator=(const gcUIWidget& source);

    // The node's parent: its owner when that is a node, else null.
    gcUIWidget* GetParent() const;
    gcUIWidget* GetFirstChild() const { return m_firstChild; }
    gcUIWidget* GetPrevSibling() const { return m_prev; }
    gcUIWidget* GetNextSibling() const { return m_next; }
    gcUITemplate* GetTemplate() const { return m_template; }
    void SetTemplate(gcUITemplate* t) { m_template = t; }

    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    uint32_t GetSubHandle() const { return m_subHandle; }
    void SetSubHandle(uint32_t subHandle) { m_subHandle = subHandle; }
    const cBaseArrayT<gcMessageHandler>& GetHandlers() const { return m_handlers; }
    cBaseArrayT<gcMessageHandler>& GetHandlers() { return m_handlers; }
    uint32_t GetNeighbor(int direction) const { return m_neighbors[direction]; }
    void SetNeighbor(int direction, uint32_t subHandle) { m_neighbors[direction] = subHandle; }
    uint32_t GetAnchor(int axis) const { return m_anchors[axis]; }
    void SetAnchor(int axis, uint32_t subHandle) { m_anchors[axis] = subHandle; }
    uint8_t GetSelfAlignment(int axis) const { return m_selfAlignment[axis]; }
    uint8_t GetTargetAlignment(int axis) const { return m_targetAlignment[axis]; }
    uint8_t GetOrigin() const { return m_origin; }
    void SetOrigin(uint8_t origin) { m_origin = origin; }
    const mVec3& GetPosition() const { return m_position; }
    const mVec3& GetRotation() const { return m_rotation; }
    const mVec3& GetScale() const { return m_scale; }
    const mVec3& GetOffset() const { return m_offset; }
    void SetOffset(const mVec3& offset) { m_offset = offset; }
    float GetOpacity() const { return m_fOpacity; }

    // A read of a whole widget tree on this thread (a template's root): the
    // depth and the damage flag start afresh and are restored afterwards,
    // so a template loaded while another is read counts on its own.
    class gcTreeRead
    {
    public:
        gcTreeRead();
        ~gcTreeRead();
        gcTreeRead(const gcTreeRead&) = delete;
        gcTreeRead& operator=(const gcTreeRead&) = delete;
        // Some node of the tree was damaged (not merely of a refused version).
        bool IsDamaged() const;
        // A kind's block of the tree being read is damaged.
        static void MarkDamaged();

    private:
        int m_savedDepth;
        bool m_bSavedDamaged;
    };

    // Whether a handler has something to run for message (the rule nodes
    // and templates share): the same message, a live enumeration naming a
    // valid entry, and by kind an own non-empty event (0), a live function
    // (1) or always (2); never for another kind.
    static bool IsLiveHandlerOf(const gcMessageHandler* handler, const cEnumerationValue& message);
    // Whether some handler of handlers is a live handler of message.
    static bool HasLiveHandler(const cBaseArrayT<gcMessageHandler>& handlers, const cEnumerationValue& message);

private:
    // Deletes every child (their destructors unlink them).
    void DeleteChildren();
    // The node an anchor or link names in this node's template; null for 0,
    // a stale serial or no template.
    const gcUIWidget* Resolve(uint32_t subHandle) const;

    gcUITemplate* m_template = nullptr;
    uint32_t m_nFlags = kDefaultFlags;
    uint32_t m_subHandle = 0;
    gcUIWidget* m_firstChild = nullptr;
    gcUIWidget* m_prev = nullptr;
    gcUIWidget* m_next = nullptr;
    cBaseArrayT<gcMessageHandler> m_handlers{this};
    uint32_t m_neighbors[kNumNeighbors] = {};
    uint32_t m_anchors[kNumAxes] = {};
    uint8_t m_selfAlignment[kNumAxes] = {};
    uint8_t m_targetAlignment[kNumAxes] = {};
    uint8_t m_origin = kOriginCentre;
    mVec3 m_position{0.0f, 0.0f, 0.0f};
    mVec3 m_rotation{0.0f, 0.0f, 0.0f};
    mVec3 m_scale{1.0f, 1.0f, 1.0f};
    mVec3 m_offset{0.0f, 0.0f, 0.0f};
    float m_fOpacity = 1.0f;
};
