// The user interface's save state: a scene of two layers saved, torn down and
// restored field by field; the exact bits of the records the format fixes;
// the dialogs left out of a save; the keys a restore meets; and streams that
// are not what a save wrote.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcUIAnimationHandler.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGroupInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/UISaveScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using D = gcUIDialogInstance;

std::vector<D*> Ring(D* head, D* (D::*next)() const)
{
    std::vector<D*> out;
    for (D* d = head; d && out.size() < 1000;)
    {
        out.push_back(d);
        d = (d->*next)() != head ? (d->*next)() : nullptr;
    }
    return out;
}

// The bits written by body, as a string of 0 and 1.
std::string Bits(const std::function<void(cOutStream&)>& body)
{
    std::vector<uint8_t> bytes(1 << 16);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    body(out);
    std::string text;
    for (int i = 0; i < out.GetCurrentOffset(); ++i)
        text += (bytes[static_cast<size_t>(i / 8)] >> (i % 8)) & 1 ? '1' : '0';
    return text;
}

class UISaveStateTest : public ::testing::Test
{
protected:
    void SetUp() override { m_events = gcEvent::s_nEnableEvents; }
    void TearDown() override
    {
        scene.reset();
        EXPECT_EQ(gcEvent::s_nEnableEvents, m_events);
    }
    UISaveScene& Make(UISaveScene::Shape shape = UISaveScene::kFull)
    {
        scene = std::make_unique<UISaveScene>(shape);
        scene->Build();
        return *scene;
    }
    // Whatever the restore made of the stream: events are enabled again,
    // the rings hold, and the layers go on running.
    void ExpectSound(const std::string& what)
    {
        EXPECT_EQ(gcEvent::s_nEnableEvents, m_events) << what;
        EXPECT_TRUE(scene->RingsConsistent()) << what;
        EXPECT_LE(Ring(scene->Fullscreen().GetFirstDialog(), &D::GetNext).size(), size_t(gcUI::kMaxDialogs)) << what;
        scene->Frame();
        EXPECT_TRUE(scene->RingsConsistent()) << what;
    }

    std::unique_ptr<UISaveScene> scene;
    int m_events = 0;
};

// The whole scene comes back: every dialog under its key with its parent,
// children, flags, times, variables, relationships, counters, timers, state
// machine, widgets, embedded instances two deep, animation states, pending
// close, focus order and faders; saving it again writes the same bytes.
TEST_F(UISaveStateTest, TheSceneComesBackFieldByField)
{
    UISaveScene& s = Make();
    const uint32_t mainKey = s.Main()->GetKey().GetKey();
    const uint32_t unsavedKey = s.Unsaved()->GetKey().GetKey();
    const std::vector<std::string> before = s.Snapshot();
    const std::vector<uint8_t> saved = s.Save();
    ASSERT_FALSE(saved.empty());

    s.TearDown();
    EXPECT_EQ(s.Fullscreen().GetFirstDialog(), nullptr);
    EXPECT_EQ(s.Viewport().GetFirstDialog(), nullptr);
    ASSERT_TRUE(s.Restore(saved));
    EXPECT_EQ(gcEvent::s_nEnableEvents, m_events);

    // Recreated under the GUID (key, 0), attached, not focused by the
    // structure pass (the focus ring is the saved one).
    D* main = Ring(s.Fullscreen().GetFirstDialog(), &D::GetNext).front();
    EXPECT_EQ(main->GetGUID(), cGUID(mainKey, 0));
    EXPECT_TRUE(main->IsAttached());
    ASSERT_NE(UISaveScene::LeafOf(main), nullptr);
    EXPECT_EQ(main->GetAnimationHandler().GetFirstState()->m_pInstance, UISaveScene::LeafOf(main));

    // The unsaved child is back under its key (the structure record lists
    // it) in its template's initial state (the state record does not).
    std::vector<D*> children = Ring(main->GetFirstChild(), &D::GetNext);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1]->GetKey().GetKey(), unsavedKey);
    EXPECT_EQ(children[1]->GetVariables()[0][0], 9.0f);
    EXPECT_FALSE(children[1]->GetFlags() & D::kFlagNotSaved);
    children[1]->SetFlag(D::kFlagNotSaved, true);

    const std::vector<std::string> after = s.Snapshot();
    EXPECT_EQ(UISaveScene::Difference(before, after), "");
    EXPECT_EQ(before.size(), after.size());
    EXPECT_EQ(s.Save(), saved);
    ExpectSound("after the round trip");
}

