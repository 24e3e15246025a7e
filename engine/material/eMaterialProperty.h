#pragma once
// One named value of a material: a texture, a colour, a vector of one to
// four floats, a renderer variable, a data or colour graph that animates a
// value over the material time, or a texture-coordinate generator. Templates
// own the definitions and materials their values, index for index; the two
// are matched by class, property id and property index (Matches).
//
// Every kind but the texture writes four-float shader constants when it is
// applied: ComputeConstants gives them, Apply hands them to the draw
// context. The texture kind binds its texture to a stage instead and links
// draw records to produced textures.
#include "core/cBase.h"
#include "core/cHandle.h"

#include <cstdint>

class cReadBlock;
class eCamera;
class eDrawContext;

class eMaterialProperty : public cBase
{
    C_REFLECTED_CLASS(eMaterialProperty, cBase)
public:
    // The most constants one property writes (a generator's four columns).
    static constexpr int kMaxConstants = 4;
    using tConstant = float[4];

    explicit eMaterialProperty(cBase* owner = nullptr) : cBase(owner) {}
    ~eMaterialProperty() override;

    virtual void Apply(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
                       int slotCount) const = 0;
    virtual bool IsProcedural() const { return false; }
    virtual void RefTexture(eDrawContext&) const {}
    virtual void UnrefTexture() const {}
    virtual void GenerateTexture(eDrawContext&, const eCamera&) const {}
    virtual void Set(const void*) {}
    virtual void Get(void*) const {}
    virtual int GetPropertyTypeId() const { return -1; }
    virtual const void* GetPropertyParams() const { return nullptr; }

    // The constants the property writes for slotCount slots; answers how
    // many (0: nothing is written).
    virtual int ComputeConstants(const eDrawContext& dc, const eCamera& camera, int slotCount,
                                 tConstant out[kMaxConstants]) const;

    // Whether any property of a list is procedural.
    template <class List>
    static bool AnyProcedural(const List& properties)
    {
        for (int i = 0; i < properties.GetSize(); ++i)
            if (properties[i] && properties[i]->IsProcedural())
                return true;
        return false;
    }

    // Same class, property id and property index.
    bool Matches(const eMaterialProperty& other) const
    {
        return GetType() == other.GetType() && m_nPropertyId == other.m_nPropertyId &&
               m_nPropertyIndex == other.m_nPropertyIndex;
    }

    uint8_t m_nPropertyByte = 0;
    uint8_t m_nPropertyIndex = 0;
    uint16_t m_nPropertyId = 0;

protected:
    // Writes the constants through the draw context.
    void ApplyConstants(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
                        int slotCount) const;
    // Opens the property block (version 1) and reads the header block
    // (version 3): true when valueSize bytes of value follow. Otherwise the
    // block is skipped and the read fails.
    bool ReadHeader(cReadBlock& block, cFile& file, unsigned valueSize);
    // A failed value read: skips the block and answers false.
    static bool Fail(cReadBlock& block);
    void CopyHeader(const eMaterialProperty& from);
    // Set and Get of the handle kinds: the handle's 32-bit value.
    static void SetHandleValue(cHandle& handle, const void* value);
    static void GetHandleValue(const cHandle& handle, void* value);
};
