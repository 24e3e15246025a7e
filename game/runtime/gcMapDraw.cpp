#include "game/runtime/gcMap.h"

// Until the map's views are drawn through the world, a map frame shows the
// user interfaces on a cleared screen.
void gcMap::Draw()
{
    gcRenderLoopSteps::DrawUIFrame(nullptr);
}
