#include "game/action/gcDoConsoleOp.h"

#include "core/cBuildInfo.h"
#include "core/cLanguage.h"
#include "core/cSaturate.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eUser.h"
#include "engine/platform/wii/eVideo.h"
#include "game/camera/gcCamera.h"
#include "sdk/vi/VI.h"
#include "sdk/wpad/WPAD.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

C_REFLECTED_TYPE(gcDoConsoleOp, "ConsoleOp", 0x1DF, &gcDoConsoleOp::New, nullptr, nullptr, 0)

namespace
{
constexpr int kRemoteChannels = 4;
} // namespace

gcDoConsoleOp::gcDoConsoleOp(cBase* owner)
    : gcAction(owner), m_valueA(this), m_valueB(this), m_textA(this), m_textB(this), m_valueC(this)
{
}

void gcDoConsoleOp::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (!source || !source->IsA(gcDoConsoleOp::Type()))
        return;
    const gcDoConsoleOp* other = static_cast<const gcDoConsoleOp*>(source);
    m_nOperation = other->m_nOperation;
    m_nTextOperands = other->m_nTextOperands;
    m_valueA = other->m_valueA;
    m_valueB = other->m_valueB;
    m_textA = other->m_textA;
    m_textB = other->m_textB;
    m_valueC = other->m_valueC;
}

float gcDoConsoleOp::EvaluateValue(const cBasePtrT<gcValue>& value)
{
    const gcValue* v = value.Get();
    return v ? v->Evaluate() : 0.0f;
}

int32_t gcDoConsoleOp::TextNumber(const gcStringValue* text)
{
    char16_t wide[kTextCapacity];
    wide[0] = u'\0';
    text->Get(wide, kTextCapacity);
    wide[kTextCapacity - 1] = u'\0';
    char narrow[kNumberCharacters + 1];
    cStrCopy(narrow, wide, kNumberCharacters + 1);
    // Decimal with leading white space and a sign, as atol reads it; a
    // number beyond 32 bits saturates.
    const long n = std::strtol(narrow, nullptr, 10);
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

void gcDoConsoleOp::GetOperands(int32_t& a, int32_t& b) const
{
    a = 0;
    b = 0;
    if (m_nTextOperands == 0)
    {
        a = cFloatToInt(EvaluateValue(m_valueA));
        b = cFloatToInt(EvaluateValue(m_valueB));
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
        b = cFloatToInt(EvaluateValue(m_valueB));
    }
}

float gcDoConsoleOp::Evaluate() const
{
    int32_t a = 0;
    int32_t b = 0;
    GetOperands(a, b);
    switch (m_nOperation)
    {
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
        eVideo::SetGamma(EvaluateValue(m_valueA));
        break;
    case kOpCameraPauseMode:
        gcCamera::s_bPauseModeEnabled = EvaluateValue(m_valueA) != 0.0f;
        break;
    case kOpLanguage:
        cLanguage::SetLanguage(cFloatToInt(EvaluateValue(m_valueA)));
        break;
    case kOpRestart:
        cRestartApp(true);
        break;
    case kOpAchievement:
        eUser::AwardAchievement(static_cast<int>(a), cFloatToInt(EvaluateValue(m_valueC)));
        break;
    default:
        break;
    }
}
