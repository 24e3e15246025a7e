#pragma once
// Voice headsets of the network users. This console has no voice service:
// no headset is ever available, nobody is on a channel and voice is never
// allowed. All static.
class nwHeadset
{
public:
    nwHeadset() = delete;

    static bool IsHeadsetAvailable(int) { return false; }
    // Whether a user is on a channel: -1 (no answer) on this console.
    static int IsUserOnChannel(int, int, unsigned char) { return -1; }
    static bool IsVoiceAllowed() { return false; }
    // Allows or forbids voice: nothing on this console.
    static void AllowVoice(bool) {}
};
