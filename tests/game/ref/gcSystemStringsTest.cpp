// String values on the system's texts: console users, the build, languages,
// the running event, the network layer, sessions, scoreboards and profiles.
// Missing targets give the empty text or leave the caller's buffer alone;
// operands are evaluated only where a text needs them.
#include "core/cBuildInfo.h"
#include "engine/platform/wii/eUser.h"
#include "game/ref/gcEventString.h"
#include "game/ref/gcGameStrings.h"
#include "game/ref/gcLanguageStrings.h"
#include "game/ref/gcNetworkConfigStrings.h"
#include "game/ref/gcNetworkUserStrings.h"
#include "game/ref/gcProfileString.h"
#include "game/ref/gcScoreboardStrings.h"
#include "game/ref/gcSessionStrings.h"
#include "game/ref/gcUserStrings.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcGameSettings.h"
#include "network/nwLobbyLan.h"
#include "network/nwNetworkManager.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace gcSystemStringsTest
{

// A value that notes its tag in a shared log when evaluated.
class OrderedValue : public gcValue
{
public:
    // The log is borrowed, so the string must outlive this value. Several values can share one
    // log, which then shows the order of their evaluation.
    OrderedValue(std::string* log, char tag, float value) : m_log(log), m_tag(tag), m_value(value) {}
    // Being const, it records through the pointer and leaves the value itself unchanged. A tag is
    // added on every call, so repeated evaluations show too.
    float Evaluate() const override
    {
        *m_log += m_tag;
        return m_value;
    }
    // Copies nothing; the tests evaluate the original objects.
    void AssignCopy(const cBase*) override {}

private:
    std::string* m_log;
    char m_tag;
    float m_value;
};

// A lobby that lists the sessions it is given.
class ListingLobby : public nwLobbyLan
{
public:
    void List(const char* name)
    {
        // The name goes in at the old count, which then rises, so the first call fills session 0.
        // The name must fit the session's name field with its terminator.
        std::strcpy(m_sessions[m_nListed++].m_name, name);
    }
};

// Puts known data behind the global state that the string values read: user 1 signed in as "Mia",
// a current session, no lobby, and two scoreboard rows. These globals outlive a test, so TearDown
// resets them before the base fixture is torn down. Tests that install a lobby clear the pointer
// again themselves, since their lobby is a local object.
class SystemStringsTest : public ReferenceFixture
{
protected:
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        // The size of the literal includes its terminator, so the copied name ends properly.
        std::memcpy(eUser::s_sNames[1], u"Mia", sizeof u"Mia");
        // One bit per user: 0x2 is bit 1, so user 1 is present and user 0 is absent.
        eUser::s_nSignedInMask = 0x2;
        // E9 is one byte here and has to come out as U+00E9 when the name is widened.
        std::strcpy(nwNetworkManager::s_session.m_name, "Caf\xE9");
        nwNetworkManager::s_pLobby = nullptr;
        std::memcpy(rows[0].m_name, u"First", sizeof u"First");
        std::memcpy(rows[1].m_name, u"Second", sizeof u"Second");
        // The global points into this fixture object, so it must be cleared before the object goes
        // away.
        nwScoreboard::s_pRows = rows;
        nwScoreboard::s_nMaxRows = 2;
        nwScoreboard::s_nRows = 2;
        scoreboard = Make<nwScoreboard>("Ladder");
    }
    void TearDown() override
    {
        eUser::s_nSignedInMask = 0;
        eUser::s_sNames[1][0] = 0;
        nwNetworkManager::s_session = nwSession();
        nwNetworkManager::s_pLobby = nullptr;
        nwScoreboard::s_pRows = nullptr;
        nwScoreboard::s_nMaxRows = 1;
        nwScoreboard::s_nRows = 0;
        ReferenceFixture::TearDown();
    }
    cTestConstantValue* Constant(float value) { return RefBuild::Constant(Pool(), value); }
    // Starts from an empty buffer, so kinds that append to the buffer and kinds that overwrite it
    // give the same result here.
    static std::string Name(const gcStringValue& value)
    {
        char name[gcStringValue::kNameCapacity] = "";
        value.GetName(name);
        return name;
    }
    static std::u16string Widen(const char* text)
    {
        std::u16string out;
        // The step through unsigned char stops sign extension where char is signed: E9 becomes
        // 0x00E9, not 0xFFE9.
        for (const char* p = text; *p; ++p)
            out += static_cast<char16_t>(static_cast<unsigned char>(*p));
        return out;
    }

    // Storage for the rows that the scoreboard global points at during a test.
    nwScoreboardRow rows[2];
    nwScoreboard* scoreboard = nullptr;
};

