/*
 * Loads, copies and walks a task carried out through one of its methods, and gives a rough price
 * for it. GetCost hands over to EstimateCost, which adds up the sub-tasks of each method whose
 * precondition holds and calls itself for compound sub-tasks. Script events may run for the entity
 * on the way, but the estimate neither reads nor changes the chosen method index.
 */
#include "game/script/gcPlannerCompoundTask.h"

#include "core/cReadBlock.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcPlannerCompoundTask, "Compound Task", 0x2CE, &gcPlannerCompoundTask::New, nullptr, nullptr, 0)

bool gcPlannerCompoundTask::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 3, [&](cReadBlock& block) {
        return ReadTaskPart(file, pool) && block.Read(m_bFirstValid) && m_methods.Read(block);
    });
}

void gcPlannerCompoundTask::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcPlannerCompoundTask::Type()))
        return;
    const gcPlannerCompoundTask* other = static_cast<const gcPlannerCompoundTask*>(source);
    cObject::AssignCopy(source);
    m_bFirstValid = other->m_bFirstValid;
    m_methods = other->m_methods;
    m_nChosenMethod = other->m_nChosenMethod;
}

void gcPlannerCompoundTask::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                            unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_methods.GetSize(); ++i)
        if (gcPlannerMethod* method = m_methods[i])
            method->VisitReferences(mark, this, callback, user, pass);
}

float gcPlannerCompoundTask::GetCost(gcEntity* entity) const
{
    return EstimateCost(entity, 1);
}

float gcPlannerCompoundTask::EstimateCost(gcEntity* entity, int level) const
{
    // Level 1 is the task asked about, so level 12 is still priced and level 13 answers -1.0;
    // without this a task that reaches itself would recurse without end.
    if (level > kMaxLevels)
        return -1.0f;
    float largest = -1.0f;
    bool any = false;
    for (int m = 0; m < m_methods.GetSize(); ++m)
    {
        const gcPlannerMethod* method = m_methods[m];
        if (!method || !method->CheckPrecondition(entity))
            continue;
        float sum = 0.0f;
        for (int i = 0; i < method->GetNumSubTasks(); ++i)
        {
            // The base handle's Get yields an object of whatever kind, so IsA must pass before the
            // cast.
            cObject* found = method->GetSubTask(i).cHandle::Get();
            if (!found || !found->IsA(gcPlannerTask::Type()))
            {
                sum = -1.0f;
                break;
            }
            const gcPlannerTask* task = static_cast<const gcPlannerTask*>(found);
            if (!task->CheckPrecondition(entity, method->GetParameter(i)))
            {
                sum = -1.0f;
                break;
            }
            sum += task->IsA(gcPlannerCompoundTask::Type())
                       ? static_cast<const gcPlannerCompoundTask*>(task)->EstimateCost(entity, level + 1)
                       : task->GetCost(entity);
        }
        // The first sum is taken whatever its value; after that, sums of 5.0 and 8.0 leave 8.0,
        // the dearer method.
        if (!any || sum > largest)
            largest = sum;
        any = true;
    }
    return largest;
}
