#pragma once
// A small value that one thread may write while another reads it: each read
// and write is whole (a relaxed atomic, no ordering), and the wrapper copies
// like the value, so records holding one still copy and assign.
#include <atomic>
#include <type_traits>

template <class T>
class cRelaxed
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    cRelaxed() = default;
    cRelaxed(T value) : m_value(value) {}
    cRelaxed(const cRelaxed& other) : m_value(other.Load()) {}
    cRelaxed& operator=(const cRelaxed& other)
    {
        Store(other.Load());
        return *this;
    }
    cRelaxed& operator=(T value)
    {
        Store(value);
        return *this;
    }

    operator T() const { return Load(); }
    T Load() const { return m_value.load(std::memory_order_relaxed); }
    void Store(T value) { m_value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value{};
};