// The records the format fixes, bit for bit.
TEST_F(UISaveStateTest, RecordsAreTheBitsTheFormatFixes)
{
    UISaveScene& s = Make();
    // A layer without dialogs: one bit 0 in each pass.
    gcUI empty;
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(Bits([&](cOutStream& out) {
                      gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
                      empty.MemoryCardReplicateDynamic(visitor, pass);
                  }),
                  "0");

    // A widget whose flag word is all ones keeps only the saved bits; read
    // over a widget of flags 0 it gets them and the dirty marks.
    gcUIGroupInstance* all = cPoolNew<gcUIGroupInstance>(s.Pool(), static_cast<cBase*>(nullptr));
    gcUIGroupInstance* none = cPoolNew<gcUIGroupInstance>(s.Pool(), static_cast<cBase*>(nullptr));
    all->SetWidgetFlag(-1, true);
    std::vector<uint8_t> bytes(256);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    all->Write(out);
    cInStream in(bytes.data(), out.NumBytesWritten());
    unsigned flags = 0;
    in.Read(flags, 32, true);
    EXPECT_EQ(flags, 0x000E007Fu);
    cInStream again(bytes.data(), out.NumBytesWritten());
    ASSERT_TRUE(none->Read(again));
    EXPECT_EQ(none->GetFlags() & ~0x3F00u, 0x000E007Fu);
    EXPECT_EQ(none->GetFlags() & 0x700u, 0x700u) << "transform, size and state marked";
    delete all;
    delete none;

    // An animation two template widgets deep: bit 1, the outer key, two
    // pairs of bit 1 and sub-handle, bit 0.
    D* main = s.Main();
    gcUITemplateInstance* leaf = UISaveScene::LeafOf(main);
    const std::string chain = Bits([&](cOutStream& o) {
        leaf->WriteTemplateChain(o);
        o.Write(false);
    });
    const std::string expected = Bits([&](cOutStream& o) {
        o.Write(true);
        o.Write(static_cast<unsigned>(main->GetKey().GetKey()), 32, true);
        o.Write(true);
        o.Write(static_cast<unsigned>(UISaveScene::kEmbedWidget), 32, true);
        o.Write(true);
        o.Write(0x10002u, 32, true);
        o.Write(false);
    });
    EXPECT_EQ(chain, expected);
    {
        std::vector<uint8_t> b(64);
        cOutStream o(b.data(), 64);
        leaf->WriteTemplateChain(o);
        o.Write(false);
        cInStream i(b.data(), o.NumBytesWritten());
        gcUITemplateInstance* found = nullptr;
        ASSERT_TRUE(gcUITemplateInstance::Read(i, found));
        EXPECT_EQ(found, leaf);
        EXPECT_EQ(i.GetCurrentOffset(), o.GetCurrentOffset());
    }

    // Variables at their defaults: one 0 bit each and no float. A popup
    // without a pending close, animation or children: its record ends in
    // the bits 0 (no close), 0 (no animation), 0 (no child).
    D* popup = Ring(s.Fullscreen().GetFirstDialog(), &D::GetNext)[1];
    ASSERT_EQ(popup->GetTemplate().Get(), s.PopupTemplate());
    const std::string record = Bits([&](cOutStream& o) { popup->Write(o); });
    const std::string head = Bits([&](cOutStream& o) {
        static_cast<const gcUITemplateInstance*>(popup)->Write(o);
        o.Write(popup->GetFlags() & 0xBu, 32, true);
        popup->GetTimeOpen().Write(o);
        popup->GetTimeActive().Write(o);
        o.Write(popup->GetFocusedWidget() ? popup->GetFocusedWidget()->GetSubHandle() : 0u, 32, true);
    });
    EXPECT_EQ(record, head + "000");

    gcUITemplateInstance* child = s.SavedChild();
    child->GetVariables()[0][0] = 9.0f;
    child->GetVariables()[0][1] = 8.0f;
    child->GetVariables()[0][2] = 7.0f;
    const std::string defaults = Bits([&](cOutStream& o) { child->Write(o); });
    const std::string flagsOnly = Bits([&](cOutStream& o) { o.Write(child->GetTemplateFlags(), 32, true); });
    EXPECT_EQ(defaults.substr(flagsOnly.size(), 3), "000");
    child->GetVariables()[0][1] = 2.5f;
    const std::string changed = Bits([&](cOutStream& o) { child->Write(o); });
    const std::string value = Bits([&](cOutStream& o) { o.Write(2.5f, true); });
    // (What follows is byte-aligned raw data, so only the head compares.)
    EXPECT_EQ(changed.substr(0, flagsOnly.size() + 3 + value.size()),
              defaults.substr(0, flagsOnly.size()) + "01" + value + "0");
}

