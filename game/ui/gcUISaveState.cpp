// The user interface's part of the game's save state: the records of
// widgets, template instances, animation states, dialogs, faders and layers,
// written to and read from bit streams.
//
// The records carry no lengths and no version: a reader walks exactly the
// path its writer took, deciding from the same templates. A reader of a
// stream that is not what its writer wrote therefore cannot skip a record;
// it stops at the first one it cannot take and answers false, and every
// loop on a continuation bit also stops at the end of the stream and at a
// bound, so no stream makes it run or allocate without end.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/material/eMaterial.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcEventDisable.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationHandler.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mOCS.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcReplicationVisitor.h"

#include <vector>

namespace
{
// Flags, object keys and sub-handles go through this function and ReadUint, so both must keep the
// same 32-bit width and the same last argument.
void WriteUint(cOutStream& out, uint32_t value)
{
    out.Write(static_cast<unsigned>(value), 32, true);
}

uint32_t ReadUint(cInStream& in)
{
    // A read that stores nothing returns 0. Callers judge the stream by HasOverrun, not by this
    // value.
    unsigned value = 0;
    in.Read(value, 32, true);
    return value;
}

void WriteKey(cOutStream& out, const cObject* object)
{
    // The object goes out as a handle, so a reader takes it back with a handle's Read and has to
    // cope with a handle that no longer finds its object.
    cHandle(object).Write(out);
}

// Whether a continuation bit reads 1 and the stream still holds data.
bool More(cInStream& in)
{
    // Each list in the save is a 1 bit before every entry and a 0 bit after the last. The overrun
    // test keeps a 1 read past the end from starting another entry.
    bool more = false;
    in.Read(more);
    return more && !in.HasOverrun();
}

// A vector as the big-endian image of its three floats.
void WriteVector(cOutStream& out, const mVec3& v)
{
    uint8_t bytes[12];
    cStoreBEFloat(bytes, v.x);
    cStoreBEFloat(bytes + 4, v.y);
    cStoreBEFloat(bytes + 8, v.z);
    out.WriteRaw(12, bytes);
}

void ReadVector(cInStream& in, mVec3& v)
{
    // Zeroed first, so bytes a short read leaves untouched load as 0.0 instead of stray stack
    // contents.
    uint8_t bytes[12] = {};
    in.ReadRaw(12, bytes);
    v.Set(cLoadBEFloat(bytes), cLoadBEFloat(bytes + 4), cLoadBEFloat(bytes + 8));
}

// Calls f with each member of a widget's child ring.
template <class F>
bool EachChild(const gcUIWidgetInstance& w, F f)
{
    // The siblings form a ring, so the walk ends when the next one is the first again: with A, B,
    // C the sibling after C is A, next becomes null and f has run three times. No children gives
    // true; the first false from f stops the walk.
    const gcUIWidgetInstance* first = w.GetFirstChild();
    for (gcUIWidgetInstance* c = w.GetFirstChild(); c;)
    {
        // Fetched before f runs, so the walk does not touch c again afterwards.
        gcUIWidgetInstance* next = c->GetNextSibling() != first ? c->GetNextSibling() : nullptr;
        if (!f(c))
            return false;
        c = next;
    }
    return true;
}

// The default of entry j of a variable set.
float SetValue(const gcFloatSet& set, int j)
{
    // An entry beyond the end of the set counts as 0. Writer and reader both take the default from
    // here, and the "differs" bit only works while they agree on it.
    return j < set.GetSize() ? set.Get(j) : 0.0f;
}

// The variable set s of t when i's row has its shape; null otherwise.
const gcFloatSet* VariableRow(const gcUITemplate& t, const cArray<cArray<float>>& rows, int s)
{
    // Index s must be valid in both arrays; the callers make sure by comparing their sizes first.
    // A rejected row leaves no mark in the stream, so writer and reader have to reject the same
    // ones.
    const gcFloatSet* set = t.GetVariableSets()[s];
    const cEnumeration* e = set ? set->GetEnumeration().Get() : nullptr;
    return e && e->GetSize() == rows[s].GetSize() ? set : nullptr;
}

bool RelationshipRowMatches(const gcUITemplate& t, const cArray<cArray<cHandle>>& rows, int s)
{
    const cEnumeration* e = t.GetRelationshipSets()[s].Get();
    return e && e->GetSize() == rows[s].GetSize();
}
} // namespace

