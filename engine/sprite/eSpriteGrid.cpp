/*
 * Draws a table of sprites as one sprite, either with equal cells or as a border whose ends keep
 * their own size while the middle stretches. Cells are stored row by row from the top, but y grows
 * upwards, so both drawing paths start at the last row. Read ends in Reset, which makes the cell
 * array match the row and column counts that the other methods index by. GetBorderSize and
 * DrawBorder share the measuring in GetBorderSizes, so the size worked out for some content and
 * the layout drawn at that size agree.
 */
#include "engine/sprite/eSpriteGrid.h"

#include "core/cReadBlock.h"

#include <algorithm>
#include <cmath>

C_REFLECTED_TYPE(eSpriteGrid, "Sprite Grid", 0x4D, &eSpriteGrid::New, nullptr, nullptr, 0)

namespace
{
// The stretching sizes of one axis: the middle of three takes what the
// ends leave; two share the size; one takes it all.
void FitAxis(int count, float size, float* sizes)
{
    // With size 100 and ends of 16 each, the middle gets 68. The ends must already be measured;
    // the other two cases overwrite whatever was measured.
    if (count == 3)
        sizes[1] = size - (sizes[0] + sizes[2]);
    else if (count == 2)
        sizes[0] = sizes[1] = 0.5f * size;
    else if (count == 1)
        sizes[0] = size;
}
} // namespace

eSpriteGrid::~eSpriteGrid() = default;

bool eSpriteGrid::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    uint32_t count = 0;
    // The count is checked before anything is allocated: it must fit an int, and the block must be
    // long enough to hold that many handles even at their smallest stored size.
    bool ok = block.GetVersion() == 1 && eSprite::Read(file, pool) && block.Read(m_nRows) && block.Read(m_nColumns) &&
              block.Read(count) && count <= 0x7FFFFFFFu && block.CanHold(count, cStoredSize<cHandleT<eSprite>>::kMin);
    if (ok)
    {
        m_cells.SetSize(static_cast<int>(count));
        // A size that did not take means the array could not grow, which counts as a failed read.
        ok = m_cells.GetSize() == static_cast<int>(count);
        for (int i = 0; ok && i < m_cells.GetSize(); ++i)
            ok = block.Read(m_cells[i]);
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    // The stored count need not equal rows times columns; a 2 by 3 grid stored with 4 cells leaves
    // here with 6.
    Reset(pool, false);
    return true;
}

void eSpriteGrid::Reset(cMemPool*, bool)
{
    // A grid has at least one row and one column, which keeps the divisions in DrawHelper valid.
    m_nRows = std::max<uint8_t>(m_nRows, 1);
    m_nColumns = std::max<uint8_t>(m_nColumns, 1);
    m_cells.SetSize(m_nRows * m_nColumns);
}

void eSpriteGrid::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eSpriteGrid& from = *static_cast<const eSpriteGrid*>(source);
    CopySpriteFields(from);
    m_nRows = from.m_nRows;
    m_nColumns = from.m_nColumns;
    // Copies handles, so both grids refer to the same cell sprites.
    m_cells = from.m_cells;
}

void eSpriteGrid::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_cells.GetSize(); ++i)
        cObject::VisitReference(m_cells[i].Get(), mark, this, callback, user, pass);
}

eSprite* eSpriteGrid::GetCell(int row, int column) const
{
    // Only the combined index is checked. A column at or past m_nColumns would land in a following
    // row, so callers keep it in range.
    const int i = column + row * m_nColumns;
    return i >= 0 && i < m_cells.GetSize() ? m_cells[i].Get() : nullptr;
}

void eSpriteGrid::RefTextures(eDrawContext& context, bool ref)
{
    // A sprite used in two cells is referenced twice, so the cells must be unchanged when the
    // references are dropped.
    for (int i = 0; i < m_cells.GetSize(); ++i)
        if (eSprite* cell = m_cells[i].Get())
            cell->RefTextures(context, ref);
}

void eSpriteGrid::Draw(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                       const mVec2* offset, float opacity, uint32_t flags)
{
    if ((flags & kDrawBorder) && FitsBorderLayout())
        DrawBorder(context, camera, frame, size, offset, opacity, flags);
    else
        DrawHelper(context, camera, frame, size, offset, opacity, flags);
}

void eSpriteGrid::GetBorderSizes(float* widths, float* heights) const
{
    // Entries past the grid's own rows and columns stay 0, which lets GetBorderSize add up three
    // entries for any grid that fits.
    std::fill(widths, widths + kMaxBorderCells, 0.0f);
    std::fill(heights, heights + kMaxBorderCells, 0.0f);
    const int rows = std::min<int>(m_nRows, kMaxBorderCells);
    const int columns = std::min<int>(m_nColumns, kMaxBorderCells);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const eSprite* cell = GetCell(r, c);
            if (!cell)
                continue;
            // The middle of three is left at 0 because its size comes from the content or the
            // drawn size, not from its cells. Each other column is as wide as its widest cell.
            if (!(m_nColumns == 3 && c == 1))
                widths[c] = std::fmax(widths[c], cell->m_size.x);
            if (!(m_nRows == 3 && r == 1))
                heights[r] = std::fmax(heights[r], cell->m_size.y);
        }
}

