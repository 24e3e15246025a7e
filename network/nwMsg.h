#pragma once
// A message of the network layer: every game message derives from it. So
// far only the base that senders hand to the game's send calls; the message
// types, writing and reading come with the network layer.
class nwMsg
{
public:
    virtual ~nwMsg() = default;
};
