/*
 * Supplies the type record of the reflected class declared in the header.
 */
#include "fuzz/support/FuzzFactory.h"

C_REFLECTED_TYPE(cFuzzFactory, "Fuzz Factory", 0x7E5C0201, nullptr, nullptr, nullptr, 0)
