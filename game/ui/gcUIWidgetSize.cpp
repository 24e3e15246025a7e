// What the sized widget kinds (groups and the kinds built on them, sprites)
// share: their size codes, their size setter and their saved size.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIWidgetInstance.h"

namespace
{
// One component of a stored size resolved against its sources; held is
// what the widget holds now.
float ResolveCode(float code, int axis, float held, const gcUIWidgetInstance* parent, const mVec2* own)
{
    const gcUI* ui = gcUI::s_pCurrent;
    // Codes are compared exactly. The values -1 to -4 pick a source, and a source that is absent
    // gives 0 rather than the held size; any other code, such as 120, is not taken as a size and
    // leaves held as it is.
    if (code == -1.0f)
    {
        if (!ui)
            return 0.0f;
        return axis == 0 ? ui->GetSafeRect().w : ui->GetSafeRect().h;
    }
    if (code == -2.0f)
    {
        if (!ui)
            return 0.0f;
        return axis == 0 ? ui->GetRect().w : ui->GetRect().h;
    }
    if (code == -3.0f)
    {
        if (!parent)
            return 0.0f;
        const mVec2 size = parent->GetLocalSize();
        return axis == 0 ? size.x : size.y;
    }
    if (code == -4.0f)
    {
        if (!own)
            return 0.0f;
        return axis == 0 ? own->x : own->y;
    }
    return held;
}
} // namespace

// Each axis is resolved alone, and one that SetPinnedSize has flagged is left untouched. With no
// flags, codes (-3, 50), a size of (10, 20) and a parent of (300, 200), the result is (300, 20).
void gcUIWidgetInstance::ResolveSizeCodes(const mVec2& codes, mVec2& size, const mVec2* own) const
{
    const gcUIWidgetInstance* parent = GetParent();
    if (!(m_nFlags & kFlagWidthSet))
        size.x = ResolveCode(codes.x, 0, size.x, parent, own);
    if (!(m_nFlags & kFlagHeightSet))
        size.y = ResolveCode(codes.y, 1, size.y, parent, own);
}

bool gcUIWidgetInstance::SetPinnedSize(mVec2& size, const mVec2& to)
{
    if (size.x == to.x && size.y == to.y)
        return false;
    // Just the component that differs is pinned: going from (100, 50) to (100, 80) flags the
    // height, and the width still follows its code. Both tests need the old size, so the
    // assignment comes after them.
    if (size.x != to.x)
        m_nFlags |= kFlagWidthSet;
    if (size.y != to.y)
        m_nFlags |= kFlagHeightSet;
    size = to;
    SetDirtySize();
    return true;
}

void gcUIWidgetInstance::WriteRawSize(cOutStream& out, const mVec2& size)
{
    // Saved as eight bytes, x then y, big-endian whatever the host's byte order. ReadRawSize
    // relies on the same order.
    uint8_t bytes[8];
    cStoreBEFloat(bytes, size.x);
    cStoreBEFloat(bytes + 4, size.y);
    out.WriteRaw(8, bytes);
}

void gcUIWidgetInstance::ReadRawSize(cInStream& in, mVec2& size)
{
    // Zeroed first, so bytes that a short read does not fill count as zero and not as stack
    // garbage.
    uint8_t bytes[8] = {};
    in.ReadRaw(8, bytes);
    size = mVec2(cLoadBEFloat(bytes), cLoadBEFloat(bytes + 4));
}

mBox gcUIWidgetInstance::CentredRect(const mVec2& size)
{
    mBox box;
    // Flat in y and centred on the origin, the same corners that BeginDrawMask builds for a plain
    // widget.
    box.Set(mVec3(-0.5f * size.x, 0.0f, -0.5f * size.y), mVec3(0.5f * size.x, 0.0f, 0.5f * size.y));
    return box;
}
