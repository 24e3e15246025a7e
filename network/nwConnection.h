#pragma once
// A connection of the network game to one peer. So far only its error
// numbers, which the game globals turn into a built-in enumeration.
class nwConnection
{
public:
    // Connection errors, numbered 0 to 11.
    enum nwConnectionError : int
    {
        kNumConnectionErrors = 12,
    };
};
