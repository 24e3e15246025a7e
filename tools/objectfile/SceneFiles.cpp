/*
 * Writes scene objects, meshes and lights as nested version blocks into an ObjectFileWriter, and
 * builds the static-mesh arrays that some of those blocks store. A writer opens its block, lets
 * the writer of its base or inner part go first, appends its own fields in stored order and closes
 * the block, so the sequence of calls is the format. Version tests choose which fields appear, and
 * version numbers and most counts go out as given, without checks. For static meshes,
 * ChainStaticMesh or GridStaticMesh makes nodes and items, BuildStaticMesh turns them into a
 * StaticMeshLayout, and StaticMeshBlock stores that beside the mesh header.
 */
#include "tools/objectfile/SceneFiles.h"

#include <algorithm>
#include <cmath>

namespace SceneFiles
{
void GeomBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version).EndBlock();
}

void StaticGeomBlock(ObjectFileWriter& w, uint32_t version, uint32_t geomVersion)
{
    w.BeginBlock(version);
    GeomBlock(w, geomVersion);
    w.EndBlock();
}

void DynamicGeomBlock(ObjectFileWriter& w, uint32_t version, uint32_t geomVersion)
{
    // The same nesting as a static geom's: the class's block around the
    // geom block.
    StaticGeomBlock(w, version, geomVersion);
}

void DynamicGeomTemplateBlock(ObjectFileWriter& w, const DynamicGeomTemplate& t)
{
    w.BeginBlock(t.version);
    w.BeginBlock(t.geomTemplateVersion).ObjectPart(t.name, t.objectFlags).EndBlock();
    // The extra word follows the inner block and exists in version 2 alone; versions 1 and 3 both
    // end right after the name part.
    if (t.version == 2)
        w.U32(t.unusedWord);
    w.EndBlock();
}
// The tests follow the stored order, not the order in which versions added fields: the version 11
// flag comes before the version 7 words, and the version 13 word before the version 8 id. Sorting
// them by version would shift every later field.
void MeshBlock(ObjectFileWriter& w, const Mesh& m)
{
    w.BeginBlock(m.version);
    w.ObjectPart(m.objectName, m.objectFlags);
    w.U32(m.materialGroups).F32(m.radius);
    if (m.version >= 11)
        w.Bool(m.centredVolume);
    w.F32(m.positionScale).F32(m.skinnedOutputScale);
    if (m.version >= 7)
    {
        // Versions 7 to 9 store headerA and headerB only; from version 10 headerC follows
        // directly.
        w.F32(m.headerA).U32(m.headerB);
        if (m.version >= 10)
            w.U32(m.headerC);
    }
    if (m.version >= 13)
        w.U32(m.bakeMode);
    if (m.version >= 8)
        w.U32(m.meshId);
    if (m.version >= 9)
        w.StrBlock(m.name);
    if (m.version >= 12)
    {
        // The LOD block has a version of its own, which is written but selects no fields here. The
        // distance count comes from the vector, so an empty one stores a zero and no floats.
        w.BeginBlock(m.lodVersion).F32(m.lodValue).F32(m.lodScale).Bool(m.ownLODDistances);
        w.U32(static_cast<uint32_t>(m.lodDistances.size()));
        for (float d : m.lodDistances)
            w.F32(d);
        w.Bool(m.lodFlag).U32(m.lodWord).EndBlock();
    }
    w.EndBlock();
}

namespace
{
using Box = StaticMeshLayout::Box;

// The box is inside out, so the first Grow replaces all six bounds, and min above max later shows
// that nothing was added.
Box EmptyBox()
{
    return Box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
}

// Growing by a box that is still empty changes nothing, because its huge min and very negative max
// lose each comparison.
void Grow(Box& box, const Box& other)
{
    for (int a = 0; a < 3; ++a)
    {
        box.min[a] = std::min(box.min[a], other.min[a]);
        box.max[a] = std::max(box.max[a], other.max[a]);
    }
}

// Display lists are big-endian, so the high byte goes first: 0x1234 becomes 0x12, 0x34. Bits above
// the low 16 are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void BoxOut(ObjectFileWriter& w, const Box& b)
{
    w.Vec3(b.min[0], b.min[1], b.min[2]).Vec3(b.max[0], b.max[1], b.max[2]);
}
} // namespace

