// The database browser, driven through its widgets on the offscreen platform.
#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "browser_test_support.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "databases/compatible_lists.h"
#include "databases/ui/prop_aux_add_k.h"
#include "databases/ui/prop_aux_data.h"
#include "support/message_recorder.h"
#include "support/qstring_printer.h"
#include "support/temp_app_dir.h"

using nlohmann::json;
using Names = std::vector<std::string>;

namespace {

// Six species in byte-sorted key order. CO is left out of the compatible list set in SetUp, H2O
// and h2o differ only in case and are both inactive, and H2O(L) is the only one with Phase 1,
// which the liquid filters rely on.
const char* kSpecies = R"json({
    "Ar":     {"Composition": [[1.0, "Ar"]], "Phase": 0, "isActive": true},
    "H2O":    {"Composition": [[2.0, "H"], [1.0, "O"]], "Phase": 0, "isActive": false},
    "H2O(L)": {"Composition": [[2.0, "H"], [1.0, "O"]], "Phase": 1, "isActive": true},
    "OH":     {"Composition": [[1.0, "O"], [1.0, "H"]], "Phase": 0, "isActive": true},
    "h2o":    {"Composition": [[2.0, "H"], [1.0, "O"]], "Phase": 0, "isActive": false},
    "CO":     {"Composition": [[1.0, "C"], [1.0, "O"]], "Phase": 0, "isActive": true}
})json";

// Three reactions. "CO + O = CO2" is not in the compatible list, so reaction mode lists only the
// other two, and of those only "H + OH = H2O" is active.
const char* kKinetics = R"json({
    "H + OH = H2O": {"A": [1.0, 0], "Ea": [0.0, 0], "Forward": false, "Products": [["H2O", 1.0]],
                     "Reactants": [["H", 1.0], ["OH", 1.0]], "b": 0.0, "isActive": true},
    "H2O = H2O(L)": {"A": [1.0, 0], "Ea": [0.0, 0], "Forward": false, "Products": [["H2O(L)", 1.0]],
                     "Reactants": [["H2O", 1.0]], "b": 0.0, "isActive": false},
    "CO + O = CO2": {"A": [1.0, 0], "Ea": [0.0, 0], "Forward": false, "Products": [["CO2", 1.0]],
                     "Reactants": [["CO", 1.0], ["O", 1.0]], "b": 0.0, "isActive": true}
})json";

// Two reactants with different phases: AP has Phase 2 and H2O2 has Phase 1, so the "Liquids"
// filter in reactant mode leaves only H2O2.
const char* kReactants = R"json({
    "AP":  {"Composition": [[1.0, "N"], [4.0, "H"], [1.0, "Cl"], [4.0, "O"]], "Enthalpy": [-295.0, 2, 298.15],
            "MolecWeight": [117.5, 0], "Phase": 2, "isActive": true},
    "H2O2": {"Composition": [[2.0, "H"], [2.0, "O"]], "Enthalpy": [-187.8, 2, 298.15],
            "MolecWeight": [34.0, 0], "Phase": 1, "isActive": true}
})json";

// Each test runs against a temporary application directory holding the three fixture files, with
// the compatibility lists, switches and flags reset, so SetUp fills all of them before any
// PropAuxData exists.
class Browser : public ::testing::Test {
protected:
    // SetUp also runs again inside AWindowOpenedOnADamagedFileSaysSo to restore the files and
    // globals between damaged cases; it reassigns the path globals first, then overwrites all
    // three files.
    void SetUp() override
    {
        SPECIES = app.dataFile("Species.json");
        REACTANTS = app.dataFile("Reactants.json");
        KINETICS = app.dataFile("Kinetics.json");
        app.write("Data/Species.json", kSpecies);
        app.write("Data/Kinetics.json", kKinetics);
        app.write("Data/Reactants.json", kReactants);
        // Cleared so that flagRaised checks see only flags raised during the test itself.
        flagsF.store(0);
        // CO and "CO + O = CO2" are left out, so they appear only when incompatible entries are
        // shown.
        compatibleSpecies = {"Ar", "H2O", "H2O(L)", "OH", "h2o"};
        compatibleReactions = {"H + OH = H2O", "H2O = H2O(L)"};
        // Both switches start on; tests turn them off to reach the unchecked check_all box and the
        // enabled incompatible boxes.
        ONLY_COMPATIBLE = true;
        DISABLE_INCOMPATIBLE = true;
    }
    void TearDown() override { restoreBrowserGlobals(); }

