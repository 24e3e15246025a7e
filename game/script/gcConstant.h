#pragma once
// A named number that scripts read, stored in a file of its own
// ("Constants", "k").
#include "game/script/gcNumberObjectT.h"

class gcConstant : public gcNumberObjectT<gcConstant>
{
    C_REFLECTED_CLASS(gcConstant, gcNumberObjectT<gcConstant>)
public:
    using gcNumberObjectT::gcNumberObjectT;
};
