// The window's wiring between its tabs, through the real widgets: the refusal of a
// propellant both the nozzle panel and the calculation tab reload is told once per
// refresh, and a "Current" nozzle the nozzle tab refuses stops a run at its start.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "calculations/ui/data_tab.h"
#include "core/json_file.h"
#include "engine/support/worker_run.h"
#include "propellant/fixture_entries.h"
#include "propellant/propellant_entry.h"
#include "ui_mainwindow.h"
#include "window_fixture.h"

using namespace window_test;

namespace {

// A hydrogen/oxygen propellant of the fixture's databases with the given reactions.
nlohmann::json propellant(const std::vector<std::string>& reactions)
{
    PropellantEntry e;
    e.composition = {{"Fuel", 1.0}, {"Oxidiser", 3.0}};
    e.elements = {"H", "O", "E"};
    e.species = {"H2", "H", "O2", "O", "H2O", "OH"};
    e.reactions = reactions;
    return toJson(e);
}

// Its one reaction names argon, which the propellant lacks: each load shows these two
// boxes and goes on without the argon.
const QString reactantRefused = "Reaction reactant 'AR' could not be found in composition";
const QString productRefused = "Reaction product 'AR' could not be found in composition";

class TabWiring : public WindowTest {
public:
    void SetUp() override
    {
        WindowTest::SetUp();
        writePreferences({{"hideSolid", false}, {"default_tab", 0}});
        writeEmptyDataFiles(app);
        ASSERT_TRUE(writeJsonFile(app.dataFile("Species.json"), fixture::speciesDoc()));
        ASSERT_TRUE(writeJsonFile(app.dataFile("Reactants.json"), fixture::reactantsDoc()));
        const nlohmann::json argon = fixture::kineticsDoc()["uses argon"];
        ASSERT_TRUE(writeJsonFile(app.dataFile("Kinetics.json"), {{"uses argon", argon}}));
        ASSERT_TRUE(writeJsonFile(app.dataFile("Propellants.json"), {{"P", propellant({})}}));
        build();
    }

