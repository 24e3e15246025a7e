/*
 * Takes out of a move vector the part that pushes into its contacts, by solving for pushes along
 * their normals. ComputeForces fills the shared arrays and hands the approaching contacts to
 * DriveToZero one at a time. Each pass there asks FDirection how the pushes change together and
 * MaxStep how far that change may go, then updates the clamped and not-clamped sets. m_bFailed
 * carries a failure up through these calls.
 */
#include "engine/physics/eContactForceSolver.h"

#include "math/mMath.h"

#include <cmath>

namespace
{
constexpr float kApproachTolerance = -0.00001f;
constexpr float kNoStep = 3.4028235e38f;
constexpr float kMaxStep = 1e8f;
constexpr float kMinPivot = 0.00001f;
constexpr int kMaxSweeps = 16;
constexpr int kMaxPivots = 22;
} // namespace

void eContactForceSolver::ComputeForces(mVec3* v, const eContact* contacts, int count)
{
    m_bFailed = false;
    if (count <= 0)
        return;
    if (count > kMaxContacts)
        count = kMaxContacts;
    if (count == 1)
    {
        // One contact needs no solve. With n = (0, 0, 1) and v = (1, 0, -2) the dot product is -2,
        // so 2n is added and v becomes (1, 0, 0).
        const mVec3& n = contacts[0].normal;
        v->AddScaled(n, -n.Dot(*v));
        return;
    }

    m_count = count;
    for (int i = 0; i < count; ++i)
    {
        m_f[i] = 0.0f;
        m_clamped[i] = m_notClamped[i] = false;
        // Speed along normal i, negative while approaching; m_A[i][j] is what a unit push on
        // contact j adds to it.
        m_a[i] = contacts[i].normal.Dot(*v);
        for (int j = 0; j < count; ++j)
            m_A[i][j] = contacts[i].normal.Dot(contacts[j].normal);
    }

    // A contact that starts out moving away is in neither set, so a push made for another one can
    // turn it into an approach; the next sweep picks it up.
    for (int sweep = 0; sweep < kMaxSweeps && !m_bFailed; ++sweep)
    {
        bool approaching = false;
        for (int i = 0; i < count && !m_bFailed; ++i)
        {
            if (m_a[i] < kApproachTolerance)
            {
                approaching = true;
                DriveToZero(i);
            }
        }
        if (!approaching)
            break;
    }

    if (!m_bFailed)
    {
        for (int i = 0; i < count; ++i)
            v->AddScaled(contacts[i].normal, m_f[i]);
        // A result that overflowed is a failure too.
        if (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z))
            return;
        m_bFailed = true;
    }
    *v = mVec3::Zero();
}

// Raises the push on contact d until the speed along its normal reaches zero. Each pass stops at
// the first contact that would break its own condition, moves it to the other set and goes on with
// a new direction.
void eContactForceSolver::DriveToZero(int d)
{
    const int n = m_count;
    for (int pivot = 0; pivot < kMaxPivots; ++pivot)
    {
        FDirection(d);
        if (m_bFailed)
            return;
        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int j = 0; j < n; ++j)
                sum += m_A[i][j] * m_df[j];
            m_da[i] = sum;
        }
        float s;
        int j;
        MaxStep(d, &s, &j);
        if (j == -1 || s > kMaxStep)
        {
            m_bFailed = true;
            return;
        }
        for (int i = 0; i < n; ++i)
        {
            m_f[i] += s * m_df[i];
            m_a[i] += s * m_da[i];
        }
        if (m_clamped[j])
        {
            m_clamped[j] = false;
            m_notClamped[j] = true;
        }
        else if (m_notClamped[j])
        {
            m_notClamped[j] = false;
            m_clamped[j] = true;
        }
        else
        {
            // A limiting contact in neither set is d itself, whose speed is now zero; clamping it
            // makes later pushes hold it there.
            m_clamped[d] = true;
            return;
        }
    }
    m_bFailed = true;
}

