// A save killed halfway (here by the system, at a file-size limit, while it writes the
// new text) leaves its temporary beside the data file it was replacing. The next start's
// check of that file removes it, and nothing else: files of similar names that the
// program did not make stay, and so does the data file as it was before the save.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/flags.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "shell/data_file_checks.h"
#include "support/child_process.h"
#include "support/temp_app_dir.h"

#include <sys/wait.h>

namespace {

std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(StrayTemporaries, AKilledSavesTemporaryGoesAtTheNextStartAndNothingElseDoes)
{
    TempAppDir app;
    const std::string kept = GRAIN;
    const std::string stored = serializeJson(nlohmann::json::parse(
            R"({"Tube": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 100.0, 1], "Points": 100,)"
            R"( "Units": 0}})"));
    app.write("Data/Grains.json", stored);
    // Files beside it that the program did not make, some with names much like its own
    // temporaries'.
    const std::set<std::string> others = {"Grains.json.jUMUGS", "Grains.json.kavro-notes.tmp", "Grains.json.bak",
                                          "Grains.json.kavro-00000000-1-abcdef.tmp"};
    for (const std::string& name : others)
        app.write("Data/" + name, "mine");
    const std::string grains = app.dataFile("Grains.json");

    ChildProcess save(KAVRO_STORE_HARNESS, {"killed-save", grains});
    const int status = save.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    std::set<std::string> left = filesIn(app.path() + "/Data");
    for (const std::string& name : others)
        left.erase(name);
    left.erase("Grains.json");
    ASSERT_EQ(left.size(), 1u); // the temporary of the save
    EXPECT_EQ(app.read("Data/Grains.json"), stored);

    GRAIN = grains;
    const Reported<bool> checked = checkGrainsFile(GRAIN, {});
    EXPECT_TRUE(checked.value);
    std::set<std::string> expected = others;
    expected.insert("Grains.json");
    EXPECT_EQ(filesIn(app.path() + "/Data"), expected);
    GRAIN = kept;
    flagsF = 0;
}