// Makes one pass over the items for vertices, lists and item boxes, then one over the nodes for
// node boxes and groups, which needs the item boxes finished. The scale goes into the boxes but is
// not kept in the layout; Mesh::positionScale is stored separately and has to be the same value
// for boxes and positions to agree.
StaticMeshLayout BuildStaticMesh(const std::vector<StaticNode>& nodes, const std::vector<StaticItem>& items,
                                 float positionScale)
{
    StaticMeshLayout l;
    l.nodes = nodes;
    for (const StaticItem& item : items)
    {
        // The top bit marks a drawn item and the low 15 bits hold the material: material 3 becomes
        // 0x8003 when drawn and 0x0003 when not.
        l.items.push_back(static_cast<uint16_t>((item.material & 0x7FFF) | (item.drawn ? 0x8000 : 0)));
        // Colours hold one entry per vertex, so their number is the count of vertices so far.
        // Positions and texture coordinates grow by three and two numbers per vertex and could not
        // be used directly.
        const uint32_t first = static_cast<uint32_t>(l.colors.size());
        StaticMeshLayout::List list{static_cast<int32_t>(first), static_cast<int32_t>(first), {}, -1};
        // The count is stored in 16 bits, which 21845 triangles (65535 vertices) fill exactly.
        const uint32_t count = static_cast<uint32_t>(item.triangles.size() * 3);
        list.displayList.push_back(0x90 | 1); // triangles, vertex format 1
        PutU16(list.displayList, count);
        Box box = EmptyBox();
        // Indices restart at zero for each item; the list's firstVertex and firstTexCoord say
        // where its run begins in the shared arrays.
        uint32_t index = 0;
        for (const StaticTriangle& tri : item.triangles)
            for (const StaticVertex& v : tri)
            {
                l.positions.insert(l.positions.end(), {v.x, v.y, v.z});
                l.texCoords.insert(l.texCoords.end(), {v.s, v.t});
                l.colors.push_back(v.color);
                // Only the box uses scaled coordinates; the stored positions stay raw integers.
                // With a scale of 1/64, an x of 64 counts as 1.0 here.
                const float p[3] = {v.x * positionScale, v.y * positionScale, v.z * positionScale};
                Grow(box, Box{{p[0], p[1], p[2]}, {p[0], p[1], p[2]}});
                // Each vertex takes 7 bytes: position index, normal, colour index, texture index.
                // One triangle therefore makes a list of 24 bytes, 3 for the header and 21 for its
                // vertices.
                PutU16(list.displayList, index);
                list.displayList.push_back(v.normal);
                PutU16(list.displayList, index);
                PutU16(list.displayList, index);
                ++index;
            }
        // Without vertices the box would still be inside out, so a point at the origin is stored
        // instead.
        if (item.triangles.empty())
            box = Box{{0, 0, 0}, {0, 0, 0}};
        l.itemBoxes.push_back(box);
        l.lists.push_back(std::move(list));
    }
    // Children follow their parents: from the last node back, each node's
    // box takes its items and then its children's boxes.
    l.nodeBoxes.assign(nodes.size(), EmptyBox());
    // The index is tested before it is decremented, so the unsigned counter stops after node 0 and
    // an empty node list skips the loop.
    for (size_t i = nodes.size(); i-- > 0;)
    {
        const StaticNode& n = nodes[i];
        Box& box = l.nodeBoxes[i];
        // Items past the end of the list are left out of the box, but the group below still stores
        // the node's range as given.
        for (int k = 0; k < n.itemCount && n.firstItem + k < static_cast<int>(l.itemBoxes.size()); ++k)
            Grow(box, l.itemBoxes[n.firstItem + k]);
        const int first = static_cast<int>(n.childWord & 0xFFFF);
        const bool hasFirst = (n.childWord & 0x80000000u) != 0;
        const bool hasSecond = (n.childWord & 0x40000000u) != 0;
        // An index outside the node list adds nothing to the box. A child placed before its parent
        // adds nothing either, since its box is not worked out yet when the parent reads it.
        if (hasFirst && first < static_cast<int>(nodes.size()))
            Grow(box, l.nodeBoxes[first]);
        // The second child sits right after the first, or takes the index itself when there is no
        // first: 0xC0000005 means children 5 and 6, 0x40000005 means only child 5.
        const int second = first + (hasFirst ? 1 : 0);
        if (hasSecond && second < static_cast<int>(nodes.size()))
            Grow(box, l.nodeBoxes[second]);
        // One axis is enough to test, as Grow moves all three together. A node with no contents
        // becomes a point at the origin, which its parent's box then takes in.
        if (box.min[0] > box.max[0])
            box = Box{{0, 0, 0}, {0, 0, 0}};
        l.groups.push_back({n.firstItem, n.itemCount});
    }
    // The loop ran from the last node to the first, so the groups are turned round to make group i
    // belong to node i.
    std::reverse(l.groups.begin(), l.groups.end());
    // Without nodes the sphere keeps its default, radius 1 at the origin.
    if (!l.nodeBoxes.empty())
    {
        const Box& root = l.nodeBoxes[0];
        float r2 = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            l.sphere[a] = 0.5f * (root.min[a] + root.max[a]);
            // The radius is the distance from the centre to a corner. For a root box of 2 by 4 by
            // 4 the halves are 1, 2 and 2, so r2 is 9 and the radius 3.
            const float h = 0.5f * (root.max[a] - root.min[a]);
            r2 += h * h;
        }
        l.sphere[3] = std::sqrt(r2);
    }
    return l;
}

