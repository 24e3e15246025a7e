// Any bytes as a camera's saved records: the first byte selects the record
// (bits 0-6; 0: a follow state, read into a default one; 1: a whole camera,
// read into a reset one) and turns the stream's check bytes on (bit 7); the
// rest is the stream. Its keys may name
// live objects (CameraStreamKeys.h): an entity, and an object that is not an
// entity. A record that reads is whole and sound: it names the entity or
// nothing, holds only finite floats (it writes back to a stream that reads
// again as the same record) and leaves the fields it does not carry alone;
// a record that does not read leaves the state as it was. A camera record
// that reads writes back to one that reads again the same and the camera
// runs a frame from it; one that does not read fails the stream and leaves
// the camera one state.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/anim/eDynamicMesh.h"
#include "fuzz/support/FuzzLoaded.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "tests/game/camera/CameraStreamKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kMaxStream = 4096;
constexpr int kRecordCapacity = 2048;
// A camera's record: its six states' follow records and the 16 renderer
// variables' motions make it some kilobytes.
constexpr int kCameraCapacity = 32768;

struct Scene
{
    Scene()
    {
        entity = FuzzLoaded<gcEntity>(pool, camera_stream::kEntityGUID);
        other = FuzzLoaded<eDynamicMesh>(pool, camera_stream::kOtherGUID);
    }

    cDynamicMemPool pool{"fuzz camera stream", 64 * 1024, 0};
    gcEntity* entity = nullptr;
    eDynamicMesh* other = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

// The state's record; its size in bytes. The buffer is cleared first: the
// bits past the record's end in its last byte are not written.
int Record(const gcCamera::gcEntityFollowState& state, bool checkBytes, uint8_t* buffer)
{
    std::memset(buffer, 0, kRecordCapacity);
    cOutStream out(buffer, kRecordCapacity);
    out.checkBytes = checkBytes;
    state.Write(out);
    if (out.HasBufferOverflowed())
        std::abort();
    return out.NumBytesWritten();
}

void ReadFollowState(cInStream& in, bool checkBytes, int streamSize)
{
    Scene& scene = TheScene();
    static uint8_t initial[kRecordCapacity];
    static uint8_t written[kRecordCapacity];
    static uint8_t again[kRecordCapacity];
    gcCamera::gcEntityFollowState state;
    const int initialSize = Record(state, checkBytes, initial);
    const bool read = state.Read(in);
    if (in.GetCurrentOffset() > 8 * streamSize)
        std::abort();
    // The fields the record does not carry keep the reader's.
    if (!state.m_hListenerEntity.IsEmpty() || state.m_nListenerNode != 0 || state.m_fMinDistance != 0.0f ||
        state.m_fListenerFraction != 1.0f)
        std::abort();
    const int size = Record(state, checkBytes, written);
    if (!read)
    {
        if (size != initialSize || std::memcmp(initial, written, static_cast<size_t>(size)) != 0)
            std::abort();
        return;
    }
    const gcEntity* entity = state.m_hEntity.Get();
    if (entity && entity != scene.entity)
        std::abort();
    gcCamera::gcEntityFollowState back;
    cInStream stream(written, size);
    stream.checkBytes = checkBytes;
    if (!back.Read(stream) || stream.HasOverrun())
        std::abort();
    if (Record(back, checkBytes, again) != size || std::memcmp(written, again, static_cast<size_t>(size)) != 0)
        std::abort();
    mVec3 eye, listener, rotation, listenerRotation, anchor;
    state.Calculate(&eye, &listener, &rotation, &listenerRotation, &anchor, state.m_lookOffset.m_vCurrent);
}

int CameraRecord(const gcCamera& camera, bool checkBytes, uint8_t* buffer)
{
    std::memset(buffer, 0, kCameraCapacity);
    cOutStream out(buffer, kCameraCapacity);
    out.checkBytes = checkBytes;
    camera.Write(out);
    if (out.HasBufferOverflowed())
        std::abort();
    return out.NumBytesWritten();
}

void ReadCamera(cInStream& in, bool checkBytes, int streamSize)
{
    static gcCamera* camera = new gcCamera();
    static gcCamera* back = new gcCamera();
    static uint8_t written[kCameraCapacity];
    static uint8_t again[kCameraCapacity];
    camera->Reset();
    const bool read = camera->Read(in);
    if (in.GetCurrentOffset() > 8 * streamSize)
        std::abort();
    if (camera->GetNumStates() < 1 || camera->GetNumStates() > gcCamera::kMaxStates || !camera->IsSnap())
        std::abort();
    if (!read)
    {
        if (!in.HasOverrun() || camera->GetNumStates() != 1)
            std::abort();
        return;
    }
    for (int i = 0; i < gcCamera::kNumRendererVars; ++i)
    {
        if (camera->GetRendererVars()[i] != camera->GetRendererVarMotion(i).m_fCurrent)
            std::abort();
    }
    const gcEntity* entity = camera->GetMessageEntity().Get();
    if (entity && entity != TheScene().entity)
        std::abort();
    const int size = CameraRecord(*camera, checkBytes, written);
    back->Reset();
    cInStream stream(written, size);
    stream.checkBytes = checkBytes;
    if (!back->Read(stream) || stream.HasOverrun())
        std::abort();
    if (CameraRecord(*back, checkBytes, again) != size || std::memcmp(written, again, static_cast<size_t>(size)) != 0)
        std::abort();
    camera->Update(10);
    camera->CopyUpdateToDrawState();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TheScene();
    const int record = data[0] & 0x7F;
    const bool checkBytes = (data[0] & 0x80) != 0;
    const int streamSize = static_cast<int>(size - 1 < kMaxStream ? size - 1 : kMaxStream);
    cInStream in(data + 1, streamSize);
    in.checkBytes = checkBytes;
    if (record == 0)
        ReadFollowState(in, checkBytes, streamSize);
    else if (record == 1)
        ReadCamera(in, checkBytes, streamSize);
    return 0;
}