// Widgets.

void gcUIWidgetInstance::Write(cOutStream& out) const
{
    // The fixed head is 32 bits of flags, 8 of origin and ten vectors of 96 bits, 1000 bits in
    // all, before the opacity. Read must list the same vectors in the same order, as nothing in
    // the stream tells them apart.
    WriteUint(out, m_nFlags & kSavedFlags);
    out.Write(static_cast<unsigned>(m_origin), 8, true);
    for (const mVec3* v : {&m_bounds.min, &m_bounds.max, &m_position, &m_rotation, &m_scale, &m_offset,
                           &m_anchorDisplacement, &m_drawOffset, &m_drawRotation, &m_drawScale})
        WriteVector(out, *v);
    out.Write(m_fOpacity, true);
    // A derived class adds its own data here, between the widget's fields and its children. Its
    // OnRead has to consume exactly what its OnWrite produced, or every later record is read out
    // of step.
    OnWrite(out);
    EachChild(*this, [&](gcUIWidgetInstance* c) {
        c->Write(out);
        return true;
    });
}

bool gcUIWidgetInstance::Read(cInStream& in)
{
    const uint32_t saved = ReadUint(in);
    // Only the bits in kSavedFlags come from the stream; the others keep their present value.
    m_nFlags = (m_nFlags & ~kSavedFlags) | (saved & kSavedFlags);
    unsigned origin = 0;
    in.Read(origin, 8, true);
    m_origin = static_cast<uint8_t>(origin);
    for (mVec3* v : {&m_bounds.min, &m_bounds.max, &m_position, &m_rotation, &m_scale, &m_offset,
                     &m_anchorDisplacement, &m_drawOffset, &m_drawRotation, &m_drawScale})
        ReadVector(in, *v);
    in.Read(m_fOpacity, true);
    // Tested before OnRead, so a derived class is not started on an exhausted stream. The fields
    // above have already been overwritten when this answers false.
    if (in.HasOverrun() || !OnRead(in))
        return false;
    constexpr uint32_t kDirty = kFlagDirtyXform | kFlagDirtySize | kFlagDirtyState | kFlagDirtyChildXform |
                                kFlagDirtyChildSize | kFlagDirtyChildState;
    // Drops the dirty bits, whether restored or left from before, then marks the widget through
    // the setters, since its bounds, placement and state have just been replaced.
    m_nFlags &= ~kDirty;
    SetDirtyXformSize();
    SetDirtyState();
    // The children must already exist, in the number and order the writer saw: no count is stored
    // and none is created here. The first failure ends the walk, with the earlier children already
    // restored.
    return EachChild(*this, [&](gcUIWidgetInstance* c) { return c->Read(in) && !in.HasOverrun(); });
}

// Null in gives null out, so the result of GetOwner or GetWidget can be passed straight in.
gcUITemplateWidgetInstance* gcUITemplateWidgetInstance::dcast(cBase* object)
{
    return object && object->IsA(Type()) ? static_cast<gcUITemplateWidgetInstance*>(object) : nullptr;
}

const gcUITemplateWidgetInstance* gcUITemplateWidgetInstance::dcast(const cBase* object)
{
    return object && object->IsA(Type()) ? static_cast<const gcUITemplateWidgetInstance*>(object) : nullptr;
}

// The embedded instance's record sits inside this widget's own, which is how the save descends
// through nested templates: instance, root widget, template widget, next instance. Without an
// embedded instance nothing is written, and OnRead then expects nothing.
void gcUITemplateWidgetInstance::OnWrite(cOutStream& out) const
{
    if (m_pEmbedded)
        m_pEmbedded->Write(out);
}

bool gcUITemplateWidgetInstance::OnRead(cInStream& in)
{
    return !m_pEmbedded || m_pEmbedded->Read(in);
}

// Template instances.

