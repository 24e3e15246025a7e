#pragma once
// A player profile kept in the console's flash memory. So far what the game
// loop asks of it; the profile's variables and files come with the
// persistence.
class gcProfile
{
public:
    // Starts loading the profile file of the listed profile (number, listed
    // index); false when it cannot be started.
    bool Load(int, int) { return false; }
};