// Every kind's text as one table: each case builds a value and names the
// text it gives (u"#": the caller's buffer is left alone).
TEST_F(SystemStringsTest, Texts)
{
    ListingLobby lobby;
    lobby.List("Lan Party");
    struct Case
    {
        const char* what;
        std::function<gcStringValue*()> make;
        std::u16string text;
        // Marks the rows that need a lobby; the loop installs it or clears it before the value is
        // asked.
        bool withLobby = false;
    };
    // The operand pointer is just a switch: non-null installs a constant holding user, null leaves
    // the value's operand empty. The object it points at is never used.
    auto users = [this](gcDesiredValue* operand, int32_t selector, float user) {
        gcUserStrings* value = New<gcUserStrings>();
        if (operand)
            value->GetUser().SetValue(Constant(user));
        value->m_selector = selector;
        return value;
    };
    auto game = [this](int32_t selector) {
        gcGameStrings* value = New<gcGameStrings>();
        value->m_selector = selector;
        return value;
    };
    auto language = [this](float number) {
        gcLanguageStrings* value = New<gcLanguageStrings>();
        value->GetLanguage().SetValue(Constant(number));
        return value;
    };
    auto network = [this](int32_t selector) {
        gcNetworkConfigStrings* value = New<gcNetworkConfigStrings>();
        value->m_selector = selector;
        return value;
    };
    // The index operand is set even for the current session, so that a row can show it has no
    // effect: 77 still gives the session's name.
    auto session = [this](int32_t choice, int32_t selector, float index) {
        gcSessionStrings* value = New<gcSessionStrings>();
        value->m_choice = choice;
        value->m_selector = selector;
        value->GetSession().SetValue(Constant(index));
        return value;
    };
    auto board = [this](bool named, int32_t selector, float index) {
        gcScoreboardStrings* value = New<gcScoreboardStrings>();
        // Writes the explicit handle directly. With named false the handle is null, which stands
        // for a scoreboard that cannot be found.
        value->GetScoreboard().GetHelper().m_explicit = cHandle(named ? scoreboard : nullptr);
        value->m_selector = selector;
        value->GetIndex().SetValue(Constant(index));
        return value;
    };
    gcDesiredValue some;
    // Two kinds of failure are kept apart: an absent user gives the empty text, while a selector
    // or row that does not exist mostly leaves the buffer alone. Operands lose their fraction, so
    // 1.9 is user 1 and 4.9 is language 4. With two rows the valid indexes are 0 and 1, so 2 is
    // the first one refused. The user's row ignores its index operand of 5.
    const Case cases[] = {
        {"user 1", [&] { return users(&some, 0, 1.0f); }, u"Mia"},
        {"empty operand asks for user 0, who is absent", [&] { return users(nullptr, 0, 0.0f); }, u""},
        {"user 1.9 is user 1", [&] { return users(&some, 0, 1.9f); }, u"Mia"},
        {"negative user", [&] { return users(&some, 0, -1.0f); }, u""},
        {"users selector 1", [&] { return users(&some, 1, 1.0f); }, u"#"},
        {"build date and time", [&] { return game(0); }, Widen(cGetBuildDateTime())},
        {"build information", [&] { return game(1); }, Widen(cGetBuildInfo())},
        {"game selector 2", [&] { return game(2); }, u"#"},
        {"language 4.9", [&] { return language(4.9f); }, u"Nederlands"},
        {"language 1 widens byte for byte", [&] { return language(1.0f); }, u"Espa\u00F1ol"},
        {"language 14", [&] { return language(14.0f); }, u"???"},
        {"language NaN", [&] { return language(std::numeric_limits<float>::quiet_NaN()); }, u"???"},
        {"event string outside an event", [&] { return New<gcEventString>(); }, u"???"},
        {"network error", [&] { return network(0); }, u""},
        {"network selector 3", [&] { return network(3); }, u""},
        {"network user", [&] { return New<gcNetworkUserStrings>(); }, u"#"},
        {"current session, any operand", [&] { return session(1, 0, 77.0f); }, u"Caf\u00E9"},
        {"current session, selector 1", [&] { return session(1, 1, 0.0f); }, u"#"},
        {"listed session", [&] { return session(0, 0, 0.0f); }, u"Lan Party", true},
        {"listed session past the list", [&] { return session(0, 0, 1.0f); }, u"#", true},
        {"listed session -1", [&] { return session(0, 0, -1.0f); }, u"#", true},
        {"listed session without a lobby", [&] { return session(0, 0, 0.0f); }, u"#"},
        {"session choice 2", [&] { return session(2, 0, 0.0f); }, u"#"},
        {"user's row", [&] { return board(true, 0, 5.0f); }, u"First"},
        {"row 1", [&] { return board(true, 1, 1.0f); }, u"Second"},
        {"row equal to the count", [&] { return board(true, 1, 2.0f); }, u"#"},
        {"row -1", [&] { return board(true, 1, -1.0f); }, u"#"},
        {"scoreboard selector 2", [&] { return board(true, 2, 0.0f); }, u"#"},
        {"no scoreboard", [&] { return board(false, 1, 0.0f); }, u"#"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Set for each row, because the pointer would otherwise keep the lobby of the row before.
        nwNetworkManager::s_pLobby = k.withLobby ? &lobby : nullptr;
        gcStringValue* value = k.make();
        EXPECT_EQ(ValueText(*value), k.text);
        // Preset with a sub-handle so that the comparison shows the getter resetting the entry as
        // well as answering false.
        gcStringTableEntry entry(nullptr, cSubHandleT<gcString>(3));
        EXPECT_FALSE(value->Get(&entry));
        EXPECT_EQ(entry, gcStringTableEntry());
        // Texts stay inside a buffer of 3 characters.
        const std::u16string cut = ValueText(*value, 3);
        // Three characters hold two and a terminator, so "Mia" becomes "Mi". The expected "" and
        // "#" are shorter than the cut and stay as they are.
        EXPECT_EQ(cut, k.text.substr(0, 2));
        delete value;
    }
    // The lobby is local to this test, so the global must not keep its address.
    nwNetworkManager::s_pLobby = nullptr;
}

// The event string inside frames: the parameters' text, or the empty text
// when they carry none.
TEST_F(SystemStringsTest, EventString)
{
    gcEventString value;
    char16_t text[] = u"Hello";
    gcEventParams params;
    gcEventStackData data;
    InFrame(params, data, [&] { EXPECT_EQ(ValueText(value), u""); });
    // The parameters point at the array without owning it, so it must live until the second frame
    // is done.
    params.m_pText = text;
    InFrame(params, data, [&] { EXPECT_EQ(ValueText(value), u"Hello"); });
}

// Operands evaluated only where needed, and in their order.
TEST_F(SystemStringsTest, OperandEvaluation)
{
    // Without a lobby a listed session's operand is not evaluated; with a
    // lobby it is; the current session never evaluates it.
    gcSessionStrings* session = New<gcSessionStrings>();
    // The pointer is kept to read the evaluation count later; it is not used after the session is
    // deleted.
    cTestConstantValue* index = Constant(0.0f);
    session->GetSession().SetValue(index);
    // Called for its effect on the counter; the text is not looked at.
    ValueText(*session);
    EXPECT_EQ(index->evaluations, 0);
    ListingLobby lobby;
    nwNetworkManager::s_pLobby = &lobby;
    ValueText(*session);
    EXPECT_EQ(index->evaluations, 1);
    // The lobby is still installed, so an unchanged count proves that the choice, not a missing
    // lobby, skips the operand.
    session->m_choice = gcSessionStrings::kCurrentSession;
    ValueText(*session);
    EXPECT_EQ(index->evaluations, 1);
    nwNetworkManager::s_pLobby = nullptr;

    // Setting a session string changes nothing; by value the source is
    // still asked.
    cTestFixedString* source = RefBuild::FixedString(Pool(), u"New");
    session->Set(u"New");
    // The two setters differ: the text form has nothing to ask, while the value form fetches its
    // source's text once even though the session then drops it.
    session->Set(source);
    EXPECT_EQ(source->gets, 1);
    EXPECT_STREQ(nwNetworkManager::s_session.m_name, "Caf\xE9");
    // The setter does not take the source over, so it is deleted separately from the session.
    delete source;
    delete session;

    // The network user's second operand is evaluated before the first; the
    // setter evaluates them only for selector 0.
    std::string log;
    // The log is declared before the value that writes to it and is still alive when the value is
    // deleted.
    gcNetworkUserStrings* user = New<gcNetworkUserStrings>();
    user->GetFirst().SetValue(new (Pool()) OrderedValue(&log, 'a', 1.0f));
    user->GetSecond().SetValue(new (Pool()) OrderedValue(&log, 'b', 2.0f));
    EXPECT_EQ(ValueText(*user), u"#");
    user->Set(u"Name");
    // One "ba" comes from reading and one from setting. Reading evaluates both operands even
    // though it leaves the buffer alone.
    EXPECT_EQ(log, "baba");
    user->m_selector = 1;
    user->Set(u"Name");
    // With selector 1 the setter returns without touching the operands, so the log has not grown.
    EXPECT_EQ(log, "baba");
    delete user;
}

// Display texts of every kind.
TEST_F(SystemStringsTest, Names)
{
    gcUserStrings* users = New<gcUserStrings>();
    gcSessionStrings* session = New<gcSessionStrings>();
    gcNetworkUserStrings* networkUser = New<gcNetworkUserStrings>();
    gcScoreboardStrings* board = New<gcScoreboardStrings>();
    gcLanguageStrings* language = New<gcLanguageStrings>();
    EXPECT_EQ(Name(*users), "User[0].???");
    EXPECT_EQ(Name(*networkUser), "NetworkUser[0][0].???");
    EXPECT_EQ(Name(*session), "Session[0].???");
    session->m_choice = gcSessionStrings::kCurrentSession;
    EXPECT_EQ(Name(*session), "Session[Current].???");
    EXPECT_EQ(Name(gcGameStrings()), "Game.???");
    EXPECT_EQ(Name(gcEventString()), "EventString");
    EXPECT_EQ(Name(gcNetworkConfigStrings()), "???");
    EXPECT_EQ(Name(*language), "LanguageName( 0 )");
    // The stale text proves that this kind overwrites the buffer, where a format string's name is
    // added behind what is there.
    char name[gcStringValue::kNameCapacity] = "stale";
    language->GetName(name);
    EXPECT_STREQ(name, "LanguageName( 0 )") << "written from the start";
    const std::string boardName = Name(*board);
    // The scoreboard reference is unset and writes its own text between the brackets, so just the
    // parts around it are checked.
    EXPECT_TRUE(boardName.starts_with("Scoreboard[") && boardName.ends_with("][0].???")) << boardName;
    for (gcStringValue* value : std::initializer_list<gcStringValue*>{users, session, networkUser, board, language})
        delete value;
}

// Profile strings: the numbered profile of the game settings, the variable
// of the entry's key; texts past 255 characters are cut.
TEST_F(SystemStringsTest, ProfileString)
{
    // The game and its profile data are placed in this pool, so the pool is declared first and the
    // game is deleted before it goes out of scope.
    cDynamicMemPool pool("game", 256 * 1024, 0);
    gcGame* game = new (&pool) gcGame();
    // Creating the game makes its settings the current ones, which is where profile strings look
    // for their profiles.
    ASSERT_EQ(gcGameSettings::Get(), &game->GetSettings());
    cEnumeration* names = MakeEnumeration("Names", {"Nick", "Motto"});
    cEnumeration* other = MakeEnumeration("Other", {"X"});
    gcGameSettings& settings = game->GetSettings();
    auto* nameSet = static_cast<gcStringSet*>(gcStringSet::New(&pool, &settings));
    nameSet->SetEnumeration(names);
    settings.GetProfileStringSets().InsertAt(0, nameSet);
    settings.SetNumProfiles(1);
    // Reset follows the string set and the profile count, and the profile is fetched after it;
    // from then on it accepts strings for the entries of Names.
    settings.Reset(&pool, false);
    gcProfile* profile = settings.GetProfile(0);
    ASSERT_NE(profile, nullptr);
    // Stored under entry 1, "Motto", which the value below reaches from entry 0 through its
    // offset.
    profile->SetString(Value(names, 1), u"Onward");

    gcProfileString* value = New<gcProfileString>();
    value->GetProfile().SetValue(Constant(0.0f));
    // A reference into the value, so the later changes to key redirect the same profile string.
    gcDesiredEnumerationEntryHelper& key = value->GetVariable().GetSelector();
    key.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    // Names entry 0, "Nick"; the offset of 1 set next moves it to "Motto".
    key.m_value = Value(names, 0);
    value->GetVariable().GetOffset().SetValue(Constant(1.0f));
    EXPECT_EQ(ValueText(*value), u"Onward") << "the offset moves to the next entry";
    EXPECT_EQ(ValueText(*value, 4), u"Onw");
    // Setting uses the same profile, key and offset as reading, so the new text comes back through
    // the next read.
    value->Set(u"Ever on");
    EXPECT_EQ(ValueText(*value), u"Ever on");
    gcStringTableEntry entry;
    EXPECT_FALSE(value->Get(&entry));

    // 300 characters keep 255 and a terminator.
    const std::u16string longText(300, u'x');
    // The setter takes no length and has to cut the text itself.
    value->Set(longText.c_str());
    std::vector<char16_t> all(gcStringValue::kBufferLength, u'#');
    value->Get(all.data(), gcStringValue::kBufferLength);
    // The string is built up to the first terminator in a buffer preset with '#', so exactly 255
    // x's means that a terminator follows at index 255.
    EXPECT_EQ(std::u16string(all.data()), longText.substr(0, 255));

    // A key the profile has no variable for: the buffer is left alone and
    // setting is ignored.
    value->GetVariable().GetOffset().SetValue(nullptr);
    // With the offset removed the key is exactly this entry, and no string set was added for its
    // enumeration.
    key.m_value = Value(other, 0);
    EXPECT_EQ(ValueText(*value), u"#");
    value->Set(u"Lost");
    // Without a source there is no key at all, and the buffer is again left alone.
    key.m_source = gcDesiredEnumerationEntryHelper::kNone;
    EXPECT_EQ(ValueText(*value), u"#");

    // Profiles outside the slots: the empty text, setting ignored.
    key.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    // The key is valid again, so just the profile index can cause the results below.
    key.m_value = Value(names, 1);
    // One profile exists, so 1 is the first index past the end and -1 lies before the start.
    for (float index : {1.0f, -1.0f})
    {
        SCOPED_TRACE(index);
        value->GetProfile().SetValue(Constant(index));
        EXPECT_EQ(ValueText(*value), u"");
        value->Set(u"Lost");
    }
    char16_t kept[8] = u"#";
    // Reads the profile directly, around the value under test. Seven x's and a terminator show
    // that none of the three "Lost" writes reached "Motto".
    profile->GetString(Value(names, 1), kept, 8);
    EXPECT_EQ(std::u16string(kept), longText.substr(0, 7));

    // The display text, written from the start of the buffer.
    value->GetProfile().SetValue(nullptr);
    char variable[gcStringValue::kNameCapacity] = "";
    // The expected middle part comes from the variable's own text, so this test fixes just the
    // wording around it.
    value->GetVariable().GetText(variable, sizeof variable, false);
    char name[gcStringValue::kNameCapacity] = "stale";
    value->GetName(name);
    EXPECT_EQ(std::string(name), std::string("Profile[0].String[") + variable + "]");
    delete value;
    delete game;
    // The settings are part of the game, so deleting the game must also withdraw them; the next
    // check depends on that.
    ASSERT_EQ(gcGameSettings::Get(), nullptr);
    // Without settings there is no profile to find, and the value must give the empty text instead
    // of using a null pointer.
    gcProfileString outside;
    EXPECT_EQ(ValueText(outside), u"") << "no game";
}

} // namespace gcSystemStringsTest

