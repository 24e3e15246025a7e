/*
 * Reports facts about the console and the running application, each picked by a selector and
 * fetched from global state at the moment of evaluation. Loading takes more care than evaluating:
 * the attached object has its own read rule, which refuses some types, and Convert adjusts
 * selectors from older blocks. EvaluateCommon then needs nothing but the selector.
 */
#include "game/value/gcValConsoleInfo.h"

#include "core/cBuildInfo.h"
#include "core/cCommandLine.h"
#include "core/cFile.h"
#include "core/cLanguage.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eVideo.h"

C_REFLECTED_TYPE(gcValConsoleInfo, "Console Info", 0x1E0, &gcValConsoleInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValConsoleInfo::s_members[] = {
    gcNodeField<&gcValConsoleInfo::m_nSelector>(),
    gcNodeField<&gcValConsoleInfo::m_nSecond>(2),
    gcNodeField<&gcValConsoleInfo::m_valueA>(2),
    gcNodeField<&gcValConsoleInfo::m_operand>(2),
    gcNodeField<&gcValConsoleInfo::m_valueB>(4),
};
// The number on a member is the first block version that stores it: version 1 holds the selector
// alone, versions 2 and 3 add the next three members, and version 4 adds m_valueB.
constinit const gcNodeDescription gcValConsoleInfo::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 4), s_members, nullptr, nullptr, &gcValConsoleInfo::Convert);
GC_NODE_FRAME_DEFINE(gcValConsoleInfo, gcValue)

bool gcValConsoleInfo::gcAttached::Read(cReadBlock& block)
{
    // Look at the type id first, then let the ordinary reader take the entry
    // from its start.
    cFile& file = block.GetFile();
    const unsigned start = file.GetCurrentPos();
    uint32_t id = 0;
    if (!block.Read(id))
        return false;
    // Without this step back, ReadElement or SkipBase would start after the type id and take the
    // entry's data for its header.
    file.SetCurrentPos(start);
    const cType* type = cType::GetTypeFromId(id);
    // An id with no known type also fails this test and goes on to ReadElement.
    if (type && type->IsDerivedFrom(cObject::Type()))
    {
        // Empties the slot first, so an object held from before does not survive a skipped entry.
        Set(nullptr);
        return block.SkipBase();
    }
    return ReadElement(block);
}

void gcValConsoleInfo::Convert(cBase& node, uint32_t version)
{
    auto& info = static_cast<gcValConsoleInfo&>(node);
    // In these blocks 10, 11 and 12 all become 10, which evaluates to 0.0. Left alone, a 12 from a
    // version 2 block would be taken for kQuickStarted; from version 3 on, 12 is kept.
    if (version < 3 && info.m_nSelector >= 10 && info.m_nSelector <= 12)
        info.m_nSelector = kReserved10;
}

namespace
{
float Flag(bool value)
{
    return value ? 1.0f : 0.0f;
}

bool HasSwitch(const char* name)
{
    // The switch's value is not asked for, so null is passed and the return value alone decides.
    return cGetCommandLineValue(name, nullptr);
}
} // namespace

float gcValConsoleInfo::EvaluateCommon() const
{
    // The video mode is never changed from 0 here.
    const int32_t mode = eVideo::s_videoMode;
    switch (m_nSelector)
    {
    case kDemo:
        return Flag(HasSwitch("demo"));
    // Selectors 1 to 3 run against the mode numbers: 1 tests for mode 2, and 3 for mode 0.
    // Selectors 4 to 6 follow the same pattern.
    case kVideoMode2:
        return Flag(mode == 2);
    case kVideoMode1:
        return Flag(mode == 1);
    case kVideoMode0:
        return Flag(mode == 0);
    case kCanDisplayMode2:
        return Flag(eVideo::CanDisplayVideoMode(static_cast<eVideo::eVideoMode>(2)));
    case kCanDisplayMode1:
        return Flag(eVideo::CanDisplayVideoMode(static_cast<eVideo::eVideoMode>(1)));
    case kCanDisplayMode0:
        return Flag(eVideo::CanDisplayVideoMode(eVideo::kVideoModeDefault));
    case kEurope:
        return Flag(HasSwitch("europe"));
    case kTextLanguage:
        return static_cast<float>(cLanguage::s_textLanguage);
    case kVoiceLanguage:
        // The voice language is worked out from the text language, so it follows a change of that
        // setting.
        return static_cast<float>(cLanguage::GetSupportedVoiceLanguage(cLanguage::s_textLanguage));
    case kQuickStarted:
        return Flag(cIsAppQuickStarted());
    case kGamma:
        return eVideo::GetGamma();
    case kCanSetGamma:
        return Flag(eVideo::CanSetGamma());
    case kRestarting:
        return Flag(cIsAppRestarting());
    case kRestarted:
        return Flag(cIsAppRestarted());
    case kWidescreen:
        return Flag(eVideo::IsWidescreen());
    case kAlways29:
    case kAlways30:
        return 1.0f;
    case kJapan:
        return Flag(HasSwitch("japan"));
    default:
        return 0.0f;
    }
}
