#include "sdk/sc/SC.h"

#include <atomic>

namespace
{
std::atomic<uint8_t> s_progressive{0};
std::atomic<uint8_t> s_aspect{SC_ASPECT_RATIO_4x3};
} // namespace

uint8_t SCGetProgressiveMode()
{
    return s_progressive.load();
}

uint8_t SCGetAspectRatio()
{
    return s_aspect.load();
}

void SCHostSetProgressiveMode(uint8_t on)
{
    s_progressive.store(on ? 1 : 0);
}

void SCHostSetAspectRatio(uint8_t aspect)
{
    s_aspect.store(aspect == SC_ASPECT_RATIO_16x9 ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
}