// A top-level dialog marked not saved is in no record: it does not come
// back and the focus ring holds the others.
TEST_F(UISaveStateTest, ADialogMarkedNotSavedIsLeftOut)
{
    UISaveScene& s = Make(UISaveScene::kFocus);
    std::vector<D*> popups = Ring(s.Fullscreen().GetFirstDialog(), &D::GetNext);
    ASSERT_EQ(popups.size(), 3u);
    ASSERT_EQ(Ring(s.Fullscreen().GetFocusedDialog(), &D::GetFocusNext).size(), 3u);
    const uint32_t left = popups[1]->GetKey().GetKey();
    popups[1]->SetFlag(D::kFlagNotSaved, true);
    const std::vector<uint8_t> saved = s.Save();
    s.TearDown();
    ASSERT_TRUE(s.Restore(saved));
    std::vector<D*> back = Ring(s.Fullscreen().GetFirstDialog(), &D::GetNext);
    ASSERT_EQ(back.size(), 2u);
    for (D* d : back)
        EXPECT_NE(d->GetKey().GetKey(), left);
    EXPECT_EQ(Ring(s.Fullscreen().GetFocusedDialog(), &D::GetFocusNext).size(), 2u);
    ExpectSound("after a restore without the unsaved dialog");
}

// A dialog saved while its open ran comes back without the opening mark,
// which nothing would clear: it can be closed and freed.
TEST_F(UISaveStateTest, ARestoredDialogIsNeverLeftOpening)
{
    UISaveScene& s = Make(UISaveScene::kFocus);
    D* popup = s.Fullscreen().GetFirstDialog();
    popup->SetFlag(D::kFlagOpening, true);
    const std::vector<uint8_t> saved = s.Save();
    popup->SetFlag(D::kFlagOpening, false);
    s.TearDown();
    ASSERT_TRUE(s.Restore(saved));
    for (D* d : Ring(s.Fullscreen().GetFirstDialog(), &D::GetNext))
        EXPECT_FALSE(d->GetFlags() & D::kFlagOpening);
    s.TearDown();
    EXPECT_EQ(s.Fullscreen().GetFirstDialog(), nullptr);
    EXPECT_EQ(s.Fullscreen().GetFirstDestroyed(), nullptr) << "every dialog was freed";
}