void gcUITemplateInstance::Write(cOutStream& out) const
{
    // Without a template the record is empty, and Read accepts that by answering true without
    // touching the stream.
    const gcUITemplate* t = m_template.Get();
    if (!t)
        return;
    WriteUint(out, m_nFlags);
    // The row index is only meaningful while template and instance have equally many sets;
    // otherwise all variables are left out, and Read makes the same test.
    if (t->GetVariableSets().GetSize() == m_variables.GetSize())
        for (int s = 0; s < m_variables.GetSize(); ++s)
            if (const gcFloatSet* set = VariableRow(*t, m_variables, s))
                for (int j = 0; j < m_variables[s].GetSize(); ++j)
                {
                    const float value = m_variables[s][j];
                    // An entry equal to its default costs one bit. With a default of 1.0, a value
                    // of 1.0 writes just 0, while 2.5 writes 1 and then the float.
                    const bool differs = value != SetValue(*set, j);
                    out.Write(differs);
                    if (differs)
                        out.Write(value, true);
                }
    if (t->GetRelationshipSets().GetSize() == m_relationships.GetSize())
        for (int s = 0; s < m_relationships.GetSize(); ++s)
            if (RelationshipRowMatches(*t, m_relationships, s))
                for (int j = 0; j < m_relationships[s].GetSize(); ++j)
                    m_relationships[s][j].Write(out);
    // Neither the number of rows nor their lengths are stored, so the reading instance must
    // already have both arrays in the shape they had here.
    for (const cArray<cArray<cTimeValue>>* rows : {&m_timeSince, &m_timers})
        for (int r = 0; r < rows->GetSize(); ++r)
            for (int j = 0; j < (*rows)[r].GetSize(); ++j)
                (*rows)[r][j].Write(out);
    m_state.Write(out);
    m_root.Write(out);
}

bool gcUITemplateInstance::Read(cInStream& in)
{
    const gcUITemplate* t = m_template.Get();
    if (!t)
        return true;
    m_nFlags = ReadUint(in);
    if (t->GetVariableSets().GetSize() == m_variables.GetSize())
        for (int s = 0; s < m_variables.GetSize(); ++s)
            if (const gcFloatSet* set = VariableRow(*t, m_variables, s))
                for (int j = 0; j < m_variables[s].GetSize(); ++j)
                {
                    bool differs = false;
                    in.Read(differs);
                    // Starts from the default, so a clear bit resets the entry even when the
                    // instance held another value before the restore.
                    float value = SetValue(*set, j);
                    if (differs)
                        in.Read(value, true);
                    m_variables[s][j] = value;
                }
    if (t->GetRelationshipSets().GetSize() == m_relationships.GetSize())
        for (int s = 0; s < m_relationships.GetSize(); ++s)
            if (RelationshipRowMatches(*t, m_relationships, s))
                for (int j = 0; j < m_relationships[s].GetSize(); ++j)
                {
                    cHandle handle;
                    handle.Read(in);
                    m_relationships[s][j] = handle;
                }
    for (cArray<cArray<cTimeValue>>* rows : {&m_timeSince, &m_timers})
        for (int r = 0; r < rows->GetSize(); ++r)
            for (int j = 0; j < (*rows)[r].GetSize(); ++j)
                (*rows)[r][j].Read(in);
    m_state.Read(in);
    // Stops before the widget tree when the stream has already run out.
    if (in.HasOverrun())
        return false;
    return m_root.Read(in) && !in.HasOverrun();
}

// Names an instance by the outermost instance's key and the template widgets leading down to it.
// If C sits in widget 7 of B, and B in widget 3 of A, the climb collects 7, 3 and the output is 1,
// key of A, 1, 3, 1, 7. The closing 0 bit is left to the caller.
void gcUITemplateInstance::WriteTemplateChain(cOutStream& out) const
{
    // The template widgets from this instance outward.
    uint32_t subHandles[kMaxChain];
    int count = 0;
    const gcUITemplateInstance* outer = this;
    while (const gcUITemplateWidgetInstance* holder = gcUITemplateWidgetInstance::dcast(outer->GetOwner()))
    {
        const gcUITemplateInstance* next = holder->GetTemplateInstance();
        // At kMaxChain links the climb stops, and the key written is that of the instance reached
        // so far. The reader accepts exactly that many links.
        if (!next || count == kMaxChain)
            break;
        subHandles[count++] = holder->GetSubHandle();
        outer = next;
    }
    out.Write(true);
    WriteKey(out, outer);
    while (count > 0)
    {
        out.Write(true);
        // Taken from the end of the array, because the reader descends from the outer instance
        // while the climb went the other way.
        WriteUint(out, subHandles[--count]);
    }
}

