// The contact-force solver: slides against a brute-force search of the
// active contacts in double precision, and the elimination against Eigen.
#include "engine/physics/eContactForceSolver.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace eContactForceSolverTest
{
using Vec = Eigen::Vector3d;

eContact Contact(const mVec3& normal)
{
    eContact c{};
    c.normal = normal;
    c.normal.Normalize();
    return c;
}

mVec3 Slide(mVec3 v, const std::vector<eContact>& contacts, bool* failed = nullptr)
{
    eContactForceSolver solver;
    solver.ComputeForces(&v, contacts.data(), static_cast<int>(contacts.size()));
    if (failed)
        *failed = solver.Failed();
    return v;
}

TEST(ContactForceSolver, SlidesAlongWallsAndCorners)
{
    struct Case
    {
        const char* name;
        mVec3 v;
        std::vector<mVec3> normals;
        mVec3 slide;
    };
    const Case cases[] = {
        {"a floor", mVec3(1, 0, -1), {mVec3(0, 0, 1)}, mVec3(1, 0, 0)},
        {"one contact is always projected out", mVec3(1, 0, 1), {mVec3(0, 0, 1)}, mVec3(1, 0, 0)},
        {"two walls: along their edge", mVec3(-1, -1, 1), {mVec3(1, 0, 0), mVec3(0, 1, 0)}, mVec3(0, 0, 1)},
        {"a wall the move leaves", mVec3(-1, 1, 0), {mVec3(1, 0, 0), mVec3(0, 1, 0)}, mVec3(0, 1, 0)},
        {"three walls: no slide", mVec3(-1, -1, -1), {mVec3(1, 0, 0), mVec3(0, 1, 0), mVec3(0, 0, 1)},
         mVec3(0, 0, 0)},
        {"a crease", mVec3(0, 1, -1), {mVec3(0, -1, 1), mVec3(0, 1, 1)}, mVec3(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<eContact> contacts;
        for (const mVec3& n : c.normals)
            contacts.push_back(Contact(n));
        const mVec3 slide = Slide(c.v, contacts);
        EXPECT_TRUE(slide.ApproxEqual(c.slide, 1e-5f)) << slide.x << " " << slide.y << " " << slide.z;
    }
}

// The projection of v onto the cone of moves that approach no contact,
// found by trying every active set of up to three independent normals.
Vec Project(const Vec& v, const std::vector<Vec>& n)
{
    const int count = static_cast<int>(n.size());
    auto admissible = [&](const Vec& u) {
        for (const Vec& ni : n)
            if (ni.dot(u) < -1e-9)
                return false;
        return true;
    };
    if (admissible(v))
        return v;
    for (int mask = 1; mask < (1 << count); ++mask)
    {
        std::vector<int> set;
        for (int i = 0; i < count; ++i)
            if (mask & (1 << i))
                set.push_back(i);
        if (set.size() > 3)
            continue;
        const int k = static_cast<int>(set.size());
        Eigen::MatrixXd g(k, k);
        Eigen::VectorXd rhs(k);
        for (int r = 0; r < k; ++r)
        {
            for (int c = 0; c < k; ++c)
                g(r, c) = n[set[r]].dot(n[set[c]]);
            rhs(r) = -n[set[r]].dot(v);
        }
        Eigen::FullPivLU<Eigen::MatrixXd> lu(g);
        if (lu.rank() < k)
            continue;
        const Eigen::VectorXd f = lu.solve(rhs);
        if (f.minCoeff() < -1e-9)
            continue;
        Vec u = v;
        for (int r = 0; r < k; ++r)
            u += f(r) * n[set[r]];
        if (admissible(u))
            return u;
    }
    return Vec::Zero(); // no free direction: the cone is the origin
}

TEST(ContactForceSolver, MatchesTheBruteForceActiveSetSearch)
{
    std::mt19937 rng(57);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    // One draw per statement, z first: the trials are the same whichever
    // order a compiler evaluates a call's arguments in.
    const auto draw = [&] {
        const float z = gauss(rng);
        const float y = gauss(rng);
        const float x = gauss(rng);
        return mVec3(x, y, z);
    };
    int failures = 0;
    int trials = 0;
    for (int count = 1; count <= 8; ++count)
    {
        for (int trial = 0; trial < 200; ++trial, ++trials)
        {
            SCOPED_TRACE(::testing::Message() << count << " contacts, trial " << trial);
            const mVec3 v = draw();
            std::vector<eContact> contacts;
            std::vector<Vec> normals;
            for (int i = 0; i < count; ++i)
            {
                contacts.push_back(Contact(draw()));
                const mVec3& n = contacts.back().normal;
                normals.emplace_back(n.x, n.y, n.z);
            }
            eContactForceSolver solver;
            mVec3 slide = v;
            solver.ComputeForces(&slide, contacts.data(), count);
            ASSERT_TRUE(std::isfinite(slide.x) && std::isfinite(slide.y) && std::isfinite(slide.z));
            if (solver.Failed())
            {
                ++failures;
                EXPECT_EQ(slide, mVec3::Zero());
                continue;
            }
            // One contact is projected out whichever side the move is on.
            const Vec vd(v.x, v.y, v.z);
            const Vec expected = count == 1 ? Vec(vd - normals[0] * normals[0].dot(vd)) : Project(vd, normals);
            const Vec got(slide.x, slide.y, slide.z);
            // Single precision against double: near-parallel contacts need
            // pushes of 100 and more, whose rounding shows in the slide.
            EXPECT_LT((got - expected).norm(), 5e-3 * (1.0 + vd.norm()))
                << "v " << vd.transpose() << " got " << got.transpose() << " expected " << expected.transpose() << " n "
                << [&] {
                       std::ostringstream o;
                       for (const Vec& n : normals)
                           o << "(" << n.transpose() << ") ";
                       return o.str();
                   }();
            if (count == 1)
                continue;
            // Non-negative pushes, no contact approached, and a push only
            // where the slide runs along the contact (within 1e-4).
            const double tolerance = 1e-4 * (1.0 + vd.norm());
            for (int i = 0; i < count; ++i)
            {
                const double f = solver.GetForce(i);
                const double a = normals[i].dot(got);
                EXPECT_GE(f, -1e-6) << i;
                EXPECT_GE(a, -tolerance) << i;
                if (f > 1e-6)
                {
                    EXPECT_LE(std::abs(a), tolerance) << i << " f " << f;
                }
            }
        }
    }
    // Failures stop a mover at its contacts; they stay the exception.
    EXPECT_LT(failures, trials / 20);
}

using Matrix = float[eContactForceSolver::kMaxContacts][eContactForceSolver::kMaxContacts];

TEST(ContactForceSolver, EliminationMatchesEigen)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int k = 1; k <= eContactForceSolver::kMaxContacts; ++k)
    {
        SCOPED_TRACE(k);
        Matrix m;
        float b[eContactForceSolver::kMaxContacts];
        float x[eContactForceSolver::kMaxContacts];
        Eigen::MatrixXd em(k, k);
        Eigen::VectorXd eb(k);
        // Rows scaled apart and a dominant diagonal: well conditioned, but
        // pivoting and scaling both matter.
        for (int r = 0; r < k; ++r)
        {
            const float scale = (r % 3 == 0) ? 100.0f : (r % 3 == 1 ? 0.01f : 1.0f);
            for (int c = 0; c < k; ++c)
            {
                m[r][c] = scale * (uniform(rng) + (r == (c + 1) % k ? 2.0f * static_cast<float>(k) : 0.0f));
                em(r, c) = m[r][c];
            }
            b[r] = scale * uniform(rng);
            eb(r) = b[r];
        }
        ASSERT_TRUE(eContactForceSolver::GaussianElimination(m, x, b, k));
        const Eigen::VectorXd ex = em.partialPivLu().solve(eb);
        for (int r = 0; r < k; ++r)
            EXPECT_NEAR(x[r], ex(r), 1e-4 * (1.0 + std::abs(ex(r)))) << r;
    }
}

TEST(ContactForceSolver, EliminationRefusesSingularSystems)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> rows;
    };
    const Case cases[] = {
        {"a zero", {{0}}},
        {"a row of zeros", {{1, 2}, {0, 0}}},
        {"equal rows", {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
        {"a pivot below the tolerance", {{1, 1, 0}, {1, 1.000005f, 0}, {0, 0, 1}}},
        // The last pivot is held to the same bound.
        {"a last pivot below the tolerance", {{1, 1}, {1, 1.000002f}}},
        {"a last pivot below the tolerance after swaps", {{0, 1, 1}, {1, 0, 0}, {0, 1, 1.000004f}}},
        {"a last pivot just under the tolerance", {{1, 0, 0}, {0, 1, 1}, {0, 1, 1.000008f}}},
        // Each row's pivot clears the bound, yet back substitution grows
        // every component 50000 times the next: the first is past the
        // float range.
        {"pivots that compound past the float range", [] {
             std::vector<std::vector<float>> rows(10, std::vector<float>(10, 0.0f));
             for (int r = 0; r < 9; ++r)
             {
                 rows[r][r] = 2e-5f;
                 rows[r][r + 1] = 1.0f;
             }
             rows[9][9] = 0.5f;
             return rows;
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix m = {};
        float b[eContactForceSolver::kMaxContacts] = {};
        float x[eContactForceSolver::kMaxContacts];
        const int k = static_cast<int>(c.rows.size());
        for (int r = 0; r < k; ++r)
        {
            for (int col = 0; col < k; ++col)
                m[r][col] = c.rows[r][col];
            b[r] = 1.0f;
        }
        EXPECT_FALSE(eContactForceSolver::GaussianElimination(m, x, b, k));
    }
}
} // namespace eContactForceSolverTest