    template <typename T>
    static T* child(QWidget& w, const char* name)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void; a missing widget is reported with its object name and null is returned.
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static std::vector<QAbstractButton*> listed(PropAuxData& browser) { return listedButtons(browser); }
    // Matches the button text exactly, so a name containing "&" is not found here, since its
    // caption shows the ampersand doubled; a miss adds a non-fatal failure and returns null.
    static QAbstractButton* entry(PropAuxData& browser, const QString& name)
    {
        for (QAbstractButton* b : listed(browser))
            if (b->text() == name)
                return b;
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return nullptr;
    }
    // With shownOnly false it gives every listed caption, hidden ones included; with true, only
    // those the search and filter leave visible.
    static QStringList captions(PropAuxData& browser, bool shownOnly = false)
    {
        return listedCaptions(browser, shownOnly);
    }
    static void click(PropAuxData& browser, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(browser, button), Qt::LeftButton);
    }
    // Shows the dialog and lets queued showing of new list entries happen.
    static void showAndSettle(QWidget& w)
    {
        w.show();
        // Without this, checks made right after showing would run before the queued entries
        // appear.
        QApplication::processEvents();
    }
    // Runs `act` on the next modal dialog the code under test opens; a dialog still open
    // after two seconds is rejected so that a broken flow fails instead of hanging.
    static void onNextModal(std::function<void(QDialog&)> act)
    {
        // The zero-delay timer fires only once an event loop runs, which is the modal dialog's own
        // loop after the test's click opens it, so act runs with the dialog already up; act is
        // copied into the lambda because the caller's argument is gone by then.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // If nothing modal is open when the timer fires, act never runs;
            // EditOpensTheEditorOnTheShownCheckedEntry relies on this to show that no editor
            // opened.
            if (!dialog)
                return;
            // The guard timer has the dialog as its context object, so Qt drops it if the dialog
            // is destroyed first.
            QTimer::singleShot(2000, dialog, [dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            act(*dialog);
        });
    }
    // Reads and parses a whole data file so tests check the stored entries, not the widgets.
    json file(const std::string& path) const { return readJsonFile(path).document; }
    QStringList texts() const { return messages.texts(); }

    TempAppDir app;
    // Tests read the message boxes the code asks for from this recorder, with their texts, icons
    // and buttons, and answer() presets the reply to the next question.
    MessageRecorder messages;
};

