// The online services this system has none of: lobby, session, user and
// headset calls give their fixed answers and change nothing.
#include "core/cBitmask.h"
#include "network/nwHeadset.h"
#include "network/nwLobbyInternet.h"
#include "network/nwLobbyLan.h"
#include "network/nwSession.h"
#include "network/nwUser.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// JoinAnswer sets this when it is called. The joining case clears it before JoinSession, so a 0
// from that case means the callback was not run by that very call.
bool g_joinCalled = false;
bool JoinAnswer(bool, const nwAddress&)
{
    g_joinCalled = true;
    return true;
}
}  // namespace

TEST(nwOnlineServicesTest, EveryCallGivesItsFixedAnswer)
{
    struct Case
    {
        const char* call;
        // Every answer is brought to an int, so bools, pointer tests and plain numbers share one
        // table. The lambdas run in the loop below in table order, not while the table is built.
        std::function<int()> answer;
        int expected;
    };
    // The table's lambdas capture these objects by reference, so they are declared before it and
    // live until the loop is done.
    nwLobbyLan lan;
    nwLobbyInternet internet;
    const cBitmask channels;
    const Case cases[] = {
        {"nwSession::IsAsyncRunning", [] { return int(nwSession::IsAsyncRunning()); }, 0},
        {"nwUser::IsOnline", [] { return int(nwUser::IsOnline(0, 1)); }, 0},
        {"nwUser::IsPlaying", [] { return int(nwUser::IsPlaying(1, 0)); }, 0},
        {"nwUser::IsInvited", [] { return int(nwUser::IsInvited(3, 3)); }, 0},
        {"nwHeadset::IsHeadsetAvailable", [] { return int(nwHeadset::IsHeadsetAvailable(0)); }, 0},
        {"nwHeadset::IsVoiceAllowed after AllowVoice(true)",
         []
         {
             // The setter runs first, so the 0 shows that asking for voice does not change the
             // answer.
             nwHeadset::AllowVoice(true);
             return int(nwHeadset::IsVoiceAllowed());
         },
         0},
        {"nwHeadset::IsUserOnChannel 0", [] { return nwHeadset::IsUserOnChannel(0, 0, 0); }, -1},
        {"nwHeadset::IsUserOnChannel after SetChannel",
         [&]
         {
             nwHeadset::SetChannel(1, 2, 3, true);
             nwHeadset::SetChannels(1, 2, channels);
             return nwHeadset::IsUserOnChannel(1, 2, 255);
         },
         -1},
        {"the LAN lobby's sessions", [&] { return lan.GetSessionInfo(0) != nullptr; }, 0},
        {"the internet lobby's sessions after a listing",
         [&]
         {
             // The whole listing sequence, begin to end with both notifications, runs before the
             // lookup, so a null session means that even a finished listing yields none.
             internet.BeginListingSessions(10, nwLobby::kListAll);
             internet.OnBeginListingSessions(10, nwLobby::kListAll);
             internet.EndListingSessions();
             internet.OnEndListingSessions();
             return internet.GetSessionInfo(0) != nullptr;
         },
         0},
        {"joining calls nobody",
         [&]
         {
             g_joinCalled = false;
             lan.JoinSession(0, 0, &JoinAnswer);
             return int(g_joinCalled);
         },
         0},
        {"the lobby's connection status", [] { return nwLobby::s_connectionStatus; }, 0},
        {"the session operations leave nothing running",
         []
         {
             nwSession::Create(1, 2);
             nwSession::Start();
             nwSession::End(true);
             nwSession::Delete();
             nwSession::Leave();
             return int(nwSession::IsAsyncRunning());
         },
         0},
        {"users after AddLocalUser",
         []
         {
             nwUser::AddLocalUser(0, true);
             // One int has to stand for three statics, so they are added; a single value that is
             // not zero makes the sum differ from 0.
             return int(nwUser::s_nUsers) + int(nwUser::s_bInviteReceived) + nwUser::s_nInvitedUser;
         },
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer(), c.expected) << c.call;
    // These run before the three getters, so the expected false and zeros describe the lobby after
    // an update, a connect and a disconnect, not only a new one.
    lan.Update(10);
    lan.OnConnect();
    lan.Disconnect();
    lan.OnDisconnect();
    EXPECT_FALSE(lan.GetFlag());
    EXPECT_EQ(lan.GetState(), 0);
    EXPECT_EQ(lan.GetNumber(), 0);
}

TEST(nwOnlineServicesTest, NamesAreNeitherGivenNorKept)
{
    // The text is a sentinel. SetName stores under the same two indices first, so a kept name
    // would come back as "other", and a GetName that merely wrote a terminator would leave an
    // empty string.
    char16_t name[8] = u"kept";
    nwUser::SetName(0, 0, u"other");
    nwUser::GetName(0, 0, name, 8);
    EXPECT_EQ(std::u16string(name), u"kept") << "the caller's buffer is left as it was";
}
