#pragma once
// The script value of a distance between two places on one track of a
// path: along the track, or in a straight line (with or without heights).
// A place is fixed (the track's start or end, a given distance) or comes
// from the path follower of an entity (where it is, where it heads, where
// it stops, or the entity itself). The path is a path reference, or the
// path the entity follows.
//
// -1.0 when the entity (where one is needed), the running map, its
// controller, its common state or the path is missing, and for a result
// outside the table; 0.0 for a track the path does not have.
//
// Stored form: class-block versions 1 to 3; the entity reference, in
// version 1 a spare word (read and dropped), the result, the end place
// (s32), from version 2 the start place (s32) and the start operand (value
// holder), the end operand (value holder), from version 3 the path
// reference, the use-entity-path byte and the track (value holder).
// Versions 1 and 2 measure the path the entity follows.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPath.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValPathDistance : public gcValue
{
    C_REFLECTED_CLASS(gcValPathDistance, gcValue)
    GC_NODE_FRAME(gcValPathDistance)
public:
    enum eResult : int32_t
    {
        kStraight = 0,   // straight-line distance between the two positions
        kHorizontal = 1, // the same with the height difference ignored
        kAlongTrack = 3, // absolute difference of the two distances (the default)
    };
    // Places (start and end alike).
    enum ePlace : int32_t
    {
        kLookAhead = 0, // the follower's steer distance
        kCurrent = 1,   // the follower's current distance
        kEnd = 2,       // the track's length
        kOperand = 3,   // the place's operand, clamped to the track
        kStart = 5,     // 0
        kStop = 6,      // the follower's end distance
        kEntity = 7,    // the follower's current distance; the entity's own position
    };

    explicit gcValPathDistance(cBase* owner = nullptr)
        : gcValue(owner), m_entity(this), m_startOperand(this), m_endOperand(this), m_path(this), m_track(this)
    {
    }

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredPath& GetPath() { return m_path; }
    gcDesiredValue& GetStartOperand() { return m_startOperand; }
    gcDesiredValue& GetEndOperand() { return m_endOperand; }
    gcDesiredValue& GetTrack() { return m_track; }
    int32_t GetResult() const { return m_nResult; }
    void SetResult(int32_t result) { m_nResult = result; }
    int32_t GetStartPlace() const { return m_nStartPlace; }
    void SetStartPlace(int32_t place) { m_nStartPlace = place; }
    int32_t GetEndPlace() const { return m_nEndPlace; }
    void SetEndPlace(int32_t place) { m_nEndPlace = place; }
    bool GetUseEntityPath() const { return m_bUseEntityPath; }
    void SetUseEntityPath(bool use) { m_bUseEntityPath = use; }

private:
    // The spare word of version 1: read and dropped.
    static bool ReadSpareWord(void* member, cReadBlock& block, cMemPool*);
    static void CopyNothing(void*, const void*) {}
    static void* NoMember(cBase& node) { return &node; }
    static constexpr gcNodeMemberOps kSpareWordOps = {&ReadSpareWord, &CopyNothing, nullptr};
    // Blocks before version 3 measure the entity's path.
    static void Convert(cBase& node, uint32_t version);

    gcDesiredEntity m_entity;
    int32_t m_nResult = kAlongTrack;
    int32_t m_nEndPlace = kEnd;
    int32_t m_nStartPlace = kStart;
    gcDesiredValue m_startOperand;
    gcDesiredValue m_endOperand;
    gcDesiredPath m_path;
    bool m_bUseEntityPath = false;
    gcDesiredValue m_track;
};
