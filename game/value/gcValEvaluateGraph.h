#pragma once
// The script value of a stored float curve (eDataGraphObject) read at the
// input's result: loop regions wrap the input, the end keys' values hold
// outside the keys. No curve, another kind of graph or a curve without keys
// gives 0.0.
#include "game/ref/gcDesiredGraph.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEvaluateGraph : public gcValue
{
    C_REFLECTED_CLASS(gcValEvaluateGraph, gcValue)
    GC_NODE_FRAME(gcValEvaluateGraph)
public:
    explicit gcValEvaluateGraph(cBase* owner = nullptr) : gcValue(owner), m_graph(this), m_input(this) {}

    float Evaluate() const override;

    gcDesiredGraph& GetGraph() { return m_graph; }

private:
    gcDesiredGraph m_graph;
    gcDesiredValue m_input;
};
