/*
 * Loads, copies, visits and tears down a cinematic's data, and picks the text box for its
 * subtitles. A stored field has to be handled in both ReadFields and AssignCopy, and in
 * VisitReferences too when it refers to another object. Playing instances hang on the cinematic
 * only through m_pFirstInstance, which the destructor empties before the members go.
 */
#include "game/camera/gcCinematic.h"

#include "core/cReadBlock.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcGame.h"
#include "game/ui/gcUITemplate.h"

C_REFLECTED_TYPE(gcCinematic, "Cinematic", 0x163, &gcCinematic::New, "Cinematics", "cin", 0)
C_REFLECTED_TYPE(gcCinematicGroup, nullptr, 0x168, &gcCinematicGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcCinematic::Type()))

gcCinematic::gcCinematic(cBase* owner) : cObject(owner), m_events(this), m_onEnded(this, "OnEnded") {}

gcCinematic::~gcCinematic()
{
    // Each instance unlinks itself, so the head moves on until none is left.
    while (gcCinematicInstance* instance = m_pFirstInstance)
    {
        if (gcCinematicInstance::IsDelivering())
            instance->LoseCinematic();
        else
            delete instance;
        // Keeps the loop finite: a head that still is this instance would be picked again, after a
        // delete as a dead object. Only the pointer's value is compared.
        if (m_pFirstInstance == instance)
            m_pFirstInstance = nullptr;
    }
}

bool gcCinematic::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    // The version is tested first, so ReadFields sees only 5 or 6. Fields read before a failure
    // keep their new values.
    const bool ok = version >= kOldestVersion && version <= kVersion && ReadFields(block, file, pool);
    if (!ok)
        block.Skip();
    return ok;
}

bool gcCinematic::ReadFields(cReadBlock& block, cFile& file, cMemPool* pool)
{
    if (!cObject::Read(file, pool) || !m_events.Read(block) || !block.Read(m_bSkippable) ||
        !block.Read(m_bCancellable))
        return false;
    // The byte lies between the flags and the text boxes; left unread in a version 5 block, it
    // would shift all that follows by one.
    unsigned char ignored = 0;
    if (block.GetVersion() == 5 && !block.Read(ignored))
        return false;
    return block.Read(m_voTextBox) && block.Read(m_linkedTextBox) && m_onEnded.Read(file, pool);
}

void gcCinematic::AssignCopy(const cBase* source)
{
    // The base gets the source unchecked; the test below guards only the cast and this class's own
    // fields.
    cObject::AssignCopy(source);
    if (!source || !source->IsA(Type()) || source == this)
        return;
    const auto* other = static_cast<const gcCinematic*>(source);
    m_events = other->m_events;
    m_bSkippable = other->m_bSkippable;
    m_bCancellable = other->m_bCancellable;
    m_voTextBox = other->m_voTextBox;
    m_linkedTextBox = other->m_linkedTextBox;
    m_onEnded.AssignCopy(&other->m_onEnded);
}

void gcCinematic::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // From here on the cinematic itself is passed as the referrer, while the base call got the
    // caller's.
    for (int i = 0; i < m_events.GetSize(); ++i)
        cObject::VisitReference(m_events[i], mark, this, callback, user, pass);
    cObject::VisitReference(m_voTextBox.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_linkedTextBox.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(&m_onEnded, mark, this, callback, user, pass);
}

bool gcCinematic::IsStreamed() const
{
    return m_owner && m_owner->IsA(gcStreamedCinematic::Type());
}

gcCinematic::gcTextBox gcCinematic::GetVOTextBox() const
{
    const uint32_t widget = m_voTextBox.GetSubHandle();
    if (const gcUITemplate* dialog = m_voTextBox.Get(); dialog && widget != 0 && dialog->FindWidget(widget))
        return m_voTextBox;
    // Without a game the box goes back as constructed.
    gcTextBox box;
    if (const gcGame* game = gcGame::s_pGame)
    {
        const gcGame::gcTextBox& fallback = IsStreamed() ? game->GetStreamedVOTextBox() : game->GetVOTextBox();
        box.GetOwnerHandle() = fallback.uiTemplate;
        box.SetSubHandle(fallback.widget);
    }
    return box;
}