// Collects the combo's item texts in index order for a whole-list comparison.
QStringList items(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

TEST_F(Browser, EachModeAdaptsTheForm)
{
    // Turned off so that check_all is expected unchecked in the two modes that show it.
    ONLY_COMPATIBLE = false;
    struct Case {
        int mode;
        QStringList filters;
        QString checkCaption;
        bool checkVisible;
        QString saveCaption;
    };
    // Mode 0 is reactions, 1 is species and 2 is reactants; only mode 2 hides check_all and
    // But_sel and labels the save button "Exit".
    const Case cases[] = {
            {0,
             {"All", "Gaseous", "Liquids present", "Solids present"},
             "show only reactions compatible with reactants",
             true,
             "Load selected"},
            {1,
             {"All", "Gaseous", "Ions", "Liquids", "Solids", "With transport properties"},
             "Show only species compatible with reactants",
             true,
             "Load selected"},
            {2, {"All", "Gaseous", "Liquids", "Solids"}, "Show only species compatible with reactants", false, "Exit"},
    };
    for (const Case& c : cases) {
        // A fresh browser for each mode, destroyed at the end of each iteration.
        PropAuxData browser(c.mode);
        showAndSettle(browser);
        EXPECT_EQ(static_cast<int>(browser.browserMode()), c.mode);
        auto* combo = child<QComboBox>(browser, "combo_search");
        EXPECT_EQ(items(combo), c.filters) << c.mode;
        // No filter is preselected, so the combo starts at index -1.
        EXPECT_EQ(combo->currentIndex(), -1);
        auto* check = child<QCheckBox>(browser, "check_all");
        EXPECT_EQ(check->text(), c.checkCaption);
        EXPECT_EQ(check->isVisible(), c.checkVisible);
        if (c.checkVisible) {
            EXPECT_FALSE(check->isChecked()); // from ONLY_COMPATIBLE
        }
        EXPECT_EQ(child<QPushButton>(browser, "But_sel")->isVisible(), c.checkVisible);
        EXPECT_EQ(child<QPushButton>(browser, "But_save")->text(), c.saveCaption);
    }
    // No message box was asked for in any of the three modes.
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Browser, ListsCompatibleEntriesInKeyOrderWithTheirStoredState)
{
    PropAuxData browser(1);
    showAndSettle(browser);
    EXPECT_EQ(captions(browser), (QStringList{"Ar", "H2O", "H2O(L)", "OH", "h2o"})); // CO is incompatible
    EXPECT_TRUE(entry(browser, "Ar")->isChecked());
    EXPECT_FALSE(entry(browser, "H2O")->isChecked());
    // Edit needs exactly one shown checked box; here Ar, H2O(L) and OH are all shown and checked.
    EXPECT_FALSE(child<QPushButton>(browser, "but_edit")->isEnabled());

    // showing incompatible entries: listed with their state, greyed out
    QTest::mouseClick(child<QCheckBox>(browser, "check_all"), Qt::LeftButton);
    // Lets the rebuilt list's entries be shown before the captions are read.
    QApplication::processEvents();
    // Key order is byte order, so uppercase names come before "h2o" and "CO" falls between "Ar"
    // and "H2O".
    EXPECT_EQ(captions(browser), (QStringList{"Ar", "CO", "H2O", "H2O(L)", "OH", "h2o"}));
    EXPECT_TRUE(entry(browser, "CO")->isChecked());
    EXPECT_FALSE(entry(browser, "CO")->isEnabled());
    EXPECT_TRUE(entry(browser, "Ar")->isEnabled());

    DISABLE_INCOMPATIBLE = false;
    // Calling show_all directly rebuilds the list under the new setting.
    browser.show_all();
    EXPECT_TRUE(entry(browser, "CO")->isEnabled());
    // Six, not twelve: the rebuild replaces the buttons rather than adding to them.
    EXPECT_EQ(listed(browser).size(), 6u); // the old list is gone
}

TEST_F(Browser, ReactionModeUsesTheCompatibleReactions)
{
    PropAuxData browser(0);
    showAndSettle(browser);
    EXPECT_EQ(captions(browser), (QStringList{"H + OH = H2O", "H2O = H2O(L)"}));
    auto* combo = child<QComboBox>(browser, "combo_search");
    // Only H2O(L) has Phase 1, so only the reaction naming it passes.
    combo->setCurrentIndex(2); // "Liquids present"
    EXPECT_EQ(captions(browser, true), QStringList{"H2O = H2O(L)"});
    combo->setCurrentIndex(1); // "Gaseous": a gaseous participant is enough
    EXPECT_EQ(captions(browser, true), (QStringList{"H + OH = H2O", "H2O = H2O(L)"}));

    // Without a species database the search leaves the list as it is.
    combo->setCurrentIndex(2);
    // The species file is removed after the Liquids filter has run, so the list that filter
    // produced is what should remain.
    std::filesystem::remove(SPECIES);
    QTest::keyClicks(child<QLineEdit>(browser, "line_search"), "zzz");
    EXPECT_EQ(captions(browser, true), QStringList{"H2O = H2O(L)"});
}

TEST_F(Browser, ReactantModeListsExclusiveRadioButtons)
{
    PropAuxData browser(2);
    showAndSettle(browser);
    const auto buttons = listed(browser);
    // One button per reactant, both starting unchecked.
    ASSERT_EQ(buttons.size(), 2u);
    for (QAbstractButton* b : buttons) {
        ASSERT_NE(qobject_cast<QRadioButton*>(b), nullptr);
        EXPECT_FALSE(b->isChecked());
    }
    // The second click unchecks the first, so only one reactant is checked at a time.
    buttons[0]->click();
    buttons[1]->click();
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    // With one checked reactant, Edit is enabled.
    EXPECT_TRUE(child<QPushButton>(browser, "but_edit")->isEnabled());
    child<QComboBox>(browser, "combo_search")->setCurrentIndex(2); // "Liquids"
    // In reactant mode index 2 is "Liquids", and H2O2 is the only Phase 1 reactant.
    EXPECT_EQ(captions(browser, true), QStringList{"H2O2"});

    // "Exit" accepts and writes nothing
    const std::string before = app.read("Data/Reactants.json");
    click(browser, "But_save");
    // 1 is QDialog::Accepted.
    EXPECT_EQ(browser.result(), 1);
    EXPECT_EQ(app.read("Data/Reactants.json"), before);
}

TEST_F(Browser, SearchIsCaseSensitiveAndEditFollowsTheShownCheckedBoxes)
{
    PropAuxData browser(1);
    showAndSettle(browser);
    auto* edit = child<QPushButton>(browser, "but_edit");
    auto* search = child<QLineEdit>(browser, "line_search");
    QTest::keyClicks(search, "H");
    // The search is a case-sensitive substring match: "H" matches neither "h2o" nor "Ar", and CO
    // is not listed at all.
    EXPECT_EQ(captions(browser, true), (QStringList{"H2O", "H2O(L)", "OH"}));
    // H2O(L) and OH are checked and shown
    EXPECT_FALSE(edit->isEnabled());
    QTest::keyClicks(search, "2");
    EXPECT_EQ(captions(browser, true), (QStringList{"H2O", "H2O(L)"}));
    EXPECT_TRUE(edit->isEnabled()); // one shown checked box, OH checked but hidden
    // Checking H2O makes two shown checked boxes, which disables Edit again.
    entry(browser, "H2O")->click();
    EXPECT_FALSE(edit->isEnabled());
    search->clear();
    // Clearing the search shows all five listed species.
    EXPECT_EQ(captions(browser, true).size(), 5);

    // Index 3 is "Liquids" in species mode; only H2O(L) remains, and it is checked, so Edit is
    // enabled.
    child<QComboBox>(browser, "combo_search")->setCurrentIndex(3); // "Liquids"
    EXPECT_EQ(captions(browser, true), QStringList{"H2O(L)"});
    EXPECT_TRUE(edit->isEnabled());
}

TEST_F(Browser, DeselectAllThenLoadSelectedKeepsHiddenStates)
{
    PropAuxData browser(1);
    showAndSettle(browser);
    QTest::keyClicks(child<QLineEdit>(browser, "line_search"), "O");
    // "O" matches the three names with an uppercase O; "h2o" has only a lowercase one.
    EXPECT_EQ(captions(browser, true), (QStringList{"H2O", "H2O(L)", "OH"}));
    auto* sel = child<QPushButton>(browser, "But_sel");
    // The first click unchecks only the three shown boxes, and the caption flips to "Select all".
    QTest::mouseClick(sel, Qt::LeftButton);
    EXPECT_EQ(sel->text(), "Select all");
    EXPECT_FALSE(entry(browser, "H2O(L)")->isChecked());
    EXPECT_TRUE(entry(browser, "Ar")->isChecked()); // hidden, untouched
    entry(browser, "H2O")->click();
    click(browser, "But_save");
    EXPECT_EQ(browser.result(), 1);
    // Expected file: H2O true from the click, H2O(L) and OH false from the deselect, Ar and h2o as
    // they were listed, and CO as the file had it, since it was never listed.
    const json stored = file(SPECIES);
    EXPECT_EQ(stored["H2O"]["isActive"], true);
    EXPECT_EQ(stored["H2O(L)"]["isActive"], false);
    EXPECT_EQ(stored["OH"]["isActive"], false);
    EXPECT_EQ(stored["Ar"]["isActive"], true);
    EXPECT_EQ(stored["h2o"]["isActive"], false);
    EXPECT_EQ(stored["CO"]["isActive"], true); // never listed
    EXPECT_EQ(stored["Ar"]["Composition"], json::parse(R"([[1.0, "Ar"]])")); // the rest of the entry stays

    // "Select all" checks the shown boxes again, and the caption returns
    QTest::mouseClick(sel, Qt::LeftButton);
    EXPECT_EQ(sel->text(), "Deselect all");
    EXPECT_TRUE(entry(browser, "OH")->isChecked());
}

TEST_F(Browser, LoadSelectedNeverInventsOrWipesEntries)
{
    PropAuxData browser(1);
    showAndSettle(browser);
    // Entries vanish from the file behind the browser's back: they stay vanished. Ar's
    // box was not changed here, so the state the file now holds stays too.
    app.write("Data/Species.json", R"({"Ar": {"Composition": [[1.0, "Ar"]], "isActive": false}, "OH": null})");
    // The rewrite above drops H2O, nulls OH and makes Ar inactive while the browser still shows Ar
    // checked; both clicks then change boxes whose entries no longer hold an object.
    entry(browser, "OH")->click();
    entry(browser, "H2O")->click();
    click(browser, "But_save");
    EXPECT_EQ(browser.result(), 1);
    // The stored document is unchanged: H2O is not recreated, OH stays null, and Ar keeps the
    // false the file now holds, because its box was never clicked.
    EXPECT_EQ(file(SPECIES), json::parse(R"({"Ar": {"Composition": [[1.0, "Ar"]], "isActive": false}, "OH": null})"));

    // An unreadable file is refused and left alone; the dialog stays open.
    PropAuxData second(1);
    showAndSettle(second);
    app.write("Data/Species.json", "{ broken");
    messages.clear();
    click(second, "But_save");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.lastText().startsWith("Save aborted: the species file")) << messages.lastText().toStdString();
    // The save is not accepted, the dialog stays visible and the file keeps its broken text.
    EXPECT_NE(second.result(), 1);
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(app.read("Data/Species.json"), "{ broken");

    // A missing file gets no entries made of "isActive" only.
    std::filesystem::remove(SPECIES);
    // With the file gone, the save creates nothing and raises the missing-file flag.
    click(second, "But_save");
    EXPECT_FALSE(std::filesystem::exists(SPECIES));
    EXPECT_TRUE(flagRaised(flagsF, code::fileMissing(code::Species)));
}

