/*
 * Keeps one embedded template instance in step with the widget's node and forwards the widget's
 * hooks to it. Reset is the centre: it creates, replaces or drops the instance, resets it and then
 * applies the node's initializers. The other methods work through m_pEmbedded, which may be null
 * at any time and may change while a script runs. The root widget is no child of this widget, so
 * flags, size, state and drawing have to be carried across by hand. Ownership passes through
 * Adopt, DeleteEmbedded and ReleaseEmbeddedInstance, which keep the root's owner in line.
 */
#include "game/ui/gcUITemplateWidgetInstance.h"

#include "engine/render/eCamera.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIPropertyInitializer.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidget.h"
#include "game/ui/gcUIWidget.h"

C_REFLECTED_TYPE(gcUITemplateWidgetInstance, "UI Template Widget Instance", 0x8CCAB06D,
                 &gcUITemplateWidgetInstance::New, nullptr, nullptr, 0)

namespace
{
cEnumerationValue SystemMessage(gcStateMessages::gcSystemMessage message)
{
    return gcGameGlobals::GetSystemMessage(message);
}

// The node of widget as a template widget; null for another kind.
const gcUITemplateWidget* TemplateNode(const gcUIWidget* node)
{
    return node && node->IsA(gcUITemplateWidget::Type()) ? static_cast<const gcUITemplateWidget*>(node) : nullptr;
}
} // namespace

gcUITemplateWidgetInstance::~gcUITemplateWidgetInstance()
{
    // This runs before the base destructor, while the widget can still find its containing dialog.
    DeleteEmbedded(true);
}

void gcUITemplateWidgetInstance::Adopt(gcUITemplateInstance* instance)
{
    // The root goes below this widget only if the instance already has this widget as its owner;
    // otherwise the root goes back to the instance. The instance's owner must therefore be set
    // before this call.
    cBase* holder = this;
    if (instance->GetOwner() != this)
        holder = instance;
    instance->GetRootWidget()->SetOwner(holder);
}

void gcUITemplateWidgetInstance::DeleteEmbedded(bool now)
{
    gcUITemplateInstance* embedded = m_pEmbedded;
    if (!embedded)
        return;
    // The member is cleared before the dialog is called, so code reached from there finds no
    // embedded instance and a nested call returns at once.
    m_pEmbedded = nullptr;
    if (gcUIDialogInstance* dialog = GetContainingDialog())
    {
        dialog->GetAnimationHandler().DeleteStatesOf(embedded);
        dialog->OnWidgetRemoved(embedded->GetRootWidget());
    }
    embedded->GetRootWidget()->SetOwner(embedded);
    if (now)
        delete embedded;
    else
        embedded->DeleteAfterDrawing();
}

void gcUITemplateWidgetInstance::SetEmbeddedInstance(gcUITemplateInstance* instance)
{
    // Without this test, setting the current instance again would delete the very instance that is
    // to be kept.
    if (instance == m_pEmbedded)
        return;
    DeleteEmbedded();
    m_pEmbedded = instance;
    if (instance)
    {
        // The owner comes first because Adopt compares it with this widget.
        instance->SetOwner(this);
        Adopt(instance);
    }
}

gcUITemplateInstance* gcUITemplateWidgetInstance::ReleaseEmbeddedInstance()
{
    gcUITemplateInstance* instance = m_pEmbedded;
    m_pEmbedded = nullptr;
    if (instance)
    {
        instance->SetOwner(nullptr);
        instance->GetRootWidget()->SetOwner(instance);
    }
    return instance;
}

