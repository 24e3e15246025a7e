#include "engine/geom/eStaticModelTemplate.h"

#include "engine/geom/eMesh.h"
#include "engine/geom/eStaticModel.h"

C_REFLECTED_TYPE(eStaticModelTemplate, "Static Model Template", 0x1E, &eStaticModelTemplate::New, nullptr, nullptr, 0)

const cType* eStaticModelTemplate::GetInstanceType() const
{
    return eStaticModel::Type();
}