// Two browsers open on one file, as two windows: each "Load selected" writes only the
// boxes its user changed, so neither undoes the other's choice.
TEST_F(Browser, TwoBrowsersKeepEachOthersChoices)
{
    PropAuxData first(1);
    PropAuxData second(1);
    showAndSettle(first);
    showAndSettle(second);
    // Unticking OH is the only change the first window makes.
    entry(first, "OH")->click(); // ticked -> unticked
    click(first, "But_save");
    EXPECT_EQ(first.result(), 1);
    EXPECT_EQ(file(SPECIES)["OH"]["isActive"], false);

    // The second window does not reload after the first one saves, so its box still shows the
    // state it listed.
    EXPECT_TRUE(entry(second, "OH")->isChecked()); // as it was listed
    entry(second, "H2O")->click(); // unticked -> ticked
    click(second, "But_save");
    EXPECT_EQ(second.result(), 1);
    const json stored = file(SPECIES);
    // The second save writes only H2O, which its user changed, so OH keeps the first window's
    // false.
    EXPECT_EQ(stored["OH"]["isActive"], false); // the first window's choice stays
    EXPECT_EQ(stored["H2O"]["isActive"], true);
    EXPECT_EQ(stored["Ar"]["isActive"], true);
    EXPECT_TRUE(messages.messages().empty());

    // A third browser opened now and left alone writes nothing.
    const std::string before = app.read("Data/Species.json");
    // The file is compared as raw text before and after this third window's save.
    PropAuxData third(1);
    showAndSettle(third);
    click(third, "But_save");
    EXPECT_EQ(third.result(), 1);
    EXPECT_EQ(app.read("Data/Species.json"), before);
}

