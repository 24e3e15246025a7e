#include "game/ui/gcUI.h"

gcUI* gcUI::s_pFirst = nullptr;
gcUI* gcUI::s_pCurrent = nullptr;
gcUI gcUI::s_fullscreenUI;

gcUI::gcUI() : m_pNext(s_pFirst)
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
