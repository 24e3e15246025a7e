#pragma once
// The link joint of the ball-and-socket chains that the joint tests and
// benchmarks hang: hard and soft limits, soft rows with speed 1 and
// strength 5, friction 0.5, frame A half a link behind its body (along -X)
// and frame B half a link ahead of the previous one.
class eBallSocketJoint;

void TestSetChainJoint(eBallSocketJoint& joint);
