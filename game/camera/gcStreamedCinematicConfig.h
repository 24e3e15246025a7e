#pragma once
// How one streamed cinematic is loaded and played: its GUID, the object it
// plays for, whether it fills the screen, and whether it loads into one of
// the two cinematic halves of the loading pool while another may play.
#include "core/cBase.h"
#include "core/cGUID.h"
#include "core/cHandle.h"

class gcStreamedCinematicConfig : public cBase
{
    C_REFLECTED_CLASS(gcStreamedCinematicConfig, cBase)
public:
    static constexpr unsigned kVersion = 3;

    explicit gcStreamedCinematicConfig(cBase* owner = nullptr) : cBase(owner) {}
    void AssignCopy(const cBase* source) override;
    // Its block: the GUID first; in version 3 then the initiator, the
    // full-screen flag, a second GUID and the half-pool flag. Older blocks
    // hold nothing more that is read. False when the block is broken or too
    // short for its fields.
    bool Read(cFile& file, cMemPool* pool) override;

    const cGUID& GetCinematic() const { return m_cinematic; }
    void SetCinematic(const cGUID& guid) { m_cinematic = guid; }
    const cHandle& GetInitiator() const { return m_initiator; }
    bool IsFullscreen() const { return m_bFullscreen; }
    // Loaded into the free slot's half of the loading pool.
    bool IsHalfPool() const { return m_bHalfPool; }
    void SetHalfPool(bool on) { m_bHalfPool = on; }

private:
    cGUID m_cinematic;
    cGUID m_secondGUID;
    cHandle m_initiator;
    bool m_bFullscreen = false;
    bool m_bHalfPool = false;
};
