#pragma once
// A sound group ("SoundGroups", "sgp"): what sound effects name to share a
// volume, a reverb level, a limit on how many of them play at once and a
// pause state. Groups form a hierarchy through their parents. The stored
// group is read-only; its run-time state lives in the mixer's group
// instance (eSoundGroupInstance), which every loaded copy shares.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"

#include <cstdint>

class eSoundGroup : public cObject
{
    C_REFLECTED_CLASS(eSoundGroup, cObject)
public:
    static constexpr unsigned kVersion = 3;
    // Ancestry walks go no deeper than this many parents.
    static constexpr int kMaxDepth = 32;
    // What a group at its playing-sound limit does with a new sound.
    enum eLimitMode : int32_t
    {
        kRefuseNew = 0,
        kStopOldest = 1,
    };

    explicit eSoundGroup(cBase* owner = nullptr) : cObject(owner) {}
    ~eSoundGroup() override;

    // One block of version 1 to 3: the object part, the parents (version 3
    // a count and that many handles, version 2 one handle, version 1 none),
    // volume, reverb level, limit and limit mode; then Reset. A block that
    // fails is skipped whole and the group keeps its settings and parents.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the settings into the group's instance (claiming one when
    // needed), then cuts every parent link in the ancestry that leads back to
    // this group.
    void Reset(cMemPool* pool, bool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Empties every parent handle of this group and of its ancestors (to the
    // depth limit) that resolves to target.
    void CircularDependencyCheck(eSoundGroup* target, int depth = 0);

    cArray<cHandleT<eSoundGroup>> m_parents;
    float m_fVolume = 1.0f;
    float m_fReverbLevel = 1.0f;
    int32_t m_nPlayingSoundLimit = 0; // 0: no limit
    eLimitMode m_eLimitMode = kRefuseNew;
};