bool gcUITemplateWidgetInstance::IsEnclosedBy(const gcUITemplate* t) const
{
    // Each step leaves one instance for the one around it; a chain longer
    // than any real nesting is taken as enclosing.
    constexpr int kMaxDepth = 1024;
    // The walk starts at the instance holding this widget and climbs through owners that are
    // template widgets. If A embeds B and B embeds A, the widget inside B meets B first, then A,
    // and the answer for A is true.
    const gcUITemplateInstance* instance = GetTemplateInstance();
    for (int depth = 0; instance; ++depth)
    {
        if (depth >= kMaxDepth || instance->GetTemplate().Get() == t)
            return true;
        cBase* owner = instance->GetOwner();
        // An owner of another kind ends the chain: the outermost instance has been compared and
        // did not match.
        if (!owner || !owner->IsA(gcUITemplateWidgetInstance::Type()))
            return false;
        instance = static_cast<const gcUITemplateWidgetInstance*>(owner)->GetTemplateInstance();
    }
    return false;
}

void gcUITemplateWidgetInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUITemplateWidgetInstance::Type()))
        return;
    DeleteEmbedded();
    gcUIWidgetInstance::operator=(*static_cast<const gcUIWidgetInstance*>(source));
}

void gcUITemplateWidgetInstance::Reset(cMemPool* pool, bool flag)
{
    // The flag governs the widget's own reset alone; the embedded instance is reset with true in
    // either case.
    if (flag)
        gcUIWidgetInstance::Reset(pool, true);
    const gcUITemplateWidget* node = TemplateNode(GetNode());
    if (!node)
    {
        DeleteEmbedded();
    }
    else
    {
        const gcUITemplate* t = node->GetTemplateHandle().Get();
        // From here an enclosing template is handled as no template: an instance of another
        // template is dropped and none is made, which ends the recursion of templates that embed
        // each other.
        if (t && IsEnclosedBy(t))
            t = nullptr;
        if (!m_pEmbedded || m_pEmbedded->GetTemplate().Get() != t)
        {
            DeleteEmbedded();
            // When creation fails, m_pEmbedded stays null and the next reset tries again.
            cBase* made = t ? gcUITemplateInstance::New(pool, this) : nullptr;
            if (made)
            {
                gcUITemplateInstance* instance = static_cast<gcUITemplateInstance*>(made);
                m_pEmbedded = instance;
                Adopt(instance);
                // The lock is set before the template is assigned and is lifted only around the
                // Reset call below.
                instance->SetTemplateFlag(gcUITemplateInstance::kFlagResetLocked, true);
                instance->SetTemplate(t);
                instance->GenerateName(t->GetName());
                instance->SetMemorySize(t->GetInstanceMemorySize());
                instance->AddFlags(cObject::kFlagLoaded);
            }
        }
        if (gcUITemplateInstance* embedded = m_pEmbedded)
        {
            embedded->SetTemplateFlag(gcUITemplateInstance::kFlagResetLocked, false);
            embedded->Reset(pool, true);
            embedded->SetTemplateFlag(gcUITemplateInstance::kFlagResetLocked, true);
            const cBaseArrayT<gcUIPropertyInitializer>& initializers = node->GetInitializers();
            // Initializers come after the reset, so their values are written over what it
            // restored. Each round checks that the instance is still the embedded one, since a
            // property change may lead to its replacement; the rest are then left out.
            for (int i = 0; i < initializers.GetSize() && m_pEmbedded == embedded; ++i)
                if (const gcUIPropertyInitializer* initializer = initializers[i])
                    initializer->Set(embedded);
        }
    }
    // The flag is worked out after the embedded reset, from the root's current state. A root whose
    // node takes no pointer input still counts when something below it does, through its own
    // kFlagPointerInputBelow.
    bool below = false;
    if (m_pEmbedded)
    {
        const gcUIWidgetInstance* root = m_pEmbedded->GetRootWidget();
        const gcUIWidget* rootNode = root->GetNode();
        below = (rootNode && (rootNode->GetFlags() & gcUIWidget::kFlagPointerInput)) ||
                (root->GetFlags() & kFlagPointerInputBelow);
    }
    SetWidgetFlag(kFlagPointerInputBelow, below);
}

// Messages.

