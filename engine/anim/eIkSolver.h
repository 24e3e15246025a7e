#pragma once
// An iterative per-node rotation solver for one IK chain. Each pass works
// out, for every node that takes part, the rotation that would bring the
// effector toward the goal, shares it among the nodes by their weights and
// how well placed each node is, applies the shares to the nodes' local
// rotations and re-derives the chain's world frames from the first node that
// changed. Hinge nodes turn only about their axis within their limits,
// ball-and-socket nodes stay within their swing and twist limits. Angles are
// in degrees.
//
// The solver is one fixed-size record built on the caller's stack: it holds
// at most kMaxNodes nodes and as many rows of each kind and allocates
// nothing. Calling order for one chain: Initialize, then AddNode for each
// node from the base outward (each followed by SetJoint when the node has a
// joint), SetWeights, Solve, ApplyFinalLocalToWorlds.
#include "math/mOCS.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

#include <cstdint>

struct eAnimationClipKey;

// One chain node.
struct eIkSolverNodeData
{
    enum eJointType : int32_t
    {
        kNoJoint = 0,
        kHinge = 1,
        kBallAndSocket = 2,
    };

    int32_t m_node;
    // Position in the chain, 0 at the base.
    int32_t m_chainIndex;
    int32_t m_jointType;
    // The first joint frame, relative to the previous node (or the base):
    // its right row is a hinge's axis. The second, relative to this node.
    mOCS m_firstFrame;
    mOCS m_secondFrame;
    mVec3 m_minLimits;
    mVec3 m_maxLimits;
    // The local frame changed since the world frames were derived.
    bool m_bChanged;
    // Relative to the previous node's world frame (or the base).
    mOCS m_localFrame;
    mOCS m_worldFrame;
    // The first joint frame followed by the previous node's world frame.
    mOCS m_jointWorldFrame;
    // Measured at the start of a solve, then moved by every turn a pass
    // gives the hinge (each pass clamps against it).
    float m_hingeAngle;

    // Turns the node so that the second joint frame's axis lies on the
    // hinge axis (nothing when within arccos 0.9998 of it).
    void AlignHingeAxis();
    // Brings the node back within its swing and twist limits.
    void ClampBallSocketAngles();
    // The swing bounds in direction d (a unit vector in the first joint
    // frame's right/forward plane) from the four limits a, b, c, e; `flip`
    // negates the limits taken against the direction.
    void ComputeBallSocketROMParam(const mVec2& d, float a, float b, float c, float e, float* out1, float* out2,
                                   bool flip) const;
};

// What a pass aims at, with the effector's current world frame.
struct eIkSolverTargetData
{
    mOCS m_effectorWorldFrame;
    mOCS m_targetFrame;
    mVec3 m_aimPoint;
    // The rotation the orientation pass applies.
    mVec3 m_correctionAxis;
    float m_correctionAngle;
};

// One node's part of a pass: the rotation it would apply and its share.
struct eIkSolverRow
{
    mVec3 m_axis;
    float m_angle;
    float m_weight;
    float m_quality;
    float m_share;
    eIkSolverNodeData* m_pNodeData;

    // Turns the node by the row's part of its rotation: `total` is the sum
    // of the rows' shares, `share` the pass's share of the goal, parentWorld
    // the world frame the node's local frame is relative to.
    void ApplyFinalSolution(const mOCS& parentWorld, float total, float share);
};

struct eIkSolverPositionRow : eIkSolverRow
{
    // The rotation about the node that carries the effector toward the
    // target position; returns the row's quality (0 when degenerate).
    float ComputeLocalSolution(const eIkSolverTargetData& target);
};

class eIkSolver
{
public:
    static constexpr int kMaxNodes = 50;
    // The share factor of a row of quality 0.
    static constexpr float kZeroQualityShare = 100000.0f;

    eIkSolver() = default;
    eIkSolver(const eIkSolver&) = delete;
    eIkSolver& operator=(const eIkSolver&) = delete;

    void Initialize(const mOCS& baseFrame, const mOCS& effectorFrame, const mOCS& targetFrame, const mVec3& aimPoint,
                    float positionShare, float orientationShare, float aimShare, int iterations,
                    float distanceTolerance, float angleTolerance);
    // Appends a node at its world frame; ignored when kMaxNodes are held.
    void AddNode(const mOCS& world, int node);
    // The joint of the node just added (nothing when that node was
    // ignored). kind: 1 hinge, 0 ball-and-socket, other values no joint.
    void SetJoint(const mOCS& first, const mOCS& second, int kind, const mVec3& minLimits, const mVec3& maxLimits);
    // Rows for the nodes held, from the first entries of the two arrays.
    void SetWeights(const float* position, const float* orientation, int count);
    void Solve();
    void ComputeAndApplyPositionSolutions();
    void ComputeAndApplyOrientationSolutions();
    // Writes the chain into frames (indexed by mesh node): the solved world
    // frames at weight 1 or more, the local rotations slerped from the keys
    // toward the solution (at the keys' positions) below it, nothing at 0.
    void ApplyFinalLocalToWorlds(const eAnimationClipKey* keys, float weight, mOCS* frames);

    int GetNumNodes() const { return m_numNodes; }
    const eIkSolverNodeData& GetNode(int i) const { return m_nodes[i]; }
    int GetNumPositionRows() const { return m_numPositionRows; }
    int GetNumOrientationRows() const { return m_numOrientationRows; }
    const eIkSolverPositionRow& GetPositionRow(int i) const { return m_positionRows[i]; }
    const eIkSolverTargetData& GetTargetData() const { return m_targetData; }
    // Effector to target after the last pass, and the correction left.
    float GetDistance() const { return m_distance; }
    float GetAngle() const { return m_angle; }
    // Iterations the last Solve ran.
    int GetIterationsRun() const { return m_iterationsRun; }

private:
    const mOCS& ParentFrame(int chainIndex) const
    {
        return chainIndex > 0 ? m_nodes[chainIndex - 1].m_worldFrame : m_baseFrame;
    }
    // World frames from the first changed node on, then the effector's.
    void RefreshWorldFrames();
    // The orientation or aim correction from the current effector frame.
    void ComputeCorrection();
    template <class Row>
    static float Shares(Row* rows, int count, float qualitySum);

    int32_t m_iterations = 0;
    float m_distance = 0.0f;
    float m_angle = 0.0f;
    float m_distanceTolerance = 0.0f;
    float m_angleTolerance = 0.0f;
    float m_positionShare = 0.0f;
    float m_orientationShare = 0.0f;
    float m_aimShare = 0.0f;
    int32_t m_lastNode = -1;
    // The last AddNode was past the limit: its SetJoint is dropped.
    bool m_bLastNodeIgnored = false;
    int32_t m_numNodes = 0;
    int32_t m_iterationsRun = 0;
    mOCS m_baseFrame = mOCS::Identity();
    mOCS m_effectorFrame = mOCS::Identity();
    int32_t m_numPositionRows = 0;
    int32_t m_numOrientationRows = 0;
    eIkSolverTargetData m_targetData{};
    eIkSolverNodeData m_nodes[kMaxNodes];
    eIkSolverPositionRow m_positionRows[kMaxNodes];
    eIkSolverRow m_orientationRows[kMaxNodes];
};
