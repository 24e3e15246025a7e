#pragma once
// A point: a named frame placed in the world by the level's author and
// found by name or handle (spawn places, camera spots, targets). It carries
// no behaviour and references no other object.
#include "core/cObject.h"
#include "math/mOCS.h"

#include <cstdint>

class ePoint : public cObject
{
    C_REFLECTED_CLASS(ePoint, cObject)
public:
    static constexpr unsigned kVersion = 2;

    explicit ePoint(cBase* owner = nullptr) : cObject(owner) {}
    ~ePoint() override;

    // A block of version 2 only: the cObject part, the position, the right,
    // forward and up rows, the spare word. Another version, a failing
    // cObject part or data that ends early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the frame and the spare word.
    void AssignCopy(const cBase* source) override;

    mOCS m_frame = mOCS::Identity();
    uint32_t m_spare = 0x00FF4000; // stored and copied, not interpreted
};
