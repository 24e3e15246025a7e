#pragma once
// The order of keys in sets and maps: pointers by their whole address and
// integers as unsigned numbers (so a pointer is never cut to 32 bits and a
// negative id sorts above the positive ones); any other key by its own
// operator<.
#include <cstdint>
#include <type_traits>

template <class Key>
struct cKeyOrder
{
    static bool Less(const Key& a, const Key& b)
    {
        if constexpr (std::is_pointer_v<Key>)
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        else if constexpr (std::is_integral_v<Key> || std::is_enum_v<Key>)
        {
            using Raw = std::conditional_t<std::is_enum_v<Key>, std::underlying_type<Key>, std::type_identity<Key>>;
            using Unsigned = std::make_unsigned_t<typename Raw::type>;
            return static_cast<Unsigned>(a) < static_cast<Unsigned>(b);
        }
        else
            return a < b;
    }
};