// Answers false only for a stream that ends early or has too many links. A chain that no longer
// leads anywhere is still consumed in full and gives true with a null instance.
bool gcUITemplateInstance::Read(cInStream& in, gcUITemplateInstance*& instance)
{
    instance = nullptr;
    bool present = false;
    in.Read(present);
    if (!present)
        return !in.HasOverrun();
    cHandleT<gcUITemplateInstance> outer;
    outer.Read(in);
    gcUITemplateInstance* current = outer.Get();
    int links = 0;
    while (More(in))
    {
        if (++links > kMaxChain)
            return false;
        // Read even when current is already null, so the stream stays in step with the writer.
        const uint32_t subHandle = ReadUint(in);
        const gcUITemplateWidgetInstance* holder =
            current ? gcUITemplateWidgetInstance::dcast(current->GetWidget(subHandle)) : nullptr;
        current = holder ? holder->GetEmbeddedInstance() : nullptr;
    }
    if (in.HasOverrun())
        return false;
    instance = current;
    return true;
}

// Climbs from the instance through the template widgets that hold it and returns the first dialog
// met, which may be the instance itself. The guard ends an overlong or circular chain with null.
gcUIDialogInstance* gcUITemplateInstance::GetOutermostDialog() const
{
    const gcUITemplateInstance* instance = this;
    for (int guard = 0; instance && guard <= kMaxChain * 4; ++guard)
    {
        if (instance->IsA(gcUIDialogInstance::Type()))
            return static_cast<gcUIDialogInstance*>(const_cast<gcUITemplateInstance*>(instance));
        const gcUITemplateWidgetInstance* holder = gcUITemplateWidgetInstance::dcast(instance->GetOwner());
        instance = holder ? holder->GetTemplateInstance() : nullptr;
    }
    return nullptr;
}

// Animation states.

void gcUIAnimationHandler::Write(cOutStream& out) const
{
    // The states form a ring starting at m_pHead; an empty handler writes only the final 0 bit.
    for (const gcUIAnimationState* s = m_pHead; s;)
    {
        out.Write(true);
        WriteUint(out, s->m_nFlags);
        WriteKey(out, s->m_animation.Get());
        s->m_length.Write(out);
        s->m_time.Write(out);
        out.Write(s->m_nLayer, 32, true);
        out.Write(s->m_nBlend, 32, true);
        if (s->m_pInstance)
            s->m_pInstance->WriteTemplateChain(out);
        // Serves two cases: after a chain it ends the list of links, and without an instance it is
        // the "present" bit reading 0.
        out.Write(false);
        s = s->m_pNext != m_pHead ? s->m_pNext : nullptr;
    }
    out.Write(false);
}

bool gcUIAnimationHandler::Read(cInStream& in, const gcUIDialogInstance* dialog)
{
    // The old states go first, so afterwards the handler holds only states from the stream. After
    // a failure the ones already linked remain.
    DeleteAllStates();
    int count = 0;
    while (More(in))
    {
        if (++count > kMaxSavedStates)
            return false;
        gcUIAnimationState scratch;
        gcUIAnimationState* state = NewState();
        // When NewState yields nothing, the record is read into scratch and dropped: that state is
        // lost, but the records after it can still be read.
        gcUIAnimationState& into = state ? *state : scratch;
        into.m_nFlags = ReadUint(in);
        into.m_animation.Read(in);
        into.m_length.Read(in);
        into.m_time.Read(in);
        in.Read(into.m_nLayer, 32, true);
        in.Read(into.m_nBlend, 32, true);
        gcUITemplateInstance* instance = nullptr;
        const bool whole = gcUITemplateInstance::Read(in, instance);
        // A state holds its instance by address: only one that goes with the
        // dialog (whose removal deletes its states) may be kept.
        into.m_pInstance = instance && instance->GetOutermostDialog() == dialog ? instance : nullptr;
        if (state)
        {
            if (!whole)
            {
                // The state is not linked yet, so it has to be destroyed and its memory returned
                // here.
                state->~gcUIAnimationState();
                cMemPool::FreePtr(state);
                return false;
            }
            // Linked only once its record is complete, so no partly read state enters the ring.
            Link(state, nullptr);
        }
        else if (!whole)
        {
            return false;
        }
    }
    return !in.HasOverrun();
}

