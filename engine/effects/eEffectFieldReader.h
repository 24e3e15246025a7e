#pragma once
// Reading the stored fields of an effect template.
#include "core/cBitmask.h"
#include "core/cHandle.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eColor.h"
#include "engine/world/eStoredFrame.h"

#include <cstdint>

// Reads stored fields one after another until one is cut off; every later
// read then does nothing.
class eEffectFieldReader
{
public:
    eEffectFieldReader(cReadBlock& block, cMemPool* pool) : m_block(block), m_pool(pool) {}

    bool Ok() const { return m_ok; }

    template <class T>
    void Value(T& value)
    {
        m_ok = m_ok && m_block.Read(value);
    }
    void Vec3(mVec3& v) { m_ok = m_ok && eStoredFrame::ReadVec3(m_block, v); }
    // A colour: the bytes alpha, red, green, blue.
    void Color(eColor& color)
    {
        uint32_t argb = 0;
        Value(argb);
        if (m_ok)
            color = eColor(argb);
    }
    void Mask(cBitmask& mask)
    {
        uint32_t bits = 0;
        Value(bits);
        if (m_ok)
            mask = cBitmask(bits);
    }
    // A reference, null unless the object it names is found.
    template <class T>
    void Ref(cHandleT<T>& handle)
    {
        if (!m_ok)
            return;
        handle.Empty();
        m_ok = handle.Read(m_block, m_pool);
    }
    void Skip32()
    {
        uint32_t unused = 0;
        Value(unused);
    }

private:
    cReadBlock& m_block;
    cMemPool* m_pool;
    bool m_ok = true;
};

