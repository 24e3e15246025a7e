#pragma once
// Temporary host folders of their own are the disc and the flash of a fuzz
// target: each is made and installed on first use, and removed at exit.
#include <cstddef>
#include <cstdint>

class cFile;

// The disc folder ("." when none could be made).
const char* FuzzDiscFolder();
// Writes size bytes as the disc file name (a path below the disc root, its
// folders made as needed); false when it cannot be written.
bool FuzzWriteDiscFile(const char* name, const uint8_t* data, size_t size);
// Writes size bytes as the disc file "input.bin" and opens it as an object
// file; false when it cannot be written or opened.
bool FuzzOpenDiscFile(cFile& file, const uint8_t* data, size_t size);
// The entry of targets whose input is a selector byte and then an object
// file: opens the rest of the input as the disc file and hands the selector
// and the file to read, then closes it. Nothing for an empty input or a file
// that cannot be opened.
void FuzzSelectorAndFile(const uint8_t* data, size_t size, void (*read)(uint8_t selector, cFile& file));

// The flash folder, started with NANDInit (null when none could be made).
const char* FuzzFlashFolder();
// Writes size bytes as the flash file path ("/tmp/a.bin"); false when it
// cannot be written.
bool FuzzWriteFlashFile(const char* path, const uint8_t* data, size_t size);
