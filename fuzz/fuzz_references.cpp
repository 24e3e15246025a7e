// Any bytes as the object file of a reference, read as each reference kind
// in turn (every registered desired-object kind, the camera reference and
// the enumeration entry, the UI relationships), each then resolved inside a frame and outside one,
// named, copied and visited. Whatever the bytes, every reader stays inside
// the file, and resolution answers only objects of the wanted classes. The
// expressions and relationships they may hold are the test doubles of
// tests/support; a budget bounds the loops of any input.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cType.h"
#include "fuzz/support/FuzzScriptFile.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ui/gcUIPropertyObjectRelationship.h"
#include "game/ui/gcUITemplateInstanceRelationship.h"
#include "game/ui/gcViewport.h"
#include "tests/support/TestScript.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{

// The visitor callback for VisitReferences. It ignores the objects handed to it and only counts
// calls, so user must point to an int that outlives the visit.
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

// The objects a frame offers: an entity of a template with one relationship
// set, the set's enumeration and a player bound to the entity, whose
// viewport's camera follows it.
struct World
{
    // Each object is registered before a handle to it is made, and the template gets its sets and
    // defaults before the entity is given that template.
    explicit World(cMemPool* pool)
    {
        links = Register(new (pool) cEnumeration(nullptr));
        links->SetEnumerationFlags(cEnumeration::kFlagIndexed);
        // The count has to cover the values taken later: Exercise asks for Get(1) and the frame
        // data for Get(2).
        links->SetIndexedCount(3);
        entityTemplate = Register(new (pool) gcEntityTemplate(nullptr));
        entityTemplate->GetRelationshipSets().SetSize(1, cHandleT<cEnumeration>(links));
        entityTemplate->GetDefaultRelationships().SetSize(1);
        entity = Register(new (pool) gcEntity(nullptr));
        other = Register(new (pool) gcEntity(nullptr));
        // Both default entries of set 0 hold the same handle, so either one leads to other.
        entityTemplate->GetDefaultRelationships()[0].SetSize(2, cHandle(other));
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        other->AttachToParent(entity, -1, mOCS::Identity(), false);
        other->SetOriginator(cHandleT<gcEntity>(entity));
        gcViewport::Initialize();
        gcViewport::Get(0)->SetEnabled(true);
        gcViewport::Get(0)->GetCamera().GetCurrentState()->m_eMode = gcCamera::kModeFollow;
        // The followed entity is other, the child attached to entity, and not entity itself.
        gcViewport::Get(0)->GetCamera().GetCurrentState()->m_followState.m_hEntity = cHandleT<gcEntity>(other);
        gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>(entity));
        gcPlayer::s_players[0].SetViewport(1);
    }
    // Player 0 and viewport 0 are global and outlive this object, so they let go of the entities
    // first; otherwise the next input would start with handles to deleted ones. The objects then
    // go in reverse order of creation, the attached child before its parent.
    ~World()
    {
        gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>());
        gcPlayer::s_players[0].SetViewport(-1);
        gcViewport::Get(0)->GetCamera() = gcCamera();
        gcViewport::Get(0)->SetEnabled(false);
        delete other;
        delete entity;
        delete entityTemplate;
        delete links;
    }
    // Passes the pointer through so that it can wrap a new expression. A failed allocation or
    // registration aborts, so no input runs against a half-built world.
    template <class T>
    static T* Register(T* object)
    {
        if (!object || !cManager::Add(object))
            std::abort();
        return object;
    }

    cEnumeration* links;
    gcEntityTemplate* entityTemplate;
    gcEntity* entity;
    gcEntity* other;
};