float gcUITemplateWidgetInstance::Send(const cEnumerationValue& message, const gcEventParams& params,
                                       const gcEventStackData& stackData)
{
    if (m_pEmbedded)
    {
        // The self object is replaced in a copy, because the node's handlers below still need the
        // caller's params.
        gcEventParams embedded = params;
        embedded.m_pObjects[0] = m_pEmbedded;
        const float result = m_pEmbedded->Send(message, embedded, stackData);
        if (result != 0.0f)
            return result;
    }
    return SendToNode(message, params, stackData);
}

void gcUITemplateWidgetInstance::OnOpened()
{
    if (gcUITemplateInstance* embedded = m_pEmbedded)
    {
        embedded->GetRootWidget()->OnOpened();
        // Opening the root may have replaced the instance, so the state is created only for one
        // that is still embedded.
        if (gcEvent::s_nEnableEvents == 1 && m_pEmbedded == embedded)
            if (const gcUITemplate* t = embedded->GetTemplate().Get())
                embedded->GetStateInfo().Create(&t->GetHandlers(), gcEventParams(embedded));
    }
    gcUIWidgetInstance::OnOpened();
}

void gcUITemplateWidgetInstance::OnClosed()
{
    if (m_pEmbedded)
        m_pEmbedded->GetRootWidget()->OnClosed();
    gcUIWidgetInstance::OnClosed();
}

// Per-frame steps. Scripts run by each step may reset this widget and so
// replace the embedded instance: every step looks it up afresh.

void gcUITemplateWidgetInstance::OnUpdateFocused(cTimeValue step, const gcEventStackData& stackData)
{
    if (gcUITemplateInstance* embedded = m_pEmbedded)
    {
        if (embedded->NeedsInitialUpdate())
        {
            // The flag is cleared before the message goes out, so an update nested inside the
            // handler does not send it a second time.
            embedded->SetTemplateFlag(gcUITemplateInstance::kFlagNeedsInitialUpdate, false);
            embedded->Send(SystemMessage(gcStateMessages::kInitialUpdate), gcEventParams(embedded), stackData);
        }
        if ((embedded = m_pEmbedded) != nullptr)
        {
            gcUIWidgetInstance* root = embedded->GetRootWidget();
            if (root->GetFlags() & kFlagFocused)
                root->UpdateFocused(step, stackData);
        }
        if ((embedded = m_pEmbedded) != nullptr && (embedded->GetTemplateFlags() & gcUITemplateInstance::kFlagUpdateFocused))
            embedded->Send(SystemMessage(gcStateMessages::kUpdateFocused), gcEventParams(embedded), stackData);
        // The size pass comes last so that it takes in changes made by the scripts above.
        if ((embedded = m_pEmbedded) != nullptr)
            embedded->UpdateSize();
    }
    gcUIWidgetInstance::OnUpdateFocused(step, stackData);
}

void gcUITemplateWidgetInstance::OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData)
{
    if (gcUITemplateInstance* embedded = m_pEmbedded)
    {
        embedded->UpdateAppearance(step, stackData);
        // If the appearance step replaced the instance, the new one's state machine is asked, not
        // the old one's.
        if ((embedded = m_pEmbedded) != nullptr && embedded->StateMachineNeedsUpdate())
            embedded->UpdateStateMachine(step, stackData);
    }
    gcUIWidgetInstance::OnUpdateAppearance(step, stackData);
}

void gcUITemplateWidgetInstance::OnUpdateMouse(const mOCS& world, float opacity)
{
    if (m_pEmbedded)
        m_pEmbedded->GetRootWidget()->UpdateMouse(world, opacity);
    gcUIWidgetInstance::OnUpdateMouse(world, opacity);
}

void gcUITemplateWidgetInstance::OnShow(bool force)
{
    if (m_pEmbedded)
    {
        gcUIWidgetInstance* root = m_pEmbedded->GetRootWidget();
        // The root is given its own shown flag again, not this widget's, so a root that was hidden
        // by itself stays hidden when this widget is shown.
        root->Show((root->GetFlags() & kFlagShown) != 0, force);
    }
    gcUIWidgetInstance::OnShow(force);
}

