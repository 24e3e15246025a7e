#pragma once
// Full-screen movies. So far the nested pause that the game's error handling
// and wait loops use; opening, decoding and drawing come with the movies.
class eMovie
{
public:
    // Pauses nest: every Pause adds one, every Resume takes one off (never
    // below zero). A movie plays on only while the count is zero.
    static void Pause() { ++s_nPauseCount; }
    static void Resume()
    {
        if (s_nPauseCount > 0)
            --s_nPauseCount;
    }
    static int s_nPauseCount;
};
