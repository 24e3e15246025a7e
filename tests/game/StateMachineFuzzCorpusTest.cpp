// Builds the seed inputs of the state-machine fuzz targets and checks that
// the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
//   fuzz_state_machines: a big-endian 16-bit length, the base machine's
//       file (GUID B0:1), then the derived machine's file (GUID B0:2).
//   fuzz_state_stream: the settings byte (bit 0 check bytes), then the
//       stream form of a record.
#include "core/cOutStream.h"
#include "tests/game/script/StateMachineFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <filesystem>

using namespace StateMachineTesting;

namespace
{

const cGUID kBase = kSeedBase, kDerived = kSeedDerived;

std::vector<uint8_t> TwoFiles(const std::vector<uint8_t>& base, const std::vector<uint8_t>& derived)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(2 + base.size() + derived.size());
    bytes.push_back(static_cast<uint8_t>(base.size() >> 8));
    bytes.push_back(static_cast<uint8_t>(base.size()));
    for (const std::vector<uint8_t>* part : {&base, &derived})
        for (uint8_t byte : *part)
            bytes.push_back(byte);
    return bytes;
}

class StateMachineFuzzCorpus : public StateMachineFixture
{
};

TEST_F(StateMachineFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";

    StoredMachine base, derived;
    SeedMachines(base, derived);
    StoredHandler actions;
    actions.kind = 1;
    actions.withActions = true;
    StoredHandler change;
    change.kind = 2;
    change.target = {kDerived, 0x30001};
    CheckOrWriteSeed(corpus / "fuzz_state_machines" / "current",
                     TwoFiles(MachineFile(kBase, base), MachineFile(kDerived, derived)));

    StoredMachine oldBase = base;
    oldBase.version = 4;
    oldBase.oldTable = oldBase.states;
    oldBase.defaultHandlers = {{actions, {{kBase, 0x10000}, {kBase, 0x30001}}}};
    StoredMachine oldDerived = derived;
    oldDerived.version = 3;
    oldDerived.defaultHandlers = {{actions, {}}, {change, {{kDerived, 0x50000}}}};
    CheckOrWriteSeed(corpus / "fuzz_state_machines" / "old",
                     TwoFiles(MachineFile(kBase, oldBase), MachineFile(kDerived, oldDerived)));
    CheckOrWriteSeed(corpus / "fuzz_state_machines" / "alone", TwoFiles({}, MachineFile(kDerived, base)));
    // The derived machine's file stores the load-failed flag without the
    // loaded one (and the listed, platform and run-time flags): it names its
    // own states while it looks like a stand-in.
    StoredMachine failedFlags = derived;
    failedFlags.objectFlags = 0x2E;
    CheckOrWriteSeed(corpus / "fuzz_state_machines" / "stored_load_failed",
                     TwoFiles(MachineFile(kBase, base), MachineFile(kDerived, failedFlags)));

    // Streams: a record in its default state, and one with states and
    // timers, of a machine with the key and sub-handles the target makes.
    auto* machine = static_cast<gcStateMachine*>(
        game->CreateObject(gcStateMachine::Type(), cGUID(0, 2), false, 0, false));
    ASSERT_NE(machine, nullptr);
    machine->AddFlags(cObject::kFlagLoaded);
    gcStatePair top = AddState(machine, "top");
    gcStatePair child = AddState(machine, "child", top);
    top.SetSubHandle(0x10000);
    child.SetSubHandle(0x10001);
    StateOf(machine->GetState(0))->SetSubHandle(top.GetSubHandle());
    StateOf(machine->GetState(1))->SetSubHandle(child.GetSubHandle());
    StateOf(child)->SetParentState(top);
    machine->SetDefaultState(top);
    machine->Reset(&game.pool, false);
    gcStateInfo record;
    for (int seed = 0; seed < 2; ++seed)
    {
        record.Reset(machine, gcStatePair());
        record.Send(Message(20), nullptr, gcEventParams(), gcEventStackData());
        if (seed == 1)
        {
            record.ChangeState(child, gcEventParams(), gcEventStackData(), 300);
            record.SetStateTimer(40);
        }
        uint8_t bytes[64] = {};
        bytes[0] = 0;
        cOutStream out(bytes + 1, sizeof bytes - 1);
        record.Write(out);
        record.Write(out);
        CheckOrWriteSeed(corpus / "fuzz_state_stream" / (seed == 0 ? "default" : "running"),
                         std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    }
}

} // namespace