// Replacing a data file with a directory of the same name makes the path exist but fail to open.
TEST_F(Browser, FilesThatCannotBeOpened)
{
    struct Case {
        int mode;
        std::string* path;
        QString construction;
        QString search;
        QString del;
    };
    const Case cases[] = {
            {0, &KINETICS,
             "Kinetics File could not be opened, it could be because it is opened by a different software or it has "
             "restricted acccess",
             "Search aborted because kinetics file could not be opened, close it or change its accesibility "
             "restrictions",
             "Cannot delete items aborted because kinetics file could not be opened, close it or change its "
             "accesibility "
             "restrictions"},
            {1, &SPECIES,
             "Species File could not be opened, it could be because it is opened by a different software or it has "
             "restricted acccess",
             "Search aborted because species file could not be opened, close it or change its accesibility "
             "restrictions",
             "Cannot delete items aborted because species file could not be opened, close it or change its "
             "accesibility "
             "restrictions"},
            {2, &REACTANTS,
             "Reactants File could not be opened, it could be because it is opened by a different software or it has "
             "restricted acccess",
             "Search aborted because reactants file could not be opened, close it or change its accesibility "
             "restrictions",
             "Cannot delete items because reactants file could not be opened, close it or change its accesibility "
             "restrictions"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(*c.path);
        std::filesystem::create_directory(*c.path);
        messages.clear();
        PropAuxData browser(c.mode);
        // The spy is attached before show() so that a close during show() is still caught.
        QSignalSpy closed(&browser, &QDialog::finished);
        browser.show();
        // the form's own first search, then the listing's search and the listing itself
        EXPECT_EQ(texts(), (QStringList{c.search, c.construction})) << c.mode;
        EXPECT_TRUE(listed(browser).empty());
        // The close may already have happened during show(); otherwise the test waits up to five
        // seconds for it.
        EXPECT_TRUE(!closed.isEmpty() || closed.wait(5000)) << "closes itself after the message";
        EXPECT_FALSE(browser.isVisible());

        messages.clear();
        // del() and save() are called directly because the dialog is already hidden.
        browser.del();
        EXPECT_EQ(texts(), QStringList{c.del});
        // Skipped for mode 2, where the save button is "Exit" and, as
        // ReactantModeListsExclusiveRadioButtons shows, writes nothing.
        if (c.mode != 2) {
            messages.clear();
            browser.save();
            EXPECT_EQ(texts(),
                      QStringList{"Save aborted because " + QString(c.mode == 0 ? "kinetics" : "species")
                                  + " file could not be opened, close it or change its accesibility "
                                    "restrictions"});
        }
        std::filesystem::remove(*c.path);
    }
}

TEST_F(Browser, DeleteRemovesEveryCheckedBoxAfterTheQuestion)
{
    PropAuxData browser(1);
    showAndSettle(browser);
    // "H2" shows H2O and H2O(L); OH does not contain "H2".
    QTest::keyClicks(child<QLineEdit>(browser, "line_search"), "H2");
    // Ar and OH are checked but hidden, H2O(L) checked and shown

    messages.answer(Msg::Cancel);
    // The Cancel reply covers only this question; at the next click the question goes through and
    // the delete proceeds.
    click(browser, "but_del");
    ASSERT_EQ(messages.messages().size(), 1u);
    // The question is asked even though some of the checked boxes are hidden.
    EXPECT_EQ(messages.lastText(), "Are you sure you want to delete all selected items?");
    EXPECT_EQ(messages.messages()[0].icon, Msg::Question);
    EXPECT_EQ(messages.messages()[0].buttons, Msg::Yes | Msg::Cancel);
    EXPECT_EQ(file(SPECIES).size(), 6u);

    click(browser, "but_del");
    const json stored = file(SPECIES);
    // Six entries minus the three checked listed ones (Ar, OH, H2O(L)) leaves H2O, h2o and CO.
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_FALSE(stored.contains("Ar"));
    EXPECT_FALSE(stored.contains("OH"));
    EXPECT_FALSE(stored.contains("H2O(L)"));
    EXPECT_TRUE(stored.contains("CO")); // checked in the file but never listed
    // The rebuilt list still keeps CO out as incompatible.
    EXPECT_EQ(captions(browser), (QStringList{"H2O", "h2o"}));
    EXPECT_EQ(captions(browser, true), QStringList{"H2O"}); // the search still applies

    // nothing checked: still asked, nothing removed
    messages.clear();
    // Unchecks every listed box, hidden ones too, so nothing remains checked.
    for (QAbstractButton* b : listed(browser))
        b->setChecked(false);
    click(browser, "but_del");
    EXPECT_EQ(texts(), QStringList{"Are you sure you want to delete all selected items?"});
    EXPECT_EQ(file(SPECIES).size(), 3u);
}

TEST_F(Browser, DeleteInReactantModeAsksAboutTheCheckedItem)
{
    PropAuxData browser(2);
    showAndSettle(browser);
    // Unlike species mode, reactant mode asks nothing when no item is checked.
    click(browser, "but_del");
    EXPECT_TRUE(messages.messages().empty()); // nothing checked: no question, nothing removed
    EXPECT_EQ(file(REACTANTS).size(), 2u);

    entry(browser, "H2O2")->click();
    // The delete still targets H2O2, although the search now hides it.
    QTest::keyClicks(child<QLineEdit>(browser, "line_search"), "AP"); // hides the checked one
    messages.answer(Msg::Cancel);
    click(browser, "but_del");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.lastText(), "Are you sure you want to delete this item?");
    // The question names the item in its informative text.
    EXPECT_EQ(messages.messages()[0].informativeText, "H2O2");
    EXPECT_EQ(file(REACTANTS).size(), 2u);

    click(browser, "but_del");
    // The file equals the fixture with H2O2 erased, so no other entry changed.
    json expected = json::parse(kReactants);
    expected.erase("H2O2");
    EXPECT_EQ(file(REACTANTS), expected);
    // The list is rebuilt from the file, and only AP is left.
    EXPECT_EQ(captions(browser), QStringList{"AP"});
}

