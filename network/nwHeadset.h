#pragma once
// Voice headsets of the network users. No voice service exists: no headset
// is ever available, nobody is on a channel and voice is never allowed. All
// static.
class cBitmask;

class nwHeadset
{
public:
    nwHeadset() = delete;

    static bool IsHeadsetAvailable(int) { return false; }
    // Whether a user is on a channel: -1 (no answer).
    static int IsUserOnChannel(int, int, unsigned char) { return -1; }
    static bool IsVoiceAllowed() { return false; }
    // Allows or forbids voice, puts a user on channels: nothing.
    static void AllowVoice(bool) {}
    static void SetChannel(int, int, int, bool) {}
    static void SetChannels(int, int, const cBitmask&) {}
};
