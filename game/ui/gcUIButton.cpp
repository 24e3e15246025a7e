/*
 * Reads a button node in its two stored versions and names its instance class. The sprite part is
 * read by the base from inside this block; the older version goes on with a list of sprites. That
 * list is read in full before m_sprite is replaced.
 */
#include "game/ui/gcUIButton.h"

#include "core/cArray.h"
#include "core/cReadBlock.h"
#include "engine/sprite/eSprite.h"
#include "game/ui/gcUIButtonInstance.h"

C_REFLECTED_TYPE(gcUIButton, "UI Button", 0x205, &gcUIButton::New, nullptr, nullptr, 0)

bool gcUIButton::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    const uint32_t version = block.GetVersion();
    // The version is tested first, so the base reads nothing from a block of another version.
    if ((version != kVersion && version != kVersionSpriteList) || !gcUISprite::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    if (version == kVersion)
        return true;
    int32_t count = 0;
    if (!block.Read(count))
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    // Every reference takes at least four bytes: a count the rest of the
    // block cannot hold is refused before anything is sized from it.
    if (count > 0 && !block.CanHold(static_cast<uint64_t>(count), 4))
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    // Stays null for a count of 0 or less, and then clears the sprite that the base has just read.
    cHandleT<eSprite> first;
    if (count > 0)
    {
        // The list is read into a scratch array of the reader's pool.
        cArray<cHandleT<eSprite>>* sprites = cPoolNew<cArray<cHandleT<eSprite>>>(pool);
        bool ok = sprites != nullptr;
        if (ok)
        {
            sprites->SetSize(count);
            // The loop below indexes up to count, so an array that did not reach that size fails
            // the read.
            ok = sprites->GetSize() == count;
        }
        // Each reference has to read, although only the first is used.
        for (int32_t i = 0; ok && i < count; ++i)
            ok = (*sprites)[i].Read(block, pool);
        if (ok)
            first = (*sprites)[0];
        // Runs on success and on failure, after the first handle has been copied out; deleting
        // null does nothing.
        delete sprites;
        if (!ok)
        {
            gcTreeRead::MarkDamaged();
            block.Skip();
            return false;
        }
    }
    m_sprite = first;
    return true;
}

void gcUIButton::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIButton::Type()))
        return;
    gcUISprite::AssignCopy(source);
}

const cType* gcUIButton::GetInstanceType() const
{
    return gcUIButtonInstance::Type();
}
