/*
 * Reads and writes, by mode, either a float variable stored in a UI template instance or a fact
 * about the instance or the dialog that holds it. The instance is resolved first in both
 * directions, and the dialog only for the modes that use it. FindVariable gives reads and writes
 * the same storage slot, so a written variable reads back directly.
 */
#include "game/value/gcValUIVar.h"

#include "core/cSaturate.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcValUIVar, "UI Variable", 0x98, &gcValUIVar::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIVar::s_members[] = {
    gcNodeField<&gcValUIVar::m_instance>(),
    gcNodeField<&gcValUIVar::m_nMode>(),
    gcNodeField<&gcValUIVar::m_name>(),
};
constinit const gcNodeDescription gcValUIVar::s_frame = gcNodeDescribe(gcNodeVersions(3, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUIVar, gcLValue)

namespace
{
// Evaluate dereferences the dialog in these modes without another null test, so a new mode that
// reads it must be listed here.
bool NeedsDialog(int32_t mode)
{
    return mode == gcValUIVar::kTimeOpen || mode == gcValUIVar::kFocused || mode == gcValUIVar::kControllerId ||
           mode == gcValUIVar::kTimeActive;
}

bool HasFocus(const gcUIDialogInstance& dialog)
{
    const gcUI* ui = dialog.GetUI();
    return ui && ui->GetFocusedDialog() == &dialog;
}
} // namespace

float* gcValUIVar::FindVariable(gcUITemplateInstance& instance) const
{
    cEnumerationValue name;
    m_name.Get(&name);
    // Both positions start at -1, which the test below rejects if the lookup leaves them unset.
    int set = -1;
    int entry = -1;
    instance.FindVariable(name, true, &set, &entry);
    cArray<cArray<float>>& rows = instance.GetVariables();
    if (set < 0 || entry < 0 || set >= rows.GetSize() || entry >= rows[set].GetSize())
        return nullptr;
    // The pointer leads into the instance's own array, so it must be used before anything can
    // resize the rows.
    return &rows[set][entry];
}

float gcValUIVar::Evaluate() const
{
    gcUITemplateInstance* instance = m_instance.Get(true);
    if (!instance)
        return 0.0f;
    const gcUIDialogInstance* dialog = nullptr;
    if (NeedsDialog(m_nMode))
    {
        dialog = m_instance.GetDialog(true);
        if (!dialog)
            return 0.0f;
    }
    switch (m_nMode)
    {
    case kVariable:
    {
        const float* variable = FindVariable(*instance);
        return variable ? *variable : 0.0f;
    }
    case kTimeOpen:
        return dialog->GetTimeOpen().GetSeconds();
    case kUpdated:
        return instance->NeedsInitialUpdate() ? 0.0f : 1.0f;
    case kFocused:
        return HasFocus(*dialog) ? 1.0f : 0.0f;
    case kControllerId:
        return static_cast<float>(dialog->GetStoredControllerId());
    case kTimeActive:
        return dialog->GetTimeActive().GetSeconds();
    default:
        return 0.0f;
    }
}

void gcValUIVar::Set(float value)
{
    gcUITemplateInstance* instance = m_instance.Get(true);
    if (!instance)
        return;
    if (m_nMode == kVariable)
    {
        float* variable = FindVariable(*instance);
        if (variable && *variable != value)
            *variable = value;
        return;
    }
    if (m_nMode != kFocused && m_nMode != kControllerId)
        return;
    gcUIDialogInstance* dialog = m_instance.GetDialog(true);
    if (!dialog)
        return;
    if (m_nMode == kFocused)
    {
        if (value == 0.0f)
            dialog->Unfocus();
        else
            dialog->Focus();
        return;
    }
    const int32_t id = cFloatToInt(value);
    // Truncation comes before the range test: 2.9 gives 2, -0.5 gives controller 0, -3 becomes -1,
    // and 4 is dropped.
    if (id < 4)
        dialog->SetControllerId(id < 0 ? -1 : id);
}
