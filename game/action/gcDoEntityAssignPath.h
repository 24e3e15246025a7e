#pragma once
// Makes an entity's primary controller follow a path between two fractions
// of its length, with an event for the end, or stops such following.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPath.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntityAssignPath : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityAssignPath, gcAction)
    GC_NODE_FRAME(gcDoEntityAssignPath)
public:
    // Options (m_nPathFlags).
    enum : int32_t
    {
        kFlagSnapEntity = 0x1,
        kFlagStartClosest = 0x2,
        kFlagSnapHeight = 0x4,
        kFlagCancel = 0x8,
        kFlagSpare = 0x10,
        kFlagNeverEnds = 0x20,
        // Also rounds an end fraction other than 0 and 1 to the nearer end.
        kFlagLoop = 0x40,
    };

    explicit gcDoEntityAssignPath(cBase* owner = nullptr);

    // 1 after starting or stopping the following; 0 when the entity is not
    // controlled here, has no primary controller, or the path does not
    // resolve.
    float Evaluate() const override;

    // The start and end fractions the following gets, each in [0, 1].
    void GetFractions(float* start, float* end) const;

    // The members, in record order.
    int32_t m_nPathFlags = kFlagStartClosest | kFlagSnapHeight;
    gcDesiredEntity m_entity;
    gcDesiredPath m_path;
    gcDesiredValue m_start;
    gcDesiredValue m_end;
    gcEvent m_onCompleted;
};
