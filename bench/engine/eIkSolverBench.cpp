// IK chains: 100 three-node legs (a ball-and-socket hip, a hinge knee and
// the foot) solved at 10 iterations toward targets that move every round
// (solves per second), beside the same passes written with Eigen (its
// matrices, quaternions and angle-axis turns; "vs_eigen_cpu" is ours over
// Eigen's by the thread's CPU time, after both solved every chain toward
// every target to the same frames), and 100 IK controllers driven by an
// interval, each
// casting its target search ray at a floor every update (updates per
// second).
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eIkSolver.h"
#include "engine/anim/eModelIkController.h"
#include "engine/config/eConfigBase.h"
#include "engine/physics/ePhysics.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/TestStored.h"
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace eIkSolverBenchNs
{
constexpr int kChains = 100;
// Targets per chain, stored chain by chain: target k of chain c is at c * kTargets + k.
constexpr int kTargets = 16;

mOCS At(float x, float y, float z)
{
    return mOCS(mVec3(x, y, z), mBasis::Identity());
}

// ---- the peer: the same solver passes with Eigen ---------------------------
//
// Frames keep our row layout (the rows of a basis are its right, forward and
// up axes; a child's world basis is its local basis times its parent's), so
// that each step is the same operation as ours; the rotations go through
// Eigen's quaternions and angle-axis turns. Only what the legs use: the
// position pass, hinge and ball-and-socket joints.
struct EigenFrame
{
    Eigen::Matrix3f basis = Eigen::Matrix3f::Identity();
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
};

// a local to b.
EigenFrame Compose(const EigenFrame& a, const EigenFrame& b)
{
    // With axes as rows, a row vector is multiplied by b's basis from the right; Eigen's vectors
    // are columns, so the position takes the transpose instead.
    return {a.basis * b.basis, b.basis.transpose() * a.position + b.position};
}

// a (in b's parent) in b's frame.
EigenFrame Relative(const EigenFrame& a, const EigenFrame& b)
{
    // The inverse of Compose: Compose(Relative(a, b), b) gives a again. It uses the transpose as
    // the inverse, so b's basis must be orthonormal.
    return {a.basis * b.basis.transpose(), b.basis * (a.position - b.position)};
}

// The basis of a turn by deg about axis, in the row layout.
Eigen::Matrix3f Turn(const Eigen::Vector3f& axis, float deg)
{
    // Eigen's matrices turn column vectors; the row layout is their transpose, which for a
    // rotation is the turn by the opposite angle, hence the minus. A turn of 90 degrees about z
    // makes row 0 (0, 1, 0), so right swings to +y. The axis must have unit length.
    return Eigen::AngleAxisf(-deg / 57.29578f, axis).toRotationMatrix();
}

float EigenDegrees(float radians)
{
    return radians * 57.29578f;
}

Eigen::Vector3f UnitOrZero(const Eigen::Vector3f& v)
{
    // A zero vector comes back unchanged, which avoids a division by zero; callers then get a zero
    // axis.
    const float n = v.norm();
    return n == 0.0f ? v : Eigen::Vector3f(v / n);
}

// One node of the peer's chain. The first joint frame is fixed in the parent's frame and the
// second in the node's own, so second.basis * local.basis and first.basis can be compared directly
// in the parent's frame. Limits and hingeAngle are in degrees: a hinge reads only the x limits, a
// ball-and-socket reads x and y for swing and z for twist.
struct EigenIkNode
{
    int joint = 0; // 0 none, 1 hinge, 2 ball-and-socket
    EigenFrame first, second, local, world, jointWorld;
    Eigen::Vector3f minLimits = Eigen::Vector3f::Zero(), maxLimits = Eigen::Vector3f::Zero();
    float hingeAngle = 0.0f;
    // Set when local has moved and the world frames from this node down are stale; Refresh clears
    // it.
    bool changed = false;

    // The local basis turned by deg about an axis of the parent's frame.
    void TurnLocal(const Eigen::Vector3f& axis, float deg)
    {
        // The turn multiplies from the right because the rows of local.basis are axes in the
        // parent's frame. Normalising the product keeps rounding from building up over the passes.
        const Eigen::Quaternionf q(local.basis);
        local.basis = (q * Eigen::Quaternionf(Eigen::AngleAxisf(-deg / 57.29578f, axis))).normalized().toRotationMatrix();
    }

    void AlignHingeAxis()
    {
        const Eigen::Matrix3f s = second.basis * local.basis;
        const float c = first.basis.row(0).dot(s.row(0));
        // A cosine of 0.9998 is about 1.15 degrees; hinge axes closer than that are left alone.
        // The benchmark's legs start with identity bases, so c is 1 and the knee returns here.
        if (c > 0.9998f)
            return;
        const Eigen::Vector3f axis = UnitOrZero(first.basis.row(0).transpose().cross(s.row(0).transpose()));
        const float deg = EigenDegrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
        const Eigen::Quaternionf r(Eigen::AngleAxisf(-deg / 57.29578f, axis));
        local.basis = (r * Eigen::Quaternionf(local.basis)).normalized().toRotationMatrix();
        changed = true;
    }

    // Splits the joint's rotation into a swing, which carries the parent's up axis onto the
    // node's, and a twist about the swung up axis. Each is limited on its own, and local is
    // rebuilt only if one of them had to give way.
    void ClampBallSocket()
    {
        const Eigen::Matrix3f& f1 = first.basis;
        const Eigen::Matrix3f f2 = second.basis * local.basis;
        Eigen::Vector3f s = f1.row(2).transpose().cross(f2.row(2).transpose());
        const float sn = s.norm();
        // Parallel up axes leave no swing axis to normalise, so the node keeps its basis, twist
        // included.
        if (sn == 0.0f)
            return;
        s /= sn;
        const float swing = EigenDegrees(std::acos(std::clamp(f1.row(2).dot(f2.row(2)), -1.0f, 1.0f)));
        // The first joint frame after the swing alone; what still separates its right axis from
        // the node's is the twist, measured with its sign about the node's up axis.
        const Eigen::Matrix3f s1 = f1 * Turn(s, swing);
        const Eigen::Vector3f c = s1.row(0).transpose().cross(f2.row(0).transpose());
        const float twist = EigenDegrees(std::atan2(c.dot(f2.row(2)), s1.row(0).dot(f2.row(0))));
        // Which way the node's up axis leans, in the right and forward axes of the first joint
        // frame.
        Eigen::Vector2f d(f2.row(2).dot(f1.row(0)), f2.row(2).dot(f1.row(1)));
        d = d.norm() == 0.0f ? Eigen::Vector2f(1.0f, 0.0f) : Eigen::Vector2f(d / d.norm());
        // The swing bound toward d from the four limits (the lower never applies).
        const float a = -maxLimits.x(), b = -minLimits.x(), cc = minLimits.y(), e = maxLimits.y();
        // Leaning right or left is bounded by the y limits, forward or back by the x limits, and
        // directions between blend the two. With the hip's limits of 60 (x) and 30 (y), a lean
        // straight to the right allows 30 degrees, straight forward 60, and a diagonal one about
        // 47.4.
        const float x2 = std::fabs(d.x()) * (d.x() > 0.0f ? e : -cc);
        const float y2 = std::fabs(d.y()) * (d.y() > 0.0f ? -a : b);
        const float upper = Eigen::Vector2f(x2, y2).norm();
        const float clampedSwing = std::min(swing, upper);
        const float clampedTwist = std::clamp(twist, minLimits.z(), maxLimits.z());
        // The exact comparison is sound because min and clamp hand back an unclamped value bit for
        // bit. Returning here spares a node within its limits the rounding of a rebuild.
        if (clampedSwing == swing && clampedTwist == twist)
            return;
        const Eigen::Matrix3f swung = f1 * Turn(s, clampedSwing);
        const Eigen::Matrix3f t = swung * Turn(swung.row(2).transpose(), clampedTwist);
        // Solves second.basis * local.basis = t for the local basis.
        local.basis = second.basis.transpose() * t;
        changed = true;
    }
};

// What one position pass works out for one node: the world axis and angle in degrees it would turn
// by, and its part of the correction. The node pointer refers into the chain's own m_nodes, so a
// copied chain would still point at the nodes of its source.
struct EigenIkRow
{
    EigenIkNode* node;
    float weight;
    Eigen::Vector3f axis = Eigen::Vector3f::UnitX();
    float angle = 0.0f, quality = 0.0f, share = 0.0f;
};

class EigenIkChain
{
public:
    // Resets the chain for a new solve. The base and target are in world space, the effector is
    // local to the last node added. Call Start, then Add from the root down, then Solve.
    void Start(const EigenFrame& base, const EigenFrame& effector, const Eigen::Vector3f& target, int iterations,
               float tolerance)
    {
        m_base = base;
        m_effector = effector;
        m_target = target;
        m_iterations = iterations;
        m_tolerance = tolerance;
        m_count = 0;
    }
    // Takes the node's world frame and derives the local one from the node added before it, or
    // from the base for the first; that is why the root must come first. There is room for three
    // nodes and no check for more.
    void Add(const EigenFrame& world, int joint, const Eigen::Vector3f& minLimits, const Eigen::Vector3f& maxLimits,
             float weight)
    {
        EigenIkNode& n = m_nodes[m_count];
        n = EigenIkNode{};
        n.joint = joint;
        n.minLimits = minLimits;
        n.maxLimits = maxLimits;
        n.world = world;
        n.local = Relative(world, Parent(m_count));
        n.jointWorld = Compose(n.first, Parent(m_count));
        m_rows[m_count] = EigenIkRow{&n, weight};
        ++m_count;
    }
    // Needs at least one node, since the effector hangs from the last. Hinges are aligned and
    // their starting angles measured once; the passes then keep those angles up to date by adding
    // each turn.
    void Solve()
    {
        for (int i = 0; i < m_count; ++i)
        {
            EigenIkNode& n = m_nodes[i];
            if (n.joint != 1)
                continue;
            n.AlignHingeAxis();
            const Eigen::Vector3f u = n.first.basis.row(2).transpose();
            const Eigen::Vector3f v = n.local.basis.transpose() * n.second.basis.row(2).transpose();
            // The signed angle about the hinge axis from the first frame's up axis to the
            // second's, both in the parent's frame; 0 for a straight leg.
            n.hingeAngle = EigenDegrees(std::atan2(u.cross(v).dot(n.first.basis.row(0)), u.dot(v)));
        }
        // Also places the effector in the world, which the first pass reads.
        Refresh();
        m_iterationsRun = 0;
        for (int it = 0; it < m_iterations; ++it)
        {
            ++m_iterationsRun;
            PositionPass();
            // Tested after the pass, so one pass runs even if the effector starts on the target.
            if ((m_effectorWorld.position - m_target).norm() <= m_tolerance)
                break;
        }
    }
    const EigenIkNode& Node(int i) const { return m_nodes[i]; }
    int IterationsRun() const { return m_iterationsRun; }

private:
    const EigenFrame& Parent(int i) const { return i > 0 ? m_nodes[i - 1].world : m_base; }

    // Nodes above the first changed one keep their world frames; from there down each is rebuilt,
    // since a child's frame depends on its parent's. If only the knee turned, the hip stays and
    // the knee and foot are recomposed. The walk must go root first.
    void Refresh()
    {
        int i = 0;
        while (i < m_count && !m_nodes[i].changed)
            ++i;
        for (; i < m_count; ++i)
        {
            EigenIkNode& n = m_nodes[i];
            n.world = Compose(n.local, Parent(i));
            n.jointWorld = Compose(n.first, Parent(i));
            n.changed = false;
        }
        m_effectorWorld = Compose(m_effector, m_nodes[m_count - 1].world);
    }

    // Works in three steps: measure for each node the turn that would bring the effector toward
    // the target, weigh these turns against each other, then apply each one's fraction. World
    // frames stay as they were until the closing Refresh, so every node is measured from the same
    // pose and not from its parent's new one.
    void PositionPass()
    {
        float qualities = 0.0f;
        for (int r = 0; r < m_count; ++r)
        {
            EigenIkRow& row = m_rows[r];
            const Eigen::Vector3f& p = row.node->world.position;
            const Eigen::Vector3f e = m_effectorWorld.position - p;
            Eigen::Vector3f g = m_target - p;
            const float le = e.norm(), lg = g.norm();
            // A node sitting on the effector or the target has no direction to turn from or to; it
            // gets no angle and no quality.
            if (le <= 1e-5f || lg <= 1e-5f)
            {
                row.axis = Eigen::Vector3f::UnitX();
                row.angle = row.quality = 0.0f;
                continue;
            }
            // A hinge can turn only about its own axis. Other nodes use the normal of the plane
            // through the node, the effector and the target.
            row.axis = row.node->joint == 1 ? Eigen::Vector3f(row.node->jointWorld.basis.row(0).transpose())
                                            : UnitOrZero(e.cross(m_target - m_effectorWorld.position));
            // Scaling g to the length of e leaves the angle alone, as it scales both arguments of
            // atan2 alike.
            g *= le / lg;
            row.angle = EigenDegrees(std::atan2(e.cross(g).dot(row.axis), e.dot(g)));
            // 1 when effector and target are equally far from the node, less as the distances
            // differ: 0.5 and 1.0 give 0.5.
            row.quality = std::min(le, lg) / std::max(le, lg);
            qualities += row.quality;
        }
        float total = 0.0f;
        for (int r = 0; r < m_count; ++r)
        {
            EigenIkRow& row = m_rows[r];
            // A lower quality raises a node's share. With weights 1, 1, 0.5 and all qualities 1,
            // the shares are 3, 3 and 1.5 of 7.5, so the nodes apply 40, 40 and 20 percent of
            // their angles. A node of quality 0 takes the fixed share in place of a division by
            // zero; its angle is 0, but its share still counts in the total.
            row.share = row.weight * (row.quality > 0.0f ? qualities / row.quality : eIkSolver::kZeroQualityShare);
            total += row.share;
        }
        // A total of 0, as when all weights are 0, skips the loop and so the division by it.
        for (int r = 0; r < m_count && total != 0.0f; ++r)
        {
            EigenIkRow& row = m_rows[r];
            EigenIkNode& n = *row.node;
            float delta = row.angle * row.share / total;
            if (n.joint == 1)
            {
                // The limits are negated and swapped: the knee's -150 to 0 allows hinge angles of
                // 0 to 150. At 140, a delta of 20 is cut to 10, so that hingeAngle and the turn
                // applied below stay in step.
                delta = std::clamp(n.hingeAngle + delta, -n.maxLimits.x(), -n.minLimits.x()) - n.hingeAngle;
                n.hingeAngle += delta;
            }
            if (delta == 0.0f)
                continue;
            // The axis was measured in world space; the parent's basis brings it into the parent's
            // frame, which TurnLocal expects. The parent's world frame must still be the one
            // measured with, so Refresh has to wait until after this loop.
            n.TurnLocal(Parent(r).basis * row.axis, delta);
            if (n.joint == 2)
                n.ClampBallSocket();
            n.changed = true;
        }
        Refresh();
    }

    EigenFrame m_base, m_effector, m_effectorWorld;
    Eigen::Vector3f m_target = Eigen::Vector3f::Zero();
    int m_iterations = 0, m_iterationsRun = 0, m_count = 0;
    float m_tolerance = 0.0f;
    EigenIkNode m_nodes[3];
    EigenIkRow m_rows[3];
};

EigenFrame EigenAt(float x, float y, float z)
{
    return {Eigen::Matrix3f::Identity(), Eigen::Vector3f(x, y, z)};
}

// The largest difference between a solved node of ours and the peer's:
// position and basis, by component.
float FrameDifference(const mOCS& ours, const EigenFrame& peer)
{
    float worst = 0.0f;
    // The order must match rows 0 to 2 of the peer's basis. Indexing from x relies on the vector's
    // three floats lying next to each other.
    const mVec3* rows[3] = {&ours.basis.right, &ours.basis.forward, &ours.basis.up};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::fabs((&rows[r]->x)[c] - peer.basis(r, c)));
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::fabs((&ours.position.x)[c] - peer.position(c)));
    return worst;
}

