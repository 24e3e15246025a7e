// Any bytes as the start-up screens' images: the HOME-button menu's
// not-available icon and both warning pages read the file only where its
// header, image table, image header and texels lie inside it, keep nothing
// from a refused file and free what they loaded.
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eSafetyScreen.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/sc/SCHost.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteDiscFile("HomeButton/homeBtnNotAvailIcon.tpl", data, size) ||
        !FuzzWriteDiscFile("Warning/warning_eng.tpl", data, size) ||
        !FuzzWriteDiscFile("Warning/warningExt_eng.tpl", data, size))
        return 0;
    SCHostSetLanguage(1);
    SCHostSetAspectRatio(0);
    if (eHomeButton::LoadHomeButtonNotAvailIcon() && !eHomeButton::s_pNotAvailIconTexData)
        std::abort();
    eHomeButton::Uninitialize();
    if (eSafetyScreen::Initialize() && (!eSafetyScreen::s_pWarningTexData || !eSafetyScreen::s_pWarningExtTexData))
        std::abort();
    eSafetyScreen::Initialize(); // loading again frees what the first load kept
    eSafetyScreen::FreeImages();
    return 0;
}
