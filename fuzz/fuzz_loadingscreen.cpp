// Any bytes as a loading screen's file: the screen is made in a pool of its
// own, as the loader makes it, and loaded. Nothing may crash or read out of
// bounds, and deleting it leaves no current loading screen.
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcLoadingScreen.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const cGUID guid(0xC, 1);
    cStr path;
    cObject::BuildFilename(gcLoadingScreen::Type(), guid, false, false, &path, true);
    if (!FuzzWriteDiscFile(path, data, size))
        return 0;
    cDynamicMemPool pool("fuzz loading screen", 512 * 1024, 0);
    gcLoadingScreen* screen = gcLoadingScreen::Create(&pool, nullptr);
    if (!screen)
        return 0;
    if (gcLoadingScreen::s_pLoadingScreen != screen)
        std::abort();
    screen->SetGUID(guid);
    screen->Load();
    delete screen;
    if (gcLoadingScreen::s_pLoadingScreen)
        std::abort();
    return 0;
}