void gcUITemplateWidgetInstance::OnEnable(bool force)
{
    if (m_pEmbedded)
    {
        gcUIWidgetInstance* root = m_pEmbedded->GetRootWidget();
        // As with Show, the root's own request is repeated: a root that was disabled by itself
        // stays disabled when this widget is enabled.
        root->Enable((root->GetFlags() & kFlagEnableRequested) != 0, force);
    }
    gcUIWidgetInstance::OnEnable(force);
}

void gcUITemplateWidgetInstance::OnFocus(bool focus)
{
    if (m_pEmbedded)
        m_pEmbedded->GetRootWidget()->Focus(focus);
    gcUIWidgetInstance::OnFocus(focus);
}

// Size, state and drawing.

void gcUITemplateWidgetInstance::OnPreUpdateSize()
{
    if (!m_pEmbedded)
        return;
    gcUIWidgetInstance* root = m_pEmbedded->GetRootWidget();
    // The root is sized here so that OnUpdateSize reads current bounds from it.
    if (root->GetFlags() & (kFlagDirtySize | kFlagDirtyChildSize | kFlagDirtyChildXform))
        root->UpdateSize(true);
}

void gcUITemplateWidgetInstance::OnUpdateSize()
{
    if (!m_pEmbedded)
        return;
    gcUIWidgetInstance* root = m_pEmbedded->GetRootWidget();
    const mBox& content = root->GetBounds();
    // Empty content leaves this widget's bounds and the root alone.
    if (content.IsEmpty())
        return;
    mBox placed;
    placed.Xform(content, root->GetLocalToParent());
    mVec3 half;
    // Only the extent of the placed box is used, so the root's present position drops out and
    // repeated passes do not make the bounds grow.
    half.Sub(placed.max, placed.min);
    half.Scale(0.5f);
    mVec3 low(0.0f, 0.0f, 0.0f);
    low.Sub(half);
    mBox around;
    around.Set(low, half);
    m_bounds.Extend(around);
    mVec3 centre;
    // For content from 0 to 100 in x, unscaled and unrotated, half is 50 and the box added is -50
    // to 50. If the bounds were no larger, their centre is 0, the content's is 50, and the root
    // moves to -50.
    centre.Sub(m_bounds.GetCenter(), content.GetCenter());
    // An unchanged position sets no transform mark; otherwise each size pass would ask for another
    // update.
    if (centre != root->GetPosition())
    {
        root->SetPositionX(centre.x);
        root->SetPositionY(centre.y);
        root->SetPositionZ(centre.z);
        root->SetDirtyXform();
    }
}

void gcUITemplateWidgetInstance::OnUpdateState()
{
    gcUIWidgetInstance::OnUpdateState();
    if (!m_pEmbedded)
        return;
    gcUIWidgetInstance* root = m_pEmbedded->GetRootWidget();
    if (root->GetFlags() & (kFlagDirtyState | kFlagDirtyChildState))
        root->UpdateState();
    // The children's own marks are left for the walk that follows.
    bool childMarked = false;
    for (gcUIWidgetInstance* c = GetFirstChild(); c && !childMarked;)
    {
        childMarked = (c->GetFlags() & (kFlagDirtyState | kFlagDirtyChildState)) != 0;
        // Siblings form a ring, so meeting the first child again is the end; an only child is its
        // own next sibling.
        c = c->GetNextSibling() != GetFirstChild() ? c->GetNextSibling() : nullptr;
    }
    // The root has been brought up to date above, so with no marked child nothing below is left to
    // update. With one marked, the flag has to stay or the walk would pass that child by.
    if (!childMarked)
        SetWidgetFlag(kFlagDirtyChildState, false);
}

void gcUITemplateWidgetInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    gcUIWidgetInstance::OnDraw(dc, camera, world, opacity);
    // The root gets this widget's world transform and opacity unchanged.
    if (m_pEmbedded)
        m_pEmbedded->GetRootWidget()->DrawUnder(dc, camera, world, opacity);
}
