// The species and reactant editor on the offscreen platform: construction in both modes,
// the grids, the save and overwrite flows against the file on disk, and loading.
#include <gtest/gtest.h>

#include <filesystem>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "core/flags.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "databases/ui/prop_aux_add_sp.h"
#include "support/message_recorder.h"
#include "support/scoped_preference.h"
#include "support/temp_app_dir.h"

namespace {

using nlohmann::json;

// Fixture for every editor test. Each test gets its own temporary application directory and
// message recorder. SetUp and TearDown reset the shared globals that the editor reads, so no path,
// flag or display precision carries over from one test to the next.
class SpeciesEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag word is cleared before each test so that flagRaised checks only see flags this
        // test's save raised.
        flagsF = 0;
        // The editor reads and writes whatever files these global paths name; tests check their
        // existence directly with std::filesystem.
        SPECIES = app.dataFile("Species.json");
        REACTANTS = app.dataFile("Reactants.json");
    }
    void TearDown() override
    {
        // Clearing the paths and restoring NUM_DIS_PREC to 10 undoes changes that individual tests
        // make: some point SPECIES elsewhere and one lowers the precision.
        SPECIES.clear();
        REACTANTS.clear();
        NUM_DIS_PREC = 10;
        flagsF = 0;
    }

    // Looks up a line edit by object name. It uses EXPECT rather than ASSERT because gtest's fatal
    // assertions only compile in functions returning void, so a missing field is recorded and null
    // is returned.
    static QLineEdit* field(QWidget& d, const char* name)
    {
        auto* f = d.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // Sends real key presses so that the field's validator filters the text as it would for a
    // user. The closing check fails if any typed character was dropped.
    static void type(QWidget& d, const char* name, const QString& text)
    {
        QLineEdit* f = field(d, name);
        f->clear();
        QTest::keyClicks(f, text);
        EXPECT_EQ(f->text(), text) << name << " refused typed text";
    }
    // setText bypasses the validator's keystroke filtering, so spoiled values such as "1,5" or an
    // empty string reach the save checks unchanged.
    static void set(QWidget& d, const char* name, const QString& text) { field(d, name)->setText(text); }
    // ASSERT is allowed here because the function returns void; a missing button aborts only this
    // helper, not the whole test.
    static void click(QWidget& d, const char* button)
    {
        auto* b = d.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Returns null when no child has the name, which lets tests assert that a widget is absent as
    // well as read its state.
    template <class T>
    static T* child(QWidget& d, const char* name)
    {
        return d.findChild<T*>(QString::fromLatin1(name));
    }

    // General data, composition and one Cp interval of argon, as the user would type them.
    static void fillArgon(QWidget& d, bool transport)
    {
        // Valid general data: name, a one-element composition, molar mass and a zero enthalpy, all
        // typed through the validators.
        type(d, "line_name", "Ar");
        type(d, "line_comp", "Ar");
        type(d, "line_mw", "39.948");
        type(d, "line_enth", "0");
        // One Cp interval from 200 to 6000 K with its two constants and a single term with
        // coefficient 2.5 and exponent 0.
        type(d, "line_Tmin_0", "200");
        type(d, "line_Tmax_0", "6000");
        type(d, "line_cte_a_0", "-745.375");
        type(d, "line_cte_b_0", "4.38");
        type(d, "line_coef_0_0", "2.5");
        type(d, "line_exp_0_0", "0");
        if (transport) {
            // Both transport grids get the same first row except the D coefficient. Field names
            // follow line_<coef>_<grid>_<row>, for example line_A_visc_0.
            for (const char* grid : {"visc", "cond"}) {
                type(d, qPrintable(QString("line_Tmin_%1_0").arg(grid)), "200");
                type(d, qPrintable(QString("line_Tmax_%1_0").arg(grid)), "5000");
                type(d, qPrintable(QString("line_A_%1_0").arg(grid)), "0.6");
                type(d, qPrintable(QString("line_B_%1_0").arg(grid)), "-60");
                type(d, qPrintable(QString("line_C_%1_0").arg(grid)), "200");
                // grid is a const char*, so comparing it to a std::string compares the characters,
                // not the pointers. Viscosity gets 2 and conductivity 2.6, matching the stored
                // JSON expected in FirstSaveCreatesTheFileWithTheTypedEntry.
                type(d, qPrintable(QString("line_D_%1_0").arg(grid)), grid == std::string("visc") ? "2" : "2.6");
            }
        }
    }

    // Reads a file under Data/ in the temporary directory and parses it; nlohmann's parse throws
    // on invalid text, which would fail the test.
    json fileJson(const char* name) const { return json::parse(app.read(std::string("Data/") + name)); }

    TempAppDir app;
    // Records every message the editor asks to show (text, icon, buttons, default button) and
    // supplies the answer set with answer().
    MessageRecorder messages;
};

TEST_F(SpeciesEditor, SpeciesModeStartsWithOneOfEverythingAndTransportOn)
{
    // Species mode starts with a single row in every grid, and both transport boxes are checked
    // and usable.
    PropAuxAddSP d(SpeciesEditorMode::Species);
    EXPECT_EQ(d.windowTitle(), "KAVRO add specie");
    EXPECT_EQ(d.size(), QSize(1098, 670));
    EXPECT_EQ(d.cpIntervalCount(), 1);
    EXPECT_EQ(d.cpTermCount(), 1);
    EXPECT_EQ(d.viscosityRowCount(), 1);
    EXPECT_EQ(d.conductivityRowCount(), 1);
    // The Cp box cannot be switched off in species mode, and there is no reference-temperature
    // field at all.
    EXPECT_FALSE(child<QGroupBox>(d, "Box_cp")->isCheckable());
    EXPECT_TRUE(child<QGroupBox>(d, "box_visc")->isChecked());
    EXPECT_TRUE(child<QGroupBox>(d, "Box_cond")->isChecked());
    EXPECT_TRUE(child<QPushButton>(d, "but_add_visc")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(d, "line_Tref"), nullptr);
    EXPECT_EQ(child<QLineEdit>(d, "line_comp")->placeholderText(), "C3/H2/CL");
    EXPECT_EQ(child<QComboBox>(d, "unit_enth")->itemText(3), "cal/mol");
    EXPECT_LE(child<QPushButton>(d, "but_save")->maximumWidth(), 200);
}

TEST_F(SpeciesEditor, ReactantModeCanSwitchCpOffForOneTemperature)
{
    // Reactant mode makes Cp optional; transport starts off and its buttons are disabled until a
    // box is checked.
    PropAuxAddSP d(SpeciesEditorMode::Reactant);
    auto* cp = child<QGroupBox>(d, "Box_cp");
    ASSERT_TRUE(cp->isCheckable());
    EXPECT_TRUE(cp->isChecked());
    EXPECT_FALSE(child<QGroupBox>(d, "box_visc")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(d, "Box_cond")->isChecked());
    EXPECT_FALSE(child<QPushButton>(d, "but_add_visc")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(d, "but_rem_cond")->isEnabled());
    QLineEdit* tref = field(d, "line_Tref");
    auto* caption = child<QLabel>(d, "label_Tref");
    ASSERT_NE(caption, nullptr);
    // The reference temperature defaults to 298.15 K but stays hidden while Cp is on.
    EXPECT_EQ(tref->text(), "298.15");
    EXPECT_EQ(caption->text(), "Defined at temperature [K] -> ");
    EXPECT_TRUE(tref->isHidden());

    // Switching Cp off shows the temperature field and its caption and disables the interval
    // buttons; switching it back on reverses both.
    cp->setChecked(false);
    EXPECT_FALSE(tref->isHidden());
    EXPECT_FALSE(caption->isHidden());
    EXPECT_FALSE(child<QPushButton>(d, "but_add_int")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(d, "but_rem_int")->isEnabled());
    cp->setChecked(true);
    EXPECT_TRUE(tref->isHidden());
    EXPECT_TRUE(child<QPushButton>(d, "but_add_int")->isEnabled());

    // Checking a transport box re-enables that grid's buttons.
    child<QGroupBox>(d, "box_visc")->setChecked(true);
    EXPECT_TRUE(child<QPushButton>(d, "but_add_visc")->isEnabled());
}

TEST_F(SpeciesEditor, GridButtonsAddAndRemoveButKeepOne)
{
    PropAuxAddSP d(SpeciesEditorMode::Species);
    d.show();
    // One extra interval, two extra terms, one extra viscosity row and two extra conductivity
    // rows: the counts become 2, 3, 2 and 3.
    click(d, "but_add_int");
    click(d, "but_add_term");
    click(d, "but_add_term");
    click(d, "but_add_visc");
    click(d, "but_add_cond");
    click(d, "but_add_cond");
    EXPECT_EQ(d.cpIntervalCount(), 2);
    EXPECT_EQ(d.cpTermCount(), 3);
    // Coefficient fields are named line_coef_<interval>_<term>, so coef_1_2 is the third term of
    // the second interval, created when the interval was added after a term count change or vice
    // versa.
    EXPECT_NE(child<QLineEdit>(d, "line_coef_1_2"), nullptr); // every interval got every term
    EXPECT_EQ(d.viscosityRowCount(), 2);
    EXPECT_EQ(d.conductivityRowCount(), 3);
    // Four rounds remove more rows than were added (at most two extra per grid), so each count
    // must stop at one instead of reaching zero.
    for (int k = 0; k < 4; ++k) {
        click(d, "but_rem_int");
        click(d, "but_rem_term");
        click(d, "but_rem_visc");
        click(d, "but_rem_cond");
    }
    EXPECT_EQ(d.cpIntervalCount(), 1);
    EXPECT_EQ(d.cpTermCount(), 1);
    EXPECT_EQ(d.viscosityRowCount(), 1);
    EXPECT_EQ(d.conductivityRowCount(), 1);
    // Removed rows are destroyed, not just hidden, so findChild no longer finds their fields.
    EXPECT_EQ(child<QLineEdit>(d, "line_coef_1_0"), nullptr);
    EXPECT_EQ(child<QLineEdit>(d, "line_Tmin_visc_1"), nullptr);
}

TEST_F(SpeciesEditor, NewSpeciesWithEmptyTransportRowsIsRefused)
{
    PropAuxAddSP d(SpeciesEditorMode::Species);
    // With transport left empty while both transport boxes are checked, the save stops at the
    // first viscosity field and appends its empty text to the message.
    fillArgon(d, false);
    click(d, "but_save");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.lastText(), "Invalid viscosity Tmin: ");
    EXPECT_EQ(messages.messages()[0].icon, Msg::Critical);
    // A refused save never creates the file, and the dialog result is not the 1 that a successful
    // save sets.
    EXPECT_FALSE(std::filesystem::exists(SPECIES));
    EXPECT_NE(d.result(), 1);
}

