#pragma once
// A reference to a game camera. Kinds:
//   0        the camera of the entity an embedded entity reference finds,
//            when this machine controls that entity (GetFromEntity)
//   1, 2     the camera of viewport 0
//   3, 4, 5  the camera of viewport 1, 2, 3
//   6        the current camera
//   7        the camera of viewport 4
//   other    none
// Viewport cameras are answered whether or not the viewport is enabled.
//
// Stored form: a block of version 1 holding the kind (s32) and the entity
// reference's blocks.
#include "core/cBase.h"
#include "game/ref/gcDesiredEntity.h"

#include <cstdint>

class gcCamera;
class gcEntity;

class gcDesiredCamera : public cBase
{
    C_REFLECTED_CLASS(gcDesiredCamera, cBase)
public:
    static constexpr uint32_t kVersion = 1;

    // Kind 0 and an entity reference with the defaults of a new one.
    explicit gcDesiredCamera(cBase* owner = nullptr) : cBase(owner), m_entity(this) {}
    gcDesiredCamera(const gcDesiredCamera&) = delete;
    // The kind, then the entity reference as gcDesiredEntity copies it.
    gcDesiredCamera& operator=(const gcDesiredCamera& other);
    // operator= from a camera reference source; any other is ignored.
    void AssignCopy(const cBase* source) override;

    // Another block version is skipped and the read fails with the
    // reference unchanged. The entity reference's own result does not
    // count.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reports itself, then the entity reference visits its own references.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The camera of the kind; null when there is none. The flag changes
    // nothing.
    gcCamera* Get(bool flag) const;
    // The camera that belongs to an entity: the first viewport's (0-4) whose
    // camera is bound to it, else its player's (its own or its nearest
    // ancestor's), else that of the viewport following it; null when none
    // (or for no entity). The flag changes nothing.
    static gcCamera* GetFromEntity(gcEntity* entity, bool flag);

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    gcDesiredEntity& GetEntity() { return m_entity; }
    const gcDesiredEntity& GetEntity() const { return m_entity; }

private:
    int32_t m_nKind = 0;
    gcDesiredEntity m_entity;
};
