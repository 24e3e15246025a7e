// Any bytes as an object file holding one block (version 1) around a
// widget node read by its stored type id: the group, sprite, border,
// scroll box, list box (with each kind of data source), button, check box,
// radar, marquee and edit box kinds and whatever widget kind the type table
// knows. Whatever the bytes, the reader stays inside the file. A node that was made is
// copied into a fresh node of its kind, its references visited, and an
// instance of it (with the instances of its children) is reset, sized with a
// current user interface, copied to the draw side, drawn, saved and read
// back to the same bytes.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "fuzz/support/FuzzScriptFile.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIBorder.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIButton.h"
#include "game/ui/gcUICheckBox.h"
#include "game/ui/gcUIRadar.h"
#include "game/ui/gcUIEditBox.h"
#include "game/ui/gcUIMarquee.h"
#include "game/ui/gcUIScrollBox.h"
#include "game/ui/gcUISprite.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcUIWidgetInstance.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

struct World
{
    explicit World(cMemPool*) {}
};

void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

std::vector<uint8_t> Save(const gcUIWidgetInstance& w)
{
    std::vector<uint8_t> bytes(256 * 1024);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    w.OnWrite(out);
    if (out.HasBufferOverflowed())
        std::abort();
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

void Instance(gcUIWidget& node, cMemPool* pool)
{
    const cType* kind = node.GetInstanceType();
    cBase* made = kind ? kind->New(pool, nullptr) : nullptr;
    if (!made)
        return;
    if (!made->IsA(gcUIWidgetInstance::Type()))
        std::abort();
    auto* w = static_cast<gcUIWidgetInstance*>(made);
    w->SetNode(&node);
    w->Reset(pool, true);
    w->Reset(pool, false);
    gcUI ui;
    ui.SetRect(eRect{0.0f, 0.0f, 640.0f, 480.0f});
    ui.SetSafeRect(eRect{32.0f, 24.0f, 576.0f, 432.0f});
    gcUI* current = gcUI::s_pCurrent;
    gcUI::s_pCurrent = &ui;
    w->UpdateSize(true);
    gcUI::s_pCurrent = current;
    w->SetDirtyState();
    w->UpdateState();
    eCamera camera;
    eDrawContext dc;
    w->OnRefTextures(dc, true);
    w->OnDraw(dc, camera, mOCS::Identity(), 1.0f);
    w->OnRefTextures(dc, false);
    const std::vector<uint8_t> saved = Save(*w);
    cInStream in(saved.data(), static_cast<int>(saved.size()));
    if (!w->OnRead(in) || Save(*w) != saved)
        std::abort();
    delete w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The kinds this target is about stay linked and registered.
    static const cType* const kinds[] = {gcUIGroup::Type(), gcUISprite::Type(), gcUIBorder::Type(),
                                         gcUIScrollBox::Type(), gcUIListBox::Type(), gcUIButton::Type(),
                                         gcUICheckBox::Type(), gcUIRadar::Type(), gcUIMarquee::Type(),
                                         gcUIEditBox::Type()};
    (void)kinds;
    return FuzzReadScriptFile<World>(data, size, "fuzz widgets", [&](cFile& file, cMemPool* pool, World&) {
        gcUIWidget* node = nullptr;
        {
            gcUIWidget::gcTreeRead tree;
            cReadBlock block(file, 1, true);
            if (!block.IsValid() || block.GetVersion() != 1)
            {
                block.Skip();
                return;
            }
            block.ReadBase(pool, nullptr, node);
        }
        if (!node)
            return;
        if (cBase* copy = node->GetType()->New(pool, nullptr))
        {
            copy->AssignCopy(node);
            delete copy;
        }
        int visits = 0;
        node->VisitReferences(0, nullptr, &CountVisit, &visits, 0);
        if (visits < 1)
            std::abort();
        Instance(*node, pool);
        delete node;
    });
}