TEST_F(SpeciesEditor, SaveRefusalsStopAtTheFirstBadField)
{
    // Each case starts from valid argon, spoils one or more fields with set or clicks, and lists
    // every message the save must show, in order.
    struct Case {
        const char* name;
        SpeciesEditorMode mode;
        std::function<void(QWidget&)> spoil;
        std::vector<QString> texts;
    };
    using M = SpeciesEditorMode;
    const std::vector<Case> cases = {
            {"empty name", M::Species, [](QWidget& d) { set(d, "line_name", ""); }, {"Cannot have empty name"}},
            {"bad enthalpy", M::Species, [](QWidget& d) { set(d, "line_enth", "1,5"); }, {"Invalid enthalpy"}},
            {"zero molar mass", M::Species, [](QWidget& d) { set(d, "line_mw", "0"); }, {"Invalid molecular weight"}},
            // The rules hold for the value in SI: 1e308 kJ/mol is 1e314 J/kmol and 1e308
            // kg/mol is 1e311 kg/kmol, beyond a double; the loaders would refuse either.
            {"enthalpy beyond a double in J/kmol",
             M::Species,
             [](QWidget& d) {
                 set(d, "line_enth", "1e308");
                 d.findChild<QComboBox*>("unit_enth")->setCurrentIndex(2);
             },
             {"Invalid enthalpy"}},
            {"molar mass beyond a double in kg/kmol",
             M::Species,
             [](QWidget& d) {
                 set(d, "line_mw", "1e308");
                 d.findChild<QComboBox*>("unit_mw")->setCurrentIndex(1);
             },
             {"Invalid molecular weight"}},
            {"bad composition",
             M::Species,
             [](QWidget& d) { set(d, "line_comp", "H2O"); },
             {"Invalid number: 2O", "Save not completed, invalid composition"}},
            {"name checked first",
             M::Species,
             [](QWidget& d) {
                 set(d, "line_name", "");
                 set(d, "line_mw", "0");
             },
             {"Cannot have empty name"}},
            {"overlapping intervals",
             M::Species,
             [](QWidget& d) {
                 // A second interval from 5999 to 7000 K overlaps the first one (200 to 6000 K);
                 // the message quotes the offending interval's Tmin.
                 click(d, "but_add_int");
                 set(d, "line_Tmin_1", "5999");
                 set(d, "line_Tmax_1", "7000");
             },
             {"Invalid Cp Tmin: 5999"}},
            {"temperature 0",
             M::Reactant,
             [](QWidget& d) {
                 // A one-temperature reactant with a reference temperature of 0 K.
                 d.findChild<QGroupBox*>("Box_cp")->setChecked(false);
                 set(d, "line_Tref", "0");
             },
             {"Invalid temperature for formation enthalpy"}},
            {"bad conductivity",
             M::Species,
             [](QWidget& d) { set(d, "line_C_cond_0", ""); },
             {"Invalid conductivity C coefficient: "}},
            // Argon (39.948 g/mol, the IUPAC standard atomic weight) typed a tenth as heavy,
            // and as ten argon atoms: the molar mass must be the weight of the formula.
            {"molar mass a tenth of the formula's",
             M::Species,
             [](QWidget& d) { set(d, "line_mw", "3.9948"); },
             {"Invalid composition: its atoms weigh 39.948 g/mol, the molar mass 3.9948 g/mol (a molar mass may "
              "differ from the weight of its atoms and electrons by at most 1 %)"}},
            {"formula ten times the molar mass",
             M::Reactant,
             [](QWidget& d) { set(d, "line_comp", "Ar10"); },
             {"Invalid composition: its atoms weigh 399.48 g/mol, the molar mass 39.948 g/mol (a molar mass may "
              "differ from the weight of its atoms and electrons by at most 1 %)"}},
    };
    // SCOPED_TRACE tags every failure with the case name; the recorder is cleared because one
    // recorder serves all iterations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        PropAuxAddSP d(c.mode);
        d.show();
        // Transport rows are filled only in species mode, where the boxes start checked and empty
        // rows would be refused first.
        fillArgon(d, c.mode == M::Species);
        c.spoil(d);
        click(d, "but_save");
        // The count is asserted fatally before indexing, so a short message list cannot be read
        // out of range.
        ASSERT_EQ(messages.messages().size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(messages.messages()[i].text, c.texts[i]);
            EXPECT_EQ(messages.messages()[i].icon, Msg::Critical);
        }
        // Each case's editor writes its own file, so nothing may exist at the path for that mode.
        EXPECT_FALSE(std::filesystem::exists(c.mode == M::Species ? SPECIES : REACTANTS));
    }
}

