/*
 * Opens a dialog in the full-screen interface for the lifetime of one object and draws it in
 * complete frames outside the normal loop. The constructor opens it, Draw may be called
 * repeatedly, and the destructor closes it.
 */
#include "game/ui/gcUIStackDialog.h"

#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"

namespace
{
// Colour, depth and stencil.
constexpr unsigned kClearAll = 7;
} // namespace

gcUIStackDialog::gcUIStackDialog(gcUITemplate* dialogTemplate, bool flushAtEnd) : m_bFlushAtEnd(flushAtEnd)
{
    if (!dialogTemplate)
        return;
    gcUI& ui = gcUI::s_fullscreenUI;
    m_pDialog = ui.OpenDialog(dialogTemplate);
    if (!m_pDialog)
        return;
    // Compared first, so focus held by another dialog is left alone.
    if (ui.GetFocusedDialog() == m_pDialog)
        ui.UnfocusDialog(m_pDialog);
    m_pDialog->SetFlag(gcUIDialogInstance::kFlagNotSaved, true);
}

gcUIStackDialog::~gcUIStackDialog()
{
    if (m_pDialog)
    {
        gcEventParams params;
        gcUI::s_fullscreenUI.CloseDialog(m_pDialog, nullptr, params, gcEventStackData());
    }
    // Comes after the close, and also runs when no dialog was opened.
    if (m_bFlushAtEnd)
        eVideo::Flush();
}

void gcUIStackDialog::Draw()
{
    eDrawContext dc;
    dc.SetDefaults();
    if (!dc.BeginFrame())
        return;
    dc.SetViewport(nullptr, false);
    dc.Clear(kClearAll, 0, 1.0f, 0, nullptr);
    if (m_pDialog)
    {
        // Must precede Draw, which would otherwise show the state of an earlier hand-over.
        m_pDialog->UpdateState();
        m_pDialog->Draw(dc);
    }
    dc.EndFrame();
    eVideo::Flip();
}
