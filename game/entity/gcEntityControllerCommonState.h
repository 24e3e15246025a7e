#pragma once
// The movement state that all primary controllers of one entity share, so
// that it survives a change of the selected controller. The entity has one
// exactly while its template lists a controller template; it lives in the
// entity's pool. So far only the record itself: its fields come with the
// controllers.
#include "core/cPoolObject.h"

class gcEntityControllerCommonState : public cPoolObject
{
};
