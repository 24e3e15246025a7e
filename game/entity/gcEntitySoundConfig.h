#pragma once
// One sound channel of an entity, as its template lists it: the sound effect
// played on it when the entity's age passes the start time (none: no
// automatic sound), the node of the entity's model it follows and its flags
// (bit 0: the channel is replicated).
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cName.h"
#include "core/cTimeValue.h"

#include <cstdint>

class eSoundEffect;

class gcEntitySoundConfig : public cBase
{
    C_REFLECTED_CLASS(gcEntitySoundConfig, cBase)
public:
    static constexpr unsigned kOldestVersion = 2;
    static constexpr unsigned kNewestVersion = 4;
    static constexpr uint16_t kFlagReplicated = 0x1;

    explicit gcEntitySoundConfig(cBase* owner = nullptr) : cBase(owner) {}

    // The block (versions 2 to 4): version 2 an object reference that is
    // passed over, version 4 the sound effect; the node name (then
    // lower-cased); version 2 four bytes passed over, version 4 the start
    // time in ticks; the flags. Earlier versions have no sound effect and
    // start at 0. Another version, or data that ends early, is skipped
    // whole and the read fails with the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // The fields of another config.
    void AssignCopy(const cBase* source) override;
    // The sound effect's name, "<none>" when the handle does not resolve.
    // out holds gcEntityGeomConfig::kNameCapacity characters; longer text is
    // cut.
    void GetName(char* out) const override;
    // Reports itself, then walks the sound effect.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cHandleT<eSoundEffect>& GetSoundEffect() const { return m_soundEffect; }
    void SetSoundEffect(cHandleT<eSoundEffect> effect) { m_soundEffect = effect; }
    const cName& GetNodeName() const { return m_nodeName; }
    cTimeValue GetStartTime() const { return m_startTime; }
    uint16_t GetFlags() const { return m_nFlags; }

private:
    cHandleT<eSoundEffect> m_soundEffect;
    cName m_nodeName;
    cTimeValue m_startTime;
    uint16_t m_nFlags = 0;
};
