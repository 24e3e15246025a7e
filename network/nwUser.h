#pragma once
// The network layer's online users, each named by two indices. This console
// has no online service: there are no network users, names are neither
// given nor kept, and nobody is online, playing or invited.
#include <cstdint>

class nwUser
{
public:
    nwUser() = delete;

    // Writes nothing: the caller's buffer stays as it was.
    static void GetName(int, int, char16_t*, int) {}
    static void SetName(int, int, const char16_t*) {}

    // Adds a local user to the session: nothing.
    static void AddLocalUser(int, bool) {}

    static bool IsOnline(int, int) { return false; }
    static bool IsPlaying(int, int) { return false; }
    static bool IsInvited(int, int) { return false; }

    // The number of network users.
    static inline uint8_t s_nUsers = 0;

    // An accepted invitation: set by the online service with the index of
    // the user who accepted it, taken by the map's frame.
    static inline bool s_bInviteReceived = false;
    static inline int s_nInvitedUser = 0;
};
