#pragma once
// Settings whose profiles are saved to and loaded from a flash of their own:
// two profile float sets ("Scores" of three values, "Extra" of two), one
// string set ("Names" of two), one save-game float set, the summary
// variables Scores[0] and Scores[2], a save title, and two profile tables
// (the first with a float column, an empty slot and a byte column, the
// second with one float column). The OS time base stands still unless the
// test moves it; Finish moves it until the background save thread is idle.
#include "core/cListSubscriber.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "game/ref/gcTableTemplate.h"
#include "game/save/gcBackgroundSave.h"
#include "game/ui/gcListItem.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSTime.h"
#include "tests/game/save/SettingsFixture.h"
#include "tests/support/TempFlash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Notes what a list tells its subscribers: "+item", "-item", "clear".
class ListChangeLog : public cListSubscriber
{
public:
    int GetIndex(void*) const override { return -1; }
    void* GetItem(int) const override { return nullptr; }
    void SetItem(int, void*) override {}
    void AssignCopy(const cBase*) override {}
    void OnAdded(void* item) override { Note("+", item); }
    void OnRemoved(void* item) override { Note("-", item); }
    void OnCleared() override { log += log.empty() ? "clear" : " clear"; }
    std::string Take()
    {
        std::string s;
        s.swap(log);
        return s;
    }
    std::string log;

private:
    void Note(const char* sign, void* item)
    {
        log += (log.empty() ? "" : " ") + std::string(sign) + std::to_string(gcListItem::Bits(item));
    }
};

class ProfileFileFixture : public SettingsFixture
{
protected:
    static constexpr uint32_t kDataSize = 0x1000;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_status = eMemCard::s_status;
        OSSetManualTime(true);
        OSSetTime(OSSecondsToTicks(1000));
        m_flash = std::make_unique<TempFlash>();
        ASSERT_TRUE(eMemCard::Initialize());
        home = eMemCardPlatform::s_sHomeDir;
        save = gcBackgroundSave::Get();
        ASSERT_TRUE(Finish()) << "the save thread was left busy";
        save->SetOperation(gcBackgroundSave::kIdle);
        save->ReleaseAll();

        scores = MakeEnumeration("Scores", {"best", "last", "total"});
        extra = MakeEnumeration("Extra", {"a", "b"});
        names = MakeEnumeration("Names", {"nick", "motto"});
        progress = MakeEnumeration("Progress", {"chapter"});
        titles = Make<gcStringTable>("Titles");
        titles->SetSize(1);
        titles->Set(0, u"Pellmoor Save");
        tableA = MakeTable("Ranks", {Column::kFloat, Column::kNone, Column::kByte});
        tableB = MakeTable("Times", {Column::kFloat});

        GameFiles::Settings s;
        s.profiles = 2;
        s.saveGames = 1;
        s.profileFloatSets = {FloatSetOf(scores, {1, 2, 3}), FloatSetOf(extra, {7, 8})};
        s.profileStringSets = {{1, 1, RefOf(names), {}, {}}};
        s.profileTables = {RefOf(tableA), RefOf(tableB)};
        s.saveGameFloatSets = {FloatSetOf(progress, {0})};
        s.profileSummary.values = {EntryOf(scores, 0), EntryOf(scores, 2)};
        s.title = {RefOf(titles), titles->GetSubObject(0)->GetSubHandleValue()};
        Adjust(s);
        ASSERT_TRUE(ReadSettings(s));
        ASSERT_EQ(Settings().GetProfileDataSize(), kDataSize);
        profile = Settings().GetProfile(0);
        ASSERT_NE(profile, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Finish()) << "the save thread did not finish";
        save->SetOperation(gcBackgroundSave::kIdle);
        save->ReleaseAll();
        OSSetManualTime(false);
        NANDHostReset();
        m_flash.reset();
        eMemCard::s_status = m_status;
        SettingsFixture::TearDown();
    }

    // Lets a test change the settings before they are read.
    virtual void Adjust(GameFiles::Settings&) {}

    enum class Column
    {
        kNone,
        kFloat,
        kByte,
    };
    // A table template of two rows with the given column slots; float cells
    // hold 10 + row, byte cells 20 + row.
    gcTableTemplate* MakeTable(const std::string& name, std::initializer_list<Column> slots)
    {
        gcTableTemplate* table = Make<gcTableTemplate>(name);
        table->GetColumns().SetSize(static_cast<int>(slots.size()));
        int i = 0;
        for (Column kind : slots)
        {
            gcTableColumn* column = nullptr;
            if (kind == Column::kFloat)
                column = New<gcTableColumnFloat>(table);
            else if (kind == Column::kByte)
                column = New<gcTableColumnByte>(table);
            if (column)
            {
                column->SetSize(2);
                for (int row = 0; row < 2; ++row)
                    column->Set(row, static_cast<float>((kind == Column::kFloat ? 10 : 20) + row));
                table->GetColumns().Set(i, column);
            }
            ++i;
        }
        table->GetRowList().SetSize(2, 0);
        return table;
    }

    // Moves the OS time on (a second at a time) until the save thread is
    // idle; false when it is still busy after a long real time.
    bool Finish()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (save->IsBusy())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            OSAdvanceTime(OSSecondsToTicks(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Finishes the operation and runs its completion.
    void Complete()
    {
        ASSERT_TRUE(Finish());
        save->Update();
    }
    // Waits, in real time and without moving the OS time, until the file
    // exists; false when it does not appear.
    bool WaitForFile(const std::string& name) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_flash->Exists(SavePath(name)))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::string SavePath(const std::string& name) const { return home + "/" + name + ".SAV"; }
    bool FileExists(const std::string& name) const { return m_flash->Exists(SavePath(name)); }
    // The whole save file (its own 32-byte header, then the data).
    std::vector<uint8_t> SaveFile(const std::string& name) const { return m_flash->Read(SavePath(name)); }
    // The data the profile handed to the save layer.
    std::vector<uint8_t> ProfileData(const std::string& name) const
    {
        std::vector<uint8_t> file = SaveFile(name);
        const size_t header = eMemCardPlatform::kHeaderSize;
        return file.size() >= header ? std::vector<uint8_t>(file.begin() + header, file.end()) : file;
    }
    TempFlash& Flash() { return *m_flash; }

    // Saves profile (as number, overwriting) and completes the save.
    void SaveAndComplete(gcProfile* p, int number)
    {
        ASSERT_TRUE(p->Save(0, number, true, nullptr, nullptr));
        Complete();
    }
    // Loads the profile file of number into p and completes the load.
    void LoadAndComplete(gcProfile* p, int number)
    {
        ASSERT_TRUE(p->Load(0, number));
        Complete();
    }

    gcBackgroundSave* save = nullptr;
    std::string home;
    cEnumeration* scores = nullptr;
    cEnumeration* extra = nullptr;
    cEnumeration* names = nullptr;
    cEnumeration* progress = nullptr;
    gcStringTable* titles = nullptr;
    gcTableTemplate* tableA = nullptr;
    gcTableTemplate* tableB = nullptr;
    gcProfile* profile = nullptr;

private:
    std::unique_ptr<TempFlash> m_flash;
    int32_t m_status = 0;
};