void eSpriteGrid::GetBorderSize(const mVec2& a, const mVec2& b, bool snap, mVec2* out) const
{
    // The middle of three holds the larger of a and b; two or one hold at
    // least the own size.
    const auto fit = [](int count, float own, float av, float bv, float* sizes) {
        if (count == 3)
            sizes[1] = std::fmax(av, bv);
        else if (count == 2)
            sizes[0] = sizes[1] = 0.5f * std::fmax(own, std::fmax(av, bv));
        else if (count == 1)
            sizes[0] = std::fmax(own, std::fmax(av, bv));
    };
    float widths[kMaxBorderCells];
    float heights[kMaxBorderCells];
    GetBorderSizes(widths, heights);
    fit(m_nColumns, m_size.x, a.x, b.x, widths);
    fit(m_nRows, m_size.y, a.y, b.y, heights);
    if (snap)
    {
        // The top middle cell sets the step for the width and the left middle cell the step for
        // the height. With ends of 8, content 100 wide and a cell 32 wide, the middle grows to 128
        // and the total to 144.
        if (const eSprite* cell = m_nColumns == 3 ? GetCell(0, 1) : nullptr)
            widths[1] = SnapUp(widths[1], cell->m_size.x);
        if (const eSprite* cell = m_nRows == 3 ? GetCell(1, 0) : nullptr)
            heights[1] = SnapUp(heights[1], cell->m_size.y);
    }
    *out = mVec2(widths[0] + widths[1] + widths[2], heights[0] + heights[1] + heights[2]);
}

void eSpriteGrid::DrawHelper(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                             const mVec2* offset, float opacity, uint32_t flags)
{
    const mVec2 s = size ? *size : m_size;
    // Written as negated comparisons so that a NaN size is rejected as well.
    if (!(s.x > 0.0f) || !(s.y > 0.0f) || opacity == 0.0f || m_nRows == 0 || m_nColumns == 0)
        return;
    mVec2 base = m_originOffset;
    if (offset)
        base = mVec2(base.x + offset->x, base.y + offset->y);
    const mVec2 cellSize(s.x / m_nColumns, s.y / m_nRows);
    // Cells are placed by their centres, so the first lies half of (count - 1) steps before the
    // base. Three columns across 96 give centres at -32, 0 and 32 around it.
    float y = base.y - 0.5f * static_cast<float>(m_nRows - 1) * cellSize.y;
    for (int r = m_nRows - 1; r >= 0; --r, y += cellSize.y)
    {
        float x = base.x - 0.5f * static_cast<float>(m_nColumns - 1) * cellSize.x;
        for (int c = 0; c < m_nColumns; ++c, x += cellSize.x)
            if (eSprite* cell = GetCell(r, c))
            {
                const mVec2 centre(x, y);
                // The flags pass on unchanged, so a cell that is itself a grid also sees
                // kDrawBorder.
                cell->Draw(context, camera, frame, &cellSize, &centre, opacity, flags);
            }
    }
}

void eSpriteGrid::DrawBorder(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                             const mVec2* offset, float opacity, uint32_t flags)
{
    const mVec2 s = size ? *size : m_size;
    // The bottom-left corner of the whole box, from which x and y advance by cell edges.
    mVec2 p(-0.5f * s.x + m_originOffset.x, -0.5f * s.y + m_originOffset.y);
    if (offset)
        p = mVec2(p.x + offset->x, p.y + offset->y);
    float widths[kMaxBorderCells];
    float heights[kMaxBorderCells];
    GetBorderSizes(widths, heights);
    FitAxis(m_nColumns, s.x, widths);
    FitAxis(m_nRows, s.y, heights);
    float y = p.y;
    for (int r = m_nRows - 1; r >= 0; --r)
    {
        float x = p.x;
        for (int c = 0; c < m_nColumns; ++c)
        {
            if (eSprite* cell = GetCell(r, c))
            {
                const mVec2 cellSize(widths[c], heights[r]);
                // At width 100 with ends of 16 and no offsets, the centres fall at -42, 0 and 42.
                const mVec2 centre(x + widths[c] / 2, y + heights[r] / 2);
                // In a 3 by 3 grid the corners get no flags, while the edges and the centre may
                // tile. kDrawBorder is never handed down, so a nested grid draws with equal cells.
                const uint32_t cellFlags = (r == 1 || c == 1) ? (flags & kDrawTile) : 0;
                cell->Draw(context, camera, frame, &cellSize, &centre, opacity, cellFlags);
            }
            // Advances past empty cells too, leaving a gap instead of shifting the rest of the
            // row.
            x += widths[c];
        }
        y += heights[r];
    }
}