// A structure record whose key names a live dialog of the layer under the
// same parent keeps that dialog as it is; a key held by any other object
// makes no dialog.
TEST_F(UISaveStateTest, AKeyInUseIsReusedOnlyByTheSameDialog)
{
    UISaveScene& s = Make(UISaveScene::kFocus);
    gcUI& ui = s.Fullscreen();
    D* popup = ui.GetFirstDialog();
    std::vector<uint8_t> bytes(256);
    cOutStream out(bytes.data(), 256);
    popup->WriteDynamic(out);
    popup->GetVariables().SetSize(0);
    cInStream in(bytes.data(), out.NumBytesWritten());
    ASSERT_TRUE(D::ReadDynamic(in, &ui, nullptr));
    EXPECT_EQ(ui.GetFirstDialog(), popup);
    EXPECT_EQ(popup->GetVariables().GetSize(), 0) << "kept unchanged";
    EXPECT_EQ(Ring(ui.GetFirstDialog(), &D::GetNext).size(), 3u);

    struct Case
    {
        const char* what;
        uint32_t key;
        gcUI* ui;
    };
    const Case cases[] = {
        {"a key of an object of another type", s.Other()->GetKey().GetKey(), &ui},
        {"a key of a dialog of another layer", popup->GetKey().GetKey(), &s.Viewport()},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> record(64);
        cOutStream o(record.data(), 64);
        cHandle(s.PopupTemplate()).Write(o);
        o.Write(static_cast<unsigned>(c.key), 32, true);
        o.Write(false);
        const size_t before = Ring(c.ui->GetFirstDialog(), &D::GetNext).size();
        cInStream i(record.data(), o.NumBytesWritten());
        EXPECT_TRUE(D::ReadDynamic(i, c.ui, nullptr)) << c.what;
        EXPECT_EQ(Ring(c.ui->GetFirstDialog(), &D::GetNext).size(), before) << c.what;
    }
    ExpectSound("after reading keys in use");
}