// Gives the deepest tree possible for n nodes. For n = 3 the child words are 0x80000001,
// 0x80000002 and 0. A child index has 16 bits, so the chain can have at most 65536 nodes before
// indices run into the other bits.
StaticMeshLayout ChainStaticMesh(int n, float positionScale)
{
    std::vector<StaticNode> nodes;
    std::vector<StaticItem> items;
    for (int i = 0; i < n; ++i)
    {
        StaticNode node;
        node.firstItem = static_cast<uint16_t>(i);
        node.itemCount = 1;
        node.childWord = i + 1 < n ? 0x80000000u | static_cast<uint32_t>(i + 1) : 0;
        nodes.push_back(node);
        // Each triangle lies in its own z plane, one position unit beyond the one before, so the
        // item boxes differ.
        const int16_t z = static_cast<int16_t>(i);
        StaticItem item;
        item.material = static_cast<uint16_t>(i % 4);
        // The 2048 is 1.0 with 11 fraction bits, so the texture spans the triangle's two 64-unit
        // legs once. The corners are red, green and blue.
        item.triangles.push_back({StaticVertex{0, 0, z, 0, 0, 0xF800, 0}, StaticVertex{64, 0, z, 2048, 0, 0x07E0, 0},
                                  StaticVertex{0, 64, z, 0, 2048, 0x001F, 0}});
        items.push_back(item);
    }
    return BuildStaticMesh(nodes, items, positionScale);
}