TEST_F(SpeciesEditor, FirstSaveCreatesTheFileWithTheTypedEntry)
{
    // The editor is built while the default locale is German and the locale is reset immediately
    // afterwards, so its validators must still accept "." as they are being typed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // typing "." must still work
    PropAuxAddSP d(SpeciesEditorMode::Species);
    QLocale::setDefault(QLocale::c());
    d.show();
    fillArgon(d, true);
    click(d, "but_save");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.lastText(), "Successful save");
    EXPECT_EQ(messages.messages()[0].icon, Msg::Information);
    EXPECT_EQ(d.result(), 1);
    // No file existed before this save, so the save raises the missing-file flag for the species
    // file.
    EXPECT_TRUE(flagRaised(flagsF, code::fileMissing(code::Species)));

    // Each unit is stored as a pair of value and combo index, 0 here for both enthalpy and molar
    // mass. The Cp constants go under "b" and each term's coefficient and exponent under "a" and
    // "exp".
    const json expected = json::parse(R"({"Ar": {"Composition": [[1.0, "Ar"]],
        "Conductivity": [{"Coef": [0.6, -60.0, 200.0, 2.6], "T_int": [200.0, 5000.0]}],
        "Enthalpy": [0.0, 0],
        "Intervals": [{"T_int": [200.0, 6000.0], "a": [2.5], "b": [-745.375, 4.38], "exp": [0.0]}],
        "MolecWeight": [39.948, 0], "Phase": 0,
        "Viscosity": [{"Coef": [0.6, -60.0, 200.0, 2.0], "T_int": [200.0, 5000.0]}],
        "isActive": true}})");
    // The comparison is on serialized text, so number formatting and key order must match
    // serializeJson exactly, not just the parsed values.
    EXPECT_EQ(app.read("Data/Species.json"), serializeJson(expected));
}

