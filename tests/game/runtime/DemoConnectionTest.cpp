// The demo disc's answer to a failed network game: the game's
// "OnConnectionError" event, read back through the runtime's own readers,
// quits when a guest's link to its host fails, and only then.
#include "core/cUpdateOS.h"
#include "game/action/gcDoConsoleOp.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcEvent.h"
#include "tests/support/DemoReadBackFixture.h"

#include <gtest/gtest.h>

namespace DemoConnectionTestNs
{
class DemoConnectionReadBack : public DemoReadBackFixture
{
protected:
    void TearDown() override
    {
        s_bQuit = false;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
        gcNetGame::s_hServerConnection = 0;
        gcNetGame::s_endError = nwConnection::kErrorNone;
        DemoReadBackFixture::TearDown();
    }
};

TEST_F(DemoConnectionReadBack, AGuestThatLosesItsHostQuitsAndOtherConnectionsQuitNothing)
{
    const gcExpressionList& actions = m_game->GetEvent(gcGame::kOnConnectionError).GetActions();
    ASSERT_EQ(actions.GetSize(), 1);
    ASSERT_TRUE(actions[0] && actions[0]->IsA(gcDoConsoleOp::Type()));
    EXPECT_EQ(static_cast<const gcDoConsoleOp*>(actions[0])->GetOperation(), gcDoConsoleOp::kOpQuit);

    ASSERT_EQ(gcGame::s_pGame, m_game);
    s_bQuit = false;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_nClientId = 1;
    gcNetGame::s_hServerConnection = 0x30000;
    // A host's error on one of its guests ends nothing.
    gcNetGame::OnConnectionError(0x40001, nwConnection::kErrorTimedOut);
    EXPECT_FALSE(s_bQuit);
    // The guest's host went: the game ends, and so does the program.
    gcNetGame::OnConnectionError(0x30000, nwConnection::kErrorTimedOut);
    EXPECT_TRUE(s_bQuit);
    EXPECT_EQ(gcNetGame::s_nFlags, 0u);
    EXPECT_EQ(gcNetGame::s_endError, nwConnection::kErrorTimedOut);
}
}  // namespace DemoConnectionTestNs
