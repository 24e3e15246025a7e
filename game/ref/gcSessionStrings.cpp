/*
 * Gives the name of a network session, picked by a choice between the lobby's list and the current
 * session. Get first resolves the choice to a session pointer, evaluating the operand only for a
 * listed one, and copies the name only if there is a session and the selector asks for it. In
 * other cases the buffer stays as the caller left it.
 */
#include "game/ref/gcSessionStrings.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "network/nwLobby.h"
#include "network/nwNetworkManager.h"

C_REFLECTED_TYPE(gcSessionStrings, "Session Strings", 0x71C4DED1, &gcSessionStrings::New, nullptr, nullptr, 0)

bool gcSessionStrings::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) {
        return block.Read(m_choice) && m_session.Read(block) && block.Read(m_selector);
    });
}

void gcSessionStrings::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcSessionStrings* other = static_cast<const gcSessionStrings*>(source);
    m_choice = other->m_choice;
    m_session = other->m_session;
    m_selector = other->m_selector;
}

void gcSessionStrings::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                       unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_session.GetValue(), mark, this, callback, user, pass);
}

void gcSessionStrings::GetName(char* out) const
{
    cStrCat(out, "Session[", kNameCapacity);
    if (m_choice == kCurrentSession)
        cStrCat(out, "Current", kNameCapacity);
    else
        m_session.AppendName(out, kNameCapacity);
    cStrAppend(out, kNameCapacity, "].%s", "???");
}

void gcSessionStrings::Get(char16_t* buffer, int length) const
{
    const nwSession* session = nullptr;
    // With choice 0 and no lobby, this test fails and so does the next, so session stays null: the
    // current session does not stand in for a listed one.
    if (m_choice == kListedSession && nwNetworkManager::s_pLobby)
        session = nwNetworkManager::s_pLobby->GetSessionInfo(cFloatToInt(m_session.Evaluate()));
    else if (m_choice == kCurrentSession)
        session = &nwNetworkManager::s_session;
    if (session && m_selector == kSessionName)
        cStrCopy(buffer, session->m_name, length < nwSession::kNameLength ? length : nwSession::kNameLength);
}