TEST_F(SpeciesEditor, NumericFieldsValidateInTheCLocaleWhateverTheDesktopLocale)
{
    // Same locale setup as the previous test; every numeric field must carry a C-locale validator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PropAuxAddSP d(SpeciesEditorMode::Reactant);
    QLocale::setDefault(QLocale::c());
    click(d, "but_add_int");
    click(d, "but_add_term");
    int checked = 0;
    for (QLineEdit* f : d.findChildren<QLineEdit*>()) {
        const QString name = f->objectName();
        // The three text fields (name, composition and reference temperature) are expected to have
        // no validator.
        const bool numeric = name != "line_name" && name != "line_comp" && name != "line_Tref";
        SCOPED_TRACE(name.toStdString());
        if (!numeric) {
            EXPECT_EQ(f->validator(), nullptr);
            continue;
        }
        ASSERT_NE(f->validator(), nullptr);
        // A C-locale validator reads "." as the decimal point regardless of the desktop's
        // language.
        EXPECT_EQ(f->validator()->locale().language(), QLocale::C);
        QString text = "-745.375";
        int pos = 0;
        EXPECT_EQ(f->validator()->validate(text, pos), QValidator::Acceptable);
        // A "," stays as typed, for the save to refuse ("2,5" never reads 25).
        text = "2,5";
        EXPECT_EQ(f->validator()->validate(text, pos), QValidator::Acceptable);
        EXPECT_EQ(text, "2,5");
        ++checked;
    }
    // 2 general fields, plus per interval 4 fields (Tmin, Tmax, two constants) and 2 per term over
    // 2 terms, times 2 intervals, plus 6 per transport row in 2 grids: 2 + 16 + 12 = 30.
    EXPECT_EQ(checked, 2 + 2 * (4 + 2 * 2) + 2 * 6); // general, two Cp intervals of two terms, transport rows
}

