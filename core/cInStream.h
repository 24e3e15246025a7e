#pragma once
// Bit-stream reader: reads what cOutStream wrote, with the same calls in the
// same order and the same flags. A read that asks for more bits than the
// stream holds gives zeros and sets `overrun`; nothing is read past `size`.
#include <cstdint>

class cInStream
{
public:
    cInStream() = default;
    cInStream(const void* buffer, int bytes) : data(static_cast<const uint8_t*>(buffer)), size(bytes) {}

    void ReadBits(void* dst, int n);

    void Read(bool& value);
    void Read(int& value, int n, bool compact);
    void Read(unsigned int& value, int n, bool compact);
    void Read(char& value, int n, bool compact);
    void Read(short& value, int n, bool compact);
    void Read(float& value, bool compact);
    void Read(float& value, int intBits, int fracBits, bool compact);
    void Read(int count, float* values, int intBits, int fracBits, bool compact);
    void ReadRaw(int length, void* dst);

    // Typed values that read themselves (`T::Read(cInStream&)`).
    template <class T>
    void Read(T& value)
    {
        value.Read(*this);
    }

    int GetCurrentOffset() const { return bitPos; }
    bool HasOverrun() const { return overrun; }

    const uint8_t* data = nullptr;
    int size = 0;
    int bitPos = 0;
    bool missingObject = false;  // a handle read found no loaded object
    bool checkBytes = false;
    bool fullFloats = false;
    bool overrun = false;  // a read asked for more bits than the stream holds

private:
    // Advances bitPos by n and answers whether those bits are in the stream;
    // when they are not, the stream is marked and left at its end.
    bool Take(int n, int& start);
    bool ReadBit();
    void SkipCheck();
    uint32_t ReadValue(int n, bool compact, bool& isShort);
    float ReadBigEndianFloat();
};