    template <class W>
    W* in(QWidget* tab, const char* name) const
    {
        W* widget = tab->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void choose(QWidget* tab, const char* list, const QString& item) const
    {
        auto* combo = in<QComboBox>(tab, list);
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << list << " lacks " << item.toStdString();
        combo->setCurrentIndex(index);
    }
    void type(QWidget* tab, const char* field, const QString& text) const
    {
        auto* line = in<QLineEdit>(tab, field);
        line->setText(text);
        emit line->editingFinished();
    }
    int count(const QString& text) const { return static_cast<int>(messages.texts().count(text)); }
};

} // namespace

// After a save (on the next change of tab) and after a switch of the propellants file,
// both the nozzle panel and the calculation tab reload the propellant they show; a
// refusal of it is one box per refresh, not one per tab. Each tab did reload: the panel
// says its propellant now has a critical error, the calculation tab holds the reloaded
// mixture with its one reaction.
TEST_F(TabWiring, ARefusalOfTheReloadedPropellantIsToldOncePerRefresh)
{
    auto& f = form();
    choose(f.NozzleWin, "comb_prop", "P");
    choose(f.DataWin, "comb_prop", "P");
    ASSERT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();
    ASSERT_TRUE(f.DataWin->model().mixture);
    ASSERT_EQ(f.DataWin->model().mixture->nReactions, 0);

    // A save of the propellant with the reaction, then a change of tab.
    ASSERT_TRUE(writeJsonFile(app.dataFile("Propellants.json"), {{"P", propellant({"uses argon"})}}));
    refreshFlag.store(1);
    f.tabs->setCurrentIndex(2);
    EXPECT_EQ(count(reactantRefused), 1) << messages.texts().join("|").toStdString();
    EXPECT_EQ(count(productRefused), 1);
    EXPECT_EQ(count("A critical error occured in propellant definition"), 1);
    ASSERT_TRUE(f.DataWin->model().mixture);
    EXPECT_EQ(f.DataWin->model().mixture->nReactions, 1);

    // The same propellant file picked from the File menu.
    messages.clear();
    chosenFile = QString::fromStdString(app.path() + "/other/Propellants.json");
    app.write("other/Propellants.json", app.read("Data/Propellants.json"));
    f.actionPropellants_file->trigger();
    EXPECT_EQ(messages.lastText(), "Propellants file changed successfully");
    EXPECT_EQ(count(reactantRefused), 1) << messages.texts().join("|").toStdString();
    EXPECT_EQ(count(productRefused), 1);
    EXPECT_EQ(count("A critical error occured in propellant definition"), 1);
}

// "Run calculations" with the nozzle "Current" while the nozzle tab refuses its fields:
// one box, the nozzle tab's reason, and no run. With fields the tab accepts, the same
// press starts the run.
TEST_F(TabWiring, ARefusedCurrentNozzleStopsTheRunWithTheNozzleTabsReason)
{
    auto& f = form();
    choose(f.DataWin, "comb_prop", "P");
    choose(f.DataWin, "comb_nozzle", "Current");
    in<QLineEdit>(f.DataWin, "line_name")->setText("Run");
    type(f.DataWin, "line_spec_pres", "5");
    const std::size_t results = f.DataWin->model().results.size();

    // A 30 mm exit: the 60 to 5 degree parabola of the form cannot reach it.
    const QString refusal = "Incoherent values: Parabola final angle too big";
    type(f.NozzleWin, "line_exit_bezier", "30");
    ASSERT_EQ(messages.texts(), QStringList{refusal});
    messages.clear();
    flagsL.store(0);
    flagLists.clear();
    raiseFlag(flagsODE, code::ODE07); // left by an earlier run that failed
    window->UpdateFlags(false, false);
    emit in<QPushButton>(f.DataWin, "but_run")->released();
    const QString told = "Nozzle load failed for 'Current', the nozzle definition tab refuses its fields: " + refusal;
    EXPECT_EQ(messages.texts(), QStringList{told});
    EXPECT_FALSE(f.DataWin->model().running);
    EXPECT_EQ(f.DataWin->model().results.size(), results);
    EXPECT_TRUE(flagRaised(flagsL, code::L08));
    // No run ran: nothing pops up; the menu lists the nozzle's code and no longer the
    // earlier run's; the choice stays and the status bar says nothing was calculated.
    EXPECT_TRUE(flagLists.empty());
    const QStringList critical = entries(f.menuCritical_Errors);
    EXPECT_EQ(critical.filter("L08 - ").size(), 1) << critical.join("|").toStdString();
    EXPECT_TRUE(critical.filter("ODE07").isEmpty()) << critical.join("|").toStdString();
    EXPECT_EQ(in<QComboBox>(f.DataWin, "comb_nozzle")->currentText(), "Current");
    EXPECT_EQ(f.statusbar->currentMessage(), "Calculation not started: " + told);

    // The exit the form was drawn with: the nozzle check passes and the run starts.
    type(f.NozzleWin, "line_exit_bezier", "100");
    messages.clear();
    emit in<QPushButton>(f.DataWin, "but_run")->released();
    EXPECT_TRUE(f.DataWin->model().running) << messages.texts().join("|").toStdString();
    ASSERT_TRUE(worker_run::waitFor([&] { return !f.DataWin->model().running; }, 60000));
}

namespace {

// A conical nozzle in mm as the nozzle tab saves it.
const char* const coneEntry = R"({"Options": [false, false, true, true],
    "Parameters": [100.0, 20.0, 60.0, 45.0, 15.0, 5.0, 3.0], "Points": 100, "Type": 1, "Units": 0})";

class ActionWiring : public TabWiring {
public:
    void SetUp() override
    {
        TabWiring::SetUp();
        app.write("Data/Nozzles.json",
                  std::string(R"({"Broken": {}, "Conical 25": )") + coneEntry + R"(, "Other": )" + coneEntry + "}\n");
        form().DataWin->refreshLists();
        messages.clear();
        flagLists.clear();
    }
};

} // namespace

