#pragma once
// Turns a move vector into a slide along a set of contacts: non-negative
// pushes f_i along the unit contact normals n_i such that the moved vector
// v' = v + sum f_i n_i approaches no contact (n_i . v' >= 0 within the
// tolerance) and f_i is zero wherever v' moves away from contact i. This is
// the incremental contact-force method (Dantzig's pivoting on the linear
// complementarity problem) applied to one velocity.
//
// A temporary built on the caller's stack; at most 32 contacts are solved.
// Every failure (no pivot, a step out of range, a singular clamped system,
// too many pivots) gives a zero vector, which stops the mover at its contacts.
#include "engine/physics/eContact.h"

class eContactForceSolver
{
public:
    static constexpr int kMaxContacts = 32;

    // Replaces *v with the slide vector for the first (at most 32) contacts.
    // With no contacts the vector stays as it is.
    void ComputeForces(mVec3* v, const eContact* contacts, int count);
    bool Failed() const { return m_bFailed; }
    // The push on contact i of the last solve of two or more contacts.
    float GetForce(int i) const { return m_f[i]; }

    // Solves the k x k system (k <= 32; rows of 32 floats) for x with
    // scaled rows and partial pivoting. False, with x unspecified, on a row
    // of zeros, a pivot (the last one included) of 0.00001 or less, or a
    // component past the float range. Neither input is changed.
    static bool GaussianElimination(const float (*matrix)[kMaxContacts], float* x, const float* b, int k);

private:
    void DriveToZero(int d);
    void FDirection(int d);
    // The largest step along the current direction that keeps every
    // contact on its side, and the contact that limits it (-1: none).
    void MaxStep(int d, float* step, int* limit) const;

    float m_f[kMaxContacts];
    float m_df[kMaxContacts];
    float m_A[kMaxContacts][kMaxContacts];
    float m_a[kMaxContacts];
    float m_da[kMaxContacts];
    bool m_clamped[kMaxContacts];
    bool m_notClamped[kMaxContacts];
    bool m_bFailed = false;
    int m_count = 0;
};