// Runs the calls that fit the kind of the object read. ReadAsEachKind calls it inside a frame,
// outside one and on a copy, so finding nothing is a valid outcome; only a contradictory answer
// aborts.
void Exercise(cBase* read, const World& world)
{
    const cEnumerationValue value = world.links->Get(1);
    if (read->IsA(gcDesiredObject::Type()))
    {
        const gcDesiredObject* reference = static_cast<const gcDesiredObject*>(read);
        const cType* wanted = reference->GetDesiredType();
        for (bool flag : {false, true})
        {
            const cBase* object = reference->GetObject(flag);
            // Null always passes. An object answered by a reference that has no wanted type counts
            // as a failure, just like one of the wrong class.
            if (object && (!wanted || !object->IsA(wanted)))
                std::abort();
            reference->HasRelationship(value, flag);
        }
        reference->HasCategory(value);
        cObject* related[4];
        // The capacity passed must match the array's length. The entries are never read, so they
        // need no initial value.
        if (reference->GetRelationships(cHandleT<cEnumeration>(world.links), 4, related) > 4)
            std::abort();
        // GetName is given no size, so the buffer must have the full kNameCapacity.
        char name[gcDesiredObject::kNameCapacity] = "";
        reference->GetName(name);
        if (read->IsA(gcDesiredUIWidget::Type()))
        {
            const gcDesiredUIWidget* widget = static_cast<const gcDesiredUIWidget*>(read);
            widget->GetTemplate(true);
            // Ten bytes make longer texts be cut; the 256-byte buffer below takes the same text
            // with more room.
            char small[10] = "";
            widget->GetText(small, sizeof small);
            char text[256] = "";
            widget->GetText(text, sizeof text);
        }
        if (read->IsA(gcDesiredUITemplateInstance::Type()))
            static_cast<const gcDesiredUITemplateInstance*>(read)->GetDialog(true);
    }
    else if (read->IsA(gcObjectRelationship::Type()))
    {
        // The UI relationships: a slot of a selected template instance, a
        // handle property of an embedded instance.
        const gcObjectRelationship* relationship = static_cast<const gcObjectRelationship*>(read);
        for (bool flag : {false, true})
        {
            const cObject* object = relationship->Get(flag, cObject::Type());
            if (object && !object->IsA(cObject::Type()))
                std::abort();
            // With no wanted class, nothing may be answered, even where the call above found an
            // object.
            if (relationship->Get(flag, nullptr))
                std::abort();
        }
        relationship->Set(world.other);
        relationship->Set(nullptr);
        if (read->IsA(gcUIPropertyObjectRelationship::Type()))
        {
            const gcUIProperty* property = nullptr;
            const gcUITemplateInstance* instance =
                static_cast<const gcUIPropertyObjectRelationship*>(read)->GetTemplateInstanceAndProperty(&property);
            // Instance and property come as a pair: both found or both null. The property starts
            // null so that a lookup which never writes it still compares correctly.
            if ((instance == nullptr) != (property == nullptr))
                std::abort();
        }
    }
    else if (read->IsA(gcDesiredCamera::Type()))
    {
        static_cast<const gcDesiredCamera*>(read)->Get(true);
    }
    else if (read->IsA(gcDesiredEnumerationEntry::Type()))
    {
        const gcDesiredEnumerationEntry* entry = static_cast<const gcDesiredEnumerationEntry*>(read);
        cEnumerationValue out;
        entry->Get(&out);
        char text[24];
        entry->GetName(text, sizeof text, true);
        char wide[512];
        entry->GetName(wide, sizeof wide, false);
    }
}

// Reads the same bytes once per kind. Anything derived from gcDesiredObject is picked up from the
// registry by itself, while the other four types are matched exactly, so a new kind outside that
// base must be added to the test.
void ReadAsEachKind(cFile& file, cMemPool* pool, const World& world)
{
    // Declared outside the loop because every object read, every copy and every frame is given its
    // address.
    gcEvent owner;
    owner.SetSlotLabel(gcEvent::kLabelParams, "Actor");
    owner.SetSlotLabel(gcEvent::kLabelEnumerations + 1, "Kind");
    const unsigned start = file.GetCurrentPos();
    const cTypeRegistry& registry = cTypeRegistry::Global();
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const cType* type = registry.GetByIndex(i);
        const bool reference = type->IsDerivedFrom(gcDesiredObject::Type()) ||
                               type == gcDesiredCamera::Type() || type == gcDesiredEnumerationEntry::Type() ||
                               type == gcUITemplateInstanceRelationship::Type() ||
                               type == gcUIPropertyObjectRelationship::Type();
        if (!reference || !type->GetFactory())
            continue;
        cBase* read = type->New(pool, &owner);
        if (!read)
            continue;
        // The previous kind has moved the position, so each one starts again from where the file
        // stood on entry.
        file.SetCurrentPos(start);
        read->Read(file, pool);
        {
            // Fresh frame data each time: scripts run by a reference may
            // write into it.
            gcEventParams params(world.entity, world.links);
            params.m_pObjects[2] = world.entityTemplate;
            gcEventStackData data;
            data.m_pIterator = world.other;
            data.m_pObjects[0] = world.entity;
            data.m_pObjects[3] = world.links;
            data.m_enumerations[0] = world.links->Get(2);
            // Awkward values for a reference that turns a local into an index: 2.9 truncates to 2,
            // NaN and 1e10 fit no int, and -1 is below any array. The loop's 5 must match the
            // number of values.
            const float locals[] = {2.9f, std::numeric_limits<float>::quiet_NaN(), 1e10f, -1.0f, 7.0f};
            for (int local = 0; local < 5; ++local)
                data.m_fLocals[local] = locals[local];
            // The frame lasts until the closing brace, so the first Exercise runs inside it and
            // the next one outside.
            gcEvent::gcStack frame(&owner, params, data);
            Exercise(read, world);
        }
        Exercise(read, world);
        int visits = 0;
        read->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        // The copy is deleted before the original, so anything the two both owned would be freed
        // twice here.
        if (cBase* copy = read->Copy(pool, &owner))
        {
            Exercise(copy, world);
            delete copy;
        }
        delete read;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadScriptFile<World>(data, size, "fuzz references", ReadAsEachKind);
}
