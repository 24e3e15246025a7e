#pragma once
// The script value of an angle that describes the path an entity follows,
// at a place on its track 0: the heading or pitch of the direction from the
// entity to that place, the heading, pitch or roll of the path's own
// orientation there, or the heading or pitch of the forward or right axis
// of a basis built along the path's direction of travel there. Degrees;
// headings in (-180, 180], 0 along +Y.
//
// 0.0 for every failure: no entity, no running map, no selected primary
// controller or common state, no followed path, a path with no direction
// at the place, a result outside the table.
//
// Stored form: class-block versions 2 and 3; the entity reference, the
// result, a spare kind (kept), the place (all s32; places 5, 6 and 7 are
// read as 0, 1 and 3), from version 3 the distance operand (value holder).
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValEntityPathDirection : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityPathDirection, gcValue)
    GC_NODE_FRAME(gcValEntityPathDirection)
public:
    enum eResult : int32_t
    {
        kToPlaceHeading = 0,
        kToPlacePitch = 1,
        kPathRoll = 2,
        kPathHeading = 3,
        kPathPitch = 4,
        kTravelHeading = 5,
        kTravelPitch = 6,
        kTravelRightHeading = 7,
        kTravelRightPitch = 8,
    };
    enum ePlace : int32_t
    {
        kLookAhead = 0, // the follower's steer distance
        kCurrent = 1,   // the follower's current distance
        kEnd = 3,       // the length of track 0
        kOperand = 8,   // the distance operand, clamped to track 0
    };

    explicit gcValEntityPathDirection(cBase* owner = nullptr) : gcValue(owner), m_entity(this), m_distance(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredValue& GetDistance() { return m_distance; }
    int32_t GetResult() const { return m_nResult; }
    void SetResult(int32_t result) { m_nResult = result; }
    int32_t GetSpareKind() const { return m_nSpareKind; }
    int32_t GetPlace() const { return m_nPlace; }
    void SetPlace(int32_t place) { m_nPlace = place; }

private:
    static void Convert(cBase& node, uint32_t version);

    gcDesiredEntity m_entity;
    int32_t m_nResult = kToPlaceHeading;
    int32_t m_nSpareKind = 0;
    int32_t m_nPlace = kLookAhead;
    gcDesiredValue m_distance;
};
