/*
 * Reads, copies and reports the references of sound data that carries a subtitle. Both stored
 * versions take one path, which parses the subtitle into a local and stores it only once the rest
 * of the block has been read.
 */
#include "game/camera/gcVoiceOver.h"

#include "core/cReadBlock.h"
#include "game/ref/gcStringTable.h"

C_REFLECTED_TYPE(gcVoiceOver, "Voice Over", 0x162, &gcVoiceOver::New, "VoiceOvers", "vo", cType::kExternal)

bool gcVoiceOver::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    gcStringTableEntry subtitle;
    bool ok = version >= kOldestVersion && version <= kVersion && eSoundData::Read(file, pool) && block.Read(subtitle);
    if (ok && version == 3)
    {
        // Nothing uses the value, but reading it still makes a block that ends here fail.
        gcStringTableEntry dropped;
        ok = block.Read(dropped);
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_subtitle = subtitle;
    return true;
}

void gcVoiceOver::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcVoiceOver*>(source);
    CopyFields(*other);
    m_subtitle = other->m_subtitle;
}

void gcVoiceOver::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    eSoundData::VisitReferences(mark, from, callback, user, pass);
    // This object is passed on as the referrer of the string table.
    cObject::VisitReference(m_subtitle.Get(), mark, this, callback, user, pass);
}
