#pragma once
// The game globals: the root factory of the game's objects and the home of
// the two enumerations the program builds instead of loading them, the
// state-machine system messages (GUID (1, 2), 57 entries) and the network
// connection errors (GUID (1, 3), 12 entries). Entry n of either is always
// the value (enumeration, 0x10000 + n), so stored references to them keep
// their meaning from run to run. The game is its child, so searches that
// climb the factory tree end here.
//
// Made by gcConfiguration::Initialize once the configuration has loaded,
// deleted by gcConfiguration::Uninitialize.
#include "core/cEnumeration.h"
#include "core/cFactory.h"
#include "core/cHandle.h"
#include "game/script/gcStateMessages.h"

class gcGameGlobals : public cFactory
{
    C_REFLECTED_CLASS(gcGameGlobals, cFactory)
public:
    static constexpr uint32_t kSystemMessagesGUIDLow = 2;
    static constexpr uint32_t kConnectionErrorsGUIDLow = 3;

    // Named "Global" with GUID (1, 1); becomes the factory of the pool that
    // holds it and builds both enumerations in a force-referenced group of
    // its own. Becomes the globals in use.
    explicit gcGameGlobals(cBase* owner = nullptr);
    // Deletes the groups with the enumerations; clears s_pInstance when
    // this is the globals in use.
    ~gcGameGlobals() override;

    static gcGameGlobals* Get() { return s_pInstance; }
    // The value of a system message: (enumeration, 0x10000 + n) for
    // 0 <= n < 57; the empty value for any other number, or when no
    // globals or no enumeration exist.
    static cEnumerationValue GetSystemMessage(gcStateMessages::gcSystemMessage message);

    // Builds one built-in enumeration of count entries: created in the
    // globals under guid, named "???", made at run time (object flag 0x20)
    // with sequential entry ids, each entry named "???". The null handle
    // when it cannot be created.
    template <class Count>
    cHandleT<cEnumeration> CreateEnumeration(Count count, const cGUID& guid);

    const cHandleT<cEnumeration>& GetSystemMessages() const { return m_systemMessages; }
    const cHandleT<cEnumeration>& GetConnectionErrors() const { return m_connectionErrors; }

    // The game, when one exists.
    void GetChildFactories(cFactory** out, int& count) override;
    // The factory's references, then both enumerations.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The factory part and both enumeration handles of another globals
    // object; the groups stay with the object that holds them.
    void AssignCopy(const cBase* source) override;

    static gcGameGlobals* s_pInstance;

private:
    cHandleT<cEnumeration> m_systemMessages;
    cHandleT<cEnumeration> m_connectionErrors;
};
