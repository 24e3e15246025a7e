#pragma once
// Engine services that start with video, stop with it and get a call at
// every flip register an initializer: a static record linked into one
// circular list (in registration order) headed by eEngine::s_pFirst.
#include <cstdint>

class eEngine
{
public:
    class eInitializer
    {
    public:
        using InitializeFunc = bool (*)();
        using VoidFunc = void (*)();

        // Links the record at the end of the list. Any function may be null.
        eInitializer(InitializeFunc initialize, VoidFunc uninitialize, VoidFunc flip, uint8_t flags = 0);
        // Unlinks the record.
        ~eInitializer();
        eInitializer(const eInitializer&) = delete;
        eInitializer& operator=(const eInitializer&) = delete;

        InitializeFunc m_initialize;
        VoidFunc m_uninitialize;
        VoidFunc m_flip;
        uint8_t m_flags;
        eInitializer* m_next;
        eInitializer* m_prev;
    };

    // Calls every Initialize in list order; false at the first that fails.
    static bool InitializeAll();
    // Calls every Uninitialize in list order.
    static void UninitializeAll();
    // Calls every Flip in list order.
    static void FlipAll();

    static eInitializer* s_pFirst;
};
