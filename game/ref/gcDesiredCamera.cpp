/*
 * Turns a stored kind number into a camera each time Get is called; no result is kept, so the
 * answer can change between calls. Kind 0 goes through the embedded entity reference and then
 * GetFromEntity, while the other valid kinds go straight to a viewport or to the current camera.
 * Assignment, Read and VisitReferences handle the same two parts, the kind and the entity
 * reference.
 */
#include "game/ref/gcDesiredCamera.h"

#include "core/cReadBlock.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcPlayer.h"
#include "game/script/gcReadBlockOf.h"
#include "game/ui/gcViewport.h"

C_REFLECTED_TYPE(gcDesiredCamera, "Desired Camera", 0xA6, &gcDesiredCamera::New, nullptr, nullptr, 0)

namespace
{
gcCamera* ViewportCamera(int index)
{
    gcViewport* viewport = gcViewport::Get(index);
    return viewport ? &viewport->GetCamera() : nullptr;
}
} // namespace

gcDesiredCamera& gcDesiredCamera::operator=(const gcDesiredCamera& other)
{
    if (&other == this)
        return *this;
    m_nKind = other.m_nKind;
    m_entity = other.m_entity;
    return *this;
}

void gcDesiredCamera::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcDesiredCamera::Type()))
        *this = *static_cast<const gcDesiredCamera*>(source);
}

bool gcDesiredCamera::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, kVersion, [&](cReadBlock& block) {
        // The kind is read into a local, so data that ends early leaves m_nKind as it was.
        int32_t kind = 0;
        if (!block.Read(kind))
            return false;
        m_nKind = kind;
        m_entity.Read(file, pool);
        return true;
    });
}

void gcDesiredCamera::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    m_entity.VisitReferences(mark, this, callback, user, pass);
}

gcCamera* gcDesiredCamera::Get(bool flag) const
{
    switch (m_nKind)
    {
    case 0:
    {
        gcEntity* entity = m_entity.Get(true);
        // The control test comes first: an entity this machine does not control gives null even
        // when a viewport is bound to it.
        return entity && entity->IsLocallyControlled() ? GetFromEntity(entity, flag) : nullptr;
    }
    case 1:
    case 2:
        return ViewportCamera(0);
    case 3:
    case 4:
    case 5:
        // Kind 4, for example, gives viewport 4 - 2 = 2.
        return ViewportCamera(m_nKind - 2);
    case 6:
        return gcCamera::s_pCurCamera;
    case 7:
        return ViewportCamera(4);
    default:
        return nullptr;
    }
}

gcCamera* gcDesiredCamera::GetFromEntity(gcEntity* entity, bool)
{
    if (!entity)
        return nullptr;
    // The lowest index wins when several viewports' cameras are bound to the same entity.
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        gcCamera* camera = ViewportCamera(i);
        if (camera && camera->GetMessageEntity().cHandle::Get() == entity)
            return camera;
    }
    // A player without a camera does not end the search; the viewport lookup below still runs.
    if (const gcPlayer* player = entity->GetPlayer())
        if (gcCamera* camera = player->GetCamera())
            return camera;
    gcViewport* viewport = gcViewport::Get(entity);
    return viewport ? &viewport->GetCamera() : nullptr;
}
