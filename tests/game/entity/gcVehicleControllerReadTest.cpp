// The vehicle controllers' stored forms (templates and controllers of both
// kinds), an entity template that holds them, and the fuzz seeds of their
// readers and records.
#include "core/cEndian.h"
#include "core/cOutStream.h"
#include "game/entity/gcAirVehicleController.h"
#include "game/entity/gcGroundVehicleController.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace
{
using namespace EntityFiles;

// Builds stored blocks in memory for the ground and the air kind and checks what the readers make
// of them. A good block has to fill a fresh object and leave the reader at a marker written right
// behind it, while a wrong version or a missing end has to make Read return false and leave the
// object as it was. The last test writes streams field by field as seeds for two fuzz targets, so
// the order and widths of its fields have to follow the record readers.
class VehicleControllerReadTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        // Two entries, so that a test can store one id and start the object from the other.
        kinds = MakeEnumeration("Kinds", 2);
    }
    cEnumeration* kinds = nullptr;
};

// One vehicle kind as a table row, so that both kinds go through the same checks.
struct Kind
{
    const char* name;
    const cType* templateType;
    const cType* controllerType;
    // Writes the template as a complete object for the list inside an entity template. Reading
    // into an existing object uses the plain block writer instead, which both kinds share.
    void (*templateObject)(ObjectFileWriter&, const VehicleControllerTemplate&);
};

const Kind kKinds[] = {
    {"ground", gcGroundVehicleControllerTemplate::Type(), gcGroundVehicleController::Type(),
     &GroundVehicleControllerTemplateObject},
    {"air", gcAirVehicleControllerTemplate::Type(), gcAirVehicleController::Type(),
     &AirVehicleControllerTemplateObject},
};

