/*
 * Checks the preferences form and the dialog built on it, using GoogleTest with QTest to drive the
 * widgets. The PreferencesForm tests build the generated form on a bare FormReceiver. They check
 * each widget's page, class and caption, the widget counts, the initial texts and states, and
 * which signals reach which slots. The PreferencesDialog tests run on the PreferencesTest fixture,
 * whose globals hold the preferences in force, whose `messages` recorder captures and answers
 * message boxes, and whose preferences file lives under `app.path()`. Each of these tests sets
 * globals before it constructs a `Preferences` dialog, because the dialog shows what is in force
 * when it is built. Each queues any answer before the click that asks for it, then drives the open
 * dialog through `runModal`. It then checks the returned result bits, the globals, the file
 * document and the recorded boxes.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/calculation_activity.h"
#include "core/preference_limits.h"
#include "core/ui/run_modal.h"
#include "shell/preferences/preferences_test_support.h"
#include "shell/ui/preferences_dialog.h"
#include "support/child_process.h"
#include "ui_preferences.h"

namespace {

// The form's fields and groups, page by page from the top, with their captions (a
// field's label, a check box's own text, a group's title).
struct FormRow {
    // objectName looked up with findChild, so it must match the form's object name exactly.
    const char* object;
    // Compared with metaObject()->className() by exact string, so a subclass of the named class
    // would not match.
    const char* className;
    // Index of the Preferences_tab page whose widget must be an ancestor of the object, from 0
    // (General) to 7 (ODK).
    int page;
    // Expected text, compared in full after conversion from UTF-8, trailing spaces and typos
    // included, since the check is on the form's exact strings.
    const char* caption;
};
// Only fields and groups appear here; the unit combos and the unit labels are checked separately
// further down, and the push buttons are checked through the form's members.
const FormRow formRows[] = {
        {"combo_WINSTYLE", "QComboBox", 0, "Preferred style:"},
        {"combo_default_tab", "QComboBox", 0, "Default Tab:"},
        {"combo_preferences_tab", "QComboBox", 0, "Default Tab in preferences window"},
        {"line_NUM_DIS_PREC", "QLineEdit", 0, "Number of decimal digits displayed: "},
        {"combo_GLINE_WIDTH", "QComboBox", 0, "Graph line width"},
        {"check_NightMode", "QCheckBox", 0, "Night mode activated by defaullt"},
        {"check_StatusBar", "QCheckBox", 0, "Status bar visible by default"},
        {"check_hideSolid", "QCheckBox", 0, "Hide options related to solid motor simulation by default"},
        {"group_EXPORT", "QGroupBox", 0, "Export"},
        {"line_PATH_EXPORT", "QLineEdit", 0, "Default directory"},
        {"line_LIST_SEPARATOR", "QLineEdit", 0, "List separator (for .csv output):"},
        {"line_DIG_OUT", "QLineEdit", 0, "Number of decimal digits in output"},
        {"check_SAME_NAME_EXPORT", "QCheckBox", 0,
         "Use the same name and path for all exported files rather than requesting a name for each one"},
        {"line_IMG_WIDTH", "QLineEdit", 0, "Image width (pixels):"},
        {"line_IMG_HEIGHT", "QLineEdit", 0, "Image height (pixels):"},
        {"group_Babymode", "QGroupBox", 0, "Babymode"},
        {"check_BabyMode", "QCheckBox", 0, "Baby mode active by default"},
        {"check_BLOCK_PREFERENCES", "QCheckBox", 0, "Block access to preferences in Babymode"},
        {"check_LOCK_BABYMODE", "QCheckBox", 0,
         "Lock this application in Babymode (this cannot be reverted through in-application means)"},
        {"line_DEF_REAC_T", "QLineEdit", 1, "Default reactant temperature:      "},
        {"check_PRES_VIELLE_TOP_LIMIT", "QCheckBox", 1,
         "Allow to set a limit to top pressure in last range for Vielle's parameters"},
        {"group_CS_PLOT", "QGroupBox", 1, "c* graph"},
        {"line_MIN_PRES_CS_PLOT", "QLineEdit", 1, "Minimum pressure in C* graph:"},
        {"line_MAX_PRES_CS_PLOT", "QLineEdit", 1, "Maximum pressure in C* graph:"},
        {"line_CS_PLOT_POINTS", "QLineEdit", 1, "Number of points in C* graph:"},
        {"group_COMP_OPT", "QGroupBox", 1, "Composition optimization for maximum c*"},
        {"line_COMP_OPT_MIN", "QLineEdit", 1, "First to second reactant minimum ratio:"},
        {"line_COMP_OPT_MAX", "QLineEdit", 1, "First to second reactant maximum ratio:"},
        {"line_COMP_OPT_NUM", "QLineEdit", 1, "Number of mixture ratios to be tested:"},
        {"line_COMP_OPT_PRES", "QLineEdit", 1, "Chamber pressure for optimization:"},
        {"groupBox_2", "QGroupBox", 1, "Databases"},
        {"check_ONLY_COMPATIBLE", "QCheckBox", 1,
         "By default only show species/reactions that are compatible with current reactants"},
        {"check_DISABLE_INCOMPATIBLE", "QCheckBox", 1,
         "When all species/reactions are shown, disable those which are incompatible with current reactants"},
        {"combo_COMB_EV", "QComboBox", 2, "Combustion front evolution of the charge:"},
        {"group_PRES_CALC", "QGroupBox", 2, "Chamber pressure calculations"},
        {"line_PRES_MAX_ITER", "QLineEdit", 2, "Maximum number of iterations:"},
        {"line_PRES_TOL", "QLineEdit", 2, "Tolerance for convergence:"},
        {"line_PRES_INITIAL_ESTIMATE", "QLineEdit", 2, "Pressure initial estimate:"},
        {"combo_Nozzle_display", "QComboBox", 3, "Nozzle display:"},
        {"check_VNOZZ", "QCheckBox", 3, "Add vertical lines at entrance, throat and exit of the nozzle"},
        {"check_NOZZLE_BRUSH", "QCheckBox", 3, "Colorfill Nozzle"},
        {"group_opt", "QGroupBox", 3, "Optimization"},
        {"combo_OPT_WITH", "QComboBox", 3, "Optimize with:"},
        {"combo_OPT_AREA", "QComboBox", 3, "Area to be used for thrust, total and specific impulse optimization:"},
        {"line_OPT_TREAC", "QLineEdit", 3, "Initial temperature for reactants in optimization:"},
        {"line_OPT_MAX_ITER", "QLineEdit", 3, "Maximum number of iterations for optimization:"},
        {"line_OPT_TOL", "QLineEdit", 3, "Tolerance for target value in optimization:"},
        {"line_NUM_POINTS_OPT", "QLineEdit", 3, "Number of points used in particle swarm optimization:"},
        {"check_OPT_FROZ", "QCheckBox", 3,
         "Freeze flow at throat in thrust, total and specific impulse optimization (faster computation)"},
        {"combo_TYPE_RESULTS", "QComboBox", 4, "Type of display for calculation results:"},
        {"line_ABORT", "QLineEdit", 4, "Number of seconds before \"Abort calculations\" button appears"},
        {"check_NORMALIZED", "QCheckBox", 4, "Normalize values plotted in graph"},
        {"check_GRAPH_Y_0", "QCheckBox", 4, "Always start graph y-axis at 0"},
        {"check_SHOW_FREEZE", "QCheckBox", 4, "Show freeze point in graphs"},
        {"check_SHOW_AP_CHANGE", "QCheckBox", 4, "Show points at which ODK changes from pressure to area"},
        {"check_ONLY_FROZ", "QCheckBox", 4, "Only plot frozen variables even if the flow is in equilibrium"},
        {"group_Numeric", "QGroupBox", 4, "Numeric"},
        {"combo_DER_PREC", "QComboBox", 4, "Derivative precission:"},
        {"combo_INTER_PREC", "QComboBox", 4, "Interpolation precission:"},
        {"combo_INT_METHOD", "QComboBox", 4, "Integration method:"},
        {"groupBox_3", "QGroupBox", 4, "Bartz equation for convective heat coefficient:"},
        {"line_VEL_CHAMBER", "QLineEdit", 4, "Flow velocity in combustion chamber:"},
        {"line_C_BARTZ", "QLineEdit", 4, "Coefficient for Prandtl-Reynolds product:"},
        {"line_m_BARTZ", "QLineEdit", 4, "Exponent for Reynolds number:"},
        {"line_n_BARTZ", "QLineEdit", 4, "Exponent for Prandtl number:"},
        {"line_wv_BARTZ", "QLineEdit", 4, "Viscosity exponent for temperature:"},
        {"line_wk_BARTZ", "QLineEdit", 4, "Conductivity exponent for temperature:"},
        {"line_wc_BARTZ", "QLineEdit", 4, "Cp exponent for temperature:"},
        {"line_curv_BARTZ", "QLineEdit", 4, "Curvature correction exponent:"},
        {"line_MAX_ITER_E", "QLineEdit", 5, "Maximum number of iterations for equilibrium calculation:"},
        {"line_MAX_ITER_IONS", "QLineEdit", 5, "Maximum iterations for ion balance convergence:"},
        {"line_MIN_SP_N", "QLineEdit", 5, "Minimum composition for specie to be considered:"},
        {"line_MIN_ION_N", "QLineEdit", 5, "Minimum composition for ion to be considered:"},
        {"line_TOL_T", "QLineEdit", 5, "Tolerance for temperature convergence:"},
        {"line_TOL_S", "QLineEdit", 5, "Tolerance for entropy convergence:"},
        {"line_TOL_N", "QLineEdit", 5, "Tolerance for molecular weight convergence:"},
        {"line_TOL_b", "QLineEdit", 5, "Tolerance for species convergence:"},
        {"line_TOL_ION", "QLineEdit", 5, "Tolerance for ion convergence:"},
        {"line_TOLERANCE_PI_LOW_N", "QLineEdit", 5, "Tolerance for species with extremely low composition:"},
        {"line_T_SEED", "QLineEdit", 5, "Seed temperature for combustion chemical equilibrium:"},
        {"line_INITIAL_MIX_N", "QLineEdit", 5, "Initial estimate for mixture composition:"},
        {"line_INITIAL_CONDENSED", "QLineEdit", 5, "Initial value for introduced condensed species:"},
        {"line_SING_RESET", "QLineEdit", 5, "Specie composition at forced reset:"},
        {"line_ION_RESET", "QLineEdit", 5, "Ion composition for ion reset:"},
        {"line_COND_Akl", "QLineEdit", 5, "Collision cross-section ratio (A*)"},
        {"line_THROAT_CONV", "QLineEdit", 6, "Tolerance for throat convergence:"},
        {"line_CONV_COND", "QLineEdit", 6, "Tolerance for pressure convergence:"},
        {"line_FROZ_COND", "QLineEdit", 6, "Tolerance for temperature convergence (frozen flow):"},
        {"line_MAX_ITER_THROAT", "QLineEdit", 6, "Maximum iterations for throat convergence:"},
        {"line_MAX_ITER_ODE", "QLineEdit", 6, "Maximum iterations for pressure convergence"},
        {"line_MAX_ITER_FROZEN", "QLineEdit", 6, "Maximum iterations for temperature convergence:"},
        {"line_MAX_ITER_FROZEN_THROAT", "QLineEdit", 6, "Maximum iterations for frozen throat convergence:"},
        {"groupBox", "QGroupBox", 6, "FAC problem"},
        {"line_INJ_VEL", "QLineEdit", 6, "Flow velocity at injector plane:"},
        {"line_Pinf_Pi_RESET", "QLineEdit", 6, "Pinf/Pi forced reset for FAC problem:"},
        {"line_AR_DIFF_TOL", "QLineEdit", 6, "Minimum area difference to consider new initial point in FAC:"},
        {"line_XOFF_NEW_ACH", "QLineEdit", 6, "X percentage offset for new initial point in FAC:"},
        {"line_FAC_CONV", "QLineEdit", 6, "Tolerance for FAC problem convergence:"},
        {"line_MAX_ITER_FAC", "QLineEdit", 6, "Maximum number of iterations for FAC Pinf calculation:"},
        {"line_REL_TOL", "QLineEdit", 7, "Differential equation solver relative tolerance:"},
        {"line_ABS_TOL", "QLineEdit", 7, "Differential equation solver absolute tolerance:"},
        {"line_MAX_ITER_GLOBAL", "QLineEdit", 7, "Maximum iterations for global convergence:"},
        {"line_MAX_ITER_THROAT_ODK", "QLineEdit", 7, "Maximum iterations for throat convergence:"},
        {"line_MAX_ITER_MF_ODK", "QLineEdit", 7, "Maximum iterations for mass flow convergence:"},
        {"line_MAX_ITER_POINTS_ODK", "QLineEdit", 7, "Maximum iterations for near-throat points convergence:"},
        {"line_CONV_E_P_SWITCH", "QLineEdit", 7, "Area relation at which throat iteration starts:"},
        {"line_DIV_E_P_SWITCH", "QLineEdit", 7, "Area relation at which throat iteration ends:"},
        {"line_THROAT_TOL_ODK", "QLineEdit", 7, "Tolerance for throat convergence:"},
        {"line_POINT_TOL_ODK", "QLineEdit", 7, "Tolerance for near-throat points convergence:"},
        {"line_MF_TOL_ODK", "QLineEdit", 7, "Tolerance for mass flow convergence:"},
        {"line_THROATPOS_TOL_ODK", "QLineEdit", 7, "Tolerance for throat position convergence:"},
        {"group_Corrections", "QGroupBox", 7, "Corrections to iterated values (changing them may break convergence)"},
        {"line_MF_AREA_RELEVANCE", "QLineEdit", 7, "Area relevance for mass flow correction:"},
        {"line_POINT_A_MAX_CORRECTION", "QLineEdit", 7, "Maximum pressure correction for near-throat points:"},
        {"line_THROAT_P_POS_RELEVANCE", "QLineEdit", 7, "Throat position relevance for pressure correction:"},
};

// Looks a child up by object name at any depth below `dialog`. A missing child fails the test
// through a non-fatal EXPECT and yields nullptr, so a caller that goes on to dereference the
// result first ASSERTs it is non-null, or accepts the crash inside a failing test.
template <typename T>
T* child(QObject& dialog, const char* name)
{
    // findChild also filters by type, so a widget with the right name but of another class returns
    // nullptr as well.
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Stands in for the dialog under the bare form: records which slot the form's
// connections reached.
class FormReceiver : public QDialog {
    Q_OBJECT
public:
    // Appended in the order the slots run, so the test can check both which connections exist and
    // the order they fire in.
    QStringList calls;
public slots:
    void save() { calls << "save"; }
    void discard() { calls << "discard"; }
    void restore_default() { calls << "restore_default"; }
    // sender() tells apart the several combos wired to this one slot; the call is recorded as
    // "specialChange:" plus the combo's object name.
    void specialChange() { calls << "specialChange:" + sender()->objectName(); }
    void lock() { calls << "lock"; }
    void change_export_file() { calls << "change_export_file"; }
};

// Takes the list by value and sorts it before joining with ", ". The comparison therefore does not
// depend on the order findChildren returns, and the caller's list is left unsorted.
std::string joined(QStringList list)
{
    list.sort();
    return list.join(", ").toStdString();
}

// Counts every descendant of `root` whose exact class name equals `className`, leaving out `root`
// itself. A subclass is not counted, since metaObject() names the most derived class.
int countOf(const char* className, const QObject& root)
{
    int n = 0;
    for (const QObject* o : root.findChildren<QObject*>())
        n += QString::fromLatin1(o->metaObject()->className()) == QLatin1String(className);
    return n;
}

// Collects every item's text in index order, giving an empty list for an empty combo.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// The form before the dialog fills it: every object in its place with its caption, the
// counts, the texts and the initial states.
TEST(PreferencesForm, ObjectsCaptionsAndInitialStates)
{
    // setupUi needs a receiver that has the slots the form connects to, so it is given a
    // FormReceiver rather than a plain QDialog. The recorded calls are read at the end of this
    // test.
    FormReceiver bare;
    Ui_Preferences form;
    form.setupUi(&bare);
    EXPECT_EQ(bare.windowTitle(), "KAVRO - Preferences");
    EXPECT_EQ(bare.size(), QSize(739, 601));
    EXPECT_EQ(bare.objectName(), "Preferences");

    const QStringList pages = {"General",          "Propellant Tab",       "Grain Tab", "Nozzle Tab",
                               "Calculations Tab", "Chemical equilibrium", "ODE",       "ODK"};
    // ASSERT rather than EXPECT, since the loop below reads widget(i) for i up to 7 and would
    // dereference null on a shorter tab widget.
    ASSERT_EQ(form.Preferences_tab->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(form.Preferences_tab->tabText(i), pages[i]);
        // Each page wraps its content in a scroll area; findChild searches at any depth under the
        // page widget.
        EXPECT_NE(form.Preferences_tab->widget(i)->findChild<QScrollArea*>(), nullptr);
    }
    // The preferences-tab combo's item i must name page i, because the chosen index is used as a
    // page index of Preferences_tab.
    EXPECT_EQ(itemsOf(form.combo_preferences_tab), pages); // item i names page i
    // The bare form opens on page 4. The dialog moves it to the page held in preferences_tab, as
    // OpensOnItsPageAndClosesWithNoBits shows.
    EXPECT_EQ(form.Preferences_tab->currentIndex(), 4);

    for (const FormRow& row : formRows) {
        // Names the row in any failure message raised inside this loop iteration.
        SCOPED_TRACE(row.object);
        QWidget* widget = child<QWidget>(bare, row.object);
        // Stops this row before the null widget is used; child() has already reported the missing
        // name.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        // isAncestorOf walks parents, so a widget inside a group box or scroll area on that page
        // still passes.
        EXPECT_TRUE(form.Preferences_tab->widget(row.page)->isAncestorOf(widget));
        // The caption source depends on the widget's class. A check box carries its own text and a
        // group box its title. A line edit or combo uses the label whose name replaces the prefix
        // up to the first '_' with "label_".
        QString caption;
        if (auto* check = qobject_cast<QCheckBox*>(widget))
            caption = check->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            caption = group->title();
        else if (QLabel* label = child<QLabel>(
                         bare,
                         ("label_" + std::string(row.object).substr(std::string(row.object).find('_') + 1)).c_str()))
            caption = label->text();
        EXPECT_EQ(caption, QString::fromUtf8(row.caption));
    }

    // 74 equals the number of line-edit fields FieldsAgreeWithTheForm finds in the dialog's field
    // table, so every line edit on the form has a field.
    EXPECT_EQ(countOf("QLineEdit", bare), 74);
    EXPECT_EQ(countOf("QCheckBox", bare), 18);
    EXPECT_EQ(countOf("QComboBox", bare), 16); // 12 choices and 4 units
    // 94 labels includes the unit labels ("K", "mol/kg") as well as the captions.
    EXPECT_EQ(countOf("QLabel", bare), 94);
    // The four buttons are save, discard, reset and the export-folder "Change".
    EXPECT_EQ(countOf("QPushButton", bare), 4);
    EXPECT_EQ(countOf("QGroupBox", bare), 11);

    // The four pressure unit combos share the same item order; FieldsAgreeWithTheForm relies on
    // item 1 being "atm".
    const QStringList units = {"MPa", "atm", "bar"};
    for (const char* name :
         {"units_MIN_PRES_CS_PLOT", "units_MAX_PRES_CS_PLOT", "combo_COMP_OPT_PRES", "combo_PRES_INITIAL_ESTIMATE"})
        EXPECT_EQ(itemsOf(child<QComboBox>(bare, name)), units) << name;
    for (const char* name : {"label_K_2", "label_K"})
        EXPECT_EQ(child<QLabel>(bare, name)->text(), "K");
    // Six labels, label_mol_kg_0 through label_mol_kg_5, all reading the same unit.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(child<QLabel>(bare, ("label_mol_kg_" + std::to_string(i)).c_str())->text(), "mol/kg");
    EXPECT_EQ(itemsOf(form.combo_WINSTYLE), QStringList({"Windows", "Fusion"}));
    EXPECT_EQ(itemsOf(form.combo_OPT_AREA).size(), 5);
    EXPECT_EQ(itemsOf(form.combo_INT_METHOD), QStringList({"Rectangle rule", "Trapezoidal rule", "Simpson's rule"}));
    EXPECT_EQ(form.but_PATH_EXPORT->text(), "Change");

    // the three buttons carry the only status tips; nothing has a tool tip
    const std::pair<QPushButton*, std::pair<QString, QString>> buttons[] = {
            {form.but_default, {"Reset to default", "Reset all preferences to their default value"}},
            {form.but_discard, {"Discard", "Exit without changing preferences"}},
            {form.but_save, {"Save", "Saved changed preferences"}},
    };
    // Structured bindings split each entry into the button and its pair of expected text and
    // status tip.
    for (const auto& [button, texts] : buttons) {
        EXPECT_EQ(button->text(), texts.first);
        EXPECT_EQ(button->statusTip(), texts.second);
    }
    // Counts status tips across every widget. The total of 3 shows that but_PATH_EXPORT and every
    // other widget carry none besides the three buttons checked above.
    int tips = 0;
    for (const QWidget* w : bare.findChildren<QWidget*>()) {
        tips += !w->statusTip().isEmpty();
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    }
    // Compared after the loop, so a fourth status tip anywhere fails even though the loop only
    // checks tool tips per widget.
    EXPECT_EQ(tips, 3);

    // initial states
    for (const QComboBox* combo : bare.findChildren<QComboBox*>())
        EXPECT_EQ(combo->currentIndex(), 0) << combo->objectName().toStdString();
    // Only check boxes the form ticks by default are collected; the sorted list below must match
    // exactly, so a box ticked by mistake also fails.
    QStringList checked;
    for (const QCheckBox* check : bare.findChildren<QCheckBox*>())
        if (check->isChecked())
            checked << check->objectName();
    // Sorted by joined(), so the expected string is in alphabetical order rather than form order.
    EXPECT_EQ(joined(checked),
              "check_SAME_NAME_EXPORT, check_SHOW_FREEZE, check_StatusBar, check_VNOZZ, check_hideSolid");
    // Every line edit with a non-empty default is listed as name=text. Any other line edit must
    // start empty.
    QStringList texts;
    for (const QLineEdit* edit : bare.findChildren<QLineEdit*>())
        if (!edit->text().isEmpty())
            texts << edit->objectName() + "=" + edit->text();
    EXPECT_EQ(joined(texts),
              "line_COND_Akl=1.1, line_CS_PLOT_POINTS=100, line_DIG_OUT=16, line_MAX_PRES_CS_PLOT=10, "
              "line_MIN_PRES_CS_PLOT=0.5, line_NUM_DIS_PREC=10, line_T_SEED=3800");
    // Read-only because the folder is set through the "Change" button and its chooser, not typed.
    EXPECT_TRUE(form.line_PATH_EXPORT->isReadOnly());
    EXPECT_FALSE(form.group_Corrections->isCheckable());

    // the eight connections: released buttons, index changes of the marked combos, and a
    // click (not a programmatic check) of the lock box
    form.but_save->click();
    form.but_discard->click();
    form.but_default->click();
    form.but_PATH_EXPORT->click();
    form.combo_TYPE_RESULTS->setCurrentIndex(1);
    form.combo_WINSTYLE->setCurrentIndex(1);
    form.combo_COMB_EV->setCurrentIndex(2);
    // GLINE_WIDTH is changed but does not appear in the expected calls, which shows this combo is
    // not connected to specialChange.
    form.combo_GLINE_WIDTH->setCurrentIndex(2);
    // setChecked alone records nothing. The following click() toggles the box back and emits
    // clicked, which is what reaches lock(), so "lock" appears once.
    form.check_LOCK_BABYMODE->setChecked(true);
    form.check_LOCK_BABYMODE->click();
    // Eight entries: four buttons, three marked combos and the lock box, matching the connection
    // count stated above.
    EXPECT_EQ(bare.calls.join(", ").toStdString(),
              "save, discard, restore_default, change_export_file, specialChange:combo_TYPE_RESULTS, "
              "specialChange:combo_WINSTYLE, specialChange:combo_COMB_EV, lock");
}

// The dialog's field table and the form agree: each field's widget is of its kind, on
// its page, and a choice offers exactly the values the preference may hold.
TEST(PreferencesForm, FieldsAgreeWithTheForm)
{
    // A fresh bare form is built here too, independent of the dialog, so the field table is
    // checked against the generated form itself.
    FormReceiver bare;
    Ui_Preferences form;
    form.setupUi(&bare);
    int lineEdits = 0;
    // preferenceFields() is the dialog's table of editable preferences; each entry names a key, a
    // widget, a page, a kind and, for pressures, a unit widget.
    for (const PreferenceField& field : preferenceFields()) {
        SCOPED_TRACE(std::string(field.key));
        // field.widget is an object name, looked up at any depth like the rows above.
        QWidget* widget = child<QWidget>(bare, field.widget);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(form.Preferences_tab->widget(field.page)->isAncestorOf(widget));
        switch (field.kind) {
        case PreferenceFieldKind::Choice: {
            auto* combo = qobject_cast<QComboBox*>(widget);
            ASSERT_NE(combo, nullptr);
            // preferenceLimit returns the key's allowed range, or null when there is none. A
            // Choice must have one.
            const PreferenceLimit* limit = preferenceLimit(field.key);
            ASSERT_NE(limit, nullptr);
            EXPECT_EQ(limit->low, 0);
            // With low at 0, combo index i stands for value i. A range 0..4, for example, needs
            // exactly 5 items, so every allowed value has an item and no item lies out of range.
            EXPECT_EQ(combo->count(), limit->high + 1);
            break;
        }
        case PreferenceFieldKind::Check: EXPECT_NE(qobject_cast<QCheckBox*>(widget), nullptr); break;
        // The default branch takes every kind other than Choice and Check, Pressure included, so
        // each is a line edit and adds to lineEdits.
        default: EXPECT_NE(qobject_cast<QLineEdit*>(widget), nullptr); ++lineEdits;
        }
        // A pressure field pairs its line edit with a unit combo; checking item 1 ties the unit
        // widget to the unit lists checked above. Every other kind must leave unitWidget null.
        if (field.kind == PreferenceFieldKind::Pressure)
            EXPECT_EQ(child<QComboBox>(bare, field.unitWidget)->itemText(1), "atm");
        else
            EXPECT_EQ(field.unitWidget, nullptr);
    }
    // 74 matches the form's QLineEdit count, so the table covers every line edit on the form.
    EXPECT_EQ(lineEdits, 74);
}

// Empty subclass that gives the dialog tests their own suite name while reusing all of
// PreferencesTest's setup and teardown.
class PreferencesDialog : public PreferencesTest { };

// Integer and real fields take what save parses (the C locale) on any desktop; the
// export folder and the separator have no validator.
TEST_F(PreferencesDialog, ValidatorsFollowTheCLocale)
{
    // A default-constructed QLocale captures the current default, so it can be restored at the end
    // of the test.
    const QLocale previous;
    // Set before the dialog is built, so any validator that took the application default would
    // show "," here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // "," as decimal point
    Preferences dialog;
    int ints = 0, doubles = 0;
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        // Each line edit has at most one validator, so each edit is counted once, as an integer
        // field, a real field or neither.
        if (auto* v = qobject_cast<const QIntValidator*>(edit->validator())) {
            ++ints;
            EXPECT_EQ(v->locale().decimalPoint(), ".");
        } else if (auto* d = qobject_cast<const QDoubleValidator*>(edit->validator())) {
            ++doubles;
            EXPECT_EQ(d->locale().decimalPoint(), ".");
        }
    }
    // 21 integer plus 51 real validators make 72. With the two unvalidated fields checked next,
    // that accounts for all 74 line edits.
    EXPECT_EQ(ints, 21);
    EXPECT_EQ(doubles, 51);
    EXPECT_EQ(child<QLineEdit>(dialog, "line_PATH_EXPORT")->validator(), nullptr);
    EXPECT_EQ(child<QLineEdit>(dialog, "line_LIST_SEPARATOR")->validator(), nullptr);

    QLineEdit* tol = child<QLineEdit>(dialog, "line_TOL_T");
    tol->clear();
    // Typed key by key, so the validator judges each prefix ("2", "2.", ..., "2.5e-5"). The
    // unchanged text shows none was rejected, exponent notation included.
    QTest::keyClicks(tol, "2.5e-5");
    EXPECT_EQ(tol->text(), "2.5e-5");
    // Restored by hand at the end, so a fatal ASSERT earlier in this test would leave the German
    // default in force for later tests.
    QLocale::setDefault(previous);
}

// A "," typed into a number field stays there (it never vanishes to make "1,5" read
// "15") and save refuses it, naming the field; nothing is put in force.
TEST_F(PreferencesDialog, ACommaTypedIntoANumberFieldIsRefusedAtSave)
{
    const QLocale previous;
    // The same German default as above, so a comma is the local decimal point but not the one save
    // parses.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // "," as decimal point
    // One case per number type: a real field and an integer field, each with the refusal message
    // its save produces.
    struct Typed {
        const char* field;
        const char* keys;
        const char* refusal;
    };
    for (const Typed& t : {Typed{"line_TOL_T", "1,5e-5", "Invalid value for 'Tolerance for temperature convergence'"},
                           Typed{"line_IMG_WIDTH", "1,200", "Invalid value for 'Image width (in pixels)"}}) {
        // Cleared for each case so the check below sees only this case's refusal.
        messages.clear();
        // The in-force values are captured before the dialog opens, to show afterwards that the
        // refused save changed neither.
        const double tolerance = TOL_T;
        const auto width = IMG_WIDTH;
        Preferences dialog;
        // runModal returns the result the dialog ends with; the lambda drives the dialog while it
        // is shown, which is why isVisible() is true inside it.
        const int result = runModal(dialog, [&] {
            QLineEdit* field = child<QLineEdit>(dialog, t.field);
            field->clear();
            QTest::keyClicks(field, t.keys);
            // The text must equal the keys typed. For "1,200" this rules out a reading of "1200"
            // or "1", since the comma is kept in the field.
            EXPECT_EQ(field->text(), t.keys);
            child<QPushButton>(dialog, "but_save")->click();
            EXPECT_EQ(messages.texts(), QStringList{t.refusal});
            // A refused save leaves the dialog open, so discard is still needed to end the modal
            // run.
            EXPECT_TRUE(dialog.isVisible());
            child<QPushButton>(dialog, "but_discard")->click();
        });
        // Discard ends the dialog with 0, the same as a save that needs no follow-up.
        EXPECT_EQ(result, 0) << t.field;
        EXPECT_EQ(TOL_T, tolerance) << t.field;
        EXPECT_EQ(IMG_WIDTH, width) << t.field;
    }
    QLocale::setDefault(previous);
}

// The dialog opens on the page preferences_tab names; filling the marked combos counts
// as no change, so opening and closing at once returns 0.
TEST_F(PreferencesDialog, OpensOnItsPageAndClosesWithNoBits)
{
    // Set before construction: the dialog picks its starting page, and the three marked combos'
    // values, from these globals when it is built.
    preferences_tab = 7;
    // TYPE_RESULTS 1 and COMB_EV 2 differ from the form's initial index 0, so filling those combos
    // does emit currentIndexChanged. The zero result below shows that those fill-time emissions
    // add no bit.
    TYPE_RESULTS = 1;
    WINSTYLE = 0;
    COMB_EV = 2;
    // Named after the page it should open on, page 7.
    Preferences odk;
    EXPECT_EQ(child<QTabWidget>(odk, "Preferences_tab")->tabText(7), "ODK");
    EXPECT_EQ(child<QTabWidget>(odk, "Preferences_tab")->currentIndex(), 7);
    EXPECT_EQ(child<QComboBox>(odk, "combo_COMB_EV")->currentIndex(), 2);
    // reject() closes the dialog with 0, like discard.
    EXPECT_EQ(runModal(odk, [&odk] { odk.reject(); }), 0);

    // Page 0 is checked as well, so the opening page is shown to follow preferences_tab rather
    // than to be fixed at 7.
    preferences_tab = 0;
    Preferences general;
    EXPECT_EQ(child<QTabWidget>(general, "Preferences_tab")->currentIndex(), 0);
    EXPECT_EQ(runModal(general, [&general] { child<QPushButton>(general, "but_discard")->click(); }), 0);
}

// Result bits: a change of TYPE_RESULTS and back still counts on save; the reset
// returns 6 with and without changes.
TEST_F(PreferencesDialog, ResultBits)
{
    // TYPE_RESULTS moves to 1 and back to 0 before saving. The ResultsView bit is still returned,
    // so the bit follows a change signal during the session, not a final value differing from the
    // start.
    Preferences changedBack;
    EXPECT_EQ(runModal(changedBack,
                       [&changedBack] {
                           QComboBox* results = child<QComboBox>(changedBack, "combo_TYPE_RESULTS");
                           results->setCurrentIndex(1);
                           results->setCurrentIndex(0);
                           child<QPushButton>(changedBack, "but_save")->click();
                       }),
              preferences_result::ResultsView);

    Preferences styled;
    // WINSTYLE and COMB_EV are both changed, but only the Style bit comes back, so a COMB_EV
    // change adds no result bit.
    EXPECT_EQ(runModal(styled,
                       [&styled] {
                           child<QComboBox>(styled, "combo_WINSTYLE")->setCurrentIndex(0);
                           child<QComboBox>(styled, "combo_COMB_EV")->setCurrentIndex(1);
                           child<QPushButton>(styled, "but_save")->click();
                       }),
              preferences_result::Style);
    // The save also puts both values in force.
    EXPECT_EQ(WINSTYLE, 0);
    EXPECT_EQ(COMB_EV, 1);

    Preferences reset;
    // The reset ends the dialog by itself, with no save or discard pressed; the WINSTYLE change
    // before it makes no difference to the returned 6.
    EXPECT_EQ(runModal(reset,
                       [&reset] {
                           child<QComboBox>(reset, "combo_WINSTYLE")->setCurrentIndex(1);
                           child<QPushButton>(reset, "but_default")->click();
                       }),
              6);
    // Only COMB_EV is checked of all the values, together with its entry in the file's "GrainTab"
    // section, to show the reset both puts defaults in force and writes them.
    EXPECT_EQ(COMB_EV, 0); // every value back to its default
    EXPECT_EQ(fileDocument()["GrainTab"]["COMB_EV"], 0);

    Preferences untouched;
    // With nothing changed, the reset still returns 6.
    EXPECT_EQ(runModal(untouched, [&untouched] { child<QPushButton>(untouched, "but_default")->click(); }), 6);
}

// The reset puts every default in force even when the file in use cannot be read; the
// dialog then shows the box the reset handed back (critical, titled "KAVRO", without
// parent) and ends with 6. The file is left as it was.
TEST_F(PreferencesDialog, ResetShowsTheFileBoxBeforeItEnds)
{
    // Set away from the default so the reset can be seen to put 16 back into force.
    DIG_OUT = 5;
    // Overwrites the preferences file with text that cannot be read, to exercise the reset's
    // failure path.
    app.write("Data/Preferences.json", "{ broken");
    Preferences dialog;
    // The reset still ends the dialog with 6, even though writing the file failed.
    EXPECT_EQ(runModal(dialog, [&dialog] { child<QPushButton>(dialog, "but_default")->click(); }), 6);
    // 16 is also the form's initial text for line_DIG_OUT; the default goes into force despite the
    // unreadable file.
    EXPECT_EQ(DIG_OUT, 16);
    // ASSERT, because the checks below index messages()[0] and would fail without a box.
    ASSERT_EQ(messages.texts(),
              QStringList{"The preferences file could not be read, so it was left unchanged: "
                          + QString::fromStdString(preferencesFile())});
    EXPECT_EQ(messages.messages()[0].icon, Msg::Critical);
    EXPECT_EQ(messages.messages()[0].title, "KAVRO");
    // The box is shown without a parent, recorded as nullptr.
    EXPECT_EQ(messages.parents()[0], nullptr);
    // The broken text is still there byte for byte, so the reset did not replace the file.
    EXPECT_EQ(readFileText(preferencesFile()), "{ broken");
}

// A refused field is named in a critical box; the dialog stays open on the page the
// user is on, and nothing is in force until a save passes.
TEST_F(PreferencesDialog, RefusedFieldKeepsTheDialogOpen)
{
    Preferences dialog;
    // Fetched once outside the lambda, so the page can be set and read back across the refused
    // save.
    QTabWidget* tabs = child<QTabWidget>(dialog, "Preferences_tab");
    const int result = runModal(dialog, [&] {
        tabs->setCurrentIndex(1);
        // A valid change to a field on another page, used to show that the refused save puts none
        // of the form's values in force.
        child<QLineEdit>(dialog, "line_NUM_DIS_PREC")->setText("4");
        // 0 is refused for this tolerance, and the refusal names the field by its caption.
        child<QLineEdit>(dialog, "line_TOL_T")->setText("0");
        child<QPushButton>(dialog, "but_save")->click();
        EXPECT_TRUE(dialog.isVisible());
        // Still page 1 after the refusal; the dialog does not jump to the page of the refused
        // field.
        EXPECT_EQ(tabs->currentIndex(), 1);
        // Still 10, the form's default, although the field now reads 4.
        EXPECT_EQ(NUM_DIS_PREC, 10);
        // ASSERT that exactly one box was shown before messages()[0] is read.
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].icon, Msg::Critical);
        EXPECT_EQ(messages.lastText(), "Invalid value for 'Tolerance for temperature convergence'");
        // The corrected value lets the second save pass, which closes the dialog.
        child<QLineEdit>(dialog, "line_TOL_T")->setText("1e-5");
        child<QPushButton>(dialog, "but_save")->click();
    });
    // A successful save with only numeric changes returns no bits.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(NUM_DIS_PREC, 4);
    EXPECT_EQ(TOL_T, 1e-5);
    // The value is both in force and written to the file's "Equilibrium" section.
    EXPECT_EQ(fileDocument()["Equilibrium"]["TOL_T"], 1e-5);
}

// While a run is at work, a changed solver setting is refused with its own message.
TEST_F(PreferencesDialog, SolverSettingsRefusedDuringARun)
{
    // Marks a calculation as running through core/calculation_activity.h; it is ended below after
    // the modal run returns.
    calculationStarted();
    Preferences dialog;
    const int result = runModal(dialog, [&] {
        // A solver setting changed to a value other than the one in force; this change is what the
        // running calculation blocks.
        child<QLineEdit>(dialog, "line_MAX_ITER_E")->setText("100");
        child<QPushButton>(dialog, "but_save")->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages.lastText(),
                  "Solver settings cannot be changed while a calculation or a nozzle optimisation is running");
        child<QPushButton>(dialog, "but_discard")->click();
    });
    // Ended after runModal, so the run was active throughout the save attempt. A fatal failure
    // inside the lambda still returns here, so this line is reached.
    calculationFinished();
    EXPECT_EQ(result, 0);
    // 8000 is the value this test expects to be in force from the fixture; the refused save left
    // it unchanged.
    EXPECT_EQ(MAX_ITER_EQ, 8000u);
}

// The lock of the restricted mode: refused, confirmed, and confirmed with a field that
// save refuses.
TEST_F(PreferencesDialog, LockOfTheRestrictedMode)
{
    {
        // First case: the confirmation is answered with its default button, Cancel.
        Preferences dialog;
        QCheckBox* lock = child<QCheckBox>(dialog, "check_LOCK_BABYMODE");
        const int result = runModal(dialog, [&] {
            lock->click(); // the recorder answers with the default button, Cancel
            // ASSERT so messages()[0] is read only when the question was asked.
            ASSERT_EQ(messages.messages().size(), 1u);
            const MessageRequest& asked = messages.messages()[0];
            EXPECT_EQ(asked.icon, Msg::Critical);
            EXPECT_EQ(asked.text,
                      "This program will be permanently locked in Babymode, which restricts many of "
                      "its capabilities. Are you sure?");
            EXPECT_EQ(asked.informativeText,
                      "This process cannot be reverted in the application. It can only be "
                      "reverted manually editing the preferences file");
            // The flags are compared as a combined value, so the box must offer exactly Yes and
            // Cancel.
            EXPECT_EQ(asked.buttons, Msg::Yes | Msg::Cancel);
            EXPECT_EQ(asked.defaultButton, Msg::Cancel);
            // The click ticked the box, and a Cancel answer unticks it again.
            EXPECT_FALSE(lock->isChecked());
            EXPECT_TRUE(dialog.isVisible());
            // Closed with reject so the refused lock is checked to leave nothing in force.
            dialog.reject();
        });
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(LOCK_BABYMODE);
    }
    {
        // Cleared because the first case left its question recorded.
        messages.clear();
        Preferences dialog;
        const int result = runModal(dialog, [&] {
            // 9 is refused for the image width; the lock confirmed below triggers a save that hits
            // this refusal.
            child<QLineEdit>(dialog, "line_IMG_WIDTH")->setText("9");
            // Queued before the click, so the confirmation is answered Yes.
            messages.answer(Msg::Yes);
            child<QCheckBox>(dialog, "check_LOCK_BABYMODE")->click();
            EXPECT_EQ(messages.lastText(), "Invalid value for 'Image width (in pixels)");
            EXPECT_TRUE(dialog.isVisible());
            // After Yes, the form already shows the lock (both boxes disabled, Babymode ticked)
            // even though the save was refused.
            EXPECT_FALSE(child<QCheckBox>(dialog, "check_LOCK_BABYMODE")->isEnabled());
            EXPECT_TRUE(child<QCheckBox>(dialog, "check_BabyMode")->isChecked());
            EXPECT_FALSE(child<QCheckBox>(dialog, "check_BabyMode")->isEnabled());
            child<QPushButton>(dialog, "but_discard")->click();
        });
        EXPECT_EQ(result, 0);
        // The form's state did not reach the globals, because the refusal put nothing in force.
        EXPECT_FALSE(LOCK_BABYMODE); // the refused save put nothing into force
        EXPECT_FALSE(BabyMode);
    }
    {
        Preferences dialog;
        const int result = runModal(dialog, [&] {
            // Changed together with the lock to show the lock's save returns both bits combined.
            child<QComboBox>(dialog, "combo_TYPE_RESULTS")->setCurrentIndex(1);
            messages.answer(Msg::Yes);
            // Confirming the lock saves and closes the dialog, so no save or discard click
            // follows.
            child<QCheckBox>(dialog, "check_LOCK_BABYMODE")->click();
        });
        EXPECT_EQ(result, preferences_result::BabyModeLocked | preferences_result::ResultsView);
        // The lock also forces Babymode on in force, and the lock is written to the file's
        // "General" section.
        EXPECT_TRUE(LOCK_BABYMODE);
        EXPECT_TRUE(BabyMode);
        EXPECT_EQ(fileDocument()["General"]["LOCK_BABYMODE"], true);
    }
    // once locked, the dialog shows both boxes checked and disabled
    Preferences locked;
    EXPECT_TRUE(child<QCheckBox>(locked, "check_LOCK_BABYMODE")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(locked, "check_LOCK_BABYMODE")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(locked, "check_BabyMode")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(locked, "check_BabyMode")->isEnabled());
}

// The folder chooser starts in the export folder in force and only fills the field;
// cancelling it keeps the text.
TEST_F(PreferencesDialog, ExportFolderChooser)
{
    // A real directory for the chooser to return; QTemporaryDir removes it when the test ends.
    QTemporaryDir chosen;
    Preferences dialog;
    QLineEdit* path = child<QLineEdit>(dialog, "line_PATH_EXPORT");
    // Created so the in-force export folder exists on disk when the chooser is asked to open in
    // it.
    std::filesystem::create_directories(PATH_EXPORT);
    // Schedules the answer to the chooser that the next click opens. The click blocks in the
    // chooser's own event loop, so the answer must be queued first and run from that loop.
    auto answerChooser = [&](bool accept) {
        // accept is captured by value because the timer fires after answerChooser has returned;
        // chosen and the test's locals outlive the modal run, so they are taken by reference.
        QTimer::singleShot(0, [&, accept] {
            // The chooser is the active modal widget once its loop runs, which is how the timer
            // finds it without a pointer.
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), "Select default directory for exports");
            EXPECT_EQ(chooser->directory().absolutePath(), QString::fromStdString(PATH_EXPORT));
            EXPECT_TRUE(chooser->testOption(QFileDialog::ShowDirsOnly));
            EXPECT_TRUE(chooser->testOption(QFileDialog::DontResolveSymlinks));
            if (accept) {
                // The directory is set and the file selected before acceptance, so the accepted
                // selection is the temporary folder.
                chooser->setDirectory(chosen.path());
                chooser->selectFile(chosen.path());
                static_cast<QDialog*>(chooser)->accept(); // as its "Choose" button does
            } else {
                chooser->reject();
            }
        });
    };
    const int result = runModal(dialog, [&] {
        // First the chooser is cancelled; the field must keep the in-force path, app.path() +
        // "/Exports".
        answerChooser(false);
        child<QPushButton>(dialog, "but_PATH_EXPORT")->click();
        EXPECT_EQ(path->text(), QString::fromStdString(app.path() + "/Exports"));
        answerChooser(true);
        child<QPushButton>(dialog, "but_PATH_EXPORT")->click();
        EXPECT_EQ(path->text(), chosen.path());
        // The chosen folder sits only in the field until save, so the global is unchanged at this
        // point.
        EXPECT_EQ(PATH_EXPORT, app.path() + "/Exports"); // nothing in force before save
        child<QPushButton>(dialog, "but_save")->click();
    });
    // A changed export folder adds no result bit.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(PATH_EXPORT, chosen.path().toStdString());
}

// Another window of the program saves the same preference while this dialog is open: the
// save names the field by its caption and key, the dialog stays open with the value
// typed, and pressing Save again puts it in.
TEST_F(PreferencesDialog, SameKeySavedByAnotherWindowIsNamedAndSaveAgainPutsOursIn)
{
    Preferences dialog;
    const int result = runModal(dialog, [&] {
        // Edits are made first; then another process writes the file and this dialog saves over
        // it.
        QLineEdit* height = child<QLineEdit>(dialog, "line_IMG_HEIGHT");
        height->setText("600");
        child<QLineEdit>(dialog, "line_NUM_DIS_PREC")->setText("8");
        {
            // Runs a separate process with the app path, a key and a value. It prints "saved" once
            // it has written the key to the shared file.
            ChildProcess other(KAVRO_PREFERENCES_HARNESS, {app.path(), "IMG_HEIGHT", "500"});
            EXPECT_EQ(other.readLine(), "saved");
            // The block ends only after the other process has exited, so its write is on disk
            // before this dialog saves.
            other.wait();
        }
        child<QPushButton>(dialog, "but_save")->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].icon, Msg::Critical);
        EXPECT_EQ(messages.lastText(),
                  "Another window of the program changed 'Image height (pixels)' (IMG_HEIGHT) in the preferences "
                  "file since this window read it, so nothing was saved");
        // The informative text tells the user how to proceed; only the presence of "Press Save
        // again" is checked.
        EXPECT_TRUE(messages.messages()[0].informativeText.contains("Press Save again"));
        EXPECT_EQ(height->text(), "600"); // the form keeps the user's values
        // The other process's 500 is still in the file, so this refused save wrote nothing.
        EXPECT_EQ(fileDocument()["General"]["IMG_HEIGHT"], 500);
        // The other changed field was not put in force either; the refusal covers the whole save,
        // not only the conflicting key.
        EXPECT_EQ(NUM_DIS_PREC, 10); // nothing of this save went in
        // The second press succeeds and closes the dialog, so the refusal leaves this dialog free
        // to write over the other window's value.
        child<QPushButton>(dialog, "but_save")->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(IMG_HEIGHT, 600u);
    EXPECT_EQ(NUM_DIS_PREC, 8);
    // Both values reach the file as well as the globals.
    EXPECT_EQ(fileDocument()["General"]["IMG_HEIGHT"], 600);
    EXPECT_EQ(fileDocument()["General"]["NUM_DIS_PREC"], 8);
}

// This window saved 700, another window then 660; this window types 720 and is told.
// Discard leaves this window on the file's 660: in force, and in the next dialog.
TEST_F(PreferencesDialog, DiscardAfterAnotherWindowsSaveTakesTheFilesValue)
{
    {
        // This window's own save of 700 puts the value in force in this process, in its own scope.
        Preferences first;
        EXPECT_EQ(runModal(first,
                           [&] {
                               child<QLineEdit>(first, "line_IMG_HEIGHT")->setText("700");
                               child<QPushButton>(first, "but_save")->click();
                           }),
                  0);
    }
    ASSERT_EQ(IMG_HEIGHT, 700u);
    {
        // The other process then writes 660 for the same key. This process still has 700 in force
        // until its next save or discard.
        ChildProcess other(KAVRO_PREFERENCES_HARNESS, {app.path(), "IMG_HEIGHT", "660"});
        ASSERT_EQ(other.readLine(), "saved");
        other.wait();
    }
    // Built after the other write, yet its save is still refused: the conflict is judged against
    // what this program last read or wrote, 700, not against the moment this dialog opened.
    Preferences dialog;
    const int result = runModal(dialog, [&] {
        child<QLineEdit>(dialog, "line_IMG_HEIGHT")->setText("720");
        child<QPushButton>(dialog, "but_save")->click();
        EXPECT_EQ(messages.messages().size(), 1u);
        EXPECT_TRUE(messages.lastText().startsWith("Another window of the program changed"));
        // Discarding after the refusal takes the file's 660 into force instead of keeping 700.
        child<QPushButton>(dialog, "but_discard")->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(IMG_HEIGHT, 660u);
    EXPECT_EQ(fileDocument()["General"]["IMG_HEIGHT"], 660);
    Preferences next;
    // A fresh dialog shows the value now in force, 660.
    EXPECT_EQ(child<QLineEdit>(next, "line_IMG_HEIGHT")->text(), "660");
}

#include "preferences_dialog_test.moc"
