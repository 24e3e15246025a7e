#pragma once
// Writers of the stored forms of curve objects (float curves and colour
// curves, version 2): the object part, then the curve's block (its keys,
// the curve kind of each span, its loop regions and looping flag) and its
// values, one 32-bit word each.
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GraphFiles
{
// The type id of float curves.
constexpr uint32_t kDataGraphObjectTypeId = 0xD;

// A float curve through (keys[i], values[i]), each span of the given kind
// (1 linear when spanKind is not given).
struct DataGraph
{
    std::string name = "curve";
    std::vector<float> keys;
    std::vector<float> values;
    uint8_t spanKind = 1;
    bool looping = false;
};
void DataGraphBlock(ObjectFileWriter& w, const DataGraph& g);
} // namespace GraphFiles
