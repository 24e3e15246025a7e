#pragma once
// The engine configuration of this console: the engine's fields plus the
// console's controller and movie settings.
#include "engine/config/eConfigBase.h"

class eConfigWii : public eConfigBase
{
    C_REFLECTED_CLASS(eConfigWii, eConfigBase)
public:
    explicit eConfigWii(cBase* owner = nullptr);
    ~eConfigWii() override;

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The configuration singleton (s_pInstance) with its console fields;
    // null when there is none or it is not a console configuration.
    static eConfigWii* Get()
    {
        return s_pInstance && s_pInstance->IsA(eConfigWii::Type()) ? static_cast<eConfigWii*>(s_pInstance) : nullptr;
    }

    // A Classic Controller is read as an input device and drives the
    // HOME-button menu's cursor.
    bool m_bClassicControllerSupport = false;
    // Remotes on a channel at or above this are disconnected.
    int32_t m_nMaxControllers = 1;
    // Wide-screen movies are cropped to the display's aspect.
    bool m_bCropWideMovies = false;
};
