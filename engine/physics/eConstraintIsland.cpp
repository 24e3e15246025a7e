/*
 * Solves connected rows by sweeping circular lists whose links are stored in the rows themselves.
 * When two groups turn out to share a body, one takes over the other's rows. A null head stands
 * for an empty list.
 */
#include "engine/physics/eConstraintIsland.h"

#include "core/cRing.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "engine/physics/eSolverRow.h"

namespace
{
// Appends a circular list after another, keeping both orders.
void Splice(eSolverRow*& head, eSolverRow* other)
{
    if (!other)
        return;
    if (!head)
    {
        head = other;
        return;
    }
    // Both tails are read before any link changes, since a head's back link is the way to its
    // tail. Lists 1-2 and 3-4 become 1-2-3-4, with 4 linked back to 1.
    eSolverRow* tail = head->m_pPrev;
    eSolverRow* otherTail = other->m_pPrev;
    tail->m_pNext = other;
    other->m_pPrev = tail;
    otherTail->m_pNext = head;
    head->m_pPrev = otherTail;
}

// Sweeps a list up to passes times, ending after a pass without change.
void SolveList(eSolverRow* head, int passes)
{
    if (!head)
        return;
    for (int pass = 0; pass < passes; ++pass)
    {
        bool changed = false;
        eSolverRow* row = head;
        do
        {
            // The bitwise or keeps solving the remaining rows after one has reported a change; a
            // logical or would skip them.
            changed |= row->Solve();
            row = row->m_pNext;
        } while (row != head);
        if (!changed)
            break;
    }
}
} // namespace

void eConstraintIsland::AddRow(eSolverRow* row, bool correction)
{
    cRing<eSolverRow, &eSolverRow::m_pNext, &eSolverRow::m_pPrev>::Append(
        correction ? m_pCorrectionRows : m_pVelocityRows, row);
}

void eConstraintIsland::TransferRowsFrom(eConstraintIsland* other)
{
    if (!other || !other->m_active)
        return;
    if (eSolverRow* head = other->m_pVelocityRows)
    {
        // Bodies are repointed while the other list is still closed on itself; after the splice
        // this walk would also visit this island's rows.
        eSolverRow* row = head;
        do
        {
            row->m_pDataA->m_pIsland = this;
            if (row->m_pDataB)
                row->m_pDataB->m_pIsland = this;
            row = row->m_pNext;
        } while (row != head);
    }
    Splice(m_pVelocityRows, other->m_pVelocityRows);
    Splice(m_pCorrectionRows, other->m_pCorrectionRows);
    other->m_pVelocityRows = other->m_pCorrectionRows = nullptr;
    other->m_active = false;
}

void eConstraintIsland::Solve(int nv, int nc)
{
    SolveList(m_pVelocityRows, nv);
    SolveList(m_pCorrectionRows, nc);
}
