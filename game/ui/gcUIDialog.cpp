/*
 * Loads a dialog template, copies it and reports what it refers to, each on top of what the
 * template base does. A read takes the base's part and then the dialog's fields from one versioned
 * block, and skips that block before any failure is returned.
 */
#include "game/ui/gcUIDialog.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUIDialogInstance.h"

C_REFLECTED_TYPE(gcUIDialog, "Dialog Template", 0x81, &gcUIDialog::New, nullptr, nullptr, 0)

namespace
{
constexpr uint32_t kOldestVersion = 11;
} // namespace

bool gcUIDialog::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion || !gcUITemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    if (!block.Read(m_nFlags) || !block.Read(m_initialFocus))
    {
        block.Skip();
        return false;
    }
    // Emptied first: a version 11 block holds no animations, and handles left from an earlier read
    // would otherwise stay.
    m_openAnimation.Empty();
    m_closeAnimation.Empty();
    if (version >= 12 && (!m_openAnimation.Read(block, pool) || !m_closeAnimation.Read(block, pool)))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcUIDialog::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcUITemplate::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_openAnimation.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_closeAnimation.Get(), mark, this, callback, user, pass);
}

void gcUIDialog::AssignCopy(const cBase* source)
{
    // The type is checked before the cast below, and a copy from itself ends here too.
    if (!source || source == this || !source->IsA(gcUIDialog::Type()))
        return;
    const gcUIDialog& other = *static_cast<const gcUIDialog*>(source);
    // The base goes first; the four fields here are the only ones it cannot copy.
    gcUITemplate::AssignCopy(&other);
    m_nFlags = other.m_nFlags;
    m_initialFocus = other.m_initialFocus;
    m_openAnimation = other.m_openAnimation;
    m_closeAnimation = other.m_closeAnimation;
}

const cType* gcUIDialog::GetInstanceType() const
{
    return gcUIDialogInstance::Type();
}
