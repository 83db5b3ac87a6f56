/*
 * The propellant tab's widget side keeps its reactant rows and burn-law interval rows as parallel
 * lists of widgets, turns their texts into ReactantRowText and SolidDataForm values, and hands
 * them to its PropellantModel, showing each Reported result in a box of the tab. A load looks at
 * the three data files once under a HeldFilesScope, rebuilds the rows from the chosen entry, then
 * applies the stored selection; save and delete also go through the model. Each change of the rows
 * moves a spacer below the last row, and the optimise button sits in the composition grid only
 * while exactly two reactants are listed. The layout modes move the graph between the whole column
 * and the space above the data group.
 */
#include "propellant/ui/prop_tab.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <qcustomplot.h>

#include "core/held_file.h"
#include "core/item_choice.h"
#include "core/message_texts.h"
#include "core/preferences.h"
#include "core/ui/auxchoose.h"
#include "core/ui/number_fields.h"
#include "core/ui/wait_cursor.h"
#include "databases/ui/prop_aux_data.h"
#include "propellant/compatibility.h"
#include "propellant/tab_messages.h"
#include "ui_proptab.h"

namespace {

// Interval rows start in row 4 of PropDataGrid, beside "from" and "to".
constexpr int firstIntervalGridRow = 4;
// The optimise button's cell in PropCompGrid (below the two reactant rows).
constexpr int optimiseGridRow = 3;

} // namespace

PropTab::ExportDialogs propTabExportDialogs(); // prop_tab_graph.cpp

// The two spacers are kept as members so that each change of rows can take them out and put them
// back below the last row; optimise stays null until it is created after setupUi.
PropTab::PropTab(QWidget* parent)
    : QWidget(parent), ui(new Ui_PropTab),
      dataSpacer(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding)),
      compositionSpacer(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding)), optimise(nullptr),
      exportDialogs(propTabExportDialogs())
{
    ui->setupUi(this);
    // Row 5 is one below the first interval row (firstIntervalGridRow 4); AddInterval then moves
    // the spacer under each new row.
    ui->PropDataGrid->addItem(dataSpacer, 5, 1);
    ui->PropCompGrid->addItem(compositionSpacer, 0, 0);
    ui->line_dens->setValidator(numberFieldValidator(ui->line_dens));
    // From here on at least one interval row exists: RemInterval clears the last row instead of
    // removing it.
    AddInterval();
    updateReactantList();

    // Created once; place/takeOptimiseButton only move it in and out of PropCompGrid and show or
    // hide it.
    optimise = new QPushButton(QStringLiteral("Optimize composition for max c*"), this);
    connect(optimise, &QPushButton::released, this, &PropTab::OptComp);
    optimise->hide();

    ui->Graph->xAxis->setLabel(QStringLiteral("Chamber pressure [Pa]"));
    ui->Graph->yAxis->setLabel(QStringLiteral("C* [m/s]"));
    ui->Graph->legend->setVisible(true);
    ui->Graph->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    ui->Graph->setInteraction(QCP::iSelectPlottables, true);
    connect(ui->Graph, SIGNAL(plottableClick(QCPAbstractPlottable*, int, QMouseEvent*)), this,
            SLOT(onGraphSelect(QCPAbstractPlottable*, int, QMouseEvent*)));
    // Both readout items are created hidden on the plot.
    readoutLabel = new QCPItemText(ui->Graph);
    readoutLabel->setVisible(false);
    readoutArrow = new QCPItemLine(ui->Graph);
    readoutArrow->setVisible(false);
}

PropTab::~PropTab()
{
    // The widgets that setupUi made are children of the tab; ui itself is held by a raw pointer.
    delete ui;
}

// ---- What the fields hold -------------------------------------------------------------

std::vector<ReactantRowText> PropTab::reactantRows() const
{
    // Label i pairs with field i: add_reactant and rem_reactant push and erase the three lists
    // together, so they keep the same length.
    std::vector<ReactantRowText> rows;
    for (std::size_t i = 0; i < reactantLabels.size(); ++i)
        rows.push_back({reactantLabels[i]->text().toStdString(), relativeMassFields[i]->text()});
    return rows;
}

