// Sprites: anchoring, the stored blocks of both kinds, simple sprites drawn
// stretched, turned and tiled, grids drawn uniformly and as borders, and
// the border sizes that user-interface frames are fitted with.
#include "engine/sprite/eSprite.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteSimple.h"

#include "tests/support/TestObjects.h"
#include "engine/render/eRect.h"
#include "math/mOCS.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/sprite/SpriteFixture.h"
#include "tests/engine/font/FontSeed.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eSpriteTestNs
{
using S = eSprite;

// Anchors 1 to 3 are the bottom row, 4 to 6 the middle and 7 to 9 the top, each from left to
// right, with y growing downwards. The position is where the box's top-left corner goes inside the
// rectangle; the offset is half a box from the anchor point towards the inside.
TEST(eSpriteAnchor, PositionsAndOffsetsFollowTheNineAnchors)
{
    struct Row
    {
        int origin;
        mVec2 pos;
        mVec2 offset;
    };
    const eRect rect{0, 0, 100, 50};
    const mVec2 box(10, 10);
    // For anchor 2 the free width is 100 - 10 = 90, halved to 45, and the free height 50 - 10 = 40
    // is used whole. The offset is 0 across and half the box, 5, upwards. The last three rows lie
    // outside 1 to 9 and must give zero for both results.
    const Row rows[] = {{1, {0, 40}, {5, -5}},   {2, {45, 40}, {0, -5}}, {3, {90, 40}, {-5, -5}},
                        {4, {0, 20}, {5, 0}},    {5, {45, 20}, {0, 0}},  {6, {90, 20}, {-5, 0}},
                        {7, {0, 0}, {5, 5}},     {8, {45, 0}, {0, 5}},   {9, {90, 0}, {-5, 5}},
                        {0, {0, 0}, {0, 0}},     {10, {0, 0}, {0, 0}},   {-3, {0, 0}, {0, 0}}};
    for (const Row& r : rows)
    {
        mVec2 pos, offset;
        S::CalcAnchoredPos(static_cast<S::eOrigin>(r.origin), box, rect, &pos);
        S::CalcAnchoredOffset(static_cast<S::eOrigin>(r.origin), box, &offset);
        EXPECT_EQ(pos, r.pos) << r.origin;
        EXPECT_EQ(offset, r.offset) << r.origin;
    }
}

// --- Stored blocks ------------------------------------------------------------

class SpriteReadTest : public ObjectFileFixture
{
protected:
    void TearDown() override
    {
        // Newest objects go first, so an object is deleted before the older ones it may refer to.
        // The pool is a member of the fixture and is still alive at this point.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
    }
    // An object of the factory's pool that its references find.
    template <class T>
    T* Listed(cTestFactory& factory, cGUID guid = cGUID())
    {
        // The object goes into the factory's own list and not into m_objects, so TearDown does not
        // delete it a second time.
        T* object = new (&factory.Pool()) T(nullptr);
        object->SetGUID(guid);
        cManager::Add(object);
        factory.objects.push_back(object);
        return object;
    }
    template <class T>
    T* Make(cGUID guid = cGUID())
    {
        // Unlike Listed, this allocates from the fixture's pool and leaves the deleting to
        // TearDown.
        T* object = new (&m_pool) T(nullptr);
        m_objects.push_back(object);
        object->SetGUID(guid);
        cManager::Add(object);
        return object;
    }

    // The part shared by both kinds of sprite, a block with its own version nested in the outer
    // one. It can therefore be refused on its own while the outer block is still accepted.
    static void SpriteBlock(ObjectFileWriter& w, uint32_t version, mVec2 size, mVec2 offset)
    {
        w.BeginBlock(version).ObjectPart("sprite").F32(size.x).F32(size.y).F32(offset.x).F32(offset.y).EndBlock();
    }
    static void Handle(ObjectFileWriter& w, const cObject* o)
    {
        // A null reference is written as -1 with zeros for type and GUID, but keeps the same
        // fields as a real one, so whatever follows it is laid out alike in both cases.
        if (o)
            w.StoredHandle(0, o->GetType()->GetTypeId(), o->GetGUID().m_high, o->GetGUID().m_low, 0, "", false);
        else
            w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    }
    // A simple-sprite block of any version (texture coordinates as given).
    static void SimpleBlock(ObjectFileWriter& w, uint32_t version, const cObject* material, mVec2 t1, mVec2 t2,
                            uint32_t nestedVersion = 1)
    {
        w.BeginBlock(version);
        // From version 5 on, size and origin offset sit in the nested sprite block and the texture
        // orientation, here 1, comes last. Older versions store the size inline before the
        // material and the origin offset after the texture coordinates. Both layouts carry the
        // same size (20, 10) and offset (1, 2), so one set of checks serves them all.
        if (version == 5 || version > 5)
        {
            SpriteBlock(w, nestedVersion, {20, 10}, {1, 2});
            Handle(w, material);
            w.F32(t1.x).F32(t1.y).F32(t2.x).F32(t2.y).S32(1);
        }
        else
        {
            w.ObjectPart("old").S32(2).F32(20).F32(10);
            Handle(w, material);
            w.F32(t1.x).F32(t1.y).F32(t2.x).F32(t2.y).F32(1).F32(2);
        }
        w.EndBlock();
    }
    // The cell count is passed separately from rows and columns so that a block can disagree with
    // its own dimensions. All cells are null references, since only their number matters here.
    static void GridBlock(ObjectFileWriter& w, uint32_t version, uint8_t rows, uint8_t columns, int cells)
    {
        w.BeginBlock(version);
        SpriteBlock(w, 1, {64, 64}, {0, 0});
        w.U8(rows).U8(columns).U32(static_cast<uint32_t>(cells));
        for (int i = 0; i < cells; ++i)
            Handle(w, nullptr);
        w.EndBlock();
    }

    cDynamicMemPool m_pool{"sprite reads", 256 * 1024, 0};
    std::vector<cBase*> m_objects;
};

TEST_F(SpriteReadTest, SimpleSpritesOfEveryVersion)
{
    cTestFactory factory;
    auto* material = Listed<eMaterial>(factory, cGUID(0x5, 0x77));
    material->m_template = Make<eMaterialTemplate>();
    auto* texture = Make<eTextureMap>();
    // The sides differ so that a mixed-up axis shows: texels (64, 32) divided by 128 x 64 give
    // (0.5, 0.5).
    texture->m_nWidth = 128;
    texture->m_nHeight = 64;
    // The list needs its one slot before Set can fill index 0.
    material->m_properties.SetSize(1);
    auto* p = new (&m_pool) eMaterialPropertyTexture(material);
    p->m_texture = texture;
    material->m_properties.Set(0, p);

    struct Row
    {
        uint32_t version;
        const cObject* material;
        bool ok;
        mVec2 t2; // after the read
    };
    // Versions below 4 hold texels and are divided by the texture's size, which takes a material
    // to find it. From version 4 on the values are taken unchanged, however large. The refused
    // version 6 leaves (1, 1), the far corner a new sprite starts with.
    const Row rows[] = {
        {3, material, true, {0.5f, 0.5f}},   // texels scaled by the texture
        {0, material, true, {0.5f, 0.5f}},
        {3, nullptr, true, {64, 32}},        // no texture: kept as read
        {4, material, true, {64, 32}},       // already normalised
        {5, material, true, {64, 32}},
        {6, material, false, {1, 1}},        // newer: skipped
    };
    for (const Row& r : rows)
    {
        ObjectFileWriter w;
        SimpleBlock(w, r.version, r.material, {0, 0}, {64, 32});
        // A marker right behind the block. Reading it back shows that Read stopped exactly at the
        // block's end, also when it refused the version and skipped the contents.
        w.U32(0x600DF00D);
        auto file = Open(w);
        auto* sprite = Listed<eSpriteSimple>(factory);
        EXPECT_EQ(sprite->Read(*file, &factory.Pool()), r.ok) << r.version;
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << r.version;
        EXPECT_EQ(sprite->m_texCoord2, r.t2) << r.version;
        if (r.ok)
        {
            EXPECT_EQ(sprite->m_size, mVec2(20, 10)) << r.version;
            EXPECT_EQ(sprite->m_originOffset, mVec2(1, 2)) << r.version;
            EXPECT_EQ(sprite->m_material.Get(), r.material) << r.version;
        }
        // The getter multiplies by the texture's size again: 0.5 x 128 = 64 and 0.5 x 64 = 32.
        if (r.version == 3 && r.material)
        {
            EXPECT_EQ(sprite->GetTexCoord2(), mVec2(64, 32)) << "back in texels";
        }
    }
    // The outer version 5 is accepted but the nested sprite block claims version 2. The size keeps
    // its default of 32 x 32 instead of the stored 20 x 10, while the material and orientation
    // behind the nested block must still arrive.
    ObjectFileWriter w;
    SimpleBlock(w, 5, material, {0, 0}, {64, 32}, 2);
    auto file = Open(w);
    auto* sprite = Listed<eSpriteSimple>(factory);
    EXPECT_TRUE(sprite->Read(*file, &factory.Pool())) << "a failed nested block is skipped, the rest is read";
    EXPECT_EQ(sprite->m_size, mVec2(32, 32));
    EXPECT_EQ(sprite->m_material.Get(), material);
    EXPECT_EQ(sprite->m_texOrientation, 1);
    FontSeed::Write("sprite_simple_v5", FontSeed::kSimpleSprite, w);
}

TEST_F(SpriteReadTest, GridsAreResetAfterTheirRead)
{
    struct Row
    {
        uint32_t version;
        uint8_t rows, columns;
        int cells;
        bool ok;
        int rowsAfter, columnsAfter, cellsAfter;
    };
    // After a successful read the cell array has rows x columns entries, whatever count was
    // stored: 3 x 3 with 4 stored cells grows to 9, and 1 x 1 with 3 shrinks to 1. Zero rows
    // become one, so 0 x 2 ends as 1 x 2 with 2 cells. A refused version leaves the grid empty.
    const Row rows[] = {{1, 0, 2, 1, true, 1, 2, 2}, {1, 3, 3, 4, true, 3, 3, 9}, {1, 1, 1, 3, true, 1, 1, 1},
                        {2, 3, 3, 9, false, 0, 0, 0}};
    for (const Row& r : rows)
    {
        ObjectFileWriter w;
        GridBlock(w, r.version, r.rows, r.columns, r.cells);
        w.U32(0x600DF00D);
        auto file = Open(w);
        auto* grid = Make<eSpriteGrid>();
        EXPECT_EQ(grid->Read(*file, &m_pool), r.ok);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(grid->m_nRows, r.rowsAfter);
        EXPECT_EQ(grid->m_nColumns, r.columnsAfter);
        EXPECT_EQ(grid->m_cells.GetSize(), r.cellsAfter);
        if (r.version == 1 && r.cells == 4)
            FontSeed::Write("sprite_grid", FontSeed::kGridSprite, w);
    }
    ObjectFileWriter w;
    w.BeginBlock(1);
    SpriteBlock(w, 1, {1, 1}, {0, 0});
    // The count promises 0x10000000 cells, yet the block ends right after it, so Read has to fail
    // instead of trusting the number.
    w.U8(1).U8(1).U32(0x10000000u).EndBlock();
    auto file = Open(w);
    EXPECT_FALSE(Make<eSpriteGrid>()->Read(*file, &m_pool)) << "a count the block cannot hold";
}

// --- Drawing ----------------------------------------------------------------

class SpriteDrawTest : public SpriteFixture
{
protected:
    // Texture coordinates, orientation and origin offset keep their defaults, so the sprite shows
    // the whole texture unturned.
    eSpriteSimple* Simple(eMaterial* material, mVec2 size)
    {
        auto* s = Make<eSpriteSimple>();
        s->m_material = material;
        s->m_size = size;
        return s;
    }
    // A null size means the sprite's own size and a null offset means none. The identity frame
    // leaves the emitted positions equal to the sprite's local coordinates.
    void DrawSprite(eSprite* sprite, const mVec2* size, const mVec2* offset, float opacity, uint32_t flags)
    {
        sprite->Draw(m_dc, m_camera, mOCS::Identity(), size, offset, opacity, flags);
    }
    // The quad's corners in the frame's X-Z plane, in emitted order.
    static void ExpectQuad(const Chunk& c, int quad, float x0, float y0, float x1, float y1, const char* what)
    {
        // Each quad takes four consecutive vertices, so quad n starts at 4 * n. The assertion
        // keeps the reads below within the chunk; when it fails it leaves only this helper, and
        // the calling test goes on.
        ASSERT_GE(c.size(), static_cast<size_t>(4 * quad + 4)) << what;
        // The order is bottom-left, bottom-right, top-right, top-left.
        const float xs[4] = {x0, x1, x1, x0};
        const float ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i)
        {
            const Vertex& v = c[4 * quad + i];
            EXPECT_FLOAT_EQ(v.x, xs[i]) << what << " vertex " << i;
            EXPECT_EQ(v.y, 0.0f) << what;
            EXPECT_FLOAT_EQ(v.z, ys[i]) << what << " vertex " << i;
            // The bitwise and is 255 only if all four channels are 255.
            EXPECT_EQ(v.r & v.g & v.b & v.a, 255) << "white";
        }
    }
};