// A decimal comma typed on a desktop that uses one: kept in the field and refused at save
// with the field's message; nothing is written.
TEST_F(SpeciesEditor, ACommaTypedAsDecimalPointIsRefusedAtSave)
{
    // The current default locale is captured and restored at the end; only non-fatal checks come
    // before that line, so the restore always runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PropAuxAddSP d(SpeciesEditorMode::Species);
    fillArgon(d, true);
    // The check inside type confirms that the field keeps "39,948" as typed.
    type(d, "line_mw", "39,948");
    click(d, "but_save");
    // texts() must equal exactly this one message, so no success or second error follows.
    EXPECT_EQ(messages.texts(), QStringList{"Invalid molecular weight"});
    EXPECT_FALSE(std::filesystem::exists(SPECIES));
    QLocale::setDefault(before);
}

TEST_F(SpeciesEditor, OneTemperatureReactantHasThreeEnthalpyElementsAndNoIntervals)
{
    PropAuxAddSP d(SpeciesEditorMode::Reactant);
    d.show();
    // A name of a single blank passes the empty-name check.
    type(d, "line_name", " ");
    // Elements written without a count are stored with 1.0, as the Composition array below shows.
    type(d, "line_comp", "N/H4/Cl/O4");
    type(d, "line_mw", "117.5");
    type(d, "line_enth", "-295");
    // Unit index 2 becomes the second element of "Enthalpy", and phase index 2 becomes "Phase".
    child<QComboBox>(d, "unit_enth")->setCurrentIndex(2);
    child<QComboBox>(d, "sel_phase")->setCurrentIndex(2);
    // With Cp off no "Intervals" are stored, and "Enthalpy" gains a third element, the reference
    // temperature (default 298.15).
    child<QGroupBox>(d, "Box_cp")->setChecked(false);
    click(d, "but_save");
    EXPECT_EQ(messages.lastText(), "Successful save");
    EXPECT_TRUE(flagRaised(flagsF, code::fileMissing(code::Reactants)));
    const json stored = fileJson("Reactants.json");
    ASSERT_TRUE(stored.contains(" ")); // a name of blanks is stored as typed
    // dump() is compact and nlohmann's default object sorts keys, which fixes this exact text.
    // With both transport boxes off there are no transport keys.
    EXPECT_EQ(stored[" "].dump(),
              R"({"Composition":[[1.0,"N"],[4.0,"H"],[1.0,"Cl"],[4.0,"O"]],)"
              R"("Enthalpy":[-295.0,2,298.15],"MolecWeight":[117.5,0],"Phase":2,"isActive":true})");
}