TEST_F(Browser, DeleteRefusesAnUnreadableFile)
{
    PropAuxData browser(0);
    showAndSettle(browser);
    // The file is broken after listing, so only the delete meets it.
    app.write("Data/Kinetics.json", "[1, 2");
    messages.clear();
    click(browser, "but_del");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.lastText().startsWith("Delete aborted: the kinetics file"))
            << messages.lastText().toStdString();
    EXPECT_EQ(app.read("Data/Kinetics.json"), "[1, 2");
    EXPECT_TRUE(flagRaised(flagsF, code::fileCorrupt(code::Kinetics)));
    // The broken file neither empties nor rebuilds the list.
    EXPECT_EQ(listed(browser).size(), 2u); // the list stays as it was
}

TEST_F(Browser, AcceptedAddRebuildsTheTabsListsThenTheList)
{
    // One CountingTab serves as both tab arguments and records each rebuild call in order.
    CountingTab tab;
    PropAuxData browser(0, &tab, &tab);
    showAndSettle(browser);
    // The new reaction is made compatible and its species are given phases, so the rebuilt list
    // includes it and the editor finds O and O2 when it checks the reaction.
    compatibleReactions.push_back("O + O = O2");
    app.write("Data/Species.json", R"({"O": {"Phase": 0}, "O2": {"Phase": 0}})");

    // a rejected editor changes nothing
    onNextModal([](QDialog& editor) { editor.reject(); });
    click(browser, "but_add_man");
    // A rejected editor leads to no tab call.
    EXPECT_TRUE(tab.calls.empty());

    onNextModal([](QDialog& editor) {
        // In reaction mode the add button opens the reaction editor.
        ASSERT_NE(qobject_cast<PropAuxAddK*>(&editor), nullptr);
        editor.findChild<QLineEdit*>("line_reac")->setText("O + O = O2");
        editor.findChild<QLineEdit*>("line_Ea")->setText("0");
        editor.findChild<QLineEdit*>("line_A")->setText("1");
        editor.findChild<QLineEdit*>("line_b")->setText("0");
        // Clicking the editor's own save writes the entry and accepts the editor.
        QTest::mouseClick(editor.findChild<QPushButton*>("but_save"), Qt::LeftButton);
    });
    click(browser, "but_add_man");
    EXPECT_EQ(messages.lastText(), "Successful save");
    // After an accepted add, the tab rebuilds species and then reactions with false, and the
    // browser then rebuilds its own list.
    EXPECT_EQ(tab.calls, (Names{"species", "reactions(false)"}));
    // "O + O = O2" sorts after the two H keys, so it is listed last.
    EXPECT_EQ(captions(browser), (QStringList{"H + OH = H2O", "H2O = H2O(L)", "O + O = O2"}));
}