// Takes each kind through three stages: the template alone, the controller alone with a copy of
// it, and an entity template that holds the controller template. What New and Copy return belongs
// to the test, which deletes it.
TEST_F(VehicleControllerReadTest, TheNestedBlocksReadAndTheTemplateMakesItsController)
{
    for (const Kind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        auto* t = static_cast<gcEntityControllerTemplate*>(kind.templateType->New(Pool(), nullptr));
        ASSERT_NE(t, nullptr);
        VehicleControllerTemplate stored;
        stored.base.controllerId = ValueOf(kinds->Get(1));
        uint32_t marker = 0;
        // ReadInto also hands back the number read after the block. It equals kMarker only if the
        // reader used up exactly the block, neither stopping short nor running on.
        EXPECT_TRUE(ReadInto(t, [&](ObjectFileWriter& w) { VehicleControllerTemplateBlock(w, stored); }, &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_TRUE(t->GetControllerId() == kinds->Get(1));
        // This links the two halves of a row: the template names the controller type it stands
        // for.
        EXPECT_EQ(t->GetInstanceType(), kind.controllerType);
        delete t;

        auto* c = static_cast<gcVehicleController*>(kind.controllerType->New(Pool(), nullptr));
        ASSERT_NE(c, nullptr);
        VehicleControllerInstance instance;
        instance.vehicle.name = "Truck";
        EXPECT_TRUE(ReadInto(c, [&](ObjectFileWriter& w) { VehicleControllerBlock(w, instance); }, &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_STREQ(c->GetName(), "Truck");
        EXPECT_EQ(c->m_throttle, 0.0f);
        EXPECT_TRUE(c->m_powerEnabled);
        // Both values are moved away from the 0 and true just checked, so that a copy which merely
        // kept its initial values would fail below.
        c->m_throttle = -0.5f;
        c->m_powerEnabled = false;
        auto* copy = static_cast<gcVehicleController*>(c->Copy(Pool(), nullptr));
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetName(), "Truck");
        EXPECT_EQ(copy->m_throttle, -0.5f);
        EXPECT_FALSE(copy->m_powerEnabled);
        // The values are taken over, but the copy starts without installed physics.
        EXPECT_FALSE(copy->HasInstalledPhysics());
        delete copy;
        delete c;

        Template entityTemplate;
        // The single 0 only sets the number of elements to one. The callback ignores it and writes
        // the stored controller template.
        entityTemplate.controllerTemplates = ElementsOf(std::vector<int>{0}, [&](ObjectFileWriter& w, int) {
            kind.templateObject(w, stored);
        });
        gcEntityTemplate* read = Make<gcEntityTemplate>(kind.name);
        ASSERT_TRUE(ReadTemplate(read, entityTemplate));
        ASSERT_EQ(read->GetControllerTemplates().GetSize(), 1);
        // The list holds base pointers, so the type is asked for: the reader must have created the
        // class named in the stored object, not a general one.
        EXPECT_TRUE(read->GetControllerTemplates()[0]->IsA(kind.templateType));
    }
    // The ground vehicle's own fields are copied too.
    gcGroundVehicleController ground;
    ground.m_controlFlags = gcGroundVehicleController::kBrake;
    ground.m_steering = 0.5f;
    gcGroundVehicleController copy;
    copy.AssignCopy(&ground);
    EXPECT_EQ(copy.m_controlFlags, gcGroundVehicleController::kBrake);
    EXPECT_EQ(copy.m_steering, 0.5f);
}

// Damaged or foreign blocks at every level: false, the object unchanged,
// and the reader stands after the block when its framing holds.
TEST_F(VehicleControllerReadTest, CorruptBlocksChangeNothing)
{
    const struct
    {
        const char* name;
        bool isTemplate;
        // The versions from the outer block inwards. Accepted are 1, 1, 2, 7 for a template and 1,
        // 1, 1, 1 for a controller, as the two cut rows use them, and each other row changes one
        // of these numbers. The last one is the base template's version in one case and the named
        // block's in the other.
        uint32_t outer, vehicle, creature, inner;
        // Bytes taken off the end of the finished file. 0 keeps the file whole, and only then is
        // the marker looked for.
        size_t cut;
    } cases[] = {
        {"template version 2", true, 2, 1, 2, 7, 0},
        {"vehicle template version 0", true, 1, 0, 2, 7, 0},
        {"creature template version 1", true, 1, 1, 1, 7, 0},
        {"base template version 5", true, 1, 1, 2, 5, 0},
        {"template cut", true, 1, 1, 2, 7, 10},
        {"controller version 2", false, 2, 1, 1, 1, 0},
        {"vehicle version 3", false, 1, 3, 1, 1, 0},
        {"creature version 2", false, 1, 1, 2, 1, 0},
        {"named block version 2", false, 1, 1, 1, 2, 0},
        {"controller cut", false, 1, 1, 1, 1, 12},
    };
    // Every damaged form is tried on both kinds, which makes 20 reads.
    for (const Kind& kind : kKinds)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << kind.name << ": " << c.name);
            ObjectFileWriter w;
            if (c.isTemplate)
            {
                VehicleControllerTemplate stored;
                stored.version = c.outer;
                stored.vehicleVersion = c.vehicle;
                stored.creatureVersion = c.creature;
                stored.base.version = c.inner;
                // Entry 1 is stored while the object below starts with entry 0, so an id taken
                // over from the bad block would show.
                stored.base.controllerId = ValueOf(kinds->Get(1));
                VehicleControllerTemplateBlock(w, stored);
            }
            else
            {
                VehicleControllerInstance stored;
                stored.kindVersion = c.outer;
                stored.vehicle.version = c.vehicle;
                stored.vehicle.creatureVersion = c.creature;
                stored.vehicle.controllerVersion = c.inner;
                stored.vehicle.name = "Other";
                VehicleControllerBlock(w, stored);
            }
            w.U32(kMarker);
            std::vector<uint8_t> bytes = w.Finish();
            bytes.resize(bytes.size() - c.cut);
            auto file = Open(bytes);
            // The file itself opens even when it is cut, so the failure has to come from Read.
            ASSERT_TRUE(file);
            if (c.isTemplate)
            {
                auto* t = static_cast<gcEntityControllerTemplate*>(kind.templateType->New(Pool(), nullptr));
                t->SetControllerId(kinds->Get(0));
                EXPECT_FALSE(t->Read(*file, Pool()));
                EXPECT_TRUE(t->GetControllerId() == kinds->Get(0));
                delete t;
            }
            else
            {
                auto* r = static_cast<gcVehicleController*>(kind.controllerType->New(Pool(), nullptr));
                // The stored name is "Other", so finding "Kept" after the failed read shows that
                // the name was not replaced.
                r->SetName("Kept");
                EXPECT_FALSE(r->Read(*file, Pool()));
                EXPECT_STREQ(r->GetName(), "Kept");
                delete r;
            }
            // Even after a refused version, the reader must skip to the end of the outer block so
            // that whatever follows can still be read. A cut file has lost that end, so nothing is
            // asked of the position.
            if (c.cut == 0)
            {
                EXPECT_EQ(ReadMarker(*file), kMarker);
            }
        }
}

// The seeds of fuzz_controllers (selectors 8 to 11: ground template with its
// controller's block, ground controller, air template with its controller's
// block, air controller) and of fuzz_entity_records (kinds 4 and 5: the
// switch group and the movement records of the ground and the air vehicle,
// as each visitor of the target reads them). Run with GAME_UPDATE_CORPUS=1
// to (re)write them.
TEST_F(VehicleControllerReadTest, TheFuzzSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    VehicleControllerTemplate t;
    // Written out as fixed numbers instead of taken from kinds, so the seed bytes do not depend on
    // the ids the fixture gives its enumeration.
    t.base.controllerId = EnumValue{Ref{UIFiles::kEnumerationTypeId, cGUID(0xE, 1)}, 0x10001};
    VehicleControllerInstance instance;
    instance.vehicle.name = "Truck";
    // The even selectors are the templates, and adding 1 gives the controller of the same kind: 8
    // and 9 for ground, 10 and 11 for air.
    for (uint8_t selector : {8, 10})
    {
        const char* name = selector == 8 ? "ground_vehicle" : "air_vehicle";
        CheckOrWriteSeed(corpus / "fuzz_controllers" / (std::string(name) + "_template"),
                         SelectorSeed(selector, [&](ObjectFileWriter& w) {
                             // Two blocks back to back: the reader of this selector expects the
                             // controller's block straight after the template's.
                             VehicleControllerTemplateBlock(w, t);
                             VehicleControllerBlock(w, instance);
                         }));
        CheckOrWriteSeed(corpus / "fuzz_controllers" / (std::string(name) + "_controller"),
                         SelectorSeed(static_cast<uint8_t>(selector + 1),
                                      [&](ObjectFileWriter& w) { VehicleControllerBlock(w, instance); }));
    }

    struct Seed
    {
        const char* name;
        uint8_t kind;        // 4 ground, 5 air
        uint8_t visitorKind; // 0 network, 1 full network, 2 save
        // The record alone. Kind and visitor kind are put in front of it in the last loop.
        std::vector<uint8_t> stream;
    };
    // Runs a writer on a scratch buffer and returns just the bytes it used. The buffer does not
    // grow, so a stream has to fit into 1024 bytes.
    auto record = [](const std::function<void(cOutStream&)>& write) {
        std::vector<uint8_t> bytes(1024);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        write(out);
        // Done after writing, since out points into this vector. Shrinking does not move the data.
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    };
    // Writes three numbers with the same widths and flag. A reader that expects other widths would
    // take every later field from the wrong bits.
    auto fixed = [](cOutStream& out, float x, float y, float z, int i, int f, bool compact) {
        out.Write(x, i, f, compact);
        out.Write(y, i, f, compact);
        out.Write(z, i, f, compact);
    };
    // Twelve big-endian floats, 48 bytes: 1, 2, 3 and then the nine numbers of an identity matrix.
    // Value i starts at byte 4 * i, so the 3 is in bytes 8 to 11.
    auto frame = [](cOutStream& out) {
        const float values[12] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        uint8_t raw[48];
        for (int i = 0; i < 12; ++i)
            cStoreBEFloat(raw + 4 * i, values[i]);
        out.WriteRaw(48, raw);
    };
    // A number and two flags, then the 48 bytes of a frame and six floats of 0.25 in another 24,
    // which makes 72 raw bytes.
    auto body = [&](cOutStream& out) {
        out.Write(1u, 6, true);
        out.Write(false);
        out.Write(true);
        frame(out);
        uint8_t raw[24];
        for (int i = 0; i < 6; ++i)
            cStoreBEFloat(raw + 4 * i, 0.25f);
        out.WriteRaw(24, raw);
    };
    std::vector<Seed> seeds;
    // The long form of the ground network record. Flags decide what comes next: the true after 0.5
    // brings two numbers, and the false near the end brings two more vectors.
    seeds.push_back({"ground_net_steering_holds", 4, 0, record([&](cOutStream& out) {
                         fixed(out, 3.25f, -2.5f, 1.0f, 14, 11, true);
                         fixed(out, 30.0f, 0.0f, 0.0f, 9, 2, true);
                         out.Write(0.5f, 3, 8, true);
                         out.Write(true);
                         out.Write(45.0f, 9, 2, true);
                         out.Write(-10.0f, 9, 2, true);
                         out.Write(true);
                         out.Write(false);
                         out.Write(true);
                         fixed(out, 60.0f, 1.0f, 2.0f, 9, 2, true);
                         out.Write(true);
                         out.Write(1, 4, true);
                         out.Write(false);
                         fixed(out, 1.5f, 0.0f, -2.0f, 12, 10, false);
                         fixed(out, 0.0f, 0.0f, 0.5f, 12, 10, false);
                     })});
    // The short form, with the opposite choices: the first flag is false and a single number of
    // other widths follows, no third vector is sent, and the true at the end closes the record.
    seeds.push_back({"ground_net_asleep_full", 4, 1, record([&](cOutStream& out) {
                         fixed(out, 12.0f, 0.5f, 3.0f, 14, 11, true);
                         fixed(out, 45.0f, 10.0f, 0.0f, 9, 2, true);
                         out.Write(0.0f, 3, 8, true);
                         out.Write(false);
                         out.Write(-0.25f, 2, 8, true);
                         out.Write(false);
                         out.Write(false);
                         out.Write(false);
                         out.Write(false);
                         out.Write(0, 4, true);
                         out.Write(true);
                     })});
    // The save form starts with a raw frame in place of the two vectors and writes its numbers as
    // plain floats, without the width pairs of the network form.
    seeds.push_back({"ground_save_one_body", 4, 2, record([&](cOutStream& out) {
                         frame(out);
                         out.Write(0.5f, true);
                         out.Write(true);
                         for (float v : {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, -0.4f})
                             out.Write(v, true);
                         out.Write(true);
                         out.Write(false);
                         out.Write(true);
                         out.Write(false);
                         out.Write(1, 4, true);
                         body(out);
                     })});
    // Begins like the ground record, with two vectors and a number of the same widths, but then
    // goes on to a vector without asking a flag first. After the closing false comes one vector,
    // where the ground record has two.
    seeds.push_back({"air_net_moving", 5, 0, record([&](cOutStream& out) {
                         fixed(out, 3.25f, -2.5f, 10.0f, 14, 11, true);
                         fixed(out, 30.0f, 5.0f, -2.0f, 9, 2, true);
                         out.Write(0.5f, 3, 8, true);
                         fixed(out, 60.0f, 1.0f, 2.0f, 9, 2, true);
                         out.Write(45.0f, 9, 2, true);
                         out.Write(-10.0f, 9, 2, true);
                         out.Write(1, 4, true);
                         out.Write(false);
                         fixed(out, 1.5f, 0.0f, -2.0f, 12, 10, false);
                     })});
    // Mostly zeros, with a true at the end, so the vector that closes the moving record is left
    // out.
    seeds.push_back({"air_net_hovering_full", 5, 1, record([&](cOutStream& out) {
                         fixed(out, 0.0f, 0.0f, 20.0f, 14, 11, true);
                         fixed(out, 0.0f, 0.0f, 0.0f, 9, 2, true);
                         out.Write(0.0f, 3, 8, true);
                         fixed(out, 0.0f, 0.0f, 0.0f, 9, 2, true);
                         out.Write(0, 4, true);
                         out.Write(true);
                     })});
    // After the frame come six plain floats in a row, where the ground form has one, a flag and
    // seven more. The end, a number and a body, is the same.
    seeds.push_back({"air_save_one_body", 5, 2, record([&](cOutStream& out) {
                         frame(out);
                         for (float v : {0.3f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f})
                             out.Write(v, true);
                         out.Write(1, 4, true);
                         body(out);
                     })});
    // The switch group has the same fields for both vehicles, so one writer serves kinds 4 and 5
    // and only the name and the kind differ.
    for (uint8_t kind : {4, 5})
        seeds.push_back({kind == 4 ? "ground_group_save" : "air_group_save", kind, 2, record([&](cOutStream& out) {
                             gcReplicationGroup group;
                             gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
                             // The visitor writes the group's framing itself and may decline, in
                             // which case it returns null and there is nothing to write. EndWrite
                             // belongs only to a group that was begun.
                             if (cOutStream* fields = visitor.BeginWrite(&group, 1))
                             {
                                 fields->Write(true);
                                 fields->Write(false);
                                 fields->Write(0x1234u, 32, true);
                                 fields->Write(true);
                                 fields->Write(false);
                                 fields->Write(true);
                                 visitor.EndWrite();
                             }
                         })});
    for (const Seed& seed : seeds)
    {
        // One byte more than the stream, for the visitor kind in front. The ground or air kind is
        // passed as the selector: air_save_one_body gets selector 5, then the byte 2, then its
        // record.
        std::vector<uint8_t> bytes(1 + seed.stream.size());
        bytes[0] = seed.visitorKind;
        std::copy(seed.stream.begin(), seed.stream.end(), bytes.begin() + 1);
        CheckOrWriteSeed(corpus / "fuzz_entity_records" / seed.name, SelectorSeed(seed.kind, bytes));
    }
}
} // namespace
