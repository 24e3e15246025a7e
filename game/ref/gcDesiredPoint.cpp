/*
 * Defines the reflected type for point references and an assignment that hands over to
 * AssignSelection.
 */
#include "game/ref/gcDesiredPoint.h"

C_REFLECTED_TYPE(gcDesiredPoint, "Desired Point", 0x14D, &gcDesiredPoint::New, nullptr, nullptr, 0)

gcDesiredPoint& gcDesiredPoint::operator=(const gcDesiredPoint& other)
{
    AssignSelection(&other);
    return *this;
}
