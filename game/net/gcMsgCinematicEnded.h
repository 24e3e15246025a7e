#pragma once
// Tells the peers that a full-screen streamed cinematic ended. It carries
// nothing; writing and reading come with the network game's messages.
#include "network/nwMsg.h"

class gcMsgCinematicEnded : public nwMsg
{
};
