// Any bits as frame parameters and stack data: the first byte holds the
// reader's settings (bit 0 check bytes, bit 1 full floats, bit 2 storage for
// a transform, bit 3 storage for the text), the rest is the stream. Rounds
// of reads repeat until the stream is used up. What was read is written
// again and must read back the same: objects (handle keys of two live
// objects resolve), text, arguments and enumeration parameters.
#include "core/cEnumeration.h"
#include "core/cFactory.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cStr.h"
#include "game/script/gcConstant.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "math/mOCS.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// Two live objects whose keys are 1 (a constant) and 2 (an enumeration).
void MakeLiveObjects()
{
    static cFactory* s_factory = [] {
        static cDynamicMemPool pool("fuzz stream objects", 256 * 1024, 0);
        cFactory* factory = new (&pool) cFactory(nullptr);
        pool.SetFactory(factory);
        factory->CreateGroups(false, true, true);
        for (const cType* type : {gcConstant::Type(), cEnumeration::Type()})
        {
            const uint32_t key = type == gcConstant::Type() ? 1 : 2;
            if (cObject* object = factory->CreateObject(type, cGUID(0, key), false, 0, false))
                object->AddFlags(cObject::kFlagLoaded);
        }
        return factory;
    }();
    (void)s_factory;
}

// Equal, or the same bits (NaNs). The compact form sends -0.0 as 0.0.
bool SameNumber(float a, float b)
{
    return a == b || std::memcmp(&a, &b, sizeof a) == 0;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    MakeLiveObjects();
    const uint8_t settings = data[0];
    const size_t streamSize = size - 1 < (size_t(1) << 20) ? size - 1 : (size_t(1) << 20);
    cInStream in(data + 1, static_cast<int>(streamSize));
    in.checkBytes = (settings & 1) != 0;
    in.fullFloats = (settings & 2) != 0;
    for (int round = 0; round < 64 && !in.HasOverrun(); ++round)
    {
        mOCS transform;
        char16_t text[gcEventParams::kTextCapacity];
        gcEventParams params;
        if (settings & 4)
            params.m_pTransform = &transform;
        if (settings & 8)
            params.m_pText = text;
        params.Read(in);
        gcEventStackData stackData;
        stackData.Read(in);
        if (params.m_pText && cStrLength(params.m_pText) >= gcEventParams::kTextCapacity)
            std::abort();

        // Write what arrived and read it back.
        uint8_t buffer[1024];
        cOutStream out(buffer, sizeof buffer);
        out.checkBytes = in.checkBytes;
        out.fullFloats = in.fullFloats;
        params.Write(out);
        stackData.Write(out);
        Check(!out.HasBufferOverflowed());
        cInStream back(buffer, out.NumBytesWritten());
        back.checkBytes = in.checkBytes;
        back.fullFloats = in.fullFloats;
        mOCS transformBack;
        char16_t textBack[gcEventParams::kTextCapacity];
        gcEventParams paramsBack;
        paramsBack.m_pTransform = &transformBack;
        paramsBack.m_pText = textBack;
        paramsBack.Read(back);
        gcEventStackData stackDataBack;
        stackDataBack.Read(back);
        Check(!back.HasOverrun() && back.GetCurrentOffset() == out.GetCurrentOffset());
        for (int i = 0; i < gcEventParams::kNumObjects; ++i)
            Check(paramsBack.m_pObjects[i] == params.m_pObjects[i]);
        Check((paramsBack.m_pTransform != nullptr) == (params.m_pTransform != nullptr));
        Check(params.m_pText ? cStrCompare(textBack, params.m_pText, false) == 0 : textBack[0] == 0);
        for (int i = 0; i < gcEventStackData::kNumArguments; ++i)
            Check(SameNumber(stackDataBack.m_fArguments[i], stackData.m_fArguments[i]));
        for (int i = 0; i < gcEventStackData::kNumEnumerations; ++i)
            Check(stackDataBack.m_enumerations[i] == stackData.m_enumerations[i]);
    }
    return 0;
}
