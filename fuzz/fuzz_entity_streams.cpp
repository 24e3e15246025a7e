// Any bytes as the bit-stream data of the entities: the first byte picks
// the reader (0 the running attack's record, 1 the message queue), the rest
// is the stream. For the queue, the second byte is the number of records
// the pass expects and the rest fills the stream being processed; the pass
// must end cleanly whatever the bytes hold.
#include "core/cInStream.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAttackState.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    if (selector % 2 == 0)
    {
        gcEntityAttackState state;
        cInStream stream(data, static_cast<int>(size));
        state.Read(stream);
        state.Read(stream);
        return 0;
    }
    if (size < 1)
        return 0;
    const int count = data[0];
    ++data;
    --size;
    // Empty both streams first, then fill the one the next pass reads.
    gcEntity::ProcessQueuedMessages();
    gcEntity::ProcessQueuedMessages();
    cOutStream* queue = gcEntity::s_pMsgQueue;
    const size_t bytes = size < static_cast<size_t>(queue->capacity) ? size : static_cast<size_t>(queue->capacity);
    std::memset(queue->data, 0, static_cast<size_t>(queue->capacity));
    std::memcpy(queue->data, data, bytes);
    gcEntity::s_nMsgQueue = count;
    gcEntity::ProcessQueuedMessages();
    return 0;
}
