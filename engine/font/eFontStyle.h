#pragma once
// What the user interface names to draw text with ("FontStyles"/"fst"): a
// list of fonts with one scale each, five text colours and the drop-shadow
// settings.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/font/eFont.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eFontStyle : public cObject
{
    C_REFLECTED_CLASS(eFontStyle, cObject)
public:
    enum eFontColor : int32_t
    {
        kWhite = 0,
        kGrey = 1,
        kYellow = 2,
        kCyan = 3,
        kBlack = 4,
        kNumColors = 5,
    };
    static constexpr uint32_t kFlagDropShadow = 0x1;

    explicit eFontStyle(cBase* owner = nullptr);
    ~eFontStyle() override;

    // Version 1 only. Colours past the fifth are read and dropped. Another
    // version, or a block too short for its fields, is skipped and the read
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // One scale per font (new ones 0), then every scale of 0 or less
    // becomes 1.
    void Reset(cMemPool* pool, bool flag) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    uint32_t m_nStyleFlags = 0;
    cArray<cHandleT<eFont>> m_fonts;
    cArray<float> m_scales;
    eColor m_colors[kNumColors];
    float m_fShadowOffset = 2.0f;
};