// Agreement needed before the two are timed: the same steps in the same
// order, so only float rounding may differ.
constexpr float kSolutionsAgree = 1e-3f;

// First solves all chains with both solvers and stops if their frames disagree, so that no time is
// reported for unequal work. Only then does it time our solver, and last it sets the two against
// each other on the same set of solves.
void BM_IkSolve(benchmark::State& state)
{
    // Each leg hangs from its hip at (x, 0, 1): knee 0.5 below, foot 0.5
    // below that; the targets circle in front of the foot.
    std::vector<mOCS> targets(kChains * kTargets);
    for (int c = 0; c < kChains; ++c)
        for (int k = 0; k < kTargets; ++k)
        {
            const float a = 6.2831853f * static_cast<float>(k) / kTargets;
            // A circle of radius 0.2 around (c, 0.3, 0.25). Its farthest point from the hip, at k
            // = 4, is (c, 0.5, 0.25), about 0.9 away and so within the leg's length of 1.0.
            targets[static_cast<size_t>(c * kTargets + k)] =
                At(static_cast<float>(c) + 0.2f * std::cos(a), 0.3f + 0.2f * std::sin(a), 0.25f);
        }
    const float weights[3] = {1.0f, 1.0f, 0.5f};
    const mVec3 hipMin(-60.0f, -30.0f, -20.0f), hipMax(60.0f, 30.0f, 20.0f);
    const mVec3 kneeMin(-150.0f, 0.0f, 0.0f), kneeMax(0.0f, 0.0f, 0.0f);
    // Adding c to the round puts neighbouring chains at different points of their circles: chain 3
    // in round 15 takes target 18 % 16 = 2. The nodes are added in the rest pose each time, so no
    // solve starts from an earlier result.
    const auto solve = [&](eIkSolver& solver, int c, int round) {
        const float x = static_cast<float>(c);
        solver.Initialize(At(x, 0.0f, 1.0f), At(0.0f, 0.1f, 0.0f),
                          targets[static_cast<size_t>(c * kTargets + (round + c) % kTargets)], mVec3::Zero(), 1.0f,
                          0.0f, 0.0f, 10, 0.001f, 0.1f);
        solver.AddNode(At(x, 0.0f, 1.0f), 1);
        solver.SetJoint(mOCS::Identity(), mOCS::Identity(), 0, hipMin, hipMax);
        solver.AddNode(At(x, 0.0f, 0.5f), 2);
        solver.SetJoint(mOCS::Identity(), mOCS::Identity(), 1, kneeMin, kneeMax);
        solver.AddNode(At(x, 0.0f, 0.0f), 3);
        solver.SetWeights(weights, weights, 3);
        solver.Solve();
    };
    // Must mirror solve above: the same target choice, frames, 10 iterations, tolerance and
    // weights. The limits are written out again here, so a change to hipMin, hipMax, kneeMin or
    // kneeMax has to be made in both places.
    const auto peerSolve = [&](EigenIkChain& chain, int c, int round) {
        const float x = static_cast<float>(c);
        const mVec3& t = targets[static_cast<size_t>(c * kTargets + (round + c) % kTargets)].position;
        chain.Start(EigenAt(x, 0.0f, 1.0f), EigenAt(0.0f, 0.1f, 0.0f), Eigen::Vector3f(t.x, t.y, t.z), 10, 0.001f);
        chain.Add(EigenAt(x, 0.0f, 1.0f), 2, Eigen::Vector3f(-60.0f, -30.0f, -20.0f),
                  Eigen::Vector3f(60.0f, 30.0f, 20.0f), weights[0]);
        chain.Add(EigenAt(x, 0.0f, 0.5f), 1, Eigen::Vector3f(-150.0f, 0.0f, 0.0f), Eigen::Vector3f::Zero(),
                  weights[1]);
        chain.Add(EigenAt(x, 0.0f, 0.0f), 0, Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero(), weights[2]);
        chain.Solve();
    };

    // The answers first: every chain toward every one of its targets.
    float difference = 0.0f;
    int iterationsApart = 0;
    for (int round = 0; round < kTargets; ++round)
        for (int c = 0; c < kChains; ++c)
        {
            eIkSolver solver;
            solve(solver, c, round);
            EigenIkChain chain;
            peerSolve(chain, c, round);
            for (int i = 0; i < 3; ++i)
                difference = std::max(difference, FrameDifference(solver.GetNode(i).m_worldFrame, chain.Node(i).world));
            // Adds 1 for each solve where the two stopped after different numbers of passes. This
            // is only reported; the frame difference alone decides whether the benchmark goes on.
            iterationsApart += solver.GetIterationsRun() != chain.IterationsRun();
        }
    state.counters["max_frame_difference"] = difference;
    state.counters["iteration_counts_apart"] = iterationsApart;
    if (!(difference <= kSolutionsAgree))
    {
        state.SkipWithError("our solutions and the peer's differ");
        return;
    }

    int round = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < kChains; ++c)
        {
            // Constructed inside the timed loop, so setting up a solver counts as part of each
            // solve.
            eIkSolver solver;
            solve(solver, c, round);
            benchmark::DoNotOptimize(solver.GetNode(2).m_worldFrame);
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kChains);

    // Both lambdas run all 1,600 pairs of chain and target, construction included, so their times
    // compare like with like.
    const auto ours = [&] {
        for (int r = 0; r < kTargets; ++r)
            for (int c = 0; c < kChains; ++c)
            {
                eIkSolver solver;
                solve(solver, c, r);
                benchmark::DoNotOptimize(solver.GetNode(2).m_worldFrame);
            }
    };
    const auto peer = [&] {
        for (int r = 0; r < kTargets; ++r)
            for (int c = 0; c < kChains; ++c)
            {
                EigenIkChain chain;
                peerSolve(chain, c, r);
                benchmark::DoNotOptimize(chain.Node(2).world);
            }
    };
    SetPeerRatio(state, "vs_eigen", ours, peer);
    SetCpuPeerRatio(state, "vs_eigen_cpu", ours, peer);
}
BENCHMARK(BM_IkSolve);

