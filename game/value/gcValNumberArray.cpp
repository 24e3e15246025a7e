#include "game/value/gcValNumberArray.h"

#include "core/cSaturate.h"

C_REFLECTED_TYPE(gcValNumberArray, "Number Array", 0x9C7C1E96, &gcValNumberArray::New, nullptr, nullptr, 0)

// The element count is checked against the bytes the block has left before
// the table is made (cBaseArray::Read): a count the block cannot hold fails
// the read and leaves the array as it was.
constinit const gcNodeMember gcValNumberArray::s_members[] = {
    gcNodeField<&gcValNumberArray::m_index>(),
    gcNodeField<&gcValNumberArray::m_elements>(),
};
constinit const gcNodeDescription gcValNumberArray::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValNumberArray, gcValue)

float gcValNumberArray::Evaluate() const
{
    const int32_t i = cFloatToInt(m_index.Evaluate());
    if (i < 0 || i >= m_elements.GetSize())
        return 0.0f;
    const gcValue* element = m_elements[i];
    return element ? element->Evaluate() : 0.0f;
}