TEST_F(SpriteDrawTest, ASimpleSpriteIsOneQuadAroundItsOrigin)
{
    eSpriteSimple* sprite = Simple(Material(64, 64), {32, 32});
    DrawSprite(sprite, nullptr, nullptr, 1.0f, 0);
    std::vector<Chunk> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    ExpectQuad(drawn[0], 0, -16, -16, 16, 16, "own size");
    EXPECT_EQ(drawn[0][0].u, 0.0f);
    EXPECT_EQ(drawn[0][0].v, 1.0f) << "bottom-left samples the region's bottom";

    // The centre is offset plus origin offset, (103, 4). Half of 10 x 6 on either side gives x
    // from 98 to 108 and y from 1 to 7.
    sprite->m_originOffset = mVec2(3, 4);
    const mVec2 size(10, 6);
    const mVec2 offset(100, 0);
    Mark();
    DrawSprite(sprite, &size, &offset, -0.5f, 0);
    drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u) << "a negative opacity still draws";
    ExpectQuad(drawn[0], 0, 98, 1, 108, 7, "size, offset and origin offset");

    struct Nothing
    {
        mVec2 size;
        float opacity;
    };
    // One side that is zero or negative is enough to draw nothing, and so is an opacity of exactly
    // zero, unlike the negative one above.
    for (const Nothing& n : {Nothing{{0, 5}, 1}, Nothing{{5, -1}, 1}, Nothing{{5, 5}, 0}})
    {
        Mark();
        DrawSprite(sprite, &n.size, nullptr, n.opacity, 0);
        EXPECT_TRUE(Drawn().empty()) << n.size.x << "x" << n.size.y << " at " << n.opacity;
    }
    Mark();
    DrawSprite(Simple(Material(64, 64, false, false), {32, 32}), nullptr, nullptr, 1, 0);
    EXPECT_TRUE(Drawn().empty()) << "no template";
}

