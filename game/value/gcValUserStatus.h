#pragma once
// The script value of a console user's status. So far the form the game's
// update asks: status 5 is non-zero while the user's identity changed (the
// user's bit in eUser::s_nUserChangedMask).
class gcValUserStatus
{
public:
    static constexpr int kStatusChanged = 5;

    // 0.0 for a user outside 0-3 or a status not served yet.
    static float Evaluate(int status, int user);
};
