/*
 * Runs one numbered console or application operation. Evaluate first gets two integers from
 * GetOperands, which takes them from values or from the start of texts through TextNumber, then
 * either finishes the operation itself or passes on to EvaluateCommon. Some shared operations
 * ignore those integers and evaluate value A again as a float. Convert renumbers the old
 * resolution operations when a block is read, so Evaluate needs to know only the current numbers.
 */
#include "game/action/gcDoConsoleOp.h"

#include "core/cBuildInfo.h"
#include "core/cLanguage.h"
#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eUser.h"
#include "engine/platform/wii/eVideo.h"
#include "game/camera/gcCamera.h"
#include "game/value/gcValNumber.h"
#include "sdk/vi/VI.h"
#include "sdk/wpad/WPAD.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

C_REFLECTED_TYPE(gcDoConsoleOp, "ConsoleOp", 0x1DF, &gcDoConsoleOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoConsoleOp::s_members[] = {
    gcNodeField<&gcDoConsoleOp::m_nOperation>(),
    gcNodeField<&gcDoConsoleOp::m_valueA>(2),
    gcNodeField<&gcDoConsoleOp::m_nTextOperands>(5),
    gcNodeField<&gcDoConsoleOp::m_valueB>(5),
    gcNodeField<&gcDoConsoleOp::m_textA>(5),
    gcNodeField<&gcDoConsoleOp::m_textB>(5),
    gcNodeField<&gcDoConsoleOp::m_valueC>(7),
};
constinit const gcNodeDescription gcDoConsoleOp::s_frame = gcNodeDescribe(
    gcNodeVersions(1, 7), s_members, nullptr, &gcDoConsoleOp::EndsAfterMembers, &gcDoConsoleOp::Convert);
GC_NODE_FRAME_DEFINE(gcDoConsoleOp, gcAction)

namespace
{
constexpr int kRemoteChannels = 4;

// The resolutions of the operations older blocks stored.
struct OldResolution
{
    int32_t operation;
    float width;
    float height;
};
constexpr OldResolution kOldResolutions[] = {
    {11, 640.0f, 480.0f},
    {12, 800.0f, 600.0f},
    {13, 1024.0f, 1024.0f},
    {16, 1280.0f, 1024.0f},
};
} // namespace

gcDoConsoleOp::gcDoConsoleOp(cBase* owner)
    : gcAction(owner), m_valueA(this), m_valueB(this), m_textA(this), m_textB(this), m_valueC(this)
{
}

bool gcDoConsoleOp::EndsAfterMembers(uint32_t version)
{
    return version == 3;
}

void gcDoConsoleOp::Convert(cBase& node, uint32_t version)
{
    // The version test matters because numbers were reused: 12 in an older block is 800 by 600,
    // while here it is kOpQuickStarted.
    if (version >= 6)
        return;
    auto& op = static_cast<gcDoConsoleOp&>(node);
    for (const OldResolution& old : kOldResolutions)
    {
        if (op.m_nOperation != old.operation)
            continue;
        // The new values come from the pool that holds the node and take the node as owner.
        // Operation 13, for example, becomes 11 with 1024.0 in both values.
        cMemPool* pool = gcNodeFrame::PoolOf(&node);
        op.m_nOperation = kOpResolution;
        op.m_valueA.SetValue(cPoolNew<gcValNumber>(pool, &node, old.width));
        op.m_valueB.SetValue(cPoolNew<gcValNumber>(pool, &node, old.height));
        return;
    }
}

int32_t gcDoConsoleOp::TextNumber(const gcStringValue* text)
{
    char16_t wide[kTextCapacity];
    // Keeps the buffer a valid empty string should Get write nothing; the terminator put in after
    // the call bounds a text that fills it.
    wide[0] = u'\0';
    text->Get(wide, kTextCapacity);
    wide[kTextCapacity - 1] = u'\0';
    char narrow[kNumberCharacters + 1];
    cStrCopy(narrow, wide, kNumberCharacters + 1);
    // Decimal with leading white space and a sign, as atol reads it; a
    // number beyond 32 bits saturates.
    const long n = std::strtol(narrow, nullptr, 10);
    // strtol itself saturates at the range of long, so this clamp counts where long is 64 bits:
    // "3000000000" then gives 2147483647.
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

void gcDoConsoleOp::GetOperands(int32_t& a, int32_t& b) const
{
    a = 0;
    b = 0;
    if (m_nTextOperands == 0)
    {
        a = cFloatToInt(m_valueA.Evaluate());
        b = cFloatToInt(m_valueB.Evaluate());
        return;
    }
    const gcStringValue* textA = m_textA.Get();
    if (!textA)
        return;
    a = TextNumber(textA);
    if (m_nOperation == kOpTextOperands)
    {
        const gcStringValue* textB = m_textB.Get();
        b = textB ? TextNumber(textB) : 0;
    }
    else
    {
        b = cFloatToInt(m_valueB.Evaluate());
    }
}

float gcDoConsoleOp::Evaluate() const
{
    int32_t a = 0;
    int32_t b = 0;
    // The operands are worked out whatever the operation, so their values or texts are evaluated
    // even for a quit.
    GetOperands(a, b);
    switch (m_nOperation)
    {
    // The return matters: EvaluateCommon answers this same number, and the data manager's, with
    // cQuitApp.
    case kOpSystemMenu:
        cForceSysMenu();
        return 1.0f;
    case kOpScreenDimming:
        VIEnableDimming(a != 0);
        return 1.0f;
    case kOpDataMenu:
        cForceDataMenu();
        return 1.0f;
    case kOpDisconnectRemote:
        // A channel that names no remote disconnects nothing.
        if (a >= 0 && a < kRemoteChannels)
            WPADDisconnect(a);
        break;
    case kOpHomeButton:
        eHomeButton::EnableHomeButton(a != 0, true);
        break;
    default:
        break;
    }
    EvaluateCommon(a, b);
    return 1.0f;
}

void gcDoConsoleOp::EvaluateCommon(long a, long) const
{
    switch (m_nOperation)
    {
    case kOpSystemMenu:
    case kOpQuit:
    case kOpDataMenu:
        cQuitApp();
        break;
    case kOpVideoMode2:
        eVideo::SetVideoMode(static_cast<eVideo::eVideoMode>(2));
        break;
    case kOpDefaultVideoMode:
        eVideo::SetDefaultVideoMode();
        break;
    case kOpVideoMode0:
        eVideo::SetVideoMode(static_cast<eVideo::eVideoMode>(0));
        break;
    case kOpVideoMode1:
        eVideo::SetVideoMode(static_cast<eVideo::eVideoMode>(1));
        break;
    case kOpQuickStarted:
        cSetAppQuickStarted(true);
        break;
    case kOpGamma:
        // Read again as a float, since the integer operand would turn 1.5 into 1; text operands
        // have no say here.
        eVideo::SetGamma(m_valueA.Evaluate());
        break;
    case kOpCameraPauseMode:
        // A value of 0.5 switches pause mode on, where the truncated operand would be 0 and leave
        // it off.
        gcCamera::s_bPauseModeEnabled = m_valueA.Evaluate() != 0.0f;
        break;
    case kOpLanguage:
        cLanguage::SetLanguage(cFloatToInt(m_valueA.Evaluate()));
        break;
    case kOpRestart:
        cRestartApp(true);
        break;
    case kOpAchievement:
        // The first argument may come from text A, while the second is taken from value C in
        // either mode.
        eUser::AwardAchievement(static_cast<int>(a), cFloatToInt(m_valueC.Evaluate()));
        break;
    default:
        break;
    }
}