// The physics world with a floor under the controllers' reference nodes.
struct SearchWorld
{
    SearchWorld()
    {
        // The config exists before the world and the animation system are started.
        config.emplace();
        // If physics is already running, or the world does not start, started stays false and the
        // benchmark reports an error.
        if (ePhysics::Get() || !world.StartWorld(game.factory, &game.pool))
            return;
        floor = &world.AddDynamic({{&world.Box(mVec3(100.0f, 10.0f, 1.0f)), At(50.0f, 0.0f, -1.0f)}});
        started = eAnimation::Initialize();
    }
    // The controllers go first, while the animation system and the physics world are still up;
    // those two then stop in the reverse of their starting order.
    ~SearchWorld()
    {
        controllers.clear();
        eAnimation::Uninitialize();
        world.StopWorld();
    }

    // Declared first and so destroyed last, after the game and the world.
    std::optional<eConfigBase> config;
    PooledFactory<cTestGame> game{"ik search bench", nullptr, 1 << 20};
    CollisionQueryWorld world;
    CollisionQueryTest::DynamicEntry* floor = nullptr;
    std::vector<eModelIkController> controllers;
    bool started = false;
};

void BM_IkControllerUpdate(benchmark::State& state)
{
    SearchWorld scene;
    if (!scene.started)
    {
        state.SkipWithError("no world");
        return;
    }
    eDynamicModelIkTemplate ikTemplate;
    ikTemplate.m_collisionMask = cBitmask(0xFFFFFFFFu);
    // A search every update.
    scene.controllers.resize(kChains);
    std::vector<mOCS> frames(kChains);
    for (int c = 0; c < kChains; ++c)
    {
        eModelIkController& controller = scene.controllers[static_cast<size_t>(c)];
        controller.m_flags = eModelIkController::kEnabled | eModelIkController::kActive |
                             eModelIkController::kFromInterval;
        controller.m_retargetTime = 0.001f;
        // One reference frame per controller, 1 apart along x and 0.3 above z = 0.
        frames[static_cast<size_t>(c)] = At(static_cast<float>(c), 0.0f, 0.3f);
    }
    for (auto _ : state)
        for (int c = 0; c < kChains; ++c)
            scene.controllers[static_cast<size_t>(c)].UpdateIkTargets(&frames[static_cast<size_t>(c)], 1,
                                                                     cTimeValue(10), &ikTemplate, nullptr);
    state.SetItemsProcessed(state.iterations() * kChains);
    // Checked once after the timing, on the first controller, which stands for the rest: they
    // differ only in x. Each is given a single frame, so one target state is expected.
    if (scene.controllers[0].m_numTargetStates != 1 || !scene.controllers[0].IsEnabled())
        state.SkipWithError("the search found no floor");
}
BENCHMARK(BM_IkControllerUpdate);
} // namespace eIkSolverBenchNs
