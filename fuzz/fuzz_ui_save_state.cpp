// A selector byte picks one of the save scenes (the full scene, no dialogs,
// the focus ring alone); the rest of the input is restored into it as the
// game restores its save: the structure pass and the state pass of the
// full-screen layer and of the viewport's, then the layers' records. Then
// one frame runs (update, freeing, hand-over). Whatever the bytes, the
// restore stays inside the input, events are enabled again afterwards, the
// rings of both layers hold and the frame runs; the scene is torn down for
// the next input.
#include "game/script/gcEvent.h"
#include "game/ui/gcUI.h"
#include "tests/support/UISaveScene.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// One scene per shape, made on first use; the full-screen layer they share
// is emptied after every input.
UISaveScene& Scene(int shape)
{
    static UISaveScene* scenes[UISaveScene::kNumShapes] = {};
    if (!scenes[shape])
        scenes[shape] = new UISaveScene(static_cast<UISaveScene::Shape>(shape));
    return *scenes[shape];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 256 * 1024)
        return 0;
    UISaveScene& scene = Scene(data[0] % UISaveScene::kNumShapes);
    scene.Build();
    const int events = gcEvent::s_nEnableEvents;
    scene.Restore(data + 1, static_cast<int>(size - 1));
    if (gcEvent::s_nEnableEvents != events || !scene.RingsConsistent())
        std::abort();
    scene.Frame();
    if (!scene.RingsConsistent())
        std::abort();
    scene.TearDown();
    gcUI::FreeAllDestroyed();
    return 0;
}
