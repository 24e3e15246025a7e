/*
 * Runs, loads and copies an event's action list. Apply links a gcStack frame into a chain, runs
 * the list and takes the result from the caller's stack data, which loops reach through the
 * innermost frame. The chain, its depth and the enable count are static and unlocked, so frames
 * must be destroyed in the reverse order of their making.
 */
#include "game/script/gcEvent.h"

#include "core/cObject.h"
#include "core/cPlatformMalloc.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"

#include <cstring>
#include <new>

C_REFLECTED_TYPE(gcEvent, "Event", 0x69, &gcEvent::New, nullptr, nullptr, 0)

int32_t gcEvent::s_nEnableEvents = 1;
gcEvent::gcStack* gcEvent::gcStack::s_pCurStackItem = nullptr;
cBase* gcEvent::gcStack::s_pLastRetObject = nullptr;
int gcEvent::gcStack::s_nDepth = 0;

gcEvent::gcEvent(cBase* owner, const char* name) : cBase(owner), m_actions(this), m_pName(name) {}

gcEvent::~gcEvent()
{
    m_actions.GetActions().RemoveAll();
    ReleaseSlotLabels();
}

gcEvent& gcEvent::operator=(const gcEvent& source)
{
    if (&source == this)
        return *this;
    m_actions = source.m_actions;
    m_pName = source.m_pName;
    ReleaseSlotLabels();
    // With no source labels, or no memory for them, the actions and name are still copied and this
    // event ends up unlabelled.
    if (!source.m_pSlotLabels || !EnsureSlotLabels())
        return *this;
    for (int slot = 0; slot < kNumSlotLabels; ++slot)
        if (const char* text = source.GetSlotLabel(slot))
            SetSlotLabel(slot, text);
    return *this;
}

void gcEvent::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcEvent::Type()))
        *this = *static_cast<const gcEvent*>(source);
}

bool gcEvent::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 3, true);
    const uint32_t version = block.GetVersion();
    if (version != 2 && version != 3)
    {
        block.Skip();
        return false;
    }
    bool ok = m_actions.Read(block);
    ok = ok && block.Read(m_storedA) && block.Read(m_storedB);
    if (ok && version == 3)
    {
        // Slot labels are kept for tools; the game drops them.
        cReadBlock labels(file, 0, false);
        ok = labels.IsValid();
        labels.Skip();
    }
    // Reached for a broken version 2 or 3 block too, so the old labels go even when the read
    // fails.
    ReleaseSlotLabels();
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcEvent::GetName(char* out) const
{
    cStrCopy(out, m_pName);
}

void gcEvent::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    m_actions.VisitReferences(mark, this, callback, user, pass);
}

float gcEvent::Apply(const gcEventParams& params, const gcEventStackData& stackData) const
{
    // Two disables take the count from 1 to -1; raising it once gives 0, which still blocks.
    if (m_actions.IsEmpty() || s_nEnableEvents != 1)
        return 0.0f;
    // The data is the starter's own: scripts write their flags, result,
    // locals and slots into it.
    gcEventStackData& data = const_cast<gcEventStackData&>(stackData);
    gcStack frame(this, params, data);
    if (!frame.IsPushed())
        return 0.0f;
    // Stop flags left by an earlier run with the same data must not end this one. The result is
    // not reset, so the caller's value comes back if nothing changes it.
    data.m_flags &= ~gcEventStackData::kStopFlags;
    m_actions.Run();
    frame.SetCurAction(nullptr);
    return data.m_fResult;
}

const char* gcEvent::GetSlotLabel(int slot) const
{
    if (!m_pSlotLabels || slot < 0 || slot >= kNumSlotLabels)
        return nullptr;
    const cVector<char>& text = m_pSlotLabels->texts[slot];
    // A slot never labelled has size 0 and gives null; one labelled with the empty text has size
    // 1, its terminator, and gives "".
    return text.GetSize() > 0 ? text[0] : nullptr;
}

bool gcEvent::SetSlotLabel(int slot, const char* text)
{
    if (slot < 0 || slot >= kNumSlotLabels || !EnsureSlotLabels())
        return false;
    cVector<char>& label = m_pSlotLabels->texts[slot];
    const int length = cStrLength(text);
    if (!label.SetSize(length + 1))
        return false;
    std::memcpy(label[0], text ? text : "", static_cast<size_t>(length));
    *label[length] = '\0';
    return true;
}

bool gcEvent::EnsureSlotLabels()
{
    if (m_pSlotLabels)
        return true;
    void* memory = cPlatformMalloc(sizeof(cSlotLabels), alignof(cSlotLabels), false);
    if (!memory)
        return false;
    m_pSlotLabels = new (memory) cSlotLabels();
    return true;
}

void gcEvent::ReleaseSlotLabels()
{
    if (!m_pSlotLabels)
        return;
    // The object was built by placement new in platform memory, so its destructor has to run
    // before the memory is freed.
    m_pSlotLabels->~cSlotLabels();
    cPlatformFree(m_pSlotLabels, false);
    m_pSlotLabels = nullptr;
}

gcEvent::gcStack::gcStack(const gcEvent* event, const gcEventParams& params, gcEventStackData& stackData)
    : m_pEvent(event), m_pParams(&params), m_pStackData(&stackData)
{
    // The 256th frame finds a depth of 255 and is pushed; the next finds 256 and stays unlinked,
    // and its destructor then leaves the chain alone.
    if (s_nDepth >= kMaxDepth)
        return;
    m_pPrevious = s_pCurStackItem;
    s_pCurStackItem = this;
    s_pLastRetObject = nullptr;
    ++s_nDepth;
    m_bPushed = true;
}

gcEvent::gcStack::~gcStack()
{
    if (!m_bPushed)
        return;
    // The last returned object is not cleared here, so the starter can still read it after the
    // frame is gone.
    s_pCurStackItem = m_pPrevious;
    --s_nDepth;
}

gcEvent::gcLoop::gcLoop() : m_pStackData(GetCurStackData())
{
    if (m_pStackData)
        m_pSavedIterator = m_pStackData->m_pIterator;
}

gcEvent::gcLoop::~gcLoop()
{
    if (!m_pStackData)
        return;
    m_pStackData->m_pIterator = m_pSavedIterator;
    // A return flag stays set, so an enclosing loop's Pass in the same frame also answers false.
    m_pStackData->m_flags &= ~(gcEventStackData::kFlagBreak | gcEventStackData::kFlagContinue);
}

bool gcEvent::gcLoop::Pass(cBase* element, const gcExpressionList& body)
{
    if (!m_pStackData)
        return false;
    m_pStackData->m_pIterator = element;
    m_pStackData->m_flags &= ~gcEventStackData::kFlagContinue;
    m_fResult = body.Evaluate();
    const uint32_t flags = m_pStackData->m_flags;
    // Continue ends only the current pass: it counts as a stop flag for the body, yet the loop
    // goes on.
    return (flags & gcEventStackData::kStopFlags) == 0 || (flags & gcEventStackData::kFlagContinue) != 0;
}
