#pragma once
// The rows of the script action and value type tables and the names of the
// types not built yet (tests/game/ActionTypesTest.cpp, ValueTypesTest.cpp).
#include "tests/support/TypeTable.h"

#include <cstddef>

extern const ExpectedType kActionTypeRows[];
extern const size_t kActionTypeRowCount;
extern const char* const kPendingActionTypes[];
extern const size_t kPendingActionTypeCount;

extern const ExpectedType kValueTypeRows[];
extern const size_t kValueTypeRowCount;
extern const char* const kPendingValueTypes[];
extern const size_t kPendingValueTypeCount;
