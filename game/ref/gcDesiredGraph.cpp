/*
 * Registers gcDesiredGraph as a reflected type, with New as its factory.
 */
#include "game/ref/gcDesiredGraph.h"

C_REFLECTED_TYPE(gcDesiredGraph, "Desired Graph", 0x2528, &gcDesiredGraph::New, nullptr, nullptr, 0)
