#pragma once
// The base of every object with an identity of its own: a GUID, a
// registration in the instance manager (its handle) and a place in a GUID
// bin of the manager. The manager reads and links these fields; the rest of
// a stored object's data and behaviour grows here with the loaders. Its
// name is the cNamed part.
#include "core/cNamed.h"
#include "core/cGUID.h"
#include "core/cObjectKey.h"

#include <cstdint>

class cHandle;
class cManager;

class cObject : public cNamed
{
    C_REFLECTED_CLASS(cObject, cNamed)
public:
    // Flag bits.
    static constexpr unsigned kFlagLoadFailed = 0x8; // a placeholder, or a load that failed
    static constexpr unsigned kFlagLoaded = 0x10;    // read or loaded

    explicit cObject(cBase* owner = nullptr);
    // Leaves the instance manager when registered.
    ~cObject() override;

    const cGUID& GetGUID() const { return m_guid; }
    void SetGUID(const cGUID& guid) { m_guid = guid; }
    cObjectKey GetKey() const { return cObjectKey(m_guid); }

    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    void AddFlags(unsigned flags) { m_flags |= flags; }
    bool IsLoaded() const { return (m_flags & kFlagLoaded) != 0; }
    bool DidLoadFail() const { return (m_flags & kFlagLoadFailed) != 0; }
    bool IsExternal() const
    {
        const cType* type = GetType();
        return type && type->IsExternal();
    }

    // The handle issued by the instance manager (0 until registered).
    cHandle GetHandle() const;
    uint32_t GetHandleValue() const { return m_handle; }

protected:
    cObject(const cObject&) = default;
    cObject& operator=(const cObject&) = default;

private:
    friend class cManager;
    friend class cHandle;

    cGUID m_guid;
    unsigned m_flags = 0;
    uint32_t m_handle = 0;
    cObject* m_binNext = nullptr;
    cObject* m_binPrev = nullptr;
};