TEST_F(SpriteDrawTest, OrientationsTurnTheRegion)
{
    eSpriteSimple* sprite = Simple(Material(64, 64), {32, 32});
    // The region is off-centre and not square, so its four corners have distinct coordinates and a
    // wrong turn or a mirrored axis cannot pass.
    sprite->m_texCoord1 = mVec2(0.25f, 0.125f);
    sprite->m_texCoord2 = mVec2(0.75f, 0.5f);
    struct Row
    {
        int orientation;
        mVec2 bl, br, tr, tl;
    };
    // Orientation 1 gives each corner what the next corner in emitted order has at 0, so
    // bottom-left takes (0.75, 0.5) from bottom-right. Orientation 2 takes from the previous
    // corner and turns the other way. An unknown value such as 7 still draws its quad, with all
    // coordinates zero.
    const Row rows[] = {{0, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.125f}, {0.25f, 0.125f}},
                        {1, {0.75f, 0.5f}, {0.75f, 0.125f}, {0.25f, 0.125f}, {0.25f, 0.5f}},
                        {2, {0.25f, 0.125f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.125f}},
                        {7, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    for (const Row& r : rows)
    {
        sprite->m_texOrientation = r.orientation;
        Mark();
        DrawSprite(sprite, nullptr, nullptr, 1, 0);
        const std::vector<Chunk> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 1u);
        const mVec2 expected[4] = {r.bl, r.br, r.tr, r.tl};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(mVec2(drawn[0][i].u, drawn[0][i].v), expected[i]) << r.orientation << " corner " << i;
    }
    // Turned clockwise, the region's top-left texel lands top-right.
    sprite->m_texOrientation = 1;
    // The getter takes top-left before top-right, while the rows above and the emitted vertices
    // have top-right first.
    mVec2 bl, br, tl, tr;
    sprite->GetTexCoordsOriented(&bl, &br, &tl, &tr);
    EXPECT_EQ(tr, sprite->m_texCoord1);
}

