#pragma once
// A group of solver rows that share bodies: a circular list of velocity rows
// and one of correction rows, solved on their own.
class eSolverRow;

class eConstraintIsland
{
public:
    // Appends the row at the tail of its list.
    void AddRow(eSolverRow* row, bool correction);
    // Takes over another active island: its bodies' records point here, its
    // lists follow this island's, and it becomes inactive.
    void TransferRowsFrom(eConstraintIsland* other);
    // Velocity rows up to nv passes, then correction rows up to nc passes,
    // each in list order and ending after a pass without change.
    void Solve(int nv, int nc);

    eSolverRow* m_pVelocityRows;
    eSolverRow* m_pCorrectionRows;
    bool m_active;
};