StaticMeshLayout GridStaticMesh(int n, float positionScale)
{
    std::vector<StaticNode> nodes;
    std::vector<StaticItem> items;
    // The side is rounded down, so leftover cells spill into further rows: 10 nodes give a side of
    // 3, and node 9 starts a fourth row at y = 192.
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i)
    {
        StaticNode node;
        node.firstItem = static_cast<uint16_t>(i & 0xFFFF);
        node.itemCount = 1;
        const int left = 2 * i + 1;
        const int right = 2 * i + 2;
        // The right child is left + 1, the one place the child word allows for a second child.
        // With n = 4, node 0 gets 0xC0000001, node 1 gets 0x80000003, and nodes 2 and 3 keep 0.
        if (left < n)
            node.childWord = 0x80000000u | static_cast<uint32_t>(left) | (right < n ? 0x40000000u : 0u);
        nodes.push_back(node);
        const int16_t x = static_cast<int16_t>((i % side) * 64);
        const int16_t y = static_cast<int16_t>((i / side) * 64);
        const uint8_t normal = static_cast<uint8_t>(i % 252);
        StaticVertex a{x, y, 0, 0, 0, 0xFFFF, normal};
        StaticVertex b{static_cast<int16_t>(x + 64), y, 0, 2048, 0, 0xF800, normal};
        StaticVertex c{static_cast<int16_t>(x + 64), static_cast<int16_t>(y + 64), 0, 2048, 2048, 0x07E0, normal};
        StaticVertex d{x, static_cast<int16_t>(y + 64), 0, 0, 2048, 0x001F, normal};
        StaticItem item;
        item.material = static_cast<uint16_t>(i % 8);
        // The square is cut along the diagonal from a to c. Both corners are stored twice, as
        // triangles share no vertices, so each item has six.
        item.triangles.push_back({a, b, c});
        item.triangles.push_back({a, c, d});
        items.push_back(item);
    }
    return BuildStaticMesh(nodes, items, positionScale);
}

// Each count comes from its own array and none is compared with another, so a test can alter one
// array of the layout and leave the rest of the block well formed.
void StaticMeshConsoleBlock(ObjectFileWriter& w, const StaticMesh& m)
{
    const StaticMeshLayout& l = m.layout;
    w.BeginBlock(m.consoleVersion);
    // Version 0 is a block without fields.
    if (m.consoleVersion == 0)
    {
        w.EndBlock();
        return;
    }
    w.U32(static_cast<uint32_t>(l.nodes.size()));
    for (const StaticNode& n : l.nodes)
        w.U16(n.firstItem).U16(n.itemCount).U32(n.childWord);
    w.U32(static_cast<uint32_t>(l.nodeBoxes.size()));
    for (const Box& b : l.nodeBoxes)
        BoxOut(w, b);
    w.U32(static_cast<uint32_t>(l.items.size()));
    for (uint16_t item : l.items)
        w.U16(item);
    w.U32(static_cast<uint32_t>(l.itemBoxes.size()));
    for (const Box& b : l.itemBoxes)
        BoxOut(w, b);
    if (m.platformObject)
        m.platformObject(w);
    else
        w.TypeId(0xFFFFFFFF);
    w.F32(l.sphere[0]).F32(l.sphere[1]).F32(l.sphere[2]).F32(l.sphere[3]);
    w.S32(static_cast<int32_t>(l.groups.size()));
    for (const StaticMeshLayout::Group& g : l.groups)
        w.U16(g.firstList).U16(g.listCount);
    w.Bool(m.hasOccluder);
    if (m.hasOccluder)
    {
        w.U32(static_cast<uint32_t>(m.occluder.size()));
        // The bounds start inside out and cover x, y and z only; w is stored but not measured.
        // They follow the vertices, so they can be gathered while writing.
        std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const auto& v : m.occluder)
        {
            w.F32(v[0]).F32(v[1]).F32(v[2]).F32(v[3]);
            for (int a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
        }
        w.Vec3(lo[0], lo[1], lo[2]).Vec3(hi[0], hi[1], hi[2]);
    }
    // This inner block is written even without visual data, and then holds just the false flag.
    w.BeginBlock(1);
    w.Bool(m.hasVisualData);
    if (m.hasVisualData)
    {
        // The position and texture counts are in single numbers, not vertices: one triangle stores
        // 9 positions, 6 texture coordinates and 3 colours.
        w.S32(static_cast<int32_t>(l.positions.size()));
        for (int16_t v : l.positions)
            w.S16(v);
        w.S32(static_cast<int32_t>(l.texCoords.size()));
        for (int16_t v : l.texCoords)
            w.S16(v);
        w.S32(static_cast<int32_t>(l.colors.size()));
        for (uint16_t v : l.colors)
            w.U16(v);
        w.S32(static_cast<int32_t>(l.lists.size()));
        for (const StaticMeshLayout::List& list : l.lists)
        {
            // A storedSize of zero or more replaces only the size field; the bytes that follow are
            // still the whole display list, so the two can be made to disagree.
            const uint32_t size =
                list.storedSize < 0 ? static_cast<uint32_t>(list.displayList.size()) : static_cast<uint32_t>(list.storedSize);
            w.S32(list.firstVertex).S32(list.firstTexCoord).U32(0).U32(size);
            w.Bytes(list.displayList.data(), list.displayList.size());
        }
    }
    w.EndBlock();
    w.EndBlock();
}