TEST_F(SpriteDrawTest, TilesStepByTheOwnSizeAndAreCutAtTheFarEdges)
{
    eSpriteSimple* sprite = Simple(Material(128, 64), {32, 32});
    sprite->m_texCoord1 = mVec2(0.25f, 0.0f);
    sprite->m_texCoord2 = mVec2(0.5f, 0.5f); // 32 x 32 texels
    // 80 / 32 = 2.5 needs three columns and 40 / 32 = 1.25 needs two rows, which makes 6 quads or
    // 24 vertices in one chunk. Tiling starts at the bottom-left, (-40, -20), and runs row by row
    // upwards, so the last column is 16 wide and the top row 8 high.
    const mVec2 size(80, 40);
    DrawSprite(sprite, &size, nullptr, 1, S::kDrawTile);
    const std::vector<Chunk> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].size(), 24u) << "3 x 2 tiles";
    ExpectQuad(drawn[0], 0, -40, -20, -8, 12, "bottom-left tile");
    ExpectQuad(drawn[0], 2, 24, -20, 40, 12, "cut on the right");
    ExpectQuad(drawn[0], 5, 24, 12, 40, 20, "cut on the top and right");
    const Chunk& c = drawn[0];
    // Vertex 1 of quad 2 is its bottom-right corner. A cut tile shows less of the region instead
    // of squeezing it, so u ends at 0.25 + 0.125 = 0.375.
    EXPECT_FLOAT_EQ(c[8 + 1].u, 0.25f + 16.0f / 128) << "16 texels of the right column";
    // Vertex 2 of quad 3 is the top-right corner of the top-left tile. As v falls towards the top,
    // the cut ends at 0.5 - 0.125 = 0.375.
    EXPECT_FLOAT_EQ(c[12 + 2].v, 0.5f - 8.0f / 64) << "8 texels of the top row";
    EXPECT_FLOAT_EQ(c[0].v, 0.5f);
    EXPECT_FLOAT_EQ(c[2].u, 0.5f);

    // A zero or negative own size on either axis turns tiling off for both, leaving one quad over
    // the full 80 x 40.
    for (const mVec2 own : {mVec2(0, 32), mVec2(32, -1)})
    {
        sprite->m_size = own;
        Mark();
        DrawSprite(sprite, &size, nullptr, 1, S::kDrawTile);
        const std::vector<Chunk> stretched = Drawn();
        ASSERT_EQ(stretched.size(), 1u) << own.x << "x" << own.y;
        ExpectQuad(stretched[0], 0, -40, -20, 40, 20, "no pitch: stretched");
    }
    // This size is positive, so it passes as a pitch, but 80 / 1e-30 tiles in a row are far beyond
    // any chunk. The sprite is then dropped whole, not stretched.
    sprite->m_size = mVec2(1e-30f, 1e-30f);
    Mark();
    DrawSprite(sprite, &size, nullptr, 1, S::kDrawTile);
    EXPECT_TRUE(Drawn().empty()) << "more tiles than a chunk holds";
}