TEST_F(SpeciesEditor, OverwriteIsAskedAndCancelLeavesTheFileUnchanged)
{
    const std::string original = R"({"Ar": {"Composition": [[1.0, "Ar"]], "Enthalpy": [0.0, 0],
        "Intervals": [{"T_int": [200.0, 6000.0], "a": [2.5], "b": [-745.375, 4.38], "exp": [0.0]}],
        "MolecWeight": [39.948, 0], "Phase": 0,
        "Viscosity": [{"Coef": [1.0, 2.0, 3.0, 4.0], "T_int": [200.0, 5000.0]}], "isActive": false},
        "He": {"Phase": 0}})";
    // The file already holds an "Ar" entry plus an unrelated "He" entry that must survive.
    app.write("Data/Species.json", original);

    {
        PropAuxAddSP d(SpeciesEditorMode::Species);
        d.show();
        fillArgon(d, true);
        // The recorder answers the next question with Cancel.
        messages.answer(Msg::Cancel);
        click(d, "but_save");
        ASSERT_EQ(messages.messages().size(), 1u);
        const MessageRequest& q = messages.messages()[0];
        EXPECT_EQ(q.text, "You are about to overwrite a save with the same name. Continue?");
        EXPECT_EQ(q.icon, Msg::Warning);
        // The overwrite question offers Yes and Cancel and defaults to Yes.
        EXPECT_EQ(q.buttons, Msg::Yes | Msg::Cancel);
        EXPECT_EQ(q.defaultButton, Msg::Yes);
        // Cancel leaves the file byte-for-byte as it was, and the dialog is not accepted.
        EXPECT_EQ(app.read("Data/Species.json"), original);
        EXPECT_NE(d.result(), 1);

        // Yes replaces the whole entry: the viscosity box is now off, so no "Viscosity".
        messages.clear();
        // This save records two messages, the overwrite question and then the success notice.
        child<QGroupBox>(d, "box_visc")->setChecked(false);
        click(d, "but_save");
        ASSERT_EQ(messages.messages().size(), 2u);
        EXPECT_EQ(messages.lastText(), "Successful save");
    }
    // The dialog is gone here, so the file is read after the editor's lifetime.
    const json stored = fileJson("Species.json");
    EXPECT_FALSE(stored["Ar"].contains("Viscosity"));
    // The stored "isActive" false is replaced by true, because the entry is rebuilt from the form
    // rather than merged.
    EXPECT_TRUE(stored["Ar"]["isActive"].get<bool>());
    EXPECT_EQ(stored["He"], json::parse(R"({"Phase": 0})")); // other entries are kept
}

TEST_F(SpeciesEditor, AnEmptyStoredValueIsFilledWithoutAsking)
{
    // A null value under the same name counts as a free slot: one message only, with no overwrite
    // question.
    app.write("Data/Species.json", "{\"Ar\": null}");
    PropAuxAddSP d(SpeciesEditorMode::Species);
    d.show();
    fillArgon(d, true);
    click(d, "but_save");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.lastText(), "Successful save");
    EXPECT_TRUE(fileJson("Species.json")["Ar"].is_object());
}

TEST_F(SpeciesEditor, UnreadableFilesAreNeverReplaced)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
        uint32_t flags;
    };
    // Truncated JSON that cannot be parsed.
    const std::string broken = "{\"Ar\": {\"Phase\": 0},";
    const std::vector<Case> cases = {
            {"unparsable", [&] { app.write("Data/Species.json", broken); }, "", code::fileCorrupt(code::Species)},
            {"cannot be opened", [&] { std::filesystem::create_directories(SPECIES); },
             "Save aborted because species file could not be opened, close it or change its accesibility restrictions",
             0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears either the file or the directory left by the previous case.
        std::filesystem::remove_all(SPECIES);
        c.prepare();
        messages.clear();
        flagsF = 0;
        PropAuxAddSP d(SpeciesEditorMode::Species);
        d.show();
        fillArgon(d, true);
        click(d, "but_save");
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].icon, Msg::Critical);
        if (!c.message.isEmpty())
            EXPECT_EQ(messages.lastText(), c.message);
        else
            EXPECT_TRUE(messages.lastText().contains(QString::fromStdString(SPECIES)))
                    << messages.lastText().toStdString();
        // flagsF is read with load(), so it is an atomic.
        EXPECT_EQ(flagsF.load(), c.flags);
        EXPECT_NE(d.result(), 1);
    }
    // Removes the directory left by the last case before the broken file is rewritten for the
    // final comparison.
    std::filesystem::remove_all(SPECIES);
    app.write("Data/Species.json", broken);
    // The unparsable file is still exactly what the user had.
    EXPECT_EQ(app.read("Data/Species.json"), broken);
}

TEST_F(SpeciesEditor, AFailedWriteIsReportedNotAnnouncedAsSuccess)
{
    // The path points into a folder that does not exist, so the write itself fails after all field
    // checks pass.
    SPECIES = app.path() + "/missing folder/Species.json";
    PropAuxAddSP d(SpeciesEditorMode::Species);
    d.show();
    fillArgon(d, true);
    click(d, "but_save");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, Msg::Critical);
    EXPECT_TRUE(messages.lastText().contains("could not be written")) << messages.lastText().toStdString();
    EXPECT_NE(d.result(), 1);
}

