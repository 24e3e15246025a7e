#pragma once
// A named number that scripts read and set, stored in a file of its own
// ("External Variables", "ekv"). Its current value is part of the game's
// replicated state. Its group is made only by factories that ask for such
// groups (the game).
#include "game/script/gcNumberObjectT.h"

class gcExternalVariable : public gcNumberObjectT<gcExternalVariable>
{
    C_REFLECTED_CLASS(gcExternalVariable, gcNumberObjectT<gcExternalVariable>)
public:
    using gcNumberObjectT::gcNumberObjectT;

    void SetValue(float value) { m_fValue = value; }
};