TEST_F(SpriteDrawTest, AThreeByThreeBorderStretchesItsMiddle)
{
    auto* grid = Make<eSpriteGrid>();
    // The dimensions come before Reset, which sizes the cell array from them; the loop below
    // relies on nine entries.
    grid->m_nRows = grid->m_nColumns = 3;
    grid->Reset(&m_pool, false);
    eMaterial* material = Material(8, 8);
    for (int i = 0; i < 9; ++i)
        grid->m_cells[i] = Simple(material, {8, 8});
    // The bottom middle cell sets the width step of the middle, 16, and the left middle cell its
    // height step, 10.
    grid->GetCell(0, 1)->m_size = mVec2(16, 8);
    grid->GetCell(1, 0)->m_size = mVec2(8, 10);

    mVec2 out;
    // Unsnapped, the corners' 8 on each side are added: 50 + 16 = 66 and 10 + 16 = 26. Snapped,
    // the middle first grows to whole tiles: 50 becomes 4 x 16 = 64, giving 80, while 10 is
    // already one tile.
    grid->GetBorderSize({50, 10}, {0, 0}, false, &out);
    EXPECT_EQ(out, mVec2(66, 26));
    grid->GetBorderSize({50, 10}, {0, 0}, true, &out);
    EXPECT_EQ(out, mVec2(80, 26));

    const mVec2 size(100, 40);
    DrawSprite(grid, &size, nullptr, 1, S::kDrawBorder);
    const std::vector<Chunk> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 9u);
    // Bottom row first, left to right: columns 8, 84, 8 and rows 8, 24, 8.
    ExpectQuad(drawn[0], 0, -50, -20, -42, -12, "bottom-left corner");
    ExpectQuad(drawn[1], 0, -42, -20, 42, -12, "bottom edge");
    ExpectQuad(drawn[4], 0, -42, -12, 42, 12, "centre");
    ExpectQuad(drawn[8], 0, 42, 12, 50, 20, "top-right corner");

    // A grid of more rows than the border keeps draws uniformly.
    auto* tall = Make<eSpriteGrid>();
    // Five rows share the height of 50 equally, so each cell is 10 high and the cells' own 8 x 8
    // is ignored despite the border flag.
    tall->m_nRows = 5;
    tall->m_nColumns = 1;
    tall->Reset(&m_pool, false);
    for (int i = 0; i < 5; ++i)
        tall->m_cells[i] = Simple(material, {8, 8});
    const mVec2 tallSize(10, 50);
    Mark();
    DrawSprite(tall, &tallSize, nullptr, 1, S::kDrawBorder);
    const std::vector<Chunk> cells = Drawn();
    ASSERT_EQ(cells.size(), 5u);
    ExpectQuad(cells[0], 0, -5, -25, 5, -15, "bottom cell");
    tall->GetBorderSize({1, 1}, {0, 0}, false, &out);

    // Middle cells without a positive size have no whole tiles to snap to:
    // the middle sizes stay as they are (0 x inf was NaN).
    grid->GetCell(0, 1)->m_size = mVec2(0, 8);
    grid->GetCell(1, 0)->m_size = mVec2(8, -10);
    // The corners still add their 8 on each side, so the snapped result equals the unsnapped one
    // from before.
    grid->GetBorderSize({50, 10}, {0, 0}, true, &out);
    EXPECT_EQ(out, mVec2(66, 26));
}

