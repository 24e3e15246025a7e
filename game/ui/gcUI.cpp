#include "game/ui/gcUI.h"

#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidgetInstance.h"

gcUI* gcUI::s_pFirst = nullptr;
gcUI* gcUI::s_pCurrent = nullptr;
gcUI gcUI::s_fullscreenUI;

gcUI::gcUI(cBase* owner) : m_pOwner(owner), m_pNext(s_pFirst)
{
    s_pFirst = this;
}

gcUI::~gcUI()
{
    for (gcUI** link = &s_pFirst; *link; link = &(*link)->m_pNext)
    {
        if (*link == this)
        {
            *link = m_pNext;
            break;
        }
    }
}

gcUIDialogInstance* gcUI::OpenDialog(gcUITemplate*)
{
    return nullptr;
}

bool gcUI::IsPausingUIUp()
{
    for (const gcUI* ui = s_pFirst; ui; ui = ui->m_pNext)
        if (ui->m_nPausingDialogs > 0)
            return true;
    return false;
}

void gcUI::DeleteAllDestroyedDialogs()
{
    for (gcUI* ui = s_pFirst; ui; ui = ui->m_pNext)
        ui->DeleteDestroyedDialogs();
}

void gcUI::AddToDrawRing(gcUIDialogInstance* dialog)
{
    if (!m_pFirstDraw)
    {
        m_pFirstDraw = dialog;
        dialog->m_pDrawNext = dialog;
        return;
    }
    gcUIDialogInstance* last = m_pFirstDraw;
    while (last->m_pDrawNext != m_pFirstDraw)
        last = last->m_pDrawNext;
    last->m_pDrawNext = dialog;
    dialog->m_pDrawNext = m_pFirstDraw;
}

bool gcUI::HasDrawContent() const
{
    return m_pFirstDraw || m_faders[0].IsActive() || m_faders[1].IsActive();
}

void gcUI::RefDrawDialogTextures(eDrawContext& dc, bool ref) const
{
    ForEachDrawDialog([&](gcUIDialogInstance* dialog) {
        if (dialog->RefsTextures())
            if (gcUIWidgetInstance* root = dialog->GetRootWidget())
                root->OnRefTextures(dc, ref);
    });
}

void gcUI::FreeAllDestroyed()
{
    gcUITemplateInstance::FreeAllDestroyed();
}
