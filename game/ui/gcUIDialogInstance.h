#pragma once
// A dialog: a UI template instance shown on screen on its own, which may be
// attached to another dialog. So far the attachment.
#include "game/ui/gcUITemplateInstance.h"

class gcUIDialogInstance : public gcUITemplateInstance
{
    C_REFLECTED_CLASS(gcUIDialogInstance, gcUITemplateInstance)
public:
    explicit gcUIDialogInstance(cBase* owner = nullptr) : gcUITemplateInstance(owner) {}

    // The dialog this one is attached to; null when it is not attached.
    gcUIDialogInstance* GetParentDialog() const { return m_parent; }
    void AttachTo(gcUIDialogInstance* parent) { m_parent = parent; }
    void Detach() { m_parent = nullptr; }

private:
    gcUIDialogInstance* m_parent = nullptr;
};