// Each axis takes the larger of the requested size and the sprite's own, and snapping then rounds
// it up to a multiple of the own size. With the default 32 x 32, a request of 40 x 10 gives 40 x
// 32, and 64 x 32 when snapped.
TEST(eSpriteBorder, ASimpleSpriteGrowsToWholeTilesWhenSnapped)
{
    eSpriteSimple sprite;
    mVec2 out;
    sprite.GetBorderSize({40, 10}, {0, 0}, false, &out);
    EXPECT_EQ(out, mVec2(40, 32));
    sprite.GetBorderSize({40, 10}, {0, 0}, true, &out);
    EXPECT_EQ(out, mVec2(64, 32));

    // A side without a positive size has no whole tiles to grow to: snapping
    // leaves it as it is (0 x inf was NaN; a negative pitch shrank it).
    struct Row
    {
        mVec2 own;
        mVec2 a;
        mVec2 snapped;
    };
    // The axes are judged separately. In the last row the width 41 grows to 6 x 8 = 48, while the
    // height has no pitch and stays 10. In the row before it, a pitch of -8 leaves 41 alone and
    // the height still rises to 32.
    const Row rows[] = {
        {{0, 32}, {40, 10}, {40, 32}},
        {{0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {5, 7}, {5, 7}},
        {{-8, 32}, {41, 10}, {41, 32}},
        {{8, 0}, {41, 10}, {48, 10}},
    };
    for (const Row& r : rows)
    {
        sprite.m_size = r.own;
        sprite.GetBorderSize(r.a, {0, 0}, true, &out);
        EXPECT_EQ(out, r.snapped) << r.own.x << " x " << r.own.y;
    }
}
} // namespace eSpriteTestNs
