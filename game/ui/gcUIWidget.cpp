/*
 * Holds a UI template's node tree together: reads it from a file, links nodes into sibling rings,
 * copies subtrees and decides which anchors and handlers count. A read recurses through the child
 * blocks while a thread-wide depth and damage flag tie its levels together, so damage deep down
 * also ends the reads above it. Linking a node also registers it with the template, whose table
 * turns sub-handles back into nodes. Reset has to follow a finished read, because an anchor may
 * name a sibling that comes later in the file.
 */
#include "game/ui/gcUIWidget.h"

#include "core/cReadBlock.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcFunction.h"
#include "game/ui/gcUITemplate.h"

C_REFLECTED_TYPE(gcUIWidget, "UI Widget", 0x84, nullptr, nullptr, nullptr, 0)

namespace
{
// The state of the tree read running on this thread: how many node blocks
// are open, and whether some node was damaged (as opposed to refused for its
// version, which its parent passes over).
thread_local int t_readDepth = 0;
thread_local bool t_readDamaged = false;

// Counts one open node block for its lifetime.
class DepthScope
{
public:
    DepthScope() { ++t_readDepth; }
    ~DepthScope() { --t_readDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

// The fewest bytes a stored child takes: its type id.
constexpr unsigned kStoredChildSize = 4;
// The handler kind that always counts as having something to run.
constexpr int kHandlerAlwaysLive = 2;
} // namespace

gcUIWidget::gcTreeRead::gcTreeRead() : m_savedDepth(t_readDepth), m_bSavedDamaged(t_readDamaged)
{
    // With the count back at 0 the next node read is at depth 1, which Read takes as the outermost
    // node of a new tree.
    t_readDepth = 0;
    t_readDamaged = false;
}

gcUIWidget::gcTreeRead::~gcTreeRead()
{
    t_readDepth = m_savedDepth;
    t_readDamaged = m_bSavedDamaged;
}

bool gcUIWidget::gcTreeRead::IsDamaged() const
{
    // The flag belongs to the thread, not to this object, so ask before the object is destroyed:
    // the destructor puts the outer read's value back.
    return t_readDamaged;
}

void gcUIWidget::gcTreeRead::MarkDamaged()
{
    t_readDamaged = true;
}

gcUIWidget::gcUIWidget(cBase* owner) : cNamed(owner)
{
    m_template = static_cast<gcUITemplate*>(GetFirstOwner(gcUITemplate::Type()));
}

gcUIWidget::~gcUIWidget()
{
    DeleteChildren();
    Detach();
}

void gcUIWidget::DeleteChildren()
{
    // Each child's destructor calls Detach, which moves m_firstChild on to the next sibling and to
    // null after the last. The loop ends through that alone.
    while (gcUIWidget* child = m_firstChild)
        delete child;
}

gcUIWidget* gcUIWidget::GetParent() const
{
    return m_owner && m_owner->IsA(gcUIWidget::Type()) ? static_cast<gcUIWidget*>(m_owner) : nullptr;
}

bool gcUIWidget::Read(cFile& file, cMemPool* pool)
{
    DepthScope depth;
    // The outermost node of a tree starts it undamaged.
    if (t_readDepth == 1)
        t_readDamaged = false;
    cReadBlock block(file, kNodeVersion, true);
    // Depth 128 is still read; a node at depth 129 marks the tree damaged.
    if (!block.IsValid() || t_readDepth > kMaxReadDepth)
        t_readDamaged = true;
    // The order matters: the name is read only from a block of the right version in an undamaged
    // tree. A wrong version by itself leaves the damage flag alone.
    if (block.GetVersion() != kNodeVersion || t_readDamaged || !cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // A failure past this point leaves the node as far as it was read.
    auto damaged = [&block] {
        t_readDamaged = true;
        block.Skip();
        return false;
    };
    // The old children go this late because a block refused above must leave the node unchanged.
    DeleteChildren();
    bool ok = block.Read(m_nFlags) && block.Read(m_subHandle) && m_handlers.Read(block);
    for (uint32_t& neighbor : m_neighbors)
        ok = ok && block.Read(neighbor);
    for (uint32_t& anchor : m_anchors)
        ok = ok && block.Read(anchor);
    ok = ok && block.Read(kNumAxes, m_selfAlignment) && block.Read(kNumAxes, m_targetAlignment) &&
         block.Read(m_origin);
    for (mVec3* v : {&m_position, &m_rotation, &m_scale, &m_offset})
        ok = ok && block.Read(v->x) && block.Read(v->y) && block.Read(v->z);
    ok = ok && block.Read(m_fOpacity);
    int count = 0;
    // A count of 1000 needs room for 4000 bytes in the block, so a wild count fails before a child
    // is created. A count of 0 or less reads no child.
    if (!ok || !block.Read(count) ||
        (count > 0 && !block.CanHold(static_cast<uint64_t>(count), kStoredChildSize)))
        return damaged();
    for (int i = 0; i < count; ++i)
    {
        gcUIWidget* child = nullptr;
        // With the template as owner the child's constructor can find m_template; AddWidget then
        // makes this node the owner.
        const bool read = block.ReadBase(pool, m_template, child);
        if (child)
            AddWidget(child);
        // The flag is tested beside the result so that damage noted further down the subtree stops
        // this level too.
        if (!read || t_readDamaged)
            return damaged();
    }
    if (m_template)
        m_template->AddWidget(this);
    return true;
}

void gcUIWidget::AddWidget(gcUIWidget* child)
{
    if (!child || child == this || child->GetParent() == this)
        return;
    // A node has one pair of sibling links, so it must leave its old ring before it joins this
    // one.
    child->Detach();
    if (!m_firstChild)
    {
        m_firstChild = child;
        child->m_prev = child->m_next = child;
    }
    else
    {
        // The first child's m_prev is the last child, so appending needs no walk. With A and B
        // present, C goes between B and A, and m_firstChild stays A.
        gcUIWidget* last = m_firstChild->m_prev;
        child->m_prev = last;
        child->m_next = m_firstChild;
        last->m_next = child;
        m_firstChild->m_prev = child;
    }
    child->m_owner = this;
    if (m_template)
    {
        m_template->AddWidget(child);
        for (gcUIWidget* c = child->m_firstChild; c;)
        {
            c->AddToTemplate(m_template);
            c = c->m_next != child->m_firstChild ? c->m_next : nullptr;
        }
    }
}

void gcUIWidget::Detach()
{
    gcUIWidget* parent = GetParent();
    if (!parent)
        return;
    if (m_prev && m_next)
    {
        // The first child moves on before the unlinking. For an only child m_next is the node
        // itself, so m_firstChild still equals this afterwards and is then set to null.
        if (parent->m_firstChild == this)
            parent->m_firstChild = m_next;
        m_prev->m_next = m_next;
        m_next->m_prev = m_prev;
        m_prev = m_next = nullptr;
        if (parent->m_firstChild == this)
            parent->m_firstChild = nullptr;
    }
    m_owner = nullptr;
    if (m_template)
        m_template->RemoveWidget(this);
}

void gcUIWidget::AddToTemplate(gcUITemplate* t)
{
    if (!t)
        return;
    t->AddWidget(this);
    for (gcUIWidget* c = m_firstChild; c;)
    {
        c->AddToTemplate(t);
        c = c->m_next != m_firstChild ? c->m_next : nullptr;
    }
}

const gcUIWidget* gcUIWidget::Resolve(uint32_t subHandle) const
{
    return m_template ? m_template->FindWidget(subHandle) : nullptr;
}

bool gcUIWidget::CanAnchorTo(const gcUIWidget* target, int axis) const
{
    if (!target || target == this || axis < 0 || axis >= kNumAxes)
        return false;
    const gcUIWidget* parent = GetParent();
    if (target == parent)
        return true;
    if (target->GetParent() != parent)
        return false;
    // Data made under the rule holds no loop; a crafted one that avoids this
    // node ends after as many links as the template has nodes.
    int links = m_template ? m_template->GetWidgets().GetSize() + 1 : 1;
    // If B is anchored to A and C to B, A asking for C meets B, then itself, and is refused. With
    // 3 nodes in the template the walk allows 4 links and gives up on the fifth.
    for (const gcUIWidget* n = Resolve(target->m_anchors[axis]); n; n = Resolve(n->m_anchors[axis]))
    {
        if (n == this || --links < 0)
            return false;
    }
    return true;
}

void gcUIWidget::Reset(cMemPool* pool, bool)
{
    // A node with children uses no origin. For a childless node with an origin the instance works
    // out the offset from its bounds in UpdateSize, so the stored offset is dropped.
    if (m_firstChild)
        m_origin = 0;
    else if (m_origin != 0)
        m_offset = mVec3(0.0f, 0.0f, 0.0f);
    // Anchors are cleared node by node, so a loop loses just the link that closes it: with
    // siblings A and B anchored to each other, A's anchor is cleared first, and B's is then valid
    // and stays.
    for (int axis = 0; axis < kNumAxes; ++axis)
    {
        const gcUIWidget* anchor = Resolve(m_anchors[axis]);
        if (!anchor || !CanAnchorTo(anchor, axis))
            m_anchors[axis] = 0;
    }
    for (gcUIWidget* c = m_firstChild; c;)
    {
        c->Reset(pool, true);
        c = c->m_next != m_firstChild ? c->m_next : nullptr;
    }
}

bool gcUIWidget::IsLiveHandlerOf(const gcMessageHandler* handler, const cEnumerationValue& message)
{
    if (!handler || handler->GetMessage() != message)
        return false;
    const cEnumeration* enumeration = message.Get();
    const cEnumeration::tSubHandle entry = message.GetSubHandle();
    // A message whose enumeration is gone, or whose entry is 0 or no longer valid, makes the
    // handler dead whatever its kind.
    if (!enumeration || static_cast<uint32_t>(entry) == 0 || !enumeration->IsValid(entry, 0))
        return false;
    switch (handler->GetKind())
    {
    case gcMessageHandler::kRunEvent:
    {
        const gcEvent* event = handler->GetEvent();
        return event && !event->IsEmpty();
    }
    case gcMessageHandler::kCallFunction:
        return handler->GetFunction().Get() != nullptr;
    case kHandlerAlwaysLive:
        return true;
    default:
        return false;
    }
}

bool gcUIWidget::HasLiveHandler(const cBaseArrayT<gcMessageHandler>& handlers, const cEnumerationValue& message)
{
    for (int i = 0; i < handlers.GetSize(); ++i)
        if (IsLiveHandlerOf(handlers[i], message))
            return true;
    return false;
}

bool gcUIWidget::HasUpdateFocused() const
{
    // An instance keeps this answer as a flag from its Reset, so a later change to the handlers
    // does not reach it until it is reset again.
    return HasLiveHandler(m_handlers, gcGameGlobals::GetSystemMessage(gcStateMessages::kUpdateFocused));
}

bool gcUIWidget::HasUpdateAppearance() const
{
    return HasLiveHandler(m_handlers, gcGameGlobals::GetSystemMessage(gcStateMessages::kUpdateAppearance));
}

gcUIWidget& gcUIWidget::operator=(const gcUIWidget& source)
{
    // Without this test DeleteChildren would destroy the very children about to be copied.
    if (&source == this)
        return *this;
    cNamed::AssignCopy(&source);
    DeleteChildren();
    m_nFlags = source.m_nFlags;
    m_handlers = source.m_handlers;
    m_origin = source.m_origin;
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_scale = source.m_scale;
    m_offset = source.m_offset;
    m_fOpacity = source.m_fOpacity;
    for (int axis = 0; axis < kNumAxes; ++axis)
    {
        m_anchors[axis] = source.m_anchors[axis];
        m_selfAlignment[axis] = source.m_selfAlignment[axis];
        m_targetAlignment[axis] = source.m_targetAlignment[axis];
    }
    for (int d = 0; d < kNumNeighbors; ++d)
        m_neighbors[d] = source.m_neighbors[d];
    // Two nodes of one template must not share a sub-handle, so it is copied just between
    // templates. Copied anchors and neighbours are then looked up in this node's own template.
    if (m_template != source.m_template && source.m_subHandle != 0)
    {
        m_subHandle = source.m_subHandle;
        if (m_template)
            m_template->AddWidget(this);
    }
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    for (const gcUIWidget* c = source.m_firstChild; c;)
    {
        cBase* clone = c->Copy(pool, m_template);
        if (clone)
            AddWidget(static_cast<gcUIWidget*>(clone));
        c = c->m_next != source.m_firstChild ? c->m_next : nullptr;
    }
    return *this;
}

void gcUIWidget::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_handlers.GetSize(); ++i)
        cObject::VisitReference(m_handlers[i], mark, this, callback, user, pass);
    for (gcUIWidget* c = m_firstChild; c;)
    {
        // The next sibling is read before the callback runs, so c is not touched again afterwards.
        gcUIWidget* next = c->m_next != m_firstChild ? c->m_next : nullptr;
        cObject::VisitReference(c, mark, this, callback, user, pass);
        c = next;
    }
}
