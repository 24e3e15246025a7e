#pragma once
// A sprite made of a grid of child sprites, drawn as a uniform grid, or as
// a border layout of up to 3 x 3 cells whose corners keep their size while
// the middle row and column stretch.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "engine/sprite/eSprite.h"

#include <cstdint>

class eSpriteGrid : public eSprite
{
    C_REFLECTED_CLASS(eSpriteGrid, eSprite)
public:
    static constexpr int kMaxBorderCells = 3;

    explicit eSpriteGrid(cBase* owner = nullptr) : eSprite(owner) {}
    ~eSpriteGrid() override;

    // Version 1 only; the grid is reset afterwards. Another version, a
    // failed nested sprite block or a block too short for its fields is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // At least one row and one column, and one cell for each (new cells
    // empty).
    void Reset(cMemPool* pool, bool flag) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void RefTextures(eDrawContext& context, bool ref) override;
    // Uniform, or the border layout with kDrawBorder (grids of more than 3
    // rows or columns draw uniformly).
    void Draw(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
              const mVec2* offset, float opacity, uint32_t flags) override;
    void GetBorderSize(const mVec2& a, const mVec2& b, bool snap, mVec2* out) const override;

    // Three column widths and three row heights of the border layout; the
    // middle ones of a 3 x 3 grid stay 0 (they stretch).
    void GetBorderSizes(float* widths, float* heights) const;
    // The cell of row r (0 at the top) and column c, or null.
    eSprite* GetCell(int row, int column) const;

    void DrawHelper(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                    const mVec2* offset, float opacity, uint32_t flags);
    void DrawBorder(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                    const mVec2* offset, float opacity, uint32_t flags);

    uint8_t m_nRows = 0;
    uint8_t m_nColumns = 0;
    cArray<cHandleT<eSprite>> m_cells; // row-major

private:
    bool FitsBorderLayout() const { return m_nRows <= kMaxBorderCells && m_nColumns <= kMaxBorderCells; }
};
