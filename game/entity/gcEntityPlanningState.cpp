/*
 * Packs an entity's planning state into a bit stream and rebuilds it from one. Write and Read must
 * keep the same field order, because nothing written marks which field comes next. Each count
 * precedes its entries, so Read can refuse a bad one before filling the array. After a successful
 * Read, the resume flag and search steps are back at their defaults.
 */
#include "game/entity/gcEntityPlanningState.h"

#include "core/cInStream.h"
#include "core/cObject.h"
#include "core/cOutStream.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerTask.h"

namespace
{
constexpr int kSmallBits = 8;

void WriteSmall(cOutStream& stream, int value)
{
    stream.Write(value, kSmallBits, true);
}

int ReadSmall(cInStream& stream)
{
    int value = 0;
    stream.Read(value, kSmallBits, true);
    return value;
}

// A count read from the stream, accepted from 0 to capacity.
bool ReadCount(cInStream& stream, int capacity, int8_t& out)
{
    const int count = ReadSmall(stream);
    // The overrun test is needed beside the range test: a stream that ended can leave the value at
    // its initial 0, which is a valid count.
    if (count < 0 || count > capacity || stream.HasOverrun())
        return false;
    out = static_cast<int8_t>(count);
    return true;
}

// Keeps a written count within what the array holds and ReadCount accepts: for a capacity of 12,
// -3 gives 0 and 20 gives 12.
int Clamp(int count, int capacity)
{
    return count < 0 ? 0 : count > capacity ? capacity : count;
}

// The handle is read as a compound task's, then widened to the task type that records and levels
// store.
cHandleT<gcPlannerTask> ReadCompound(cInStream& stream)
{
    cHandleT<gcPlannerCompoundTask> compound;
    compound.Read(stream);
    return cHandleT<gcPlannerTask>(compound);
}
} // namespace

void gcEntityPlanningState::Write(cOutStream& stream) const
{
    stream.Write(m_bExecuting);
    stream.Write(m_bPlannerMode);
    const int goals = Clamp(m_nGoalCount, kMaxGoals);
    WriteSmall(stream, goals);
    for (int i = 0; i < goals; ++i)
    {
        m_goals[i].task.Write(stream);
        m_goals[i].object.Write(stream);
        WriteSmall(stream, m_goals[i].priority);
    }
    const int plan = Clamp(m_nPlanCount, kMaxPlanMethods);
    WriteSmall(stream, plan);
    for (int i = 0; i < plan; ++i)
    {
        m_plan[i].task.Write(stream);
        WriteSmall(stream, m_plan[i].method);
    }
    const int depth = Clamp(m_nDepth, kMaxTaskLevels);
    WriteSmall(stream, depth);
    // Level 0 holds the goal's own task and the last level written holds the current sub-task's
    // index, so the order is top down.
    for (int i = 0; i < depth; ++i)
    {
        m_levels[i].task.Write(stream);
        WriteSmall(stream, m_levels[i].method);
        WriteSmall(stream, m_levels[i].subTask);
    }
    m_taskWait.Write(stream);
    m_taskTimer.Write(stream);
    m_replanInterval.Write(stream);
    m_replanTimer.Write(stream);
    WriteSmall(stream, m_nCurGoal);
}

bool gcEntityPlanningState::Read(cInStream& stream)
{
    // Read into a copy, so a refused state changes nothing.
    gcEntityPlanningState read;
    stream.Read(read.m_bExecuting);
    stream.Read(read.m_bPlannerMode);
    if (!ReadCount(stream, kMaxGoals, read.m_nGoalCount))
        return false;
    for (int i = 0; i < read.m_nGoalCount; ++i)
    {
        gcGoalTask& goal = read.m_goals[i];
        goal.task.Read(stream);
        cHandleT<cObject> object;
        object.Read(stream);
        goal.object = object;
        goal.priority = static_cast<int8_t>(ReadSmall(stream));
    }
    if (!ReadCount(stream, kMaxPlanMethods, read.m_nPlanCount))
        return false;
    for (int i = 0; i < read.m_nPlanCount; ++i)
    {
        read.m_plan[i].task = ReadCompound(stream);
        read.m_plan[i].method = static_cast<int8_t>(ReadSmall(stream));
    }
    if (!ReadCount(stream, kMaxTaskLevels, read.m_nDepth))
        return false;
    for (int i = 0; i < read.m_nDepth; ++i)
    {
        read.m_levels[i].task = ReadCompound(stream);
        read.m_levels[i].method = static_cast<int8_t>(ReadSmall(stream));
        read.m_levels[i].subTask = static_cast<int8_t>(ReadSmall(stream));
    }
    read.m_taskWait.Read(stream);
    read.m_taskTimer.Read(stream);
    read.m_replanInterval.Read(stream);
    read.m_replanTimer.Read(stream);
    const int current = ReadSmall(stream);
    // The index may equal the goal count, meaning no goal is left to try: with 3 goals, 3 is
    // accepted and 4 refused. The overrun test also covers what was read since the last count.
    if (current < 0 || current > read.m_nGoalCount || stream.HasOverrun())
        return false;
    read.m_nCurGoal = static_cast<int8_t>(current);
    *this = read;
    return true;
}
