#pragma once
// The committed seed inputs of the fuzz targets (fuzz/corpus/<target>/),
// built by tests so that they follow the formats.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

class ObjectFileWriter;

// fuzz/corpus of the source tree; empty when GAME_SOURCE_DIR is not set.
std::filesystem::path FuzzCorpusRoot();
// Expects the committed seed file at path to hold exactly bytes; with
// GAME_UPDATE_CORPUS set it (re)writes the file instead. Without
// GAME_SOURCE_DIR it does neither and marks the running test skipped.
void CheckOrWriteSeed(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The object file that body writes.
std::vector<uint8_t> ObjectFileSeed(const std::function<void(ObjectFileWriter&)>& body);
// A seed of a target that picks its reader by its first byte: the selector,
// then the bytes (or the object file that body writes).
std::vector<uint8_t> SelectorSeed(uint8_t selector, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> SelectorSeed(uint8_t selector, const std::function<void(ObjectFileWriter&)>& body);
