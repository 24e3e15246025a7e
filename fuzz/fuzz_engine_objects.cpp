// Any bytes as the object file of an engine configuration or a curve: the
// first byte picks the reader, the rest is the file. Whatever it holds, the
// reader answers without reading or writing out of bounds, and the curve
// read evaluates and edits safely.
#include "core/cFile.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/platform/wii/eConfigWii.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>

namespace
{
template <class Graph>
void Exercise(Graph& graph)
{
    const float xs[] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.5f, 100.0f, 1e30f};
    for (float x : xs)
        (void)graph.Evaluate(x);
    graph.AddPoint(0.75f);
    graph.RemovePoint(0);
    graph.RemovePoint(graph.GetNumKeys() - 1);
    for (float x : xs)
        (void)graph.Evaluate(x);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    switch (data[0] % 5)
    {
    case 0:
    {
        eConfigWii config;
        config.Read(file, nullptr);
        break;
    }
    case 1:
    {
        eDataGraphObject object;
        object.Read(file, nullptr);
        Exercise(object.m_graph);
        (void)object.m_graph.EvaluateDeriv(0.5f);
        break;
    }
    case 2:
    {
        eColorGraphObject object;
        object.Read(file, nullptr);
        Exercise(object.m_graph);
        break;
    }
    case 3:
    {
        eDataGraph graph;
        graph.Read(file, nullptr);
        Exercise(graph);
        break;
    }
    default:
    {
        eColorGraph graph;
        graph.Read(file, nullptr);
        Exercise(graph);
        break;
    }
    }
    file.Close(false);
    eConfigBase::s_updateTime = cTimeValue(20);
    eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
    return 0;
}
