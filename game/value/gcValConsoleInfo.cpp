#include "game/value/gcValConsoleInfo.h"

C_REFLECTED_TYPE(gcValConsoleInfo, "Console Info", 0x1E0, &gcValConsoleInfo::New, nullptr, nullptr, 0)

float gcValConsoleInfo::EvaluateCommon() const
{
    return 0.0f;
}
