/*
 * Reads a stored selection and resolves it to a live template instance or dialog. Both lookups
 * begin at GetStart, narrow the object found there by its type and finish with ApplyParent; they
 * differ in what a widget yields, its template instance or its dialog. Results are not kept, so
 * each call resolves again.
 */
#include "game/ref/gcDesiredUITemplateInstanceHelper.h"

#include "core/cReadBlock.h"
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"

namespace
{
gcUITemplateInstance* ApplyParent(gcUITemplateInstance* instance, int parent)
{
    // Only the exact value 1 moves up; a null instance passes through, so callers need no test of
    // their own.
    if (parent != 1 || !instance)
        return instance;
    if (instance->IsA(gcUIDialogInstance::Type()))
        return static_cast<gcUIDialogInstance*>(instance)->GetParentDialog();
    // An instance without a template widget as owner falls through and is returned itself, not
    // null.
    cBase* owner = instance->GetOwner();
    if (owner && owner->IsA(gcUITemplateWidgetInstance::Type()))
        return static_cast<gcUITemplateWidgetInstance*>(owner)->GetTemplateInstance();
    return instance;
}
} // namespace

bool gcDesiredUITemplateInstanceHelper::Read(cReadBlock& block)
{
    // Values go into locals first, so a read that fails halfway cannot leave a mixed selection.
    cReadBlock nested(block.GetFile(), 4, false);
    int8_t source = m_source;
    int8_t parent = m_parent;
    bool ok = nested.IsValid();
    if (ok && nested.GetVersion() >= 4)
    {
        unsigned char bytes[2] = {};
        ok = nested.Read(bytes[0]) && nested.Read(bytes[1]);
        source = static_cast<int8_t>(bytes[0]);
        parent = static_cast<int8_t>(bytes[1]);
    }
    else if (ok)
    {
        // A stored word of 0x00000107 gives source 7.
        unsigned int word = 0;
        ok = nested.Read(word);
        source = static_cast<int8_t>(word & 0xFFu);
    }
    cHandle instance;
    ok = ok && instance.Read(nested, cMemPool::GetPoolFromPtr(this));
    if (!ok)
    {
        nested.Skip();
        return false;
    }
    m_source = source;
    m_parent = parent;
    m_explicit = instance;
    return true;
}

cBase* gcDesiredUITemplateInstanceHelper::GetStart() const
{
    if (m_source == gcDesiredObjectHelper::kExplicit)
        return m_explicit.Get();
    return gcDesiredObjectHelper::GetFrameObject(m_source);
}

gcUITemplateInstance* gcDesiredUITemplateInstanceHelper::Get(bool) const
{
    cBase* start = GetStart();
    gcUITemplateInstance* instance = nullptr;
    if (start && start->IsA(gcUITemplateInstance::Type()))
        instance = static_cast<gcUITemplateInstance*>(start);
    else if (start && start->IsA(gcUIWidgetInstance::Type()))
        instance = static_cast<gcUIWidgetInstance*>(start)->GetTemplateInstance();
    return ApplyParent(instance, m_parent);
}

gcUIDialogInstance* gcDesiredUITemplateInstanceHelper::GetDialog(bool) const
{
    cBase* start = GetStart();
    gcUITemplateInstance* instance = nullptr;
    if (start && start->IsA(gcUITemplateInstance::Type()))
        instance = static_cast<gcUITemplateInstance*>(start);
    else if (start && start->IsA(gcUIWidgetInstance::Type()))
        instance = static_cast<gcUIWidgetInstance*>(start)->GetDialog();
    // The parent step comes before the dialog test, so a plain template instance shown inside a
    // dialog can still lead to that dialog.
    instance = ApplyParent(instance, m_parent);
    return instance && instance->IsA(gcUIDialogInstance::Type()) ? static_cast<gcUIDialogInstance*>(instance)
                                                                  : nullptr;
}
