#pragma once
// The checked down-cast of reflected objects: dcast<T*>(object) is the
// object itself when it is non-null and its type derives from T's, else
// null. T is a pointer to a reflected class (one with a static Type()).
#include "core/cBase.h"

#include <type_traits>

template <class TPtr>
    requires std::is_pointer_v<TPtr>
TPtr dcast(cBase* object)
{
    using tClass = std::remove_cv_t<std::remove_pointer_t<TPtr>>;
    return object && object->IsA(tClass::Type()) ? static_cast<TPtr>(object) : nullptr;
}

template <class TPtr>
    requires std::is_pointer_v<TPtr> && std::is_const_v<std::remove_pointer_t<TPtr>>
TPtr dcast(const cBase* object)
{
    using tClass = std::remove_cv_t<std::remove_pointer_t<TPtr>>;
    return object && object->IsA(tClass::Type()) ? static_cast<TPtr>(object) : nullptr;
}