TEST_F(SpeciesEditor, LoadShowsEveryStoredPartAndSavesItBackRounded)
{
    // Display precision of 4 for this test; TearDown restores 10 in any case.
    const ScopedPreference digits(NUM_DIS_PREC, 4);
    json seven = json::array();
    const json terms = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
    // Two Cp intervals of seven terms, no viscosity and two conductivity rows; a 7.123456
    // coefficient tests rounding.
    app.write("Data/Species.json", serializeJson(json::parse(R"({"H2O": {
        "Composition": [[2.0, "H"], [1.0, "O"]], "Enthalpy": [-241.826, 2], "MolecWeight": [18.01528, 0], "Phase": 0,
        "Intervals": [
          {"T_int": [200.0, 1000.0], "a": [1,2,3,4,5,6,7], "b": [-30000.0, 5.0], "exp": [-2,-1,0,1,2,3,4]},
          {"T_int": [1000.0, 6000.0], "a": [1,2,3,4,5,6,7.123456], "b": [-29000.0, 6.0], "exp": [-2,-1,0,1,2,3,4]}],
        "Conductivity": [{"Coef": [1.0, 2.0, 3.0, 4.0], "T_int": [300.0, 1000.0]},
                         {"Coef": [5.0, 6.0, 7.0, 8.0], "T_int": [1000.0, 5000.0]}],
        "isActive": false}})")));
    PropAuxAddSP d(SpeciesEditorMode::Species);
    d.show();
    d.load("H2O");
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(field(d, "line_name")->text(), "H2O");
    // Loaded composition shows every count, including 1, as in O1.
    EXPECT_EQ(field(d, "line_comp")->text(), "H2/O1");
    // With 4 digits, -241.826 shows as -241.8 and 7.123456 as 7.123; 8.0 shows as 8.
    EXPECT_EQ(field(d, "line_enth")->text(), "-241.8");
    EXPECT_EQ(child<QComboBox>(d, "unit_enth")->currentIndex(), 2);
    EXPECT_EQ(d.cpIntervalCount(), 2);
    EXPECT_EQ(d.cpTermCount(), 7);
    EXPECT_EQ(field(d, "line_coef_1_6")->text(), "7.123");
    EXPECT_EQ(field(d, "line_exp_1_0")->text(), "-2");
    // An absent "Viscosity" key leaves its box unchecked, while a present "Conductivity" checks
    // its box.
    EXPECT_FALSE(child<QGroupBox>(d, "box_visc")->isChecked());
    EXPECT_TRUE(child<QGroupBox>(d, "Box_cond")->isChecked());
    EXPECT_EQ(d.conductivityRowCount(), 2);
    EXPECT_EQ(field(d, "line_D_cond_1")->text(), "8");

    // Saving reads the displayed, rounded text: 7.123 for the coefficient, and 18.01528 becomes
    // 18.02.
    click(d, "but_save"); // same name: asked, answered Yes by default
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.lastText(), "Successful save");
    const json stored = fileJson("Species.json")["H2O"];
    EXPECT_EQ(stored["Intervals"][1]["a"][6].get<double>(), 7.123);
    EXPECT_EQ(stored["MolecWeight"][0].get<double>(), 18.02);
    // The viscosity box stayed off, so the rewritten entry again has no "Viscosity".
    EXPECT_FALSE(stored.contains("Viscosity"));
    EXPECT_EQ(stored["Conductivity"].size(), 2u);
}

TEST_F(SpeciesEditor, SavingALoadedEntryUnderANewNameKeepsBoth)
{
    app.write("Data/Reactants.json", R"({"AP": {"Composition": [[1.0,"N"],[4.0,"H"],[1.0,"Cl"],[4.0,"O"]],
        "Enthalpy": [-295.0, 2, 298.15], "MolecWeight": [117.5, 0], "Phase": 2, "isActive": true}})");
    PropAuxAddSP d(SpeciesEditorMode::Reactant);
    d.show();
    d.load("AP");
    // Renaming before the save makes it a new entry; the original "AP" stays untouched.
    type(d, "line_name", "AP fine");
    click(d, "but_save");
    ASSERT_EQ(messages.messages().size(), 1u); // no overwrite question
    EXPECT_EQ(messages.lastText(), "Successful save");
    const json stored = fileJson("Reactants.json");
    ASSERT_EQ(stored.size(), 2u);
    // The copy is identical to the original, so the load and save round trip loses nothing for
    // this reactant.
    EXPECT_EQ(stored["AP"], stored["AP fine"]);
}