// Finds how the pushes change per unit of push on d. The changes of the clamped contacts are
// solved so that their speeds stay as they are. With one clamped contact whose normal has a dot
// product of 0.8 with d's, its change is -0.8 and the speed at d rises by 1 - 0.64 = 0.36.
void eContactForceSolver::FDirection(int d)
{
    const int n = m_count;
    for (int i = 0; i < n; ++i)
        m_df[i] = 0.0f;
    m_df[d] = 1.0f;

    int index[kMaxContacts];
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (m_clamped[i])
            index[k++] = i;
    if (k == 0)
        return;

    float acc[kMaxContacts][kMaxContacts];
    float b[kMaxContacts] = {};
    float x[kMaxContacts];
    for (int r = 0; r < k; ++r)
    {
        for (int c = 0; c < k; ++c)
            acc[r][c] = m_A[index[r]][index[c]];
        b[r] = -m_A[index[r]][d];
    }
    if (!GaussianElimination(acc, x, b, k))
    {
        m_bFailed = true;
        return;
    }
    for (int r = 0; r < k; ++r)
        m_df[index[r]] = x[r];
}

void eContactForceSolver::MaxStep(int d, float* step, int* limit) const
{
    // With m_a[d] = -2 and m_da[d] = 0.5 contact d arrives after a step of 4, but a clamped
    // contact whose push of 3 falls by 1 per unit limits the step to 3.
    float s = kNoStep;
    int j = -1;
    if (m_da[d] > 0.0f)
    {
        s = -m_a[d] / m_da[d];
        j = d;
    }
    for (int i = 0; i < m_count; ++i)
    {
        if (m_clamped[i] && m_df[i] < 0.0f)
        {
            const float t = -m_f[i] / m_df[i];
            if (t < s)
            {
                s = t;
                j = i;
            }
        }
    }
    for (int i = 0; i < m_count; ++i)
    {
        if (m_notClamped[i] && m_da[i] < 0.0f)
        {
            const float t = -m_a[i] / m_da[i];
            if (t < s)
            {
                s = t;
                j = i;
            }
        }
    }
    *step = s;
    *limit = j;
}

bool eContactForceSolver::GaussianElimination(const float (*matrix)[kMaxContacts], float* x, const float* b, int k)
{
    if (k <= 0 || k > kMaxContacts)
        return false;
    // The working copy: k rows of k coefficients and the right-hand side,
    // reached through a row order so that pivoting swaps indices only.
    float m[kMaxContacts][kMaxContacts + 1];
    int order[kMaxContacts];
    for (int r = 0; r < k; ++r)
    {
        float largest = 0.0f;
        for (int c = 0; c < k; ++c)
            largest = mMax(largest, mAbs(matrix[r][c]));
        if (largest == 0.0f)
            return false;
        // Brings each row's largest coefficient to size 1, so that pivots of different rows
        // compare fairly and kMinPivot is relative to the row.
        const float scale = 1.0f / largest;
        for (int c = 0; c < k; ++c)
            m[r][c] = matrix[r][c] * scale;
        m[r][k] = b[r] * scale;
        order[r] = r;
    }

    for (int j = 0; j + 1 < k; ++j)
    {
        int best = j;
        for (int r = j + 1; r < k; ++r)
            if (mAbs(m[order[r]][j]) > mAbs(m[order[best]][j]))
                best = r;
        const float pivot = m[order[best]][j];
        if (pivot == 0.0f || mAbs(pivot) <= kMinPivot)
            return false;
        const int swap = order[j];
        order[j] = order[best];
        order[best] = swap;
        const float* p = m[order[j]];
        for (int r = j + 1; r < k; ++r)
        {
            float* row = m[order[r]];
            const float factor = row[j] / pivot;
            for (int c = j; c <= k; ++c)
                row[c] -= p[c] * factor;
        }
    }
    // The last pivot is held to the same bound as the others: a nearly
    // singular system fails instead of answering with huge components.
    if (mAbs(m[order[k - 1]][k - 1]) <= kMinPivot)
        return false;

    // Solved from the last unknown back, since each row needs the components after its own.
    for (int r = k - 1; r >= 0; --r)
    {
        const float* row = m[order[r]];
        float sum = row[k];
        for (int c = r + 1; c < k; ++c)
            sum -= row[c] * x[c];
        x[r] = sum / row[r];
        // Pivots above the bound can still compound past the float range.
        if (!std::isfinite(x[r]))
            return false;
    }
    return true;
}
