#pragma once
// How one streamed cinematic is loaded and played: its GUID, the object it
// plays for, whether it fills the screen, and whether it loads in the
// background into one of the two cinematic halves of the loading pool while
// another may play.
#include "core/cBase.h"
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cStoredHandleName.h"

class gcStreamedCinematicConfig : public cBase
{
    C_REFLECTED_CLASS(gcStreamedCinematicConfig, cBase)
public:
    static constexpr unsigned kVersion = 3;

    explicit gcStreamedCinematicConfig(cBase* owner = nullptr) : cBase(owner) {}
    // Deletes the streamed cinematics loaded from it.
    ~gcStreamedCinematicConfig() override;
    void AssignCopy(const cBase* source) override;
    // Its block: the GUID first; in version 3 then the initiator, the
    // full-screen flag, a second GUID and the background-load flag. Older
    // blocks (the single list of old region files) hold nothing more that
    // is read. False when the block is broken, newer or too short for its
    // fields.
    bool Read(cFile& file, cMemPool* pool) override;
    // The name of the streamed cinematic with its GUID when one is loaded in
    // either slot and has a name; otherwise one made from the GUID.
    void GetName(char* out) const override;

    const cGUID& GetCinematic() const { return m_streamedCinematic; }
    void SetCinematic(const cGUID& guid) { m_streamedCinematic = guid; }
    // The object the cinematic plays for. One read before it loaded (the
    // game is read before the regions that hold its entities) is found by
    // its stored type and GUID once it has loaded.
    cHandle GetInitiator() const;
    void SetInitiator(cHandle initiator)
    {
        m_hInitiator = initiator;
        m_initiatorName.Clear();
    }
    bool IsFullscreen() const { return m_bFullscreen; }
    void SetFullscreen(bool on) { m_bFullscreen = on; }
    // Loaded in the background into the free slot's half of the loading
    // pool.
    bool IsHalfPool() const { return m_bBackgroundLoad; }
    void SetHalfPool(bool on) { m_bBackgroundLoad = on; }

private:
    cGUID m_streamedCinematic;
    cGUID m_secondGUID;
    cHandle m_hInitiator;
    cStoredHandleName m_initiatorName;
    bool m_bFullscreen = false;
    bool m_bBackgroundLoad = false;
};
