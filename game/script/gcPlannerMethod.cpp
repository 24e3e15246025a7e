/*
 * Stores one way of doing a compound task and answers its two script conditions. Read accepts an
 * older and a newer layout, fills in what the older one lacks, and ends in Reset, which fits the
 * parameters to the sub-tasks. Code that changes the sub-tasks or the parameters flag through the
 * accessors has to call Reset itself to get the sizes matched again.
 */
#include "game/script/gcPlannerMethod.h"

#include "core/cReadBlock.h"
#include "game/script/gcPlanner.h"
#include "game/script/gcPlannerTask.h"

C_REFLECTED_TYPE(gcPlannerMethod, "Method", 0x2C8, &gcPlannerMethod::New, nullptr, nullptr, 0)

namespace
{
constexpr const char* kPreconditionName = "Precondition";
// Shared by the constructor and the empty event that a version 1 read assigns, so both use the
// same name.
constexpr const char* kLoopExitConditionName = "Loop Exit Condition";
} // namespace

gcPlannerMethod::gcPlannerMethod(cBase* owner)
    : cNamed(owner), m_precondition(this, kPreconditionName), m_loopExitCondition(this, kLoopExitConditionName)
{
}

bool gcPlannerMethod::Read(cFile& file, cMemPool* pool)
{
    bool ok;
    {
        cReadBlock block(file, 2, true);
        const uint32_t version = block.GetVersion();
        ok = (version == 1 || version == 2) && cNamed::Read(file, pool) && m_precondition.Read(file, pool) &&
             block.Read(m_subTasks);
        if (ok && version == 2)
        {
            ok = block.Read(m_bParametersEnabled) && block.Read(m_parameters) && block.Read(m_bLoop) &&
                 m_loopExitCondition.Read(file, pool);
        }
        else if (ok)
        {
            // Version 1 stores none of these fields, so they are cleared here; otherwise a method
            // read over an older one would keep its loop and parameters.
            const gcEvent none(nullptr, kLoopExitConditionName);
            m_loopExitCondition = none;
            m_parameters.RemoveAll();
            m_bParametersEnabled = false;
            m_bLoop = false;
        }
        if (!ok)
            block.Skip();
    }
    // Runs after a failed read too, so the parameter count fits whatever sub-tasks are left. With
    // three sub-tasks and two stored parameters, the third becomes 0.0.
    Reset(pool, false);
    return ok;
}

void gcPlannerMethod::Reset(cMemPool*, bool)
{
    if (m_bParametersEnabled)
        m_parameters.SetSize(m_subTasks.GetSize(), 0.0f);
    else
        m_parameters.RemoveAll();
}

void gcPlannerMethod::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcPlannerMethod::Type()))
        return;
    const gcPlannerMethod* other = static_cast<const gcPlannerMethod*>(source);
    cNamed::AssignCopy(source);
    m_precondition = other->m_precondition;
    m_subTasks = other->m_subTasks;
    m_bLoop = other->m_bLoop;
    m_loopExitCondition = other->m_loopExitCondition;
    m_parameters = other->m_parameters;
    m_bParametersEnabled = other->m_bParametersEnabled;
}

void gcPlannerMethod::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cNamed::VisitReferences(mark, from, callback, user, pass);
    m_precondition.VisitReferences(mark, this, callback, user, pass);
    m_loopExitCondition.VisitReferences(mark, this, callback, user, pass);
    for (int i = 0; i < m_subTasks.GetSize(); ++i)
        cObject::VisitReference(m_subTasks[i].cHandle::Get(), mark, this, callback, user, pass);
}

bool gcPlannerMethod::CheckPrecondition(gcEntity* entity) const
{
    return gcPlanner::CheckCondition(m_precondition, entity, 0.0f);
}

bool gcPlannerMethod::CheckLoopExitCondition(gcEntity* entity) const
{
    // An empty event counts as holding, so a looping method without an exit condition is told to
    // leave at its first check.
    return gcPlanner::CheckCondition(m_loopExitCondition, entity, 0.0f);
}
