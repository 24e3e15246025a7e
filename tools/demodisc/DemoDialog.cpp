/*
 * Builds the files of a list dialog, from its font and materials to its sprites, strings and
 * template, and the controller script that drives it. DemoDialogFiles gathers the objects, each
 * under a path made from its GUID. They refer to one another by type and GUID, so a reference and
 * the file it means must use the same constant. One glyph table feeds both the font's metrics and
 * the page's image, which have to lay it out alike. The template leaves the list's source without
 * slots; a handler stored on the list sets the count when the list is shown.
 */
#include "tools/demodisc/DemoDialog.h"

#include "core/cLanguage.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontStyle.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eTexture.h"
#include "engine/material/eTextureMap.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUITemplate.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoPause.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/StateMachineFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <cstdio>

namespace
{
using W = ObjectFileWriter;
using ReferenceFiles::Explicit;

// The message a dialog receives when it is shown.
constexpr uint32_t kDialogShown = 22;
// The interface of the viewport a camera reference finds, and the camera
// reference's kind for viewport 0.
constexpr int32_t kViewportLayer = 3;
constexpr int32_t kViewport0Camera = 1;
// The list op that sets the source's item count.
constexpr int32_t kListSetCount = 4;
// Widget flags: shown and enabled (every widget), and focusable.
constexpr uint32_t kShownEnabled = 0x3;
constexpr uint32_t kFocusable = 0x4;
// The list box moves its selection with the direction pad.
constexpr uint32_t kListNavigable = 0x1;
// A text block centred in its box.
constexpr uint8_t kTextCentred = 5;
// Each grid piece's size: the frame's corners and edges are this thick.
constexpr float kFramePiece = 6.0f;

// The glyphs of the texts, 5 dots wide and 9 high (the last two below the
// base line), '#' a dot.
struct GlyphDots
{
    char16_t code;
    const char* rows[9];
};
// Nineteen glyphs, enough for the letters of kDemoStrings; a string with a new letter needs a
// glyph here. A glyph's place in this table is also its place on the page, 12 texels a step, so at
// most 21 fit in 256 texels (the 21st ends at 250, a 22nd would end at 262). Each glyph needs nine
// rows of five characters, since the drawing loop reads that many whatever is there.
constexpr GlyphDots kGlyphs[] = {
    {u'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
    {u'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", ".....", "....."}},
    {u'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.", ".....", "....."}},
    {u'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###.", ".....", "....."}},
    {u'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {u'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#....", ".....", "....."}},
    {u'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", ".....", "....."}},
    {u'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {u'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
    {u'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {u'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {u'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {u'm', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", ".....", "....."}},
    {u'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {u'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {u'p', {".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {u's', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}},
    {u't', {".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##.", ".....", "....."}},
    {u'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....."}},
};
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 9;

// The form of reference the font and sprite writers take. Loaded below gives the material writers
// the same thing with the GUID split into its two halves.
Explicit Named(const cType* type, const cGUID& guid)
{
    return {type->GetTypeId(), guid, true};
}

AnimationFiles::Reference Loaded(const cType* type, const cGUID& guid)
{
    return {type->GetTypeId(), guid.m_high, guid.m_low, true};
}

// Blended over what is drawn, on both sides, neither tested against depth
// nor writing it.
constexpr StoredRenderState kOverlayState{eMaterialRenderState::kBlendAlpha,
                                          eMaterialRenderState::kCullNone,
                                          eMaterialRenderState::kDepthOff,
                                          (1u << eMaterialRenderState::kGroupDepth) |
                                              (1u << eMaterialRenderState::kGroupBlend) |
                                              (1u << eMaterialRenderState::kGroupCull),
                                          1,
                                          eMaterialRenderState::kFlagNoDepthWrite,
                                          64};

void FontMaterialBlock(W& w)
{
    // The page texture is also the material's texture property, from which
    // the font learns the page's size.
    const AnimationFiles::Reference page = Loaded(eTextureMap::Type(), kDemoFontTexture);
    DemoConsoleMaterial(w, "Font", kDemoMaterialTemplate, &kOverlayState, page, 0xFFFFFFFFu, 0, [page](W& p) {
        p.U32(1);
        WriteProperty(p, eMaterialPropertyTexture::Type()->GetTypeId(), 1, 0,
                      [page](W& v) { WriteMaterialReference(v, page); });
    });
}

// Unlike the font's material it passes an empty page reference. Apart from the name, the colour is
// what sets it apart from the middle's material below.
void FrameMaterialBlock(W& w)
{
    DemoConsoleMaterial(w, "Frame", kDemoMaterialTemplate, &kOverlayState, {}, kDemoFrameColor, 0);
}

void PanelMaterialBlock(W& w)
{
    DemoConsoleMaterial(w, "Panel", kDemoMaterialTemplate, &kOverlayState, {}, kDemoPanelColor, 0);
}

// The alpha of an RGBA image as 8-bit intensities, in the tiles of 8 x 4
// texels the pipe reads.
void AppendTiledAlphaI8(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    // Tiles go left to right, then down, and the texels inside a tile row by row, so a tile is 32
    // consecutive bytes: texel (9, 1) lies in the second tile and becomes byte 32 + 8 + 1 = 41.
    // Where the image ends inside a tile, zeros fill it up, so that the next tile still starts on
    // a multiple of 32.
    for (uint32_t ty = 0; ty < height; ty += 4)
        for (uint32_t tx = 0; tx < width; tx += 8)
            for (uint32_t y = ty; y < ty + 4; ++y)
                for (uint32_t x = tx; x < tx + 8; ++x)
                    out.push_back(x < width && y < height ? rgba[(size_t(y) * width + x) * 4 + 3] : 0);
}

void FontTextureBlock(W& w)
{
    // An alpha mask: the glyphs' coverage, the colour being the text's own
    // (a colour texture is drawn at half intensity).
    StoredTextureMap map;
    map.texture.name = "Font";
    map.texture.filter = eTexture::kFilterNearest;
    map.texture.width = static_cast<uint16_t>(kDemoFontTexels[0]);
    map.texture.height = static_cast<uint16_t>(kDemoFontTexels[1]);
    map.kind = eTextureMap::kStorageAlphaMask;
    map.mipMapped = false;
    // The texture, the image and the tiling all take their size from kDemoFontTexels, as
    // DemoFontImage does, so the four agree when the page changes size.
    map.image.width = kDemoFontTexels[0];
    map.image.height = kDemoFontTexels[1];
    map.image.mipCount = 1;
    AppendTiledAlphaI8(DemoFontImage(), kDemoFontTexels[0], kDemoFontTexels[1], map.image.data);
    // Taken after the tiles are appended: 256 x 32 texels of one byte each make 8192.
    map.image.byteSize = static_cast<int32_t>(map.image.data.size());
    WriteTextureMapBlock(w, map);
}

FontFiles::SpriteSimple Piece(const char* name, const cGUID& material)
{
    FontFiles::SpriteSimple s;
    s.sprite.name = name;
    s.sprite.size[0] = s.sprite.size[1] = kFramePiece;
    s.material = Named(eMaterial::Type(), material);
    return s;
}

UIFiles::Ref Ref(uint32_t typeId, const cGUID& guid)
{
    return {typeId, guid, true};
}

// Sets the height alone and leaves x at the node's default. The height is relative to the widget
// that will hold the box, so the title's counts from the panel's centre and a row's from the
// list's.
UIFiles::Node TextBox(const char* name, uint32_t subHandle, uint32_t flags, float z, int entry)
{
    UIFiles::Node n;
    n.typeId = UIFiles::kTextBoxTypeId;
    n.name = name;
    n.subHandle = subHandle;
    n.flags = flags;
    n.position[2] = z;
    n.textBox = DemoText(entry);
    return n;
}

// Finds the list by its dialog's template and its sub-handle there, so both must stay the ones
// under which DemoListDialog is stored and built.
void ListWidget(W& w)
{
    ReferenceFiles::UIWidget widget;
    widget.source = 7; // the named widget of the dialog's template
    widget.widgetTemplate = {UIFiles::kDialogTypeId, kDemoListDialog, false};
    widget.widget = kDemoListWidget;
    ReferenceFiles::UIWidgetBlock(w, widget);
}

// Pairs one message, the dialog system's "shown", with an event of one action. The event's count
// must equal the number of actions its function writes, so a second action means raising it.
void ListCountHandler(W& w)
{
    ScriptWriter::Event event;
    event.version = 2;
    event.count = 1;
    event.actions = DemoListCountAction;
    ActionWriter::MessageHandler(
        w,
        [](W& m) {
            m.StoredHandle(0, UIFiles::kEnumerationTypeId, StateMachineFiles::kSystemMessages.m_high,
                           StateMachineFiles::kSystemMessages.m_low, 0, "", false);
            m.U32(StateMachineFiles::SystemMessage(kDialogShown));
        },
        0, nullptr, &event);
}
} // namespace

FontFiles::Font DemoFont()
{
    FontFiles::Font f;
    f.name = "Demo";
    f.pages = {Named(eMaterial::Type(), kDemoFontMaterial)};
    f.reservedSize = 16.0f;
    // Nine rows of two texels make 18, and two more keep the lines apart: 20.
    f.lineHeight = static_cast<float>(kGlyphRows * kDemoGlyphDot + 2);
    f.reservedValue = 0;
    f.baselineOffset = 0.0f;
    f.replacement = u'#';
    f.password = u'*';
    // Walks the page in table order, in step with left in DemoFontImage: A is at 0, B at 12 and u,
    // the last, at 216. If one of the two walks changed alone, characters would show parts of
    // their neighbours.
    uint16_t x = 0;
    for (const GlyphDots& dots : kGlyphs)
    {
        FontFiles::Glyph g;
        g.code = static_cast<uint16_t>(dots.code);
        g.texX = x;
        g.texY = 0;
        // Each glyph takes the full cell of 10 x 18 texels, the two rows below the base line
        // included, so that the same yOffset keeps the base lines level. The advance of 12 then
        // leaves two clear texels between glyphs, on the page as in the text.
        g.width = static_cast<uint8_t>(kGlyphColumns * kDemoGlyphDot);
        g.height = static_cast<uint8_t>(kGlyphRows * kDemoGlyphDot);
        g.yOffset = 0;
        g.leftKern = 0;
        g.advance = static_cast<uint8_t>(kDemoGlyphAdvance);
        g.rightKern = 0;
        f.glyphs.push_back(g);
        x = static_cast<uint16_t>(x + kDemoGlyphAdvance);
    }
    return f;
}

std::vector<uint8_t> DemoFontImage()
{
    const uint32_t width = kDemoFontTexels[0];
    // The vector starts zeroed, so a texel is transparent until a dot sets its alpha.
    std::vector<uint8_t> rgba(size_t(width) * kDemoFontTexels[1] * 4);
    // White everywhere, so that filtering never darkens an edge; only the
    // dots are opaque.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 0xFF;
    int left = 0;
    for (const GlyphDots& dots : kGlyphs)
    {
        for (int row = 0; row < kGlyphRows; ++row)
            for (int column = 0; column < kGlyphColumns; ++column)
            {
                if (dots.rows[row][column] != '#')
                    continue;
                // A dot becomes a square of 2 x 2 texels. For B, with left at 12, the dot in row
                // 0, column 0 covers x 12 to 13 and y 0 to 1, and its first alpha byte is (0 * 256
                // + 12) * 4 + 3 = 51.
                for (int dy = 0; dy < kDemoGlyphDot; ++dy)
                    for (int dx = 0; dx < kDemoGlyphDot; ++dx)
                    {
                        const size_t x = size_t(left + column * kDemoGlyphDot + dx);
                        const size_t y = size_t(row * kDemoGlyphDot + dy);
                        rgba[(y * width + x) * 4 + 3] = 0xFF;
                    }
            }
        left += kDemoGlyphAdvance;
    }
    return rgba;
}

std::string DemoLocalizedPath(const cType* type, const cGUID& guid, int language)
{
    const std::string path = DiscPath(type, guid);
    const size_t slash = path.rfind('/');
    // The slash is kept on both sides of the language: "a/b.stb" with the short name "en" gives
    // "a/en/b.stb". The path must contain a slash, since substr throws when it is given npos as
    // its start.
    return path.substr(0, slash + 1) + cLanguage::GetLanguageShortName(language) + path.substr(slash);
}

FontFiles::FontStyle DemoFontStyle()
{
    FontFiles::FontStyle s;
    s.name = "Demo";
    s.flags = 0;
    s.fonts = {Named(eFont::Type(), kDemoFont)};
    s.scales = {1.0f};
    // The colours are known by position, the fourth being the focused one that marks the selected
    // row, so their order in kDemoFontColors matters.
    s.colors.assign(std::begin(kDemoFontColors), std::end(kDemoFontColors));
    s.shadowOffset = 0.0f;
    return s;
}

UIFiles::TextBox DemoText(int entry)
{
    UIFiles::TextBox t;
    t.origin = kTextCentred;
    t.fontStyle = Ref(UIFiles::kFontStyleTypeId, kDemoFontStyle);
    t.table = Ref(UIFiles::kStringTableTypeId, kDemoStringTable);
    // Entry 0 is the title and 1 to 4 are the items. The caller must keep entry between 0 and
    // kDemoNumStrings - 1, as a negative one would turn into a huge unsigned number.
    t.subHandle = StringFiles::EntrySubHandle(static_cast<uint32_t>(entry));
    t.localSize[0] = kDemoTextBoxSize[0];
    t.localSize[1] = kDemoTextBoxSize[1];
    return t;
}

FontFiles::SpriteGrid DemoFrameGrid()
{
    FontFiles::SpriteGrid g;
    g.sprite.name = "Frame";
    g.sprite.size[0] = g.sprite.size[1] = 3 * kFramePiece;
    const Explicit frame = Named(eSpriteSimple::Type(), kDemoFrameSprite);
    // Nine cells, three a side, start as the frame's piece; the middle one, at row 1 and column 1,
    // is index 1 * 3 + 1 = 4 and is then replaced.
    g.cells.assign(9, frame);
    g.cells[4] = Named(eSpriteSimple::Type(), kDemoPanelSprite); // the middle
    return g;
}

void DemoListCountAction(W& w)
{
    // The source gives the list only its number of items; the words come from the rows' own text
    // boxes. The count is stored as a number node, which takes a float, hence the cast.
    ActionWriter::UIListBoxOp op;
    op.widget = ListWidget;
    op.a = [](W& v) { ValueWriter::NumberNode(v, static_cast<float>(kDemoListItems)); };
    op.op = kListSetCount;
    ActionWriter::UIListBoxOpNode(w, op);
}

void DemoOpenListDialogAction(W& w)
{
    ActionWriter::UIShowDialog s;
    // This selector finds the interface through a camera reference, so the two belong together:
    // another selector would not go with the camera set below.
    s.selector = kViewportLayer;
    s.camera = [](W& c) { ReferenceFiles::CameraBlock(c, kViewport0Camera, {}); };
    s.dialogTemplate = [](W& o) {
        ReferenceFiles::Common c;
        c.object = {UIFiles::kDialogTypeId, kDemoListDialog, true};
        ReferenceFiles::CommonBlock(o, c);
    };
    s.parent = [](W& o) { ReferenceFiles::UIInstanceBlock(o, {}); };
    ActionWriter::UIShowDialogNode(w, s);
}

UIFiles::Dialog DemoListDialog()
{
    UIFiles::Node title = TextBox("Title", kDemoTitleWidget, kShownEnabled, kDemoTitleZ, 0);
    UIFiles::Node list;
    list.typeId = UIFiles::kListBoxTypeId;
    list.name = "List";
    list.subHandle = kDemoListWidget;
    list.flags = kShownEnabled | kFocusable;
    list.position[2] = kDemoListZ;
    list.size[0] = kDemoTextBoxSize[0];
    // Four rows at the distance between the first two: 4 * (36 - 12) = 96. This relies on even
    // spacing. The top row's box reaches 36 + 11 = 47, just inside the list's half height of 48.
    list.size[1] = kDemoListItems * (kDemoRowZ[0] - kDemoRowZ[1]);
    UIFiles::ListBox box;
    box.flags = kListNavigable;
    box.source.typeId = UIFiles::kGenericSubscriberTypeId;
    box.source.slots = 0;
    list.listBox = box;
    list.handlers.written = 1;
    list.handlers.elements = ListCountHandler;
    // Another item takes more than a larger kDemoListItems: a name here, a sub-handle, a height, a
    // string and a higher widget count. Row i shows entry 1 + i because the title has entry 0, so
    // Row0 reads "Alpha".
    static constexpr const char* kRowNames[kDemoListItems] = {"Row0", "Row1", "Row2", "Row3"};
    for (int i = 0; i < kDemoListItems; ++i)
        list.children.push_back(
            TextBox(kRowNames[i], kDemoRowWidgets[i], kShownEnabled | kFocusable, kDemoRowZ[i], 1 + i));

    UIFiles::Node panel;
    panel.typeId = UIFiles::kBorderTypeId;
    panel.name = "Panel";
    panel.subHandle = kDemoPanelWidget;
    // The centre comes out at (240, 146), so the panel spans x 184 to 296 and z 76 to 216, which
    // leaves the margin of 24 to the screen's right and upper edges.
    panel.position[0] = kDemoPanelX;
    panel.position[2] = kDemoPanelZ;
    panel.size[0] = kDemoPanelSize[0];
    panel.size[1] = kDemoPanelSize[1];
    UIFiles::Border border;
    border.sprite = Ref(eSpriteGrid::Type()->GetTypeId(), kDemoFrameGrid);
    panel.border = border;
    // This copies the title and the list, so they must be finished by now, rows and handler
    // included. The same goes for the panel when the root takes it below.
    panel.children = {title, list};

    UIFiles::Dialog d;
    d.body.name = "List";
    // The root counts too: with the panel, the title, the list and its four rows that makes eight,
    // one more than the sub-handles in the header.
    d.body.widgetCount = kDemoListDialogWidgets;
    d.body.root.name = "Main";
    d.body.root.size[0] = 640.0f;
    d.body.root.size[1] = 480.0f;
    d.body.root.children = {panel};
    d.flags = 0; // not modal: the map runs on beneath it
    d.initialFocus = kDemoListWidget;
    return d;
}

std::vector<DemoFile> DemoDialogFiles()
{
    std::vector<DemoFile> files;
    // The block's type is left open so that functions and lambdas both fit. The path and the
    // file's contents take their type and GUID from the same arguments and so cannot disagree.
    const auto add = [&files](const cType* type, const cGUID& guid, auto block) {
        files.push_back({DiscPath(type, guid), ObjectFile(guid.m_high, guid.m_low, type->GetTypeId(), block)});
    };
    add(eFont::Type(), kDemoFont, [](W& w) { FontFiles::FontBlock(w, DemoFont()); });
    add(eFontStyle::Type(), kDemoFontStyle, [](W& w) { FontFiles::FontStyleBlock(w, DemoFontStyle()); });
    add(eMaterial::Type(), kDemoFontMaterial, FontMaterialBlock);
    add(eTextureMap::Type(), kDemoFontTexture, FontTextureBlock);
    add(eMaterial::Type(), kDemoFrameMaterial, FrameMaterialBlock);
    add(eMaterial::Type(), kDemoPanelMaterial, PanelMaterialBlock);
    add(eSpriteSimple::Type(), kDemoFrameSprite,
        [](W& w) { FontFiles::SpriteSimpleBlock(w, Piece("FramePiece", kDemoFrameMaterial)); });
    add(eSpriteSimple::Type(), kDemoPanelSprite,
        [](W& w) { FontFiles::SpriteSimpleBlock(w, Piece("PanelPiece", kDemoPanelMaterial)); });
    add(eSpriteGrid::Type(), kDemoFrameGrid, [](W& w) { FontFiles::SpriteGridBlock(w, DemoFrameGrid()); });
    // The table is localized: it is read from its language's folder, the
    // same strings for every language.
    const std::vector<uint8_t> table =
        ObjectFile(kDemoStringTable.m_high, kDemoStringTable.m_low, gcStringTable::Type()->GetTypeId(), [](W& w) {
            std::vector<std::u16string> texts(std::begin(kDemoStrings), std::end(kDemoStrings));
            StringFiles::TableBlock(w, StringFiles::TableOf(texts));
        });
    // The bytes are built once and copied for each language; the GUID inside stays the same and
    // only the folder differs.
    for (int language = 0; language < cLanguage::kNumLanguages; ++language)
        files.push_back({DemoLocalizedPath(gcStringTable::Type(), kDemoStringTable, language), table});
    // DialogFile returns a whole file, not a block, so this one goes in without the helper.
    files.push_back({DiscPath(gcUITemplate::Type(), kDemoListDialog),
                     UIFiles::DialogFile(kDemoListDialog, DemoListDialog())});
    return files;
}

std::string DialogInputScript()
{
    // The script's times run from the start of the program, so the map's start is added to the
    // press. The frame count runs from the map's first frame instead: (1000 + 1000) * 30 / 1000 =
    // 60, with the press about halfway.
    const unsigned down = kDemoPauseMapStartMs + kDemoDialogDownMs;
    // The text fits with room to spare, but snprintf cuts off what exceeds the buffer, so a much
    // longer script needs a larger one.
    char text[512];
    std::snprintf(text, sizeof text,
                  "# frames %u\n"
                  "# The demo's list dialog: a remote, A past the health-and-safety screen;\n"
                  "# then on the map down moves the list's selection from Alpha to Beta.\n"
                  "0 0 connect remote\n"
                  "2500 0 press a\n"
                  "2600 0 release a\n"
                  "%u 0 press down\n%u 0 release down\n",
                  DemoDialogFrames(), down, down + 100);
    return text;
}