// Streams that are not what a save wrote: the restore stops without crash,
// hang or unbounded allocation, events are enabled afterwards and the
// layers keep sound rings.
TEST_F(UISaveStateTest, CorruptStreamsEndTheRestoreSoundly)
{
    UISaveScene& s = Make();
    const std::vector<uint8_t> saved = s.Save();
    ASSERT_FALSE(saved.empty());
    const uint32_t mainKey = s.Main()->GetKey().GetKey();
    const uint32_t popupKey = s.PopupTemplate()->GetKey().GetKey();
    const uint32_t otherKey = s.Other()->GetKey().GetKey();

    auto stream = [](const std::function<void(cOutStream&)>& body) {
        std::vector<uint8_t> bytes(4096);
        cOutStream out(bytes.data(), 4096);
        body(out);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    };
    struct Case
    {
        std::string what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    for (size_t cut = 0; cut < saved.size(); cut += saved.size() / 60 + 1)
        cases.push_back({"cut at " + std::to_string(cut), std::vector<uint8_t>(saved.begin(), saved.begin() + cut)});
    cases.push_back({"endless continuation bits", std::vector<uint8_t>(20000, 0xFF)});
    cases.push_back({"endless child bits", stream([&](cOutStream& o) {
                         o.Write(true);
                         for (int i = 0; i < 3000; ++i)
                         {
                             cHandle(s.PopupTemplate()).Write(o);
                             o.Write(static_cast<unsigned>(0x1000 + i), 32, true);
                             o.Write(true);
                         }
                     })});
    cases.push_back({"a structure key naming another object", stream([&](cOutStream& o) {
                         o.Write(true);
                         o.Write(popupKey, 32, true);
                         o.Write(otherKey, 32, true);
                         o.Write(false);
                         o.Write(false);
                         o.Write(false);
                         o.Write(true);
                         o.Write(otherKey, 32, true);
                     })});
    cases.push_back({"a state record for a missing dialog", stream([&](cOutStream& o) {
                         o.Write(false);
                         o.Write(false);
                         o.Write(true);
                         o.Write(0x12345678u, 32, true);
                         o.Write(true);
                     })});
    std::mt19937 random(146);
    for (int i = 0; i < 40; ++i)
    {
        std::vector<uint8_t> b = saved;
        for (int flips = 0; flips < 3; ++flips)
            b[random() % b.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        cases.push_back({"flipped bits " + std::to_string(i), b});
    }

    for (const Case& c : cases)
    {
        s.TearDown();
        s.Restore(c.bytes);
        ExpectSound(c.what);
    }
    (void)mainKey;

    // A chain through a sub-handle that names no template widget reads whole
    // and names nothing.
    const std::vector<uint8_t> chain = stream([&](cOutStream& o) {
        o.Write(true);
        o.Write(mainKey, 32, true);
        o.Write(true);
        o.Write(0x1FFFFu, 32, true);
        o.Write(true);
        o.Write(0x10002u, 32, true);
        o.Write(false);
        o.Write(true);
    });
    ASSERT_TRUE(s.Restore(saved));
    cInStream in(chain.data(), static_cast<int>(chain.size()));
    gcUITemplateInstance* found = s.Main();
    EXPECT_TRUE(gcUITemplateInstance::Read(in, found));
    EXPECT_EQ(found, nullptr);
    bool next = false;
    in.Read(next);
    EXPECT_TRUE(next) << "the reference was read to its end";

    // More template widgets than a chain may pass.
    const std::vector<uint8_t> longChain = stream([&](cOutStream& o) {
        o.Write(true);
        o.Write(mainKey, 32, true);
        for (int i = 0; i < 40; ++i)
        {
            o.Write(true);
            o.Write(UISaveScene::kEmbedWidget, 32, true);
        }
        o.Write(false);
    });
    cInStream longIn(longChain.data(), static_cast<int>(longChain.size()));
    EXPECT_FALSE(gcUITemplateInstance::Read(longIn, found));
    EXPECT_EQ(found, nullptr);
}

// A state record cut short takes its dialog (and its children) away rather
// than leave it half read; the dialogs restored before it stay.
TEST_F(UISaveStateTest, AStateRecordCutShortLeavesNoHalfReadDialog)
{
    UISaveScene& s = Make();
    const std::vector<uint8_t> saved = s.Save();
    // Find the shortest cut at which the structure passes read whole.
    s.TearDown();
    cInStream in(saved.data(), static_cast<int>(saved.size()));
    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
    ASSERT_TRUE(s.Fullscreen().MemoryCardReplicateDynamic(visitor, 0));
    ASSERT_TRUE(s.Viewport().MemoryCardReplicateDynamic(visitor, 0));
    const int structureBytes = in.GetCurrentOffset() / 8 + 1;
    const size_t dialogs = Ring(s.Fullscreen().GetFirstDialog(), &D::GetNext).size();
    s.TearDown();
    ASSERT_FALSE(s.Restore(saved.data(), structureBytes + 20));
    EXPECT_LT(Ring(s.Fullscreen().GetFirstDialog(), &D::GetNext).size(), dialogs);
    ExpectSound("after a cut state record");
}

// The committed seeds of fuzz_ui_save_state are real saves of the scenes.
TEST_F(UISaveStateTest, FuzzSeedsAreSavesOfTheScenes)
{
    const auto root = FuzzCorpusRoot();
    if (root.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (int shape = 0; shape < UISaveScene::kNumShapes; ++shape)
    {
        // Dialog keys are drawn at random: from a known point, the same ones.
        cSetIRandSeed(146, 0);
        Make(static_cast<UISaveScene::Shape>(shape));
        std::vector<uint8_t> seed = scene->Save();
        ASSERT_FALSE(seed.empty());
        seed.insert(seed.begin(), static_cast<uint8_t>(shape));
        CheckOrWriteSeed(root / "fuzz_ui_save_state" / ("scene" + std::to_string(shape)), seed);
        scene.reset();
    }
}
} // namespace
