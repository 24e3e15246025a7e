/*
 * Keeps user state in static members, with one bit per user in each mask. Initialize,
 * Uninitialize, Update and SignIn forward to the Platform functions. GetUserName decides by the
 * signed-in mask, not by the user count, whether to copy a name.
 */
#include "engine/platform/wii/eUser.h"

char16_t eUser::s_sNames[kMaxUsers][kNameLength] = {};
int32_t eUser::s_nNumUsers = 0;
bool eUser::s_bIsSigningIn = false;
unsigned char eUser::s_nSignedInMask = 0;
unsigned char eUser::s_nGuestMask = 0;
unsigned char eUser::s_nOnlineMask = 0;
unsigned char eUser::s_nUserChangedMask = 0;
unsigned char eUser::s_nSettingsChangedMask = 0;
unsigned char eUser::s_nSigninChangedMask = 0;

bool eUser::Initialize()
{
    for (char16_t(&name)[kNameLength] : s_sNames)
        name[0] = u'\0';
    return PlatformInitialize();
}

void eUser::Uninitialize()
{
    PlatformUninitialize();
}

void eUser::Update()
{
    PlatformUpdate();
}

bool eUser::SignIn(int count)
{
    s_nNumUsers = count;
    return PlatformSignIn();
}

bool eUser::GetUserName(int user, char16_t* out, int max)
{
    const bool signedIn = user >= 0 && user < kMaxUsers && (s_nSignedInMask >> user & 1) != 0;
    if (max <= 0)
        return signedIn;
    int n = 0;
    if (signedIn)
    {
        // A name fills at most its 48 characters, terminated or not.
        const char16_t* name = s_sNames[user];
        // With max 5 at most four characters are copied, so n stays a valid index for the
        // terminator.
        for (; n < max - 1 && n < kNameLength && name[n]; ++n)
            out[n] = name[n];
    }
    out[n] = u'\0';
    return signedIn;
}

void eUser::ChangeMask(int user, bool set, unsigned char& mask)
{
    // User 65 wraps to bit 1, while user -1 becomes 63 and leaves the mask unchanged.
    const unsigned bit = static_cast<unsigned>(user) & 63u;
    if (bit >= 8)
        return;
    const unsigned char value = static_cast<unsigned char>(1u << bit);
    mask = set ? static_cast<unsigned char>(mask | value) : static_cast<unsigned char>(mask & ~value);
}