std::vector<std::string> PropTab::reactantNames() const
{
    std::vector<std::string> names;
    for (QLabel* label : reactantLabels)
        names.push_back(label->text().toStdString());
    return names;
}

SolidDataForm PropTab::solidDataForm() const
{
    SolidDataForm form;
    form.enabled = ui->PropDataBox->isChecked();
    form.density = ui->line_dens->text();
    // The four interval lists are filled and emptied together by AddInterval and RemInterval, so
    // index i is one row in each.
    for (std::size_t i = 0; i < lowerFields.size(); ++i)
        form.intervals.push_back({lowerFields[i]->text(), upperFields[i]->text(), coefficientFields[i]->text(),
                                  exponentFields[i]->text()});
    form.pressureUnit = ui->Box_P_units->currentIndex();
    form.burnRateUnit = ui->Box_a_units->currentIndex();
    form.densityUnit = ui->Box_dens_units->currentIndex();
    return form;
}

bool PropTab::checkSolidData()
{
    // Each wrapper shows the model's refusal, if any, as a box of the tab and returns its bool;
    // PRES_VIELLE_TOP_LIMIT decides whether the last upper limit is read.
    return showReported(this, propellant.checkSolidData(solidDataForm(), PRES_VIELLE_TOP_LIMIT));
}

bool PropTab::checkComposition()
{
    return showReported(this, propellant.checkComposition(reactantRows()));
}

bool PropTab::buildMixture()
{
    return showReported(this, propellant.buildMixture(ui->line_Name->text(), reactantRows()));
}

void PropTab::updateCompatibleSpecies()
{
    // updateCompatibleSpeciesFor returns its messages rather than showing them; they are all shown
    // here.
    showViewMessages(this, updateCompatibleSpeciesFor(reactantNames()));
}

bool PropTab::updateCompatibleReactions(bool check)
{
    return showReported(this, updateCompatibleReactionsFor(check));
}

// ---- Reactant rows ---------------------------------------------------------------------

void PropTab::updateReactantList()
{
    const HeldDatabase doc = holdDatabase(ChemicalDatabase::Reactants);
    // Only a file that cannot be opened stops the refresh, and the box then keeps its old items.
    if (doc.status == JsonReadStatus::CannotOpen) {
        showTabMessage(this, Msg::Critical, cannotOpenFileMessage(QStringLiteral("Reactants")));
        return;
    }
    // Filling an empty box makes its first item current, which would add a reactant row.
    const QSignalBlocker quiet(ui->sel_react);
    ui->sel_react->clear();
    for (const std::string& key : documentKeys(doc.document()))
        ui->sel_react->addItem(QString::fromStdString(key));
    // With no item current, choosing any item afterwards, the first one included, is a change of
    // index.
    ui->sel_react->setCurrentIndex(-1);
}

void PropTab::placeOptimiseButton()
{
    // Row 3, spanning columns 1 and 2: with two reactants in rows 0 and 1 the spacer is in row 2,
    // so the button sits just below.
    ui->PropCompGrid->addWidget(optimise, optimiseGridRow, 1, 1, 2);
    optimise->show();
}

void PropTab::takeOptimiseButton()
{
    ui->PropCompGrid->removeWidget(optimise);
    optimise->hide();
}

