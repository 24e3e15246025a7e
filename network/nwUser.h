#pragma once
// The network layer's online users, each named by two indices. This console
// has no online service: names are neither given nor kept.
class nwUser
{
public:
    nwUser() = delete;

    // Writes nothing: the caller's buffer stays as it was.
    static void GetName(int, int, char16_t*, int) {}
    static void SetName(int, int, const char16_t*) {}

    // An accepted invitation: set by the online service with the index of
    // the user who accepted it, taken by the map's frame.
    static inline bool s_bInviteReceived = false;
    static inline int s_nInvitedUser = 0;
};
