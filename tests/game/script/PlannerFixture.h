#pragma once
// Planner domains built in code: tasks made in a game factory's pool (so
// their handles resolve), an entity with a planning state, and a probe
// action whose events answer a value the test can change and log what frame
// they ran in.
#include "core/cGUID.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcPlanner.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerMethod.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace PlannerTestNodes
{

// What a probe saw, over all its runs.
struct ProbeLog
{
    int calls = 0;
    const cBase* self = nullptr;
    const cBase* other = nullptr;
    float argument0 = 0.0f;
};

// Answers *source (or value when there is none) as the frame's result and
// returns; logs the frame's object 0, object 1 and argument 0.
class cPlannerProbeAction : public gcAction
{
    C_REFLECTED_CLASS(cPlannerProbeAction, gcAction)
public:
    explicit cPlannerProbeAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;
    void AssignCopy(const cBase* source) override;

    const float* source = nullptr;
    float value = 0.0f;
    ProbeLog* log = nullptr;
};

class PlannerFixture : public ::testing::Test
{
protected:
    PlannerFixture();

    // Puts a probe into the event: answering value, or *source when given.
    void Probe(gcEvent& event, float value, ProbeLog* log = nullptr, const float* source = nullptr);

    gcPlannerPrimitiveTask* Primitive(float cost);
    gcPlannerCompoundTask* Compound(bool firstValid = true);
    // A method of the task with these sub-tasks.
    gcPlannerMethod* AddMethod(gcPlannerCompoundTask* task, std::initializer_list<gcPlannerTask*> subTasks);
    // A compound task with one method per entry, each a single primitive of
    // that cost.
    gcPlannerCompoundTask* Choice(bool firstValid, std::initializer_list<float> costs);
    // Sets the goal list (null entries name nothing).
    void Goals(std::initializer_list<gcPlannerTask*> tasks);
    // The plan records, as (task, method).
    std::vector<std::pair<const cObject*, int>> Records() const;

    gcEntityPlanningState& State() const { return *entity->GetPlanningState(); }

    PooledFactory<cTestGame> game{"planner", nullptr, 4 * 1024 * 1024};
    gcEntity* entity = nullptr;
    uint32_t nextGuid = 1;
};

} // namespace PlannerTestNodes