void PropTab::add_reactant(QString name, bool check)
{
    // An empty name, as with no item chosen, adds no row.
    if (name.isEmpty())
        return;
    for (QLabel* label : reactantLabels) {
        // A duplicate adds nothing; the box is reset so the same name can be picked again later.
        if (label->text() == name) {
            showTabMessage(this, Msg::Warning, QStringLiteral("Reactant already present"));
            ui->sel_react->setCurrentIndex(-1);
            return;
        }
    }
    // With a third row coming the button is taken out, so that it is shown only while exactly two
    // rows exist.
    if (reactantLabels.size() == 2)
        takeOptimiseButton();
    auto* label = new QLabel(name, ui->PropCompBox);
    auto* mass = new QLineEdit(ui->PropCompBox);
    mass->setPlaceholderText(QStringLiteral("Relative mass"));
    mass->setValidator(numberFieldValidator(mass));
    auto* remove = new QPushButton(QStringLiteral("Remove"), ui->PropCompBox);
    reactantLabels.push_back(label);
    relativeMassFields.push_back(mass);
    removeButtons.push_back(remove);
    // The new row goes at the end; a third reactant, for example, lands in grid row 2.
    const int row = static_cast<int>(reactantLabels.size()) - 1;
    ui->PropCompGrid->removeItem(compositionSpacer);
    ui->PropCompGrid->addWidget(label, row, 0, Qt::AlignVCenter);
    ui->PropCompGrid->addWidget(mass, row, 1, Qt::AlignVCenter);
    ui->PropCompGrid->addWidget(remove, row, 2, Qt::AlignVCenter);
    ui->PropCompGrid->addItem(compositionSpacer, row + 1, 0);
    // By signature, so that the slot can tell which row's button was pressed.
    connect(remove, SIGNAL(released()), this, SLOT(rem_reactant()));
    ui->sel_react->setCurrentIndex(-1);
    // A load passes false and refreshes the compatible lists once, after every row has been added.
    if (check) {
        updateCompatibleSpecies();
        updateCompatibleReactions(false);
    }
    if (reactantLabels.size() == 2)
        placeOptimiseButton();
}