void StaticMeshBlock(ObjectFileWriter& w, const StaticMesh& m)
{
    w.BeginBlock(m.version);
    MeshBlock(w, m.mesh);
    StaticMeshConsoleBlock(w, m);
    w.EndBlock();
}

void InstanceDataBlock(ObjectFileWriter& w, const InstanceData& e)
{
    w.BeginBlock(e.version);
    w.Guid(e.guidHigh, e.guidLow);
    if (e.version >= 2)
        w.U32(e.meshId);
    if (e.version >= 3)
        w.U32(e.valueA).U32(e.valueB);
    // The version 5 word goes before the version 4 handle, so a version 4 record has the handle
    // straight after valueB.
    if (e.version >= 5)
        w.U32(e.valueC);
    if (e.version >= 4)
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    w.BeginBlock(e.consoleVersion);
    if (e.consoleVersion != 0)
    {
        w.Bool(e.hasColors);
        if (e.hasColors)
        {
            // Rigid colours come first, then skinned, each with its own count; an empty list still
            // stores a zero.
            for (const std::vector<uint16_t>* colors : {&e.rigid, &e.skinned})
            {
                w.S32(static_cast<int32_t>(colors->size()));
                for (uint16_t c : *colors)
                    w.U16(c);
            }
        }
    }
    w.EndBlock();
    w.EndBlock();
}

void LightingBlock(ObjectFileWriter& w, const Lighting& l)
{
    w.BeginBlock(l.version);
    w.BeginBlock(1).ObjectPart(l.name).EndBlock();
    // Older versions end after the name block, so their entries, attached object and groups are
    // ignored even when set.
    if (l.version >= 5)
    {
        w.U32(static_cast<uint32_t>(l.entries.size()));
        for (const InstanceData& e : l.entries)
        {
            w.TypeId(l.entryTypeId);
            InstanceDataBlock(w, e);
        }
        if (l.attached)
            l.attached(w);
        else
            w.TypeId(0xFFFFFFFF);
        // Unlike the attached object, missing groups leave no marker behind.
        if (l.groups)
            l.groups(w);
    }
    w.EndBlock();
}

void LightBlock(ObjectFileWriter& w, const Light& l)
{
    w.BeginBlock(l.version);
    DynamicGeomBlock(w);
    if (l.version >= 2)
    {
        for (float f : l.frame)
            w.F32(f);
    }
    w.EndBlock();
}

void LightTypeTemplateBlock(ObjectFileWriter& w, const LightTypeTemplate& t)
{
    w.BeginBlock(t.version);
    DynamicGeomTemplateBlock(w, t.base);
    if (t.version >= 22)
        w.U32(static_cast<uint32_t>(t.word));
    w.EndBlock();
}

void OmniLightTemplateBlock(ObjectFileWriter& w, const OmniLightTemplate& t)
{
    w.BeginBlock(t.version);
    LightTypeTemplateBlock(w, t.base);
    if (t.version >= 5)
    {
        w.S32(t.shadowType).U8(t.soft).S32(t.shadowSize);
        // Inside the version 5 test this means versions 5 to 7. The byte below belongs to version
        // 6 alone, after the biases.
        if (t.version <= 7)
            w.U32(t.droppedWord);
        w.F32(t.bias1).F32(t.bias2);
        if (t.version == 6)
            w.U8(t.droppedByte);
    }
    w.EndBlock();
}