// Dialogs.

bool gcUIDialogInstance::IsSaved() const
{
    return GetTemplate().Get() && !(m_nFlags & kFlagNotSaved);
}

// Records only what is needed to make the dialog again: its template, its key and, recursively,
// its children. The contents follow separately through Write.
void gcUIDialogInstance::WriteDynamic(cOutStream& out) const
{
    WriteKey(out, GetTemplate().Get());
    WriteUint(out, GetKey().GetKey());
    gcUIRings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* child) {
        out.Write(true);
        child->WriteDynamic(out);
    });
    out.Write(false);
}

bool gcUIDialogInstance::ReadDynamic(cInStream& in, gcUI* ui, gcUIDialogInstance* parent)
{
    // Without a ui nothing is made, but the record is still walked to its end.
    return ReadDynamicRecord(in, ui, parent, ui != nullptr, 0);
}

// With make false the record is only consumed. That is the case below a dialog that could not be
// taken or made, whose children would otherwise be given a null parent, as if they were top-level.
bool gcUIDialogInstance::ReadDynamicRecord(cInStream& in, gcUI* ui, gcUIDialogInstance* parent, bool make, int depth)
{
    if (depth >= kMaxSavedDepth)
        return false;
    cHandleT<gcUITemplate> dialogTemplate;
    dialogTemplate.Read(in);
    const uint32_t key = ReadUint(in);
    if (in.HasOverrun())
        return false;
    gcUIDialogInstance* dialog = nullptr;
    if (make && key != 0)
    {
        if (cObject* live = cManager::Find(cObjectKey(key)))
        {
            // Only the very dialog the record describes is taken; any other
            // object under the key means no dialog, and nothing is made
            // under a key in use.
            auto* same = live->IsA(Type()) ? static_cast<gcUIDialogInstance*>(live) : nullptr;
            if (same && same->m_pUI == ui && same->m_pParent == parent && same->IsAttached() && !same->IsDestroyed())
                dialog = same;
        }
        else if (gcUITemplate* t = dialogTemplate.Get())
        {
            // Only top-level dialogs are held to this limit, and reaching it ends the restore.
            if (!parent && ui->CountDialogs() >= gcUI::kMaxDialogs)
                return false;
            gcUI::gcSetCurrent current(ui);
            // Made under its saved key, so that the handles in the later contents pass find it.
            if (gcUITemplateInstance* made = t->CreateDynamicInstance(cGUID(key, 0)))
            {
                if (made->IsA(Type()))
                {
                    dialog = static_cast<gcUIDialogInstance*>(made);
                    dialog->m_pUI = ui;
                    dialog->AttachTo(parent);
                }
                else
                {
                    delete made;
                }
            }
        }
    }
    int children = 0;
    while (More(in))
    {
        if (++children > kMaxSavedChildren || !ReadDynamicRecord(in, ui, dialog, dialog != nullptr, depth + 1))
            return false;
    }
    return !in.HasOverrun();
}

