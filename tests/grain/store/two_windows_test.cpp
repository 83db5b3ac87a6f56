// Two windows of the program on one data folder, each saving grains into Grains.json: a
// save starts from the file as the last save left it, so that every grain a window was
// told it saved is in the file at the end; a window whose save cannot take the file's
// lock in time says so and writes nothing, and the lock of a window that died is taken
// over.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/file_lock.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "grain/grain_store.h"
#include "support/child_process.h"
#include "support/message_recorder.h"
#include "support/temp_app_dir.h"

namespace {

class TwoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        kept = GRAIN;
        GRAIN = app.dataFile("Grains.json");
        app.write("Data/Grains.json", "{}\n");
    }
    void TearDown() override
    {
        GRAIN = kept;
        flagsF = 0;
        refreshFlag = 0;
    }
    static grain::GrainEntry tube()
    {
        grain::GrainEntry entry;
        entry.points = 100;
        entry.parameters = {50.0, 20.0, 100.0, 1};
        return entry;
    }

    TempAppDir app;
    std::string kept;
};

} // namespace

// Back to back, as fast as each window can save: no save of one is lost to the other's.
TEST_F(TwoWindows, SavingIntoOneFileAtOnceKeepsEveryGrain)
{
    constexpr int perWindow = 60;
    ChildProcess a(KAVRO_STORE_HARNESS, {"save", GRAIN, "A", std::to_string(perWindow)});
    ChildProcess b(KAVRO_STORE_HARNESS, {"save", GRAIN, "B", std::to_string(perWindow)});
    ASSERT_TRUE(a.started() && b.started());
    EXPECT_EQ(a.readLine(), std::to_string(perWindow));
    EXPECT_EQ(b.readLine(), std::to_string(perWindow));
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    const JsonReadResult file = readJsonFile(GRAIN);
    ASSERT_EQ(file.status, JsonReadStatus::Ok);
    EXPECT_EQ(file.document.size(), 2u * perWindow);
    for (const char* window : {"A", "B"})
        for (int i = 0; i < perWindow; ++i)
            EXPECT_TRUE(file.document.contains(std::string(window) + "_" + std::to_string(i))) << window << i;
}

// While another window holds the file's lock, a save waits, then says why it wrote
// nothing; once that window died, the next save takes its lock over.
TEST_F(TwoWindows, ASaveThatCannotTakeTheLockSaysSoAndWritesNothing)
{
    ChildProcess other(KAVRO_STORE_HARNESS, {"hold-lock", GRAIN});
    ASSERT_EQ(other.readLine(), "held");
    const Reported<grain::SaveOutcome> refused = grain::saveGrainEntry(nullptr, "Tube", tube());
    EXPECT_EQ(refused.value, grain::SaveOutcome::Refused);
    ASSERT_EQ(refused.messages.size(), 1u);
    const QString text = refused.messages[0].box.text;
    EXPECT_TRUE(text.startsWith("The grain file ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(FileWriteLock::lockPath(GRAIN)))) << text.toStdString();
    EXPECT_EQ(app.read("Data/Grains.json"), "{}\n");
    EXPECT_EQ(refreshFlag, 0);

    other.kill();
    const Reported<grain::SaveOutcome> saved = grain::saveGrainEntry(nullptr, "Tube", tube());
    EXPECT_EQ(saved.value, grain::SaveOutcome::Saved);
    ASSERT_EQ(saved.messages.size(), 1u);
    EXPECT_EQ(saved.messages[0].box.text, "Successful save");
    EXPECT_TRUE(readJsonFile(GRAIN).document.contains("Tube"));
}