void SunLightTemplateBlock(ObjectFileWriter& w, const SunLightTemplate& t)
{
    w.BeginBlock(t.version);
    LightTypeTemplateBlock(w, t.base);
    if (t.version >= 5)
    {
        w.S32(t.shadowType).U8(t.soft).S32(t.shadowSize);
        if (t.version <= 7)
            w.U32(t.droppedWord);
        // The split count is not taken from the vector. A splitCount of 3 with two distances
        // stores 3 and two floats, and the fade divisor follows at once.
        w.F32(t.bias1).F32(t.bias2).S32(t.splitCount);
        for (float d : t.splits)
            w.F32(d);
        w.F32(t.fadeDivisor).F32(t.pullBack);
        if (t.version >= 6)
            AnimationFiles::ReferenceField(w, t.texture);
    }
    w.EndBlock();
}

namespace
{
// The caller decides about the dropped word because the kinds stop storing it at different
// versions: spot lights after 11, surface lights after 3.
void LightShadowRunFields(ObjectFileWriter& w, const LightShadowRun& r, bool droppedWord)
{
    w.S32(r.shadowType).U8(r.soft).S32(r.shadowSize);
    if (droppedWord)
        w.U32(r.droppedWord);
    w.F32(r.bias1).F32(r.bias2);
}
} // namespace

void SpotLightTemplateBlock(ObjectFileWriter& w, const SpotLightTemplate& t)
{
    w.BeginBlock(t.version);
    LightTypeTemplateBlock(w, t.base);
    if (t.version >= 9)
    {
        LightShadowRunFields(w, t.shadow, t.version <= 11);
        AnimationFiles::ReferenceField(w, t.texture);
        w.U8(t.ortho);
        if (t.version == 10)
            w.U32(t.droppedWords[0]).U32(t.droppedWords[1]);
    }
    w.EndBlock();
}

void SurfaceLightTemplateBlock(ObjectFileWriter& w, const SurfaceLightTemplate& t)
{
    w.BeginBlock(t.version);
    LightTypeTemplateBlock(w, t.base);
    if (t.version >= 3)
        LightShadowRunFields(w, t.shadow, t.version == 3);
    w.EndBlock();
}

void SpotOmniLightTemplateBlock(ObjectFileWriter& w, const SpotOmniLightTemplate& t)
{
    w.BeginBlock(t.version);
    LightTypeTemplateBlock(w, t.base);
    // These fields have no version test, unlike the other kinds' shadow settings. Pairs are stored
    // field by field, both types and then both soft bytes, not one light after the other.
    w.S32(t.shadowTypes[0]).S32(t.shadowTypes[1]).U8(t.soft[0]).U8(t.soft[1]);
    w.S32(t.shadowSizes[0]).S32(t.shadowSizes[1]);
    if (t.version == 1)
        w.U32(t.droppedWord);
    w.F32(t.bias1).F32(t.bias2);
    AnimationFiles::ReferenceField(w, t.texture);
    w.EndBlock();
}

namespace
{
// LightTemplateBlock and LightInstanceBlock both call this, so a change to the order here changes
// both stored forms.
void LightSettingsRun(ObjectFileWriter& w, const LightSettings& s)
{
    w.U32(s.color);
    for (float f : s.words)
        w.F32(f);
    w.Bool(s.noSpecular);
    AnimationFiles::ReferenceField(w, s.texture);
    AnimationFiles::ReferenceField(w, s.intensityGraph);
    AnimationFiles::ReferenceField(w, s.colorGraph);
    w.Bool(s.randomStart).F32(s.projectionX).F32(s.projectionY);
}
} // namespace