TEST_F(Browser, EditOpensTheEditorOnTheShownCheckedEntry)
{
    CountingTab tab;
    PropAuxData browser(0, &tab, &tab);
    showAndSettle(browser);
    json species = json::parse(kSpecies);
    // Adds H so that every species of "H + OH = H2O" exists when the editor checks it.
    species["H"] = {{"Composition", {{1.0, "H"}}}, {"Phase", 0}};
    app.write("Data/Species.json", species.dump());
    // only "H + OH = H2O" is checked; "Edit" starts disabled until the filter changes
    EXPECT_FALSE(child<QPushButton>(browser, "but_edit")->isEnabled());
    // Changing the filter to "All" recounts the shown checked boxes; only "H + OH = H2O" is
    // checked, so Edit becomes enabled.
    child<QComboBox>(browser, "combo_search")->setCurrentIndex(0);
    std::string loaded;
    onNextModal([&loaded](QDialog& editor) {
        loaded = editor.findChild<QLineEdit*>("line_reac")->text().toStdString();
        QTest::mouseClick(editor.findChild<QPushButton*>("but_save"), Qt::LeftButton); // overwrite: Yes
    });
    click(browser, "but_edit");
    // The editor is loaded with the checked entry's key.
    EXPECT_EQ(loaded, "H + OH = H2O");
    EXPECT_EQ(tab.calls, (Names{"species", "reactions(false)"}));
    // Saving under the same key first asks the overwrite question, then reports success.
    EXPECT_EQ(texts(),
              (QStringList{"You are about to overwrite a save with the same name. Continue?", "Successful save"}));

    // nothing checked and shown: no editor
    tab.calls.clear();
    // "(L)" leaves only "H2O = H2O(L)" shown, and it is unchecked.
    QTest::keyClicks(child<QLineEdit>(browser, "line_search"), "(L)");
    bool opened = false;
    onNextModal([&opened](QDialog& editor) {
        opened = true;
        editor.reject();
    });
    // Called directly; the processEvents after it fires the pending timer, which finds no modal
    // dialog and skips act.
    browser.edit();
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(tab.calls.empty());
}

