/*
 * Draws formatted text, centred on the screen, with the font built into the console. Initialize
 * loads the font and must succeed before Print draws anything. Print formats the text, sets up its
 * own render state, measures each line and hands it to PrintString, which binds the glyph sheets
 * as needed and passes each character cell to DrawFontChar. Layout is in units of a 640 x 480
 * screen, vertices in sixteenths of a unit.
 */
#include "engine/platform/wii/eROMFont.h"

#include "core/cPlatformMalloc.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"
#include "sdk/gx/GX.h"
#include "sdk/mtx/MTX.h"
#include "sdk/os/OSFont.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

OSFontHeader* eROMFont::s_pFontData = nullptr;
const void* eROMFont::s_pLastSheet = nullptr;
int16_t eROMFont::s_nFontSize = 0;
bool eROMFont::s_bInitialized = false;
char eROMFont::s_text[eROMFont::kTextCapacity] = {};
uint32_t eROMFont::s_nPrintCount = 0;

namespace
{
GXTexObj s_sheetTexObj;

// Print coordinates are 16-bit on the way to the pipe: out-of-range values
// stop at the edge instead of wrapping round to the other side.
int16_t Clamp16(int v)
{
    // In sixteenths the limit lies at about 2047 units from the centre.
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// A position's first component becomes screen x and its third screen y.
mMatrix4 PrintView()
{
    mMatrix4 m;
    m.row[0].Set(1.0f, 0.0f, 0.0f, 0.0f);
    m.row[1].Set(0.0f, 0.0f, 1.0f, 0.0f);
    m.row[2].Set(0.0f, -1.0f, 0.0f, 0.0f);
    m.row[3].Set(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

void BindSheet(const OSFontHeader& font, const void* sheet)
{
    eVideoPlatform::LoadDirectTexture(&s_sheetTexObj, sheet, font.sheetWidth, font.sheetHeight,
                                      static_cast<GXTexFmt>(font.sheetFormat));
    // Glyph coordinates arrive in texels and this matrix brings them to the 0 to 1 range: texel 24
    // of a sheet 512 wide becomes 0.046875.
    const float scale[2][4] = {{1.0f / font.sheetWidth, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f / font.sheetHeight, 0.0f, 0.0f}};
    GXLoadTexMtxImm(scale, GX_TEXMTX0, GX_MTX2x4);
}
} // namespace

uint32_t eROMFont::BufferSize(uint16_t encode)
{
    return encode == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
}

bool eROMFont::Initialize()
{
    if (s_pFontData)
        Uninitialize();
    const uint32_t size = BufferSize(OSGetFontEncode());
    s_pFontData = static_cast<OSFontHeader*>(cPlatformMalloc(size, 32, true));
    if (!s_pFontData)
        return false;
    std::memset(s_pFontData, 0, size);
    // On failure the buffer stays in s_pFontData until the next Initialize or Uninitialize, and
    // s_bInitialized keeps Print from using it.
    if (!OSInitFont(s_pFontData))
        return false;
    // The cell width in sixteenths: a cell 24 wide gives 384.
    s_nFontSize = static_cast<int16_t>(s_pFontData->cellWidth * 16);
    s_bInitialized = true;
    return true;
}

void eROMFont::Uninitialize()
{
    cPlatformFree(s_pFontData, true);
    s_pFontData = nullptr;
    s_pLastSheet = nullptr;
    s_bInitialized = false;
}

void eROMFont::Print(eDrawContext& dc, const char* format, ...)
{
    if (!s_bInitialized)
        return;
    va_list args;
    va_start(args, format);
    // Text beyond the capacity is cut off, and a null format prints as empty text.
    std::vsnprintf(s_text, sizeof s_text, format ? format : "", args);
    va_end(args);
    ++s_nPrintCount;

    // Lines are cut in a copy, so the recorded text stays whole.
    char text[kTextCapacity];
    std::memcpy(text, s_text, sizeof text);
    // BeginPrint overwrites the view matrix in place, so it is kept here and put back after
    // RestoreState.
    const mMatrix4 worldToView = eVideoPlatform::s_rstate.m_worldToView;
    BeginPrint(dc);

    int lines = 1;
    for (const char* c = text; *c; ++c)
        lines += *c == '\n';
    const int cell = s_pFontData->cellWidth;
    // Centres the block of lines: three lines with a cell of 24 start at 36, 12 and -12. A
    // trailing newline counts as one more, empty line.
    int y = lines * cell / 2;
    for (char* line = text;;)
    {
        char* feed = std::strchr(line, '\n');
        if (feed)
            *feed = '\0';
        int width = 0;
        for (const char* c = line; *c;)
        {
            int32_t advance = 0;
            // OSGetFontWidth returns the start of the next character, which may be more than one
            // byte on in a Shift-JIS text.
            c = OSGetFontWidth(c, &advance);
            width += advance;
        }
        PrintString(-width / 2, y, line);
        y -= cell;
        if (!feed)
            break;
        line = feed + 1;
    }

    eVideoPlatform::RestoreState(dc);
    eVideoPlatform::s_rstate.m_worldToView = worldToView;
}

void eROMFont::BeginPrint(eDrawContext& dc)
{
    eVideoPlatform::SaveState();
    eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
    eVideoPlatform::SetZMode(false, false, GX_ALWAYS);
    eVideoPlatform::EnableLighting(false);

    eVideoPlatform::SetDirectTextureStage(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA, true);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, false, GX_PTIDENTITY);
    // The stages above are not the cache's: the restore rebuilds its own.
    eVideoPlatform::s_rstate.m_pTextures[0] = nullptr;
    eVideoPlatform::s_rstate.m_pTextures[1] = nullptr;
    eVideoPlatform::s_rstate.m_pRawTexture = &s_sheetTexObj;

    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatScreen);
    dc.SetViewport(nullptr, false);

    eVideoPlatform::s_rstate.m_worldToView = PrintView();
    Mtx44 projection;
    C_MTXOrtho(projection, -240.0f, 240.0f, -320.0f, 320.0f, 0.0f, 1.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXGetProjectionv(eVideoPlatform::s_rstate.m_projection);
    eVideoPlatform::SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
}

int eROMFont::PrintString(int x, int y, const char* text)
{
    const OSFontHeader& font = *s_pFontData;
    const int x16 = Clamp16(x * 16);
    int y16 = Clamp16(y * 16);
    // Something else may have been bound since the last string, so the first glyph has to bind its
    // sheet again.
    s_pLastSheet = nullptr;
    int advance = 0;
    for (const char* c = text; *c;)
    {
        if (*c == '\n')
        {
            advance = 0;
            // s_nFontSize / cellWidth is 16, so this moves down by the font's leading in
            // sixteenths. Print cuts its lines beforehand; the branch serves text passed in whole.
            y16 = Clamp16(y16 - font.leading * s_nFontSize / font.cellWidth);
            ++c;
            continue;
        }
        void* sheet = nullptr;
        int32_t s = 0;
        int32_t t = 0;
        int32_t width = 0;
        c = OSGetFontTexture(c, &sheet, &s, &t, &width);
        if (sheet != s_pLastSheet)
        {
            s_pLastSheet = sheet;
            BindSheet(font, sheet);
        }
        DrawFontChar(x16 + advance, y16, s, t);
        advance += 16 * width;
    }
    // Back to whole units. After a newline this is the width of the last line alone.
    return (advance + 15) / 16;
}

void eROMFont::DrawFontChar(int x, int y, int s, int t)
{
    const OSFontHeader& font = *s_pFontData;
    const int size = s_nFontSize;
    const int16_t left = Clamp16(x);
    const int16_t right = Clamp16(x + size);
    // Multiplying before dividing keeps the integer result exact: an ascent of 20 with cells 24
    // wide is 20 * 384 / 24 = 320.
    const int16_t low = Clamp16(y - font.ascent * size / font.cellWidth);
    const int16_t high = Clamp16(y + font.descent * size / font.cellWidth);
    const int16_t s0 = Clamp16(s);
    const int16_t s1 = Clamp16(s + font.cellWidth);
    const int16_t t0 = Clamp16(t);
    const int16_t t1 = Clamp16(t + font.cellHeight);
    // Each corner is a position followed by its texture coordinate, and GXBegin was promised
    // exactly four of them.
    GXBegin(GX_QUADS, GX_VTXFMT4, 4);
    GXPosition3s16(left, 0, low);
    GXTexCoord2s16(s0, t1);
    GXPosition3s16(right, 0, low);
    GXTexCoord2s16(s1, t1);
    GXPosition3s16(right, 0, high);
    GXTexCoord2s16(s1, t0);
    GXPosition3s16(left, 0, high);
    GXTexCoord2s16(s0, t0);
    GXEnd();
}
