#pragma once
// The demo disc: the files the runtime reads so far, written as the game's
// tools store them, each named by the runtime itself (cObject::BuildFilename).
// The records are written from the runtime's own objects, so the disc holds
// the runtime's defaults unless a caller changes them first.
//
// What the disc holds:
//   Configurations/0000000100000001.cfg  the configuration with its core,
//                                        engine, network and game-core records
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cConfigBase;
class eConfigBase;
class eConfigWii;
class gcConfig;
class nwConfigBase;

// The core configuration's block (version 2).
void WriteCoreConfigBlock(ObjectFileWriter& w, const cConfigBase& config);
// The engine configuration's block (version 39).
void WriteEngineConfigBlock(ObjectFileWriter& w, const eConfigBase& config);
// The engine configuration's block of this console: the console's block
// (version 1) around the engine's.
void WriteConsoleConfigBlock(ObjectFileWriter& w, const eConfigWii& config);
// The network configuration's block of a version from 1 to 3, with the
// fields that version stores.
void WriteNetworkConfigBlock(ObjectFileWriter& w, const nwConfigBase& config, uint32_t version = 3);
// The game-core configuration's block of a version from 1 to 4, with the
// fields that version stores (the four spare words of versions 2 and 3 are
// zero).
void WriteGameCoreConfigBlock(ObjectFileWriter& w, const gcConfig& config, uint32_t version = 4);

// A stored record of the configuration: its type id (0xFFFFFFFF for none)
// and the writer of its block (one of the above, usually).
struct DemoRecord
{
    uint32_t typeId = 0xFFFFFFFF;
    std::function<void(ObjectFileWriter&)> write;
};

// The file of a configuration holding the given records in the order core,
// engine, network, game-core (a configuration block of another version
// when version says so).
std::vector<uint8_t> ConfigurationFile(const DemoRecord (&records)[4], uint32_t version = 1);
// The four records of the default configuration. Writing them makes
// records with the runtime's defaults for a moment; the configurations in
// use stay as they were.
void DefaultConfigurationRecords(DemoRecord (&records)[4]);

// The disc path of the configuration ("Configurations/<GUID>.cfg").
std::string ConfigurationPath();

// Writes the demo disc below folder, which is made when missing; nothing is
// written outside it. False, with a message in error, when it cannot.
bool WriteDemoDisc(const std::string& folder, std::string* error);
