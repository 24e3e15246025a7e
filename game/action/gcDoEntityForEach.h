#pragma once
// Runs a body once for each entity of a world-wide set, each as the frame's
// iterator, with the loop rules of the frame (break, continue, return).
// The candidates come from a source (the active entities, those of them
// under the mouse's drag box, every entity, the players' entities), may be
// kept to those within a radius of a centre entity, and pass a category,
// template or group filter. Nothing is copied or allocated: the sources are
// walked as they stand.
#include "core/cArray.h"
#include "core/cEnumeration.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;
struct mVec3;

class gcDoEntityForEach : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityForEach, gcAction)
    GC_NODE_FRAME(gcDoEntityForEach)
public:
    // Sources.
    enum : int32_t
    {
        kActive = 0,
        kDragBox = 1,
        kAll = 2,
        kPlayers = 3,
        kActivePlayers = 4,
    };
    // Filters.
    enum : int32_t
    {
        kAnyCategory = 0,
        kAllCategories = 1,
        kTemplate = 2,
        kGroupMask = 5,
        kGroupNumber = 6,
    };

    explicit gcDoEntityForEach(cBase* owner = nullptr);

    // Runs the loop; always 1.
    float Evaluate() const override;

    // Whether entity passes the filter.
    bool Passes(const gcEntity& entity) const;

    // The members, in declaration order.
    int32_t m_nFilter = kAnyCategory;
    int32_t m_nSource = kActive;
    gcDesiredEntityTemplate m_template;
    gcExpressionList m_body;
    cArray<cEnumerationValue> m_categories;
    uint32_t m_nGroupMask = 0xFFFFFFFFu;
    gcDesiredValue m_groupNumber;
    gcDesiredEntity m_centerEntity;
    gcDesiredValue m_radius;

private:
    // Old records: filter 4 meant the players' entities, and the centre of
    // version-8 records is not used.
    static void Convert(cBase& node, uint32_t version);
};