namespace gcSystemStringsTest
{

// Stored forms: each kind's block versions, the fields read, and the
// version-10 network config block whose rest is passed over.
TEST_F(SystemStringsTest, StoredForms)
{
    // Writes an operand holding the constant 3, which the checks below recognise by evaluating it.
    auto operand = [](ObjectFileWriter& w) {
        RefWriter::Value(w, [](ObjectFileWriter& c) { RefWriter::Constant(c, 3.0f); });
    };
    struct Case
    {
        const char* what;
        const cType* type;
        uint32_t version;
        // Chooses whether the base part includes the l-value block, which kinds that can be set
        // expect in front of their own fields.
        bool lvalue;
        std::function<void(ObjectFileWriter&)> fields;
        bool reads;
        // May be null, for rows that must fail and for kinds without fields.
        std::function<void(cBase*)> check;
    };
    // Fields are stored in a fixed order that differs between kinds, so each row writes its own.
    // Rows with a neighbouring version show that a read accepts just the versions it knows. The
    // network config block of version 10 holds two more words after its selector, which must be
    // ignored, while version 11 ends at the selector.
    const Case cases[] = {
        {"users", gcUserStrings::Type(), 2, false,
         [&](ObjectFileWriter& w) {
             operand(w);
             w.U32(1);
         },
         true,
         [](cBase* b) {
             auto* v = static_cast<gcUserStrings*>(b);
             EXPECT_EQ(v->GetUser().Evaluate(), 3.0f);
             EXPECT_EQ(v->m_selector, 1);
         }},
        {"users version 1", gcUserStrings::Type(), 1, false, [&](ObjectFileWriter& w) { operand(w); }, false, nullptr},
        {"game", gcGameStrings::Type(), 1, false, [](ObjectFileWriter& w) { w.U32(1); }, true,
         [](cBase* b) { EXPECT_EQ(static_cast<gcGameStrings*>(b)->m_selector, 1); }},
        {"game version 2", gcGameStrings::Type(), 2, false, [](ObjectFileWriter& w) { w.U32(1); }, false, nullptr},
        {"language", gcLanguageStrings::Type(), 1, false, operand, true,
         [](cBase* b) { EXPECT_EQ(static_cast<gcLanguageStrings*>(b)->GetLanguage().Evaluate(), 3.0f); }},
        {"event", gcEventString::Type(), 1, false, [](ObjectFileWriter&) {}, true, nullptr},
        {"event version 2", gcEventString::Type(), 2, false, [](ObjectFileWriter&) {}, false, nullptr},
        {"network config 10 passes over the rest", gcNetworkConfigStrings::Type(), 10, false,
         [](ObjectFileWriter& w) { w.U32(2).U32(0xDEADBEEF).U32(7); }, true,
         [](cBase* b) { EXPECT_EQ(static_cast<gcNetworkConfigStrings*>(b)->m_selector, 2); }},
        {"network config 11", gcNetworkConfigStrings::Type(), 11, false, [](ObjectFileWriter& w) { w.U32(3); }, true,
         [](cBase* b) { EXPECT_EQ(static_cast<gcNetworkConfigStrings*>(b)->m_selector, 3); }},
        {"network config 9", gcNetworkConfigStrings::Type(), 9, false, [](ObjectFileWriter& w) { w.U32(3); }, false,
         nullptr},
        {"network user", gcNetworkUserStrings::Type(), 1, true,
         [&](ObjectFileWriter& w) {
             // Stored without a value, so the first operand must come back as null while the
             // second holds 3. Different contents would reveal swapped operands.
             RefWriter::Value(w);
             operand(w);
             w.U32(4);
         },
         true,
         [](cBase* b) {
             auto* v = static_cast<gcNetworkUserStrings*>(b);
             EXPECT_EQ(v->GetFirst().GetValue(), nullptr);
             EXPECT_EQ(v->GetSecond().Evaluate(), 3.0f);
             EXPECT_EQ(v->m_selector, 4);
         }},
        {"network user without the l-value block", gcNetworkUserStrings::Type(), 1, false,
         [&](ObjectFileWriter& w) {
             // The same fields as in the row above; the absent l-value block alone has to make the
             // read fail.
             RefWriter::Value(w);
             operand(w);
             w.U32(4);
         },
         false, nullptr},
        {"session", gcSessionStrings::Type(), 1, true,
         [&](ObjectFileWriter& w) {
             // The choice comes before the operand and the selector after it; 1 and 5 differ so
             // that a mix-up would show.
             w.U32(1);
             operand(w);
             w.U32(5);
         },
         true,
         [](cBase* b) {
             auto* v = static_cast<gcSessionStrings*>(b);
             EXPECT_EQ(v->m_choice, 1);
             EXPECT_EQ(v->GetSession().Evaluate(), 3.0f);
             EXPECT_EQ(v->m_selector, 5);
         }},
        {"scoreboard", gcScoreboardStrings::Type(), 1, false,
         [&](ObjectFileWriter& w) {
             // Here the selector comes first, followed by the scoreboard reference and then the
             // index operand.
             w.U32(1);
             RefWriter::CommonBlock(w, {.version = 1,
                                        .baseVersion = 1,
                                        .primary = 7,
                                        .object = Stored(scoreboard),
                                        .relationship = nullptr});
             operand(w);
         },
         true,
         [this](cBase* b) {
             auto* v = static_cast<gcScoreboardStrings*>(b);
             EXPECT_EQ(v->m_selector, 1);
             // The stored reference must lead back to the fixture's own scoreboard object, not to
             // a new one.
             EXPECT_EQ(v->GetScoreboard().GetObject(false), scoreboard);
             EXPECT_EQ(v->GetIndex().Evaluate(), 3.0f);
         }},
        {"profile", gcProfileString::Type(), 2, true,
         [&](ObjectFileWriter& w) {
             operand(w);
             RefWriter::Entry entry;
             // Differs from the default entry on purpose to be seen again in m_source, which the
             // check reads back as 2.
             entry.source = 2;
             RefWriter::EntryBlock(w, entry);
         },
         true,
         [](cBase* b) {
             auto* v = static_cast<gcProfileString*>(b);
             EXPECT_EQ(v->GetProfile().Evaluate(), 3.0f);
             EXPECT_EQ(v->GetVariable().GetSelector().m_source, 2);
         }},
        {"profile version 1", gcProfileString::Type(), 1, true, [&](ObjectFileWriter& w) { operand(w); }, false,
         nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        ObjectFileWriter w;
        w.BeginBlock(k.version);
        StringWriter::BasePart(w, k.lvalue);
        k.fields(w);
        w.EndBlock();
        // Written behind the block, so it can be read correctly just when Read stops exactly at
        // the block's end.
        w.U32(0x600DF00D);
        // Created through the type, so one loop serves kinds with different classes.
        cBase* value = k.type->New(Pool(), nullptr);
        auto file = Open(w);
        EXPECT_EQ(value->Read(*file, Pool()), k.reads);
        // Checked for refused versions too: a failed read must still leave the file behind its
        // block, or the next object would be read from the wrong place.
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        // Fields are checked after a successful read alone; the value is deleted in both cases.
        if (k.reads && k.check)
            k.check(value);
        delete value;
    }
}

} // namespace gcSystemStringsTest
