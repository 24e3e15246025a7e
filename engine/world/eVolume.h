#pragma once
// A simple shape placed in a world (a sphere, an oriented box or a one-sided
// rectangle) that answers volume queries. The world keeps active volumes
// filed by room, or in its own ring of volumes outside all rooms.
#include "core/cBase.h"
#include "math/mOCS.h"

#include <cstdint>

class eRoom;
class eVolumeQuery;
class eWorld;
struct eRoomListNode;

class alignas(16) eVolume : public cBase
{
    C_REFLECTED_CLASS(eVolume, cBase)
public:
    static constexpr unsigned kVersion = 1;
    static constexpr uint8_t kFlagActive = 0x1;
    enum eShapeKind : uint32_t
    {
        kSphere = 0,
        kBox = 1,
        kRectangle = 2,
    };

    explicit eVolume(cBase* owner = nullptr) : cBase(owner) {}
    // Leaves the rooms it is filed in, or the world's ring.
    ~eVolume() override;

    // One block of version 1: shape, radius, size, then the frame (position
    // first, then the right, forward and up rows). Another version or a
    // short block is skipped and leaves the volume as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Places the volume; one in a world is filed again for its new place.
    void SetLocalToWorld(const mOCS& frame);
    // Sets and clears flag bits. Switching kFlagActive on files the volume
    // in its world; switching it off takes it out.
    void SetVolumeFlagsOnOff(unsigned on, unsigned off);

    // The shape, size, frame and settings of another volume; the copy is
    // filed nowhere.
    void AssignCopy(const cBase* source) override;

    // Classifies the volume for the query's segment and appends it to the
    // query's entered, inside or left lists (sphere 0, box 1, rectangle 2;
    // other shapes are never reported).
    void QueryVolumeType(eVolumeQuery* query) const;

    bool IsActive() const { return (m_nVolumeFlags & kFlagActive) != 0; }
    mVec3 GetPosition() const { return m_frame.position; }

    uint32_t m_nShape = 2;
    float m_fRadius = 0.70710677f;
    mVec3 m_size{1.0f, 1.0f, 0.0f};
    eWorld* m_pWorld = nullptr;
    eRoom* m_pRoom = nullptr;
    mOCS m_frame = mOCS::Identity();
    const cBase* m_pQueryObject = nullptr;
    uint8_t m_nVolumeFlags = 0;
    uint8_t m_nTypeMask = 0;
    eVolume* m_pRingPrev = nullptr;
    eVolume* m_pRingNext = nullptr;
    eRoomListNode* m_pRoomNodes = nullptr;
    uint32_t m_nQueryStamp = 0;
};
