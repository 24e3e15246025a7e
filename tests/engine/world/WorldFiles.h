#pragma once
// Writers of the stored forms of paths and points (and surface properties), for
// the world tests and the seeds of the world fuzz targets. Each writes the
// object's block (inside whatever file or block holds it).
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/SurfaceFiles.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace WorldFiles
{
using Vec = std::array<float, 3>;

// The surface-property forms are the object-file writers' (the demo disc
// writes its table with them).
using SurfaceFiles::Pair;
using SurfaceFiles::PairBlock;
using SurfaceFiles::Property;
using SurfaceFiles::PropertyBlock;
using SurfaceFiles::Ref;
using SurfaceFiles::RefRecord;
using SurfaceFiles::SetBlock;
using SurfaceFiles::Table;
using SurfaceFiles::TableBlock;

struct PathPoint
{
    Vec position{};
    Vec right{1, 0, 0};
    Vec forward{0, 1, 0};
    Vec up{0, 0, 1};
    float distance = 0.0f;
};

struct PathSegment
{
    std::array<float, 2> parameterToFraction{1.0f / 3, 2.0f / 3};
    std::array<float, 2> fractionToParameter{1.0f / 3, 2.0f / 3};
    Vec startTangent{};
    Vec endTangent{};
    std::array<uint8_t, 2> flags{};
};

struct Path
{
    std::vector<std::vector<PathPoint>> rows;
    std::vector<std::vector<PathSegment>> segments;
    std::vector<float> lengths;
    std::vector<int32_t> types;
};

// Version 2 (the block's version word may say another): the four arrays
// as given.
void PathBlock(ObjectFileWriter& w, const Path& p, const std::string& name = "", uint32_t version = 2);
// Version 1: one row of positions with distances, and its length.
void PathBlockVersion1(ObjectFileWriter& w, const std::vector<PathPoint>& points, float length);
// A volume's block: shape, radius, size, then the frame, position first.
void VolumeBlock(ObjectFileWriter& w, uint32_t shape, float radius, const Vec& size, const PathPoint& frame,
                 uint32_t version = 1);
// A sky's block: the cObject part, the geometry reference, the scale.
void SkyBlock(ObjectFileWriter& w, const Ref& geometry, float scale, uint32_t version = 6,
              const std::string& name = "");
// A sky geom template's block: reference, flag byte, vector, three values.
void SkyGeomTemplateBlock(ObjectFileWriter& w, const Ref& reference, bool flag, const Vec& vector,
                          const Vec& values, uint32_t version = 1);
void PointBlock(ObjectFileWriter& w, const PathPoint& frame, uint32_t spare, uint32_t version = 2,
                const std::string& name = "");
} // namespace WorldFiles