// After a failed run, each choice pops up only what it raised itself: nothing for a
// propellant or a nozzle that load, and, for a nozzle whose entry is broken, its
// loader's box alone (which says why), not then "L08 ... undetermined reason". The menus
// still list every raised code.
TEST_F(ActionWiring, AChoiceAfterAFailedRunPopsUpOnlyWhatItRaised)
{
    auto& f = form();
    raiseFlag(flagsODK, code::ODK01); // left by the run that failed
    raiseFlag(flagsF, code::fileCorrupt(code::Nozzles)); // left by an earlier list read
    window->UpdateFlags(false, false);

    choose(f.DataWin, "comb_prop", "P");
    choose(f.DataWin, "comb_nozzle", "Conical 25");
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(flagLists.empty());

    choose(f.DataWin, "comb_nozzle", "Broken");
    EXPECT_EQ(messages.texts(),
              QStringList{"Nozzle load failed for 'Broken': its stored entry is incomplete or damaged"});
    EXPECT_TRUE(flagLists.empty());
    const QStringList critical = entries(f.menuCritical_Errors);
    EXPECT_EQ(critical.filter("L08 - ").size(), 1) << critical.join("|").toStdString();
    EXPECT_EQ(critical.filter("ODK01 - ").size(), 1) << critical.join("|").toStdString();
    EXPECT_EQ(entries(f.menuWarnings).filter("F24 - ").size(), 1);
}

// Nozzles.json cut to its first half while "Conical 25" is chosen: Run is refused with
// one box that names the nozzle, the file and what to do; the list keeps its choice and
// the damaged file is left as it is.
TEST_F(ActionWiring, ADamagedNozzleFileAtRunIsNamedInTheBox)
{
    auto& f = form();
    choose(f.DataWin, "comb_prop", "P");
    choose(f.DataWin, "comb_nozzle", "Conical 25");
    in<QLineEdit>(f.DataWin, "line_name")->setText("Run");
    type(f.DataWin, "line_spec_pres", "5");
    ASSERT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();

    const std::string whole = app.read("Data/Nozzles.json");
    const std::string half = whole.substr(0, whole.size() / 2);
    app.write("Data/Nozzles.json", half);
    emit in<QPushButton>(f.DataWin, "but_run")->released();

    const QString told = QString::fromStdString("Nozzle load failed for 'Conical 25': the nozzle file "
                                                + app.dataFile("Nozzles.json"))
            + " could not be read (it is not a valid nozzle file)";
    ASSERT_EQ(messages.texts(), QStringList{told});
    EXPECT_TRUE(messages.messages()[0].informativeText.contains("File, Change data files, Nozzle file"));
    EXPECT_FALSE(f.DataWin->model().running);
    EXPECT_TRUE(flagLists.empty());
    EXPECT_EQ(in<QComboBox>(f.DataWin, "comb_nozzle")->currentText(), "Conical 25");
    EXPECT_EQ(f.statusbar->currentMessage(), "Calculation not started: " + told);
    EXPECT_EQ(app.read("Data/Nozzles.json"), half);
}

// A nozzle deleted from Nozzles.json outside the program: the next change of tab lists
// the file's names, without it.
TEST_F(ActionWiring, TheListsFollowAnOutsideDeletion)
{
    auto& f = form();
    auto* nozzles = in<QComboBox>(f.DataWin, "comb_nozzle");
    ASSERT_GE(nozzles->findText("Other"), 0);
    app.write("Data/Nozzles.json", std::string(R"({"Conical 25": )") + coneEntry + "}\n");
    ASSERT_EQ(refreshFlag.load(), 0);
    f.tabs->setCurrentIndex(3);
    EXPECT_LT(nozzles->findText("Other"), 0);
    EXPECT_GE(nozzles->findText("Conical 25"), 0);
}