void gcUIDialogInstance::Write(cOutStream& out) const
{
    gcUITemplateInstance::Write(out);
    WriteUint(out, m_nFlags & (kFlagOpening | kFlagClosed | kFlagDeferredUpdate));
    m_timeOpen.Write(out);
    m_timeActive.Write(out);
    // The focus is saved as a sub-handle, with 0 for none, and Read looks the widget up again in
    // the restored instance.
    WriteUint(out, m_pFocusedWidget ? m_pFocusedWidget->GetSubHandle() : 0);
    const bool pending = (m_nFlags & kFlagClosePending) != 0;
    out.Write(pending);
    if (pending)
    {
        // The held record is decoded and written in the save's own form.
        mOCS transform;
        // Room for 16-bit characters filling the whole held record, plus one: 40 bytes give 21
        // entries, and an empty record still gives a valid buffer.
        std::vector<char16_t> text(m_pendingClose.size() / 2 + 1, 0);
        gcEventParams params;
        params.m_pTransform = &transform;
        params.m_pText = text.data();
        gcEventStackData stackData;
        cInStream held(m_pendingClose.data(), static_cast<int>(m_pendingClose.size()));
        // Set on this stream only; out keeps its own float setting, so the two encodings need not
        // match.
        held.fullFloats = true;
        params.Read(held, static_cast<int>(text.size()));
        stackData.Read(held);
        params.Write(out);
        stackData.Write(out);
    }
    m_animationHandler.Write(out);
    gcUIRings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* child) {
        // Skips this child together with everything below it. The records carry keys, so the
        // reader needs no placeholder.
        if (!child->IsSaved())
            return;
        out.Write(true);
        WriteKey(out, child);
        child->Write(out);
    });
    out.Write(false);
}

bool gcUIDialogInstance::Read(cInStream& in)
{
    if (!gcUITemplateInstance::Read(in))
        return false;
    // The opening bit is written but not taken back: no open is in progress
    // after a restore, and a dialog marked opening could never be freed.
    constexpr uint32_t kSaved = kFlagOpening | kFlagClosed | kFlagDeferredUpdate;
    m_nFlags = (m_nFlags & ~kSaved) | (ReadUint(in) & (kFlagClosed | kFlagDeferredUpdate));
    m_timeOpen.Read(in);
    m_timeActive.Read(in);
    m_pFocusedWidget = GetWidget(ReadUint(in));
    bool pending = false;
    in.Read(pending);
    if (pending)
    {
        // The text of a parameter record is at most 0xFFFF characters.
        mOCS transform;
        // 0x10000 entries are one more than the longest text of 0xFFFF characters.
        std::vector<char16_t> text(0x10000, 0);
        gcEventParams params;
        params.m_pTransform = &transform;
        params.m_pText = text.data();
        gcEventStackData stackData;
        params.Read(in, static_cast<int>(text.size()));
        stackData.Read(in);
        // Tested before the close is stored, so a partly read one never becomes pending.
        if (in.HasOverrun())
            return false;
        WritePendingClose(params, stackData);
        m_nFlags |= kFlagClosePending;
    }
    // The handler gets this dialog so that it can drop pointers to instances belonging to another.
    if (in.HasOverrun() || !m_animationHandler.Read(in, this))
        return false;
    int children = 0;
    while (More(in))
    {
        cHandleT<gcUIDialogInstance> key;
        key.Read(in);
        gcUIDialogInstance* child = key.Get();
        // The child must already exist under this dialog, made by the dynamic pass. An unknown key
        // has to fail, because the record behind it has no length and cannot be skipped.
        if (++children > kMaxSavedChildren || !child || child->m_pParent != this || child->IsDestroyed() ||
            !child->Read(in))
            return false;
    }
    return !in.HasOverrun();
}

// Faders.

void gcUI::gcFader::Write(cOutStream& out) const
{
    out.Write(m_bActive);
    out.Write(m_bRising);
    out.Write(m_bWaitOneStep);
    out.Write(m_bHold);
    m_ramp.Write(out);
    m_remaining.Write(out);
    out.Write(m_fLevel, true);
    m_material.Write(out);
    out.Write(m_fBarHeight, true);
    m_eventObject.Write(out);
}

// Reports no failure itself; the caller checks the stream after all faders are read.
void gcUI::gcFader::Read(cInStream& in)
{
    in.Read(m_bActive);
    in.Read(m_bRising);
    in.Read(m_bWaitOneStep);
    in.Read(m_bHold);
    m_ramp.Read(in);
    m_remaining.Read(in);
    in.Read(m_fLevel, true);
    m_material.Read(in);
    in.Read(m_fBarHeight, true);
    m_eventObject.Read(in);
    // The completion and the event argument are not part of the record, so a restored fader has
    // neither.
    m_pCompletion = nullptr;
    m_fEventArgument = 0.0f;
}

