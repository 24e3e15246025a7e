/*
 * Loads and copies a marquee's settings on top of the text box data. Read gathers the flags, pause
 * and speed in locals and stores them only once the whole read has succeeded, so a damaged block
 * can't leave the three fields half updated. GetInstanceType ties these settings to the instance
 * class that does the scrolling.
 */
#include "game/ui/gcUIMarquee.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUIMarqueeInstance.h"

C_REFLECTED_TYPE(gcUIMarquee, "UI Marquee", 0xBF, &gcUIMarquee::New, nullptr, nullptr, 0)

bool gcUIMarquee::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    const uint32_t version = block.GetVersion();
    if (version < 1 || version > kNewestVersion || !gcUITextBox::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    uint32_t flags = 0;
    int32_t pause = 0;
    int32_t speed = 0;
    bool ok = block.Read(flags) && block.Read(pause) && block.Read(speed);
    if (ok && version == 2)
    {
        // Version 2 alone has two more integers to consume here; versions 1 and 3 are done after
        // the speed.
        int32_t ignored[2] = {};
        ok = block.Read(2, ignored);
    }
    if (!ok)
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    m_marqueeFlags = flags;
    m_pauseTime = pause;
    m_scrollSpeed = speed;
    return true;
}

void gcUIMarquee::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIMarquee::Type()))
        return;
    gcUITextBox::AssignCopy(source);
    const gcUIMarquee& other = *static_cast<const gcUIMarquee*>(source);
    m_marqueeFlags = other.m_marqueeFlags;
    m_pauseTime = other.m_pauseTime;
    m_scrollSpeed = other.m_scrollSpeed;
}

const cType* gcUIMarquee::GetInstanceType() const
{
    return gcUIMarqueeInstance::Type();
}
