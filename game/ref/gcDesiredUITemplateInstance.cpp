/*
 * Resolves a reference to a UI template instance or dialog and answers relationship queries about
 * the instance found. An owned relationship, when present, does the whole lookup; otherwise the
 * selector finds an instance and Follow may step from it to a related one. GetObject,
 * HasRelationship and GetRelationships all build on Get. GetDialog tries a lookup limited to
 * dialogs first and falls back on Get.
 */
#include "game/ref/gcDesiredUITemplateInstance.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplate.h"

C_REFLECTED_TYPE(gcDesiredUITemplateInstance, "Desired UITemplateInstance", 0x9FF938D2,
                 &gcDesiredUITemplateInstance::New, nullptr, nullptr, 0)

gcDesiredUITemplateInstance& gcDesiredUITemplateInstance::operator=(const gcDesiredUITemplateInstance& other)
{
    if (&other == this)
        return *this;
    AssignBase(other);
    m_selector = other.m_selector;
    m_entry = other.m_entry;
    return *this;
}

void gcDesiredUITemplateInstance::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcDesiredUITemplateInstance::Type()))
        *this = *static_cast<const gcDesiredUITemplateInstance*>(source);
}

bool gcDesiredUITemplateInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // The version test is passed along so that the base read fails for any version but kVersion,
    // before the selection or the entry is touched.
    if (!ReadBaseIn(block, file, pool, block.GetVersion() == kVersion))
        return false;
    if (!m_selector.Read(block))
    {
        block.Skip();
        return false;
    }
    // The result is dropped on purpose: the reference still counts as read when its relationship
    // entry does not load.
    m_entry.Read(file, pool);
    return true;
}

void gcDesiredUITemplateInstance::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                  unsigned pass)
{
    gcDesiredObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_selector.m_explicit.Get(), mark, this, callback, user, pass);
    // The entry is embedded in this reference, so its own address is reported, not a handle's
    // target.
    cObject::VisitReference(&m_entry, mark, this, callback, user, pass);
}

gcUITemplateInstance* gcDesiredUITemplateInstance::Follow(gcUITemplateInstance* found, const cType* wanted) const
{
    // The instance is returned without a test against wanted, so the caller must pass one that
    // already has the right type.
    if (!found || m_entry.GetSelector().m_source == gcDesiredEnumerationEntryHelper::kNone)
        return found;
    cEnumerationValue name;
    m_entry.Get(&name);
    if (!name.Get())
        return found;
    // Once a name is known the starting instance is no longer an answer: a missing relationship,
    // or a related object of another type, gives null.
    cObject* related = found->GetRelationship(name, true);
    return related && related->IsA(wanted) ? static_cast<gcUITemplateInstance*>(related) : nullptr;
}

gcUITemplateInstance* gcDesiredUITemplateInstance::Get(bool flag) const
{
    // The selector and the relationship entry are both ignored on this path.
    if (GetRelationship())
        return static_cast<gcUITemplateInstance*>(GetFromRelationship(flag, gcUITemplateInstance::Type()));
    return Follow(m_selector.Get(flag), gcUITemplateInstance::Type());
}

gcUIDialogInstance* gcDesiredUITemplateInstance::GetDialog(bool flag) const
{
    // Each branch asks for the dialog type, and the casts depend on that. Follow tests only a
    // related object, so its starting point comes from the selector's GetDialog.
    gcUIDialogInstance* dialog =
        GetRelationship()
            ? static_cast<gcUIDialogInstance*>(GetFromRelationship(flag, gcUIDialogInstance::Type()))
            : static_cast<gcUIDialogInstance*>(Follow(m_selector.GetDialog(flag), gcUIDialogInstance::Type()));
    if (dialog)
        return dialog;
    // An instance shown inside another one (through a template widget) is
    // answered for by the dialog that holds it.
    gcUITemplateInstance* instance = Get(flag);
    // For example, an entry can lead from a dialog to a plain instance. That fails the dialog test
    // above, and the plain instance's own dialog is returned here.
    return instance && !instance->IsA(gcUIDialogInstance::Type()) ? instance->GetDialog() : nullptr;
}

cBase* gcDesiredUITemplateInstance::GetObject(bool flag) const
{
    return Get(flag);
}

const cType* gcDesiredUITemplateInstance::GetDesiredType() const
{
    // Dialogs are covered too, as gcUIDialogInstance derives from this type.
    return gcUITemplateInstance::Type();
}

bool gcDesiredUITemplateInstance::HasRelationship(const cEnumerationValue& value, bool flag) const
{
    // The flag argument is not passed on to Get; it only decides how strict the answer is.
    const gcUITemplateInstance* instance = Get(true);
    const gcUITemplate* source = instance ? instance->GetTemplate().Get() : nullptr;
    // The template must list the relationship; a negative index means it does not.
    if (!source || source->FindRelationshipSetIndex(value.GetOwnerHandle()) < 0)
        return false;
    // Without the flag, being listed in the template is enough. With it, the instance must also
    // have an object for that relationship now.
    return !flag || instance->GetRelationship(value, true) != nullptr;
}

int gcDesiredUITemplateInstance::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const gcUITemplateInstance* instance = Get(true);
    // With no instance the count is 0 and out is not written.
    return instance ? instance->GetRelationships(enumeration, max, out) : 0;
}