// Layers.

bool gcUI::MemoryCardReplicateDynamic(gcReplicationVisitor& visitor, int pass)
{
    if (visitor.IsWriteOp())
    {
        cOutStream* out = visitor.GetOutStream();
        if (!out)
            return false;
        gcUIRings::ForEachSibling(m_pDialogs, [&](gcUIDialogInstance* dialog) {
            if (!dialog->IsSaved())
                return;
            out->Write(true);
            if (pass == 0)
            {
                dialog->WriteDynamic(*out);
            }
            else
            {
                WriteKey(*out, dialog);
                dialog->Write(*out);
            }
        });
        out->Write(false);
        // Overflow is checked once, after the whole pass, and covers every record written above.
        return !out->HasBufferOverflowed();
    }
    if (visitor.IsReadOp())
    {
        cInStream* in = visitor.GetInStream();
        return in && RestoreDynamic(*in, pass);
    }
    return false;
}

bool gcUI::RestoreDynamic(cInStream& in, int pass)
{
    gcEventDisable suspend;
    // Only pass 0 closes the present dialogs; the contents pass fills the ones pass 0 has just
    // made.
    if (pass == 0)
        CloseAllDialogs(true);
    int records = 0;
    while (More(in))
    {
        if (++records > kMaxDialogs)
            return false;
        if (pass == 0)
        {
            if (!gcUIDialogInstance::ReadDynamic(in, this, nullptr))
                return false;
            continue;
        }
        cHandleT<gcUIDialogInstance> key;
        key.Read(in);
        gcUIDialogInstance* dialog = key.Get();
        // Accepts only an attached top-level dialog of this interface; children are reached
        // through their parent's own Read.
        if (!dialog || dialog->m_pUI != this || dialog->m_pParent || !dialog->IsAttached() || dialog->IsDestroyed())
            return false;
        if (!dialog->Read(in))
        {
            // Cut short: the dialog and its children go rather than stay
            // half restored.
            dialog->Destroy();
            FreeDestroyed();
            return false;
        }
    }
    return !in.HasOverrun();
}

void gcUI::Write(cOutStream& out) const
{
    // Walks the focus ring from m_pFocused, so the saved order is the focus order. Dialogs that
    // are not saved are left out, as their keys would find nothing later.
    for (gcUIDialogInstance* d = m_pFocused; d;)
    {
        if (d->IsSaved())
        {
            out.Write(true);
            WriteKey(out, d);
        }
        d = d->m_pFocusNext != m_pFocused ? d->m_pFocusNext : nullptr;
    }
    out.Write(false);
    for (const gcFader& fader : m_faders)
        fader.Write(out);
}

bool gcUI::Read(cInStream& in)
{
    gcEventDisable suspend;
    int entries = 0;
    while (More(in))
    {
        if (++entries > kMaxSavedFocus)
            return false;
        cHandleT<gcUIDialogInstance> key;
        key.Read(in);
        gcUIDialogInstance* dialog = key.Get();
        // An unusable entry is passed over rather than failing, since it is just a key and has
        // been read completely. The ring test keeps a repeated key from linking a dialog twice.
        if (dialog && dialog->m_pUI == this && !dialog->IsDestroyed() && !dialog->IsInFocusRing())
            gcUIRings::Focus::Append(m_pFocused, dialog);
    }
    if (in.HasOverrun())
        return false;
    // The faders are read into copies and stored only when all are complete, so a short stream
    // leaves the live ones alone. Focus entries appended above stay in either case.
    gcFader faders[kNumFaders] = {m_faders[0], m_faders[1]};
    for (gcFader& fader : faders)
        fader.Read(in);
    if (in.HasOverrun())
        return false;
    for (int i = 0; i < kNumFaders; ++i)
        m_faders[i] = faders[i];
    NotifyGeom();
    return true;
}