void LightTemplateBlock(ObjectFileWriter& w, const LightTemplate& t)
{
    w.BeginBlock(t.version);
    DynamicGeomTemplateBlock(w, t.base);
    AnimationFiles::ReferenceField(w, t.kind);
    w.U32(static_cast<uint32_t>(t.lightMode)).U32(static_cast<uint32_t>(t.materialLayer));
    LightSettingsRun(w, t.settings);
    w.EndBlock();
}

void LightInstanceBlock(ObjectFileWriter& w, const LightInstance& l)
{
    w.BeginBlock(l.version);
    w.ObjectPart(l.name);
    AnimationFiles::ReferenceField(w, l.kind);
    w.U32(static_cast<uint32_t>(l.lightMode)).U32(l.lightOpMask).Bool(l.startsActive).Bool(l.scriptControlled);
    w.U32(static_cast<uint32_t>(l.materialLayer));
    LightSettingsRun(w, l.settings);
    // The type id is written even when no light follows. It is not checked against the callback,
    // so the two must be set together: the default id with no callback, or a real id with one that
    // writes its blocks.
    w.TypeId(l.lightTypeId);
    if (l.light)
        l.light(w);
    w.EndBlock();
}

void StaticModelBlock(ObjectFileWriter& w, const StaticModel& m)
{
    w.BeginBlock(m.version);
    StaticGeomBlock(w, m.staticGeomVersion);
    for (float f : m.placement)
        w.F32(f);
    if (m.version == 3)
    {
        w.BeginBlock(m.nestedVersion);
        w.Bytes(m.nested.data(), m.nested.size());
        w.EndBlock();
    }
    w.EndBlock();
}

void StaticModelTemplateBlock(ObjectFileWriter& w, const StaticModelTemplate& t)
{
    w.BeginBlock(t.version);
    // Two version 1 blocks surround the name part, and both close before the handles, which belong
    // to the outer block.
    w.BeginBlock(1);
    w.BeginBlock(1).ObjectPart(t.name).EndBlock();
    w.EndBlock();
    AnimationFiles::ReferenceField(w, t.mesh);
    AnimationFiles::ReferenceField(w, t.materialSet);
    AnimationFiles::ReferenceField(w, t.maskSet);
    if (t.version >= 9)
        AnimationFiles::ReferenceField(w, t.surfaceSet);
    if (t.version < 11)
        w.U32(t.oldWord);
    if (t.version == 6)
    {
        // A version6Count of 5 with two values stores 5 and then only two words; a negative count
        // stores the real number, 2.
        w.U32(t.version6Count >= 0 ? static_cast<uint32_t>(t.version6Count)
                                   : static_cast<uint32_t>(t.version6Values.size()));
        for (uint32_t v : t.version6Values)
            w.U32(v);
    }
    // The old fields overlap by version: version 9 stores the word, this byte and the flag,
    // version 10 the word and the flag, and version 11 only the flag.
    if (t.version >= 7 && t.version <= 9)
        w.U8(t.oldByte);
    if (t.version >= 8)
        w.Bool(t.flag);
    w.EndBlock();
}
void SkyBlock(ObjectFileWriter& w, const Sky& s)
{
    w.BeginBlock(6);
    w.ObjectPart(s.name);
    AnimationFiles::ReferenceField(w, s.geometry);
    w.F32(s.scale);
    w.EndBlock();
}

void EnvironmentBlock(ObjectFileWriter& w, const Environment& e)
{
    w.BeginBlock(8);
    w.ObjectPart(e.name);
    AnimationFiles::ReferenceField(w, e.sky);
    w.U32(e.ambient[0]).U32(e.ambient[1]).U32(e.ambient[2]);
    w.S32(e.sunType).F32(e.sunHeading).F32(e.sunPitch).F32(e.sunIntensity).U32(e.sunColor);
    w.U8(e.fog ? 1 : 0).F32(e.fogNear).F32(e.fogFar).U32(e.fogColor);
    w.EndBlock();
}
} // namespace SceneFiles
