/*
 * Registers the log action and lists what its block stores, in order: the text, the level, then
 * the arguments.
 */
#include "game/action/gcDoLog.h"

C_REFLECTED_TYPE(gcDoLog, "Log", 0x25A7F60A, &gcDoLog::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoLog::s_members[] = {
    gcNodeField<&gcDoLog::m_text>(),
    gcNodeField<&gcDoLog::m_nLevel>(),
    gcNodeField<&gcDoLog::m_arguments>(0, 31, true),
};
constinit const gcNodeDescription gcDoLog::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoLog, gcAction)
