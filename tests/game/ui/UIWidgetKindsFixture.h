#pragma once
// Widget kinds under test: node trees of a template built in memory and
// instanced through the template, a user interface whose two rectangles the
// size codes read, sprites of a fixed size that record their draws and the
// frame sizes they hand out, and the saved state of a widget as bytes.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "engine/render/eCamera.h"
#include "engine/sprite/eSprite.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "tests/game/ui/UIInstanceFixture.h"

#include <cmath>
#include <cstdint>
#include <vector>

// A sprite of a given size that logs its draws and texture references. Its
// frame holds the content in a middle of at least content and minimum
// between two columns and two rows of corner pieces (a 3 x 3 grid's rule),
// or answers a size that is not a number.
class cRecordingSprite : public eSprite
{
public:
    struct DrawCall
    {
        mOCS frame;
        mVec2 size{0.0f, 0.0f};
        bool hasOffset = false;
        mVec2 offset{0.0f, 0.0f};
        float opacity = 0.0f;
        uint32_t flags = 0;
    };

    explicit cRecordingSprite(cBase* owner = nullptr) : eSprite(owner) {}
    void RefTextures(eDrawContext&, bool ref) override { refs.push_back(ref); }
    void Draw(eDrawContext&, const eCamera&, const mOCS& frame, const mVec2* size, const mVec2* offset,
              float opacity, uint32_t flags) override
    {
        DrawCall d;
        d.frame = frame;
        d.size = size ? *size : m_size;
        d.hasOffset = offset != nullptr;
        if (offset)
            d.offset = *offset;
        d.opacity = opacity;
        d.flags = flags;
        draws.push_back(d);
    }
    void GetBorderSize(const mVec2& a, const mVec2& b, bool snap, mVec2* out) const override
    {
        asked.push_back({a, b, snap});
        if (notANumber)
        {
            *out = mVec2(std::nanf(""), std::nanf(""));
            return;
        }
        *out = mVec2(2.0f * corner + std::fmax(a.x, b.x), 2.0f * corner + std::fmax(a.y, b.y));
    }

    struct Ask
    {
        mVec2 content;
        mVec2 minimum;
        bool tiled;
    };
    float corner = 16.0f;
    bool notANumber = false;
    std::vector<DrawCall> draws;
    std::vector<bool> refs;
    mutable std::vector<Ask> asked;
};

class UIWidgetKindsFixture : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        ui = std::make_unique<gcUI>();
        ui->SetRect(eRect{0.0f, 0.0f, 640.0f, 480.0f});
        ui->SetSafeRect(eRect{32.0f, 24.0f, 576.0f, 432.0f});
        t = Make<gcUITemplate>("Kinds");
    }
    void TearDown() override
    {
        for (cRecordingSprite* s : sprites)
            delete s;
        sprites.clear();
        ui.reset();
        UIInstanceFixture::TearDown();
    }

    // A recording sprite of the size, known to the manager (handles resolve).
    cRecordingSprite* Sprite(float w, float h)
    {
        cRecordingSprite* s = cPoolNew<cRecordingSprite>(Pool(), nullptr);
        s->SetGUID(cGUID(0x5B17E, 0x100u + static_cast<uint32_t>(sprites.size())));
        s->m_size = mVec2(w, h);
        s->AddFlags(cObject::kFlagLoaded);
        cManager::Add(s);
        sprites.push_back(s);
        return s;
    }
    // A node of kind T with the sub-handle of index i under parent (the
    // template's root when null).
    template <class T>
    T* Add(int i, gcUIWidget* parent = nullptr)
    {
        T* node = New<T>(t);
        char name[16];
        std::snprintf(name, sizeof name, "W%d", i);
        node->SetName(name);
        node->SetSubHandle(UITemplateBuilder::Sub(i));
        (parent ? parent : t->GetRootWidget())->AddWidget(node);
        return node;
    }
    template <class T>
    static T* As(gcUIWidgetInstance* w)
    {
        return w && w->IsA(T::Type()) ? static_cast<T*>(w) : nullptr;
    }
    // One size pass of the instance with ui as the current user interface
    // (or none), then the state copy.
    void Pass(gcUITemplateInstance* instance, bool withUI = true)
    {
        gcUI* saved = gcUI::s_pCurrent;
        gcUI::s_pCurrent = withUI ? ui.get() : nullptr;
        instance->UpdateSize();
        gcUI::s_pCurrent = saved;
        instance->UpdateState();
    }
    static std::vector<uint8_t> Saved(const gcUIWidgetInstance& w)
    {
        std::vector<uint8_t> bytes(256);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        w.OnWrite(out);
        EXPECT_FALSE(out.HasBufferOverflowed());
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
    static bool Load(gcUIWidgetInstance& w, const std::vector<uint8_t>& bytes)
    {
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        return w.OnRead(in);
    }
    // A camera whose frustum holds the screen of the user interface.
    static void ScreenCamera(eCamera& camera)
    {
        mFrustum frustum;
        frustum.SetOrtho(-100.0f, 100.0f, -320.0f, 320.0f, 240.0f, -240.0f);
        camera.SetFrustum(frustum);
    }
    static constexpr uint32_t kDirty = gcUIWidgetInstance::kFlagDirtySize | gcUIWidgetInstance::kFlagDirtyState;

    std::unique_ptr<gcUI> ui;
    gcUITemplate* t = nullptr;
    std::vector<cRecordingSprite*> sprites;
};