TEST_F(SpeciesEditor, MoreTermsThanTheEngineHoldsAreRefused)
{
    PropAuxAddSP d(SpeciesEditorMode::Species);
    fillArgon(d, true);
    // add_term is called directly 255 times on top of the initial term, giving 256.
    for (int k = 1; k < 256; ++k)
        d.add_term();
    ASSERT_EQ(d.cpTermCount(), 256);
    // Fills every coefficient and exponent so that the only remaining fault is the term count.
    for (QLineEdit* f : d.findChildren<QLineEdit*>())
        if (f->objectName().startsWith("line_coef_") || f->objectName().startsWith("line_exp_"))
            f->setText("1");
    d.save();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.lastText(), "More than 255 Cp terms");
    EXPECT_FALSE(std::filesystem::exists(SPECIES));
    // Down to 255 terms the save succeeds, so 255 is the largest count accepted.
    d.rem_term();
    d.save();
    EXPECT_EQ(messages.lastText(), "Successful save");
}

TEST_F(SpeciesEditor, LoadOfAOneTemperatureReactantShowsItsTemperature)
{
    app.write("Data/Reactants.json", R"({"AP": {"Composition": [[1.0,"N"],[4.0,"H"],[1.0,"Cl"],[4.0,"O"]],
        "Enthalpy": [-295.0, 2, 300.5], "MolecWeight": [117.5, 0], "Phase": 2, "isActive": true}})");
    PropAuxAddSP d(SpeciesEditorMode::Reactant);
    // A third "Enthalpy" element marks a one-temperature reactant: Cp is unchecked and its
    // temperature is shown.
    d.load("AP");
    EXPECT_FALSE(child<QGroupBox>(d, "Box_cp")->isChecked());
    EXPECT_FALSE(field(d, "line_Tref")->isHidden());
    EXPECT_EQ(field(d, "line_Tref")->text(), "300.5");
    EXPECT_EQ(field(d, "line_comp")->text(), "N1/H4/Cl1/O4");
    EXPECT_EQ(child<QComboBox>(d, "sel_phase")->currentIndex(), 2);
}

TEST_F(SpeciesEditor, MalformedOrMissingEntriesLoadWithoutCrashing)
{
    // Wrong pair order, wrong types, short arrays, an out-of-range phase, a non-object interval
    // and a null viscosity row; "empty" has no keys, and "absent" is not in the file.
    app.write("Data/Species.json", R"({
        "bad": {"Composition": [["H", 2.0], [1.0, "O"]], "Enthalpy": "x", "Phase": 7,
                "Intervals": [{"T_int": [200.0], "a": [1, 2, 3], "exp": [0]},
                              {"a": [1], "b": 5}, 3],
                "Viscosity": [{"Coef": [1.0]}, null]},
        "empty": {}})");
    // Every load sets the name field to the requested name, even when the entry is bad or missing.
    for (const char* name : {"bad", "empty", "absent"}) {
        SCOPED_TRACE(name);
        PropAuxAddSP d(SpeciesEditorMode::Species);
        d.load(name);
        EXPECT_EQ(field(d, "line_name")->text(), name);
    }
    PropAuxAddSP d(SpeciesEditorMode::Species);
    d.load("bad");
    // All three interval elements get a row, even the bare number, and the term count follows the
    // longest "a" array.
    EXPECT_EQ(d.cpIntervalCount(), 3);
    EXPECT_EQ(d.cpTermCount(), 3);
    // The second interval has only one coefficient, so its third field stays empty.
    EXPECT_EQ(field(d, "line_coef_1_2")->text(), "");
    // The reversed ["H", 2.0] pair is skipped, leaving only O1.
    EXPECT_EQ(field(d, "line_comp")->text(), "O1");
    // The null viscosity element still produces a row, and none of this raises a message.
    EXPECT_EQ(d.viscosityRowCount(), 2);
    EXPECT_TRUE(messages.messages().empty());

    // A file that cannot be opened is reported and leaves the fields alone.
    std::filesystem::remove(SPECIES);
    // A directory at the file's path makes opening fail.
    std::filesystem::create_directories(SPECIES);
    PropAuxAddSP e(SpeciesEditorMode::Species);
    e.load("bad");
    EXPECT_EQ(
            messages.lastText(),
            "Load aborted because species file could not be opened, close it or change its accesibility restrictions");
    // The failed load leaves the name field empty, unlike a load of a missing entry.
    EXPECT_EQ(field(e, "line_name")->text(), "");
}

} // namespace
