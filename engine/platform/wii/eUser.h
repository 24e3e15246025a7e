#pragma once
// The signed-in users. The engine is written for platforms with several
// users, guests, online accounts and achievements; this console has one
// local user, so sign-in always succeeds and nothing here sets the masks:
// the game's sign-in actions and values read and change them (ChangeMask).
// All static.
#include <cstdint>

class eUser
{
public:
    static constexpr int kMaxUsers = 4;
    static constexpr int kNameLength = 48;

    // Clears the names, then PlatformInitialize; its answer (true).
    static bool Initialize();
    static void Uninitialize();
    // Once per map frame.
    static void Update();
    // Stores the number of users asked for, then PlatformSignIn (true).
    static bool SignIn(int count);
    static bool SignInMainUser(int) { return true; }
    static bool SignInSubUser(int) { return true; }
    static bool SignInOnline(int) { return true; }
    // There are no achievements: false.
    static bool AwardAchievement(int, long) { return false; }
    static bool IsMainUser(int) { return true; }
    // A signed-in user's name (users 0-3), at most max characters with the
    // terminator, and true. Otherwise the empty string and false. Nothing is
    // written when max is 0 or less.
    static bool GetUserName(int user, char16_t* out, int max);
    // Sets or clears bit (user mod 64) of the mask; bits 8-63 do not exist,
    // so those users change nothing.
    static void ChangeMask(int user, bool set, unsigned char& mask);

    static bool PlatformInitialize() { return true; }
    static void PlatformUninitialize() {}
    static void PlatformUpdate() {}
    static bool PlatformSignIn() { return true; }

    static char16_t s_sNames[kMaxUsers][kNameLength];
    static int32_t s_nNumUsers;
    static bool s_bIsSigningIn;
    // Bit i for user i.
    static unsigned char s_nSignedInMask;
    static unsigned char s_nGuestMask;
    static unsigned char s_nOnlineMask;
    static unsigned char s_nUserChangedMask;
    static unsigned char s_nSettingsChangedMask;
    static unsigned char s_nSigninChangedMask;
};
