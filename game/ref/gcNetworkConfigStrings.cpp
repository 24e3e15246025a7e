/*
 * Gives the network layer's last error text as a 16-bit string value: the stored selector decides
 * whether the network manager is asked, and the 8-bit answer is widened into the caller's buffer.
 */
#include "game/ref/gcNetworkConfigStrings.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "network/nwNetworkManager.h"

C_REFLECTED_TYPE(gcNetworkConfigStrings, "Network Config Strings", 0xF8, &gcNetworkConfigStrings::New, nullptr,
                 nullptr, 0)

bool gcNetworkConfigStrings::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 10, 11, [&](cReadBlock& block, uint32_t version) {
        if (!block.Read(m_selector))
            return false;
        if (version == 10)
            block.Skip();
        return true;
    });
}

void gcNetworkConfigStrings::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(Type()))
        m_selector = static_cast<const gcNetworkConfigStrings*>(source)->m_selector;
}

void gcNetworkConfigStrings::GetName(char* out) const
{
    cStrCat(out, "???", kNameCapacity);
}

void gcNetworkConfigStrings::Get(char16_t* buffer, int length) const
{
    char text[256];
    // The preset matters for other selectors: the copy below still runs, so the caller's buffer is
    // overwritten with the empty text rather than left alone.
    text[0] = '\0';
    if (m_selector == kLastError)
        nwNetworkManager::GetLastErrorString(text, sizeof text - 1);
    cStrCopy(buffer, text, length);
}
