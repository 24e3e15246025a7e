#pragma once
// A room's audio data: its DSP effects and its ambient sound effect.
// Listeners compare two rooms' data to tell whether they sound alike.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cHandle.h"

class eSoundDSP;
class eSoundEffect;

class eRoomData : public cBase
{
    C_REFLECTED_CLASS(eRoomData, cBase)
public:
    static constexpr unsigned kVersion = 3;

    explicit eRoomData(cBase* owner = nullptr) : cBase(owner) {}
    ~eRoomData() override;

    // One block of version 1 to 3: the DSP effects from version 2, the
    // ambient sound effect from version 3. Another version skips the block
    // and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cArray<cHandleT<eSoundDSP>> m_dsps;
    cHandleT<eSoundEffect> m_ambient;
};
