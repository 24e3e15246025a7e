#pragma once
// What the collision tests share: files of one block followed by a marker
// (to see that a reader stopped at the block's end), a game factory whose
// groups hold masks, sets and surface tables, frames, and shape doubles.
#include "engine/collision/eMeshShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestStored.h"

#include <initializer_list>
#include <memory>

namespace CollisionTest
{
constexpr uint32_t kMarker = 0x600DF00D;

// A frame at pos turned by deg degrees about +z.
inline mOCS Frame(const mVec3& pos, float deg = 0.0f)
{
    mBasis basis;
    basis.SetAxisAngle(mVec3::ZAxis(), deg);
    return mOCS(pos, basis);
}

// Answers every operation a concrete shape must have with nothing: a base
// for doubles that override only what a test looks at.
template <class Base>
class InertShape : public Base
{
public:
    using Base::Collide;
    bool CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const override { return false; }
    bool CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*,
                    float*) const override
    {
        return false;
    }
    bool GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&,
                          eContactCollector*) const override
    {
        return false;
    }
    float GetShapeRadius() const override { return 0.0f; }
    void GetAABB(mBox* box, const mOCS&) const override { box->SetEmpty(); }
    bool Collide(const eShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const override
    {
        return false;
    }
    void GetInertialTensor(float, mVec3* out) const override { *out = mVec3::Zero(); }
    float GetVolume() const override { return 0.0f; }
};

// A mesh whose boxes, nodes and tri-lists a test fills by hand.
using TestMesh = InertShape<eMeshShape>;
} // namespace CollisionTest

class CollisionFixture : public ObjectFileFixture
{
protected:
    // A file holding the block written by body, then the marker.
    template <class Body>
    std::unique_ptr<cFile> OpenBlock(Body body)
    {
        ObjectFileWriter w;
        body(w);
        w.U32(CollisionTest::kMarker);
        return Open(w);
    }

    // A stored object of type T in its group of the game factory.
    template <class T>
    T* Make(const cGUID& guid)
    {
        return static_cast<T*>(game->CreateObject(T::Type(), guid, false, 0, false));
    }

    // A surface-property table whose entry i has flags[i].
    eSurfacePropertyTable* MakeTable(const cGUID& guid, std::initializer_list<uint32_t> flags)
    {
        auto* table = Make<eSurfacePropertyTable>(guid);
        table->m_entries.SetSize(static_cast<int>(flags.size()));
        int i = 0;
        for (uint32_t f : flags)
        {
            auto* property = static_cast<eSurfaceProperty*>(eSurfaceProperty::New(&game.pool, table));
            property->m_flags = f;
            table->m_entries.Set(i++, property);
        }
        table->OnEntrySet();
        return table;
    }

    PooledFactory<cTestGame> game{"game"};
};
