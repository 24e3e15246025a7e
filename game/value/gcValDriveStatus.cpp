/*
 * Asks the file system for the drive's current status and answers whether it is the one the node
 * was set to test.
 */
#include "game/value/gcValDriveStatus.h"

#include "core/cFileSystem.h"

C_REFLECTED_TYPE(gcValDriveStatus, "Drive Status", 0x20B, &gcValDriveStatus::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValDriveStatus::s_members[] = {
    gcNodeField<&gcValDriveStatus::m_nStatus>(),
};
constinit const gcNodeDescription gcValDriveStatus::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValDriveStatus, gcValue)

float gcValDriveStatus::Evaluate() const
{
    // The poll comes before the range test, so even a status that cannot match queries the drive.
    const int status = cFileSystem::GetFileStatus();
    if (m_nStatus < cFileSystem::kFileStatusUnreadable || m_nStatus > cFileSystem::kFileStatusOk)
        return 0.0f;
    return status == m_nStatus ? 1.0f : 0.0f;
}