TEST_F(Browser, ReactantEditRebuildsOnlyTheList)
{
    CountingTab tab;
    PropAuxData browser(2, &tab, &tab);
    showAndSettle(browser);
    entry(browser, "AP")->click();
    onNextModal([](QDialog& editor) { editor.accept(); });
    // Accepting the reactant editor leads to no tab call.
    click(browser, "but_edit");
    EXPECT_TRUE(tab.calls.empty());
    EXPECT_EQ(captions(browser), (QStringList{"AP", "H2O2"}));
    // The list is rebuilt, so the box ticked before editing is unchecked again.
    EXPECT_FALSE(entry(browser, "AP")->isChecked()); // a fresh list

    onNextModal([](QDialog& editor) { editor.accept(); });
    click(browser, "but_add_man");
    // Adding in reactant mode does ask the tab for species and then reactions.
    EXPECT_EQ(tab.calls, (Names{"species", "reactions(false)"}));

    // a delete asks the tab for nothing
    tab.calls.clear();
    entry(browser, "AP")->click();
    click(browser, "but_del");
    EXPECT_TRUE(tab.calls.empty());
}

TEST_F(Browser, NamesAreShownAsTheyAre)
{
    app.write("Data/Species.json", R"({"A&B": {"Phase": 0, "isActive": true}})");
    // The compatible list must name the new species, or the species would not be listed.
    compatibleSpecies = {"A&B"};
    PropAuxData browser(1);
    showAndSettle(browser);
    ASSERT_EQ(listed(browser).size(), 1u);
    EXPECT_EQ(listed(browser)[0]->text(), "A&&B"); // a literal ampersand, not a shortcut
    // The search matches the stored name with a single ampersand, not the doubled caption.
    QTest::keyClicks(child<QLineEdit>(browser, "line_search"), "A&B");
    EXPECT_FALSE(listed(browser)[0]->isHidden());
    click(browser, "But_save");
    // The box was not changed, so the entry keeps its stored true.
    EXPECT_EQ(file(SPECIES)["A&B"]["isActive"], true);
}

// A window opened on a database file that is cut, garbage, of the wrong type or empty
// says so at once, with the file's path, what is wrong and what to do, in the words of
// listing (nothing was saved), instead of showing an empty list as if the database held
// nothing; the window stays open and the file is left as it is.
TEST_F(Browser, AWindowOpenedOnADamagedFileSaysSo)
{
    // One mode per case, with the file name, its path global and the words the expected message
    // uses.
    struct Mode {
        int mode;
        const char* file;
        std::string* path;
        const char* action;
        const char* word;
        const char* menuEntry;
    };
    const Mode modes[] = {
            {1, "Species.json", &SPECIES, "The species could not be listed", "species", "Species file"},
            {2, "Reactants.json", &REACTANTS, "The reactants could not be listed", "reactants", "Reactants file"},
            {0, "Kinetics.json", &KINETICS, "The reactions could not be listed", "kinetics", "Kinetics file"},
    };
    for (const Mode& m : modes) {
        // Four kinds of damage: a cut object, non-JSON text, an array instead of an object, and an
        // empty file.
        for (const std::string& damaged : {std::string("{\"H2O\": {\"Composition\": [[2.0, "), std::string("garbage"),
                                           std::string("[1, 2, 3]"), std::string()}) {
            SCOPED_TRACE(std::string(m.file) + ": " + damaged);
            // Restores all three files and the globals, undoing the previous iteration's damage
            // before one file is damaged again.
            SetUp();
            app.write(std::string("Data/") + m.file, damaged);
            messages.clear();
            PropAuxData browser(m.mode);
            showAndSettle(browser);
            // Exactly one box per window, whatever the damage.
            ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
            const MessageRequest& box = messages.messages()[0];
            EXPECT_EQ(box.icon, Msg::Critical);
            // The text carries the file's full path, taken from the path global.
            EXPECT_EQ(box.text,
                      QString(m.action) + ": the " + m.word + " file " + QString::fromStdString(*m.path)
                              + " could not be read (it is not a valid " + m.word + " file)");
            EXPECT_TRUE(box.informativeText.endsWith(QString("File, Change data files, ") + m.menuEntry + "."));
            EXPECT_FALSE((box.text + box.informativeText).contains("save", Qt::CaseInsensitive));
            EXPECT_TRUE(listed(browser).empty());
            // The window stays open with an empty list.
            EXPECT_TRUE(browser.isVisible());
            // The damaged file is not rewritten.
            EXPECT_EQ(app.read(std::string("Data/") + m.file), damaged);
        }
    }
    // A sound file opens without a box.
    SetUp();
    // SetUp has just restored the species file after the last damaged case.
    messages.clear();
    PropAuxData sound(1);
    showAndSettle(sound);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}