void PropTab::rem_reactant(int r)
{
    // r == -1 means the call came from a Remove button: the sender's index in removeButtons gives
    // the row, and only a Yes to the question goes on.
    int row = r;
    if (r == -1) {
        row = 0;
        for (std::size_t i = 0; i < removeButtons.size(); ++i) {
            if (sender() == removeButtons[i]) {
                const MessageReply reply
                        = showTabMessage(this, Msg::Question, QStringLiteral("Do you want to remove this reactant?"),
                                         reactantLabels[i]->text(), Msg::Yes | Msg::Cancel, Msg::Yes);
                if (reply.button != Msg::Yes)
                    return;
                row = static_cast<int>(i);
                break;
            }
        }
    }
    // A row outside the list, as on an empty list, changes nothing.
    if (row < 0 || row >= reactantRowCount())
        return;
    if (reactantLabels.size() == 2)
        takeOptimiseButton();
    ui->PropCompGrid->removeItem(compositionSpacer);
    const auto k = static_cast<std::size_t>(row);
    // deleteLater defers the deletion to the event loop, so a Remove button whose released signal
    // is being handled is not deleted during that handling.
    for (QWidget* w : std::initializer_list<QWidget*>{reactantLabels[k], relativeMassFields[k], removeButtons[k]}) {
        ui->PropCompGrid->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    // The rows below move up one grid row; removing row 0 of three moves rows 1 and 2 to rows 0
    // and 1.
    for (std::size_t j = k + 1; j < reactantLabels.size(); ++j) {
        const int up = static_cast<int>(j) - 1;
        for (int column = 0; column < 3; ++column) {
            QWidget* w = column == 0 ? static_cast<QWidget*>(reactantLabels[j])
                    : column == 1    ? static_cast<QWidget*>(relativeMassFields[j])
                                     : static_cast<QWidget*>(removeButtons[j]);
            ui->PropCompGrid->removeWidget(w);
            ui->PropCompGrid->addWidget(w, up, column, Qt::AlignVCenter);
        }
    }
    // The lists are erased only after the loop above, which still uses the indexes from before the
    // removal.
    reactantLabels.erase(reactantLabels.begin() + row);
    relativeMassFields.erase(relativeMassFields.begin() + row);
    removeButtons.erase(removeButtons.begin() + row);
    ui->PropCompGrid->addItem(compositionSpacer, reactantRowCount(), 0);
    if (reactantLabels.size() == 2)
        placeOptimiseButton();
    // These refreshes run on every removal, including the ones made by a load.
    updateCompatibleSpecies();
    updateCompatibleReactions(false);
}

void PropTab::removeAllReactants()
{
    while (!reactantLabels.empty())
        rem_reactant(0);
}

// ---- Burn-law intervals ------------------------------------------------------------------

void PropTab::setDataFieldEnabled(QWidget* field, bool enabled)
{
    if (!enabled) {
        field->setEnabled(false);
        return;
    }
    // A field added while the group is unchecked is not disabled by the box on its own, so this
    // mirrors what the group box does for its children.
    if (ui->PropDataBox->isChecked()) {
        field->setEnabled(true);
    } else {
        // As the group box does itself: disabled now, enabled with the box.
        field->setEnabled(false);
        // setEnabled(false) sets WA_ForceDisabled; clearing it lets the field become enabled once
        // the box is checked.
        field->setAttribute(Qt::WA_ForceDisabled, false);
    }
}

void PropTab::AddInterval()
{
    // The old last row now gets a row after it, so its upper limit becomes a limit that is read
    // and is made editable.
    if (!upperFields.empty())
        setDataFieldEnabled(upperFields.back(), true);
    auto newField = [] {
        auto* field = new QLineEdit();
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        field->setValidator(numberFieldValidator(field));
        return field;
    };
    lowerFields.push_back(newField());
    upperFields.push_back(newField());
    coefficientFields.push_back(newField());
    exponentFields.push_back(newField());
    // Grid row = row count + 3; the second interval goes to row 5 and the spacer to row 6.
    const int row = intervalRowCount() + firstIntervalGridRow - 1;
    ui->PropDataGrid->removeItem(dataSpacer);
    ui->PropDataGrid->addWidget(lowerFields.back(), row, 2, Qt::AlignVCenter);
    ui->PropDataGrid->addWidget(upperFields.back(), row, 4, Qt::AlignVCenter);
    ui->PropDataGrid->addWidget(coefficientFields.back(), row, 7, 1, 4, Qt::AlignVCenter);
    ui->PropDataGrid->addWidget(exponentFields.back(), row, 12, 1, 3, Qt::AlignVCenter);
    ui->PropDataGrid->addItem(dataSpacer, row + 1, 1);
    // Added to the group box only now: the last interval has no upper limit without
    // PRES_VIELLE_TOP_LIMIT.
    if (!PRES_VIELLE_TOP_LIMIT)
        setDataFieldEnabled(upperFields.back(), false);
}

void PropTab::RemInterval()
{
    // With more rows, the last row of each list is removed and the spacer returns just below the
    // new last row; going from 3 rows to 2, the last row is 5 and the spacer goes to 6.
    if (intervalRowCount() > 1) {
        for (auto* list : {&lowerFields, &upperFields, &coefficientFields, &exponentFields}) {
            QLineEdit* field = list->back();
            ui->PropDataGrid->removeWidget(field);
            field->hide();
            field->deleteLater();
            list->pop_back();
        }
        ui->PropDataGrid->removeItem(dataSpacer);
        ui->PropDataGrid->addItem(dataSpacer, intervalRowCount() + firstIntervalGridRow, 1);
        if (!PRES_VIELLE_TOP_LIMIT) {
            // Without PRES_VIELLE_TOP_LIMIT the new last row has no upper limit, so its text is
            // cleared and the field disabled.
            upperFields.back()->clear();
            setDataFieldEnabled(upperFields.back(), false);
        }
        return;
    }
    // The single remaining row is only cleared.
    for (QLineEdit* field : {lowerFields[0], upperFields[0], coefficientFields[0], exponentFields[0]})
        field->clear();
    // Enabled with the box, whether it is checked now or later.
    setDataFieldEnabled(upperFields[0], PRES_VIELLE_TOP_LIMIT);
}

// ---- Propellants.json ----------------------------------------------------------------------

bool PropTab::save_prop()
{
    // The tab is the parent of the overwrite question, and the selection check runs
    // updateCompatibleReactionsFor with check set to true.
    return showReported(this,
                        propellant.save(ui->line_Name->text(), reactantRows(), solidDataForm(), PRES_VIELLE_TOP_LIMIT,
                                        this, [] { return updateCompatibleReactionsFor(true); }));
}

void PropTab::load_prop()
{
    // Signals that the tab itself emits are held back for the whole load.
    const QSignalBlocker ownSignals(this);
    // Each data file is looked at once in the load: the lists rebuilt for every row
    // removed and added take the copies the load began with, so it reads each at most
    // once and works on one state of them.
    const HeldFilesScope oneLook;
    std::optional<LoadDocuments> docs = showReported(this, PropellantModel::readLoadDocuments());
    if (!docs)
        return;
    const std::vector<std::string> keys = documentKeys(docs->propellants.document);
    // The chooser runs before the wait cursor, which then stays up from the choice to the end of
    // the load.
    const int result = runItemChooser(this, itemChooser::select, keys);
    const WaitCursor wait;
    const std::optional<std::string> chosen = chosenItem(result, keys);
    if (!chosen)
        return;
    const std::string& name = *chosen;
    std::string why;
    std::optional<PropellantEntry> entry = propellantEntryFromJson(docs->propellants.document[name], &why);
    // The stored unit indexes must be indexes of the combo boxes; a pressureUnit of 3 with three
    // items, for example, refuses the entry with its reason.
    if (entry && entry->solid
        && (entry->solid->pressureUnit < 0 || entry->solid->pressureUnit >= ui->Box_P_units->count()
            || entry->solid->burnRateUnit < 0 || entry->solid->burnRateUnit >= ui->Box_a_units->count()
            || entry->solid->densityUnit < 0 || entry->solid->densityUnit >= ui->Box_dens_units->count())) {
        why = "a unit index is out of range";
        entry.reset();
    }
    if (!entry) {
        showTabMessage(this, Msg::Critical,
                       QStringLiteral("The propellant '") + QString::fromStdString(name)
                               + QStringLiteral("' could not be read"),
                       QString::fromStdString(why));
        return;
    }

    ui->line_Name->setText(QString::fromStdString(name));
    // Rows are removed from last to first with explicit indexes, so no question is asked and no
    // remaining row has to move up.
    for (int row = reactantRowCount() - 1; row >= 0; --row)
        rem_reactant(row);
    for (const CompositionRow& c : entry->composition) {
        const int before = reactantRowCount();
        add_reactant(QString::fromStdString(c.reactant), false);
        // A name stored twice gets no second row, and its mass no field.
        if (reactantRowCount() == before + 1)
            relativeMassFields.back()->setText(formatNumber(c.relativeMass));
    }
    // add_reactant was given false, so the compatible lists are refreshed here, once for the whole
    // composition.
    updateCompatibleSpecies();
    updateCompatibleReactions(false);

    // Calls RemInterval once per row: with 3 rows the first two calls remove rows and the third
    // clears the one left.
    auto resetIntervals = [this] {
        const int rows = intervalRowCount();
        for (int k = 0; k < rows; ++k)
            RemInterval();
    };
    if (entry->solid) {
        const SolidPropellantData& solid = *entry->solid;
        // The box is checked before the intervals are rebuilt, so that setDataFieldEnabled enables
        // the upper fields that AddInterval adds.
        ui->PropDataBox->setChecked(true);
        ui->line_dens->setText(formatNumber(solid.density));
        ui->Box_P_units->setCurrentIndex(solid.pressureUnit);
        ui->Box_a_units->setCurrentIndex(solid.burnRateUnit);
        ui->Box_dens_units->setCurrentIndex(solid.densityUnit);
        resetIntervals();
        for (std::size_t k = 0; k < solid.intervals.size(); ++k) {
            if (k > 0)
                AddInterval();
            const VielleInterval& interval = solid.intervals[k];
            lowerFields[k]->setText(formatNumber(interval.lower));
            // The open last row's upper field stays empty without PRES_VIELLE_TOP_LIMIT, even if
            // the entry stores a value.
            const bool lastOpen = k + 1 == solid.intervals.size() && !PRES_VIELLE_TOP_LIMIT;
            if (interval.upper && !lastOpen)
                upperFields[k]->setText(formatNumber(*interval.upper));
            coefficientFields[k]->setText(formatNumber(interval.a));
            exponentFields[k]->setText(formatNumber(interval.n));
        }
    } else {
        // An entry without solid data leaves one empty interval row, an empty density field and
        // the group unchecked.
        resetIntervals();
        ui->line_dens->clear();
        ui->PropDataBox->setChecked(false);
    }
    // Runs last, once the fields show the entry, and marks the stored species and reactions in the
    // databases.
    showReported(this, PropellantModel::applyStoredSelection(*entry, *docs));
}

void PropTab::del_prop()
{
    std::optional<PropellantDocument> doc = showReported(this, PropellantModel::readPropellants());
    if (!doc)
        return;
    const std::vector<std::string> keys = documentKeys(doc->document);
    // A cancelled chooser gives no chosen item, and nothing is erased.
    if (const auto chosen = chosenItem(runItemChooser(this, itemChooser::remove, keys), keys))
        showReported(this, PropellantModel::erasePropellant(*doc, *chosen));
}

// ---- Database buttons ---------------------------------------------------------------------

void PropTab::runBrowser(int mode)
{
    PropAuxData dialog(mode, this, this);
    // browser points at the dialog while exec runs it modally.
    browser = &dialog;
    dialog.exec();
}

void PropTab::specieDatabase()
{
    runBrowser(1);
}

void PropTab::KineticsDatabase()
{
    runBrowser(0);
}

void PropTab::reacDatabase()
{
    runBrowser(2);
    // Only the reactant browser refreshes the choice list afterwards.
    updateReactantList();
    // An edited reactant may bring other elements: the lists follow at once.
    updateCompatibleSpecies();
    updateCompatibleReactions(false);
}

// ---- Modes -----------------------------------------------------------------------------------

void PropTab::graphOverWholeColumn()
{
    ui->PropTabGrid->removeWidget(ui->Graph);
    // The graph spans rows 0 to 5 of column 1.
    ui->PropTabGrid->addWidget(ui->Graph, 0, 1, 6, 1);
    ui->Graph->show();
}

void PropTab::graphAboveData()
{
    ui->PropTabGrid->removeWidget(ui->Graph);
    ui->PropTabGrid->removeWidget(ui->PropData);
    // The graph takes rows 0 to 2 and the data group rows 3 to 5 of column 1.
    ui->PropTabGrid->addWidget(ui->Graph, 0, 1, 3, 1);
    ui->PropTabGrid->addWidget(ui->PropData, 3, 1, 3, 1);
    ui->Graph->show();
    ui->PropData->show();
}

void PropTab::BabyMode(bool is)
{
    if (is) {
        ui->but_Reac->hide();
        ui->but_Species->hide();
        ui->but_Kinetics->hide();
        ui->PropData->hide();
        // Unchecking the group makes checkSolidData pass with empty lists, so no burn law is read
        // while the group is hidden.
        ui->PropDataBox->setChecked(false);
        ui->PropTabGrid->setRowStretch(0, 6);
        graphOverWholeColumn();
        return;
    }
    // Leaving baby mode puts the data group back under the graph only when solidsHidden is false;
    // otherwise the graph keeps the whole column.
    if (!solidsHidden) {
        graphAboveData();
        // The graph's row stretch goes from 6 in baby mode to 12 here.
        ui->PropTabGrid->setRowStretch(0, 12);
    }
    ui->but_Reac->show();
    ui->but_Species->show();
    ui->but_Kinetics->show();
}

void PropTab::hideSolid(bool tog)
{
    if (tog) {
        ui->PropData->hide();
        // As in baby mode, unchecking the group means no burn law is checked or saved while it is
        // hidden.
        ui->PropDataBox->setChecked(false);
        graphOverWholeColumn();
        return;
    }
    // In baby mode the layout stays as BabyMode set it, with the data group hidden.
    if (babyModeActive)
        return;
    graphAboveData();
}
