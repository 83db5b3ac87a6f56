// The calculation tab's form: its construction, the input choices, the options and modes,
// the run and the stored configurations. Its results (selection, table, plot, export) are
// wired in data_tab_results.cpp.
#include "calculations/ui/data_tab.h"

#include <QDoubleValidator>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <qcustomplot.h>

#include "calculations/calculation_labels.h"
#include "calculations/calculation_options.h"
#include "calculations/configuration_store.h"
#include "calculations/run_inputs.h"
#include "calculations/selection_lists.h"
#include "core/flags.h"
#include "core/item_choice.h"
#include "core/message_box.h"
#include "core/preferences.h"
#include "core/ui/auxchoose.h"
#include "core/ui/export_selection.h"
#include "core/ui/number_fields.h"
#include "core/view_message.h"
#include "ui_datatab.h"

using namespace calc;

namespace {

// These are the dialogs the tab uses by default, held as callables in DataTab::Dialogs. The export
// choice returns the dialog's exec() result. The species chooser shows one check per name,
// disabled where its flag says so, and returns nothing.
DataTab::Dialogs standardDialogs()
{
    DataTab::Dialogs d;
    d.exportChoice = [](QWidget* parent) {
        ExportSelection dialog(exportMode::calculations, parent);
        return dialog.exec();
    };
    d.saveFileName = [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    };
    d.chooseItem = runItemChooser;
    d.chooseSpecies = [](QWidget* parent, const std::vector<std::pair<std::string, bool>>& species) {
        AuxChoose dialog(itemChooser::select, parent);
        for (const auto& [name, disabled] : species)
            dialog.addCheck(name, disabled);
        dialog.exec();
    };
    return d;
}

// Refills a list with new names, keeping the chosen name chosen while it is listed.
void refill(QComboBox* combo, const QStringList& names)
{
    // A list with no choice (index -1) gives an empty name, which positionAfterRefresh maps to -1,
    // so the refilled list stays unchosen.
    const QString chosen = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    combo->clear();
    combo->addItems(names);
    // Example: with "Current" chosen in the nozzle list, the new names again start with "Current",
    // so the index is 0. A propellant that has left the file gives -1.
    combo->setCurrentIndex(positionAfterRefresh(chosen, names));
}

} // namespace

DataTab::DataTab(QWidget* parent, CalculationProviders providers)
    : QWidget(parent), dialogs(standardDialogs()), ui(new Ui_DataTab), model_(this, std::move(providers))
{
    ui->setupUi(this);
    // The lists are filled after setupUi because they need its combo boxes.
    refreshLists();
    // The uniform temperature field starts at the default reactant temperature, shown at display
    // precision.
    ui->line_homT->setText(formatNumber(DEF_REAC_T, NUM_DIS_PREC));

    // Both variable lists are built here. Only the station list is placed in the button grid; the
    // time list stays hidden.
    comb_var_stationary = new QComboBox(this);
    comb_var_stationary->addItems(stationaryVariables());
    comb_var_time = new QComboBox(this);
    comb_var_time->addItems(timeVariables());
    for (QComboBox* c : {comb_var_stationary, comb_var_time})
        c->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    ui->MainBut_lay->addWidget(comb_var_stationary, 0, 1);
    comb_var_time->hide();

    ui->graph->xAxis->setLabel("Nozzle x coordinate [m]");
    ui->graph->legend->setVisible(true);
    ui->graph->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
    connect(ui->graph, &QCustomPlot::plottableClick, this, &DataTab::onGraphSelect);
    resetReadOut();

    // The results table starts with one row and five station columns and is hidden.
    resultsTable = new QTableWidget(1, 5, this);
    resultsTable->setHorizontalHeaderLabels(stationTableColumns());
    resultsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    resultsTable->setShowGrid(true);
    resultsTable->setAutoScroll(true);
    resultsTable->setStyleSheet(resultsTableStartStyle);
    resultsTable->hide();

    // This is called last, once the graph, both variable lists and the table exist.
    switchResultsView();

    // Numbers in standard or scientific notation, any sign, read as the model reads them.
    for (QLineEdit* line :
         {ui->line_spec_pres, ui->line_froz, ui->line_chamberA, ui->line_wallT, ui->line_ambient, ui->line_homT})
        line->setValidator(numberFieldValidator(line));
}

DataTab::~DataTab()
{
    // The model is told to stop any run before ui is deleted, because a run's completion calls
    // RunFinished, which uses ui.
    model_.stopRunOnClose();
    delete ui;
}

// ---------------------------------------------------------------- lists and inputs

void DataTab::refreshLists()
{
    // A failed read has shown its box and leaves the lists and their kept sources as they were.
    const std::optional<SelectionLists> lists = showReported(this, readSelectionLists());
    if (!lists)
        return;
    // The sources are kept for listsOutdated, which passes them to anyOutdated.
    listSources_ = lists->sources;
    refill(ui->comb_prop, lists->propellants);
    refill(ui->comb_nozzle, lists->nozzles);
    refill(ui->comb_grain, lists->grains);
}

bool DataTab::listsOutdated() const
{
    return anyOutdated(listSources_);
}

void DataTab::OnSelProp(QString nam)
{
    // A cleared or unchosen list reports index -1, and nothing is selected then.
    if (ui->comb_prop->currentIndex() < 0)
        return;
    ViewMessages boxes = model_.selectPropellant(nam.toStdString(), false);
    // The loader's boxes say why the propellant cannot be used (its file named, say): its
    // load codes are not popped up again.
    const uint32_t told = boxes.empty() ? 0 : code::propellantLoadCodes;
    showViewMessages(this, std::move(boxes));
    reportChoiceCodes(told);
    // A newly selected propellant gets the uniform temperature again while its box is checked.
    if (ui->check_homT->isChecked())
        model_.reapplyUniformTemperature();
}

void DataTab::OnSelNozzle(QString nam)
{
    chooseNozzle(nam);
}

void DataTab::chooseNozzle(const QString& nam)
{
    if (ui->comb_nozzle->currentIndex() < 0)
        return;
    const NozzleSelection sel = model_.selectNozzle(nam.toStdString());
    showViewMessages(this, sel.messages);
    // L08 counts as explained by the loader whenever any box was shown for this nozzle.
    const uint32_t told = sel.messages.empty() ? 0 : code::L08;
    // A nozzle that did not load leaves neither a list choice nor a remembered name. Choosing it
    // again therefore counts as a new nozzle and resets the frozen point and area.
    if (!sel.loaded) {
        loadedNozzle_.clear();
        ui->comb_nozzle->setCurrentIndex(-1);
        reportChoiceCodes(told);
        return;
    }
    reportChoiceCodes(told);
    showNozzleStations(nam, sel);
}

void DataTab::showNozzleStations(const QString& nam, const NozzleSelection& sel)
{
    // Reading the same nozzle again ("Current" before a run, a list refresh, a clear)
    // keeps the frozen point and the chamber area the user set; a new choice resets them.
    const bool reread = nam == loadedNozzle_;
    loadedNozzle_ = nam;
    {
        // A range that clamps the handle must not write over the position the user typed:
        // the position is placed on the new stations below.
        const QSignalBlocker quiet(ui->Slider_frozen);
        // Example: 40 stations give the range 0 to 39.
        ui->Slider_frozen->setRange(0, static_cast<int>(sel.stationCount) - 1);
    }
    if (reread) {
        // The kept position is placed on the new stations, with no box.
        placeSliderQuietly();
    } else {
        // A new nozzle starts the frozen point at x = 0 and the chamber area at the nozzle's
        // entrance area, in square metres.
        ui->line_froz->setText("0");
        lineModSlider();
        ui->line_chamberA->setText(formatNumber(sel.entranceArea, NUM_DIS_PREC));
        ui->combo_unitsA->setCurrentIndex(areaUnitSquareMetres);
    }
    // The tick interval equals the throat index, so the first tick after 0 marks the throat
    // (throat 12: ticks at 0, 12, 24).
    ui->Slider_frozen->setTickInterval(static_cast<int>(sel.throatIndex));
}

void DataTab::OnSelGrain(QString nam)
{
    if (ui->comb_grain->currentIndex() < 0)
        return;
    Reported<bool> selected = model_.selectGrain(nam.toStdString());
    const uint32_t told = selected.messages.empty() ? 0 : code::L09;
    if (!showReported(this, std::move(selected)))
        ui->comb_grain->setCurrentIndex(-1);
    reportChoiceCodes(told);
}

void DataTab::reportChoiceCodes(uint32_t toldInBox)
{
    // The pop-up lists what this choice raised, not what earlier actions left raised (a
    // failed run's codes); a load code the loader's box has explained is not listed again.
    FlagSet raised = model_.lastChoiceCodes();
    // Only the l word is masked, since the codes a loader's box explains (L08, L09, the
    // propellant's load codes) are taken from it.
    raised.l &= ~toldInBox;
    noteActionCodes(raised);
    emit FlagsUpdated(true, false);
}

bool DataTab::OnSelPres()
{
    // The model reads the text in the chosen unit. Its echo may clear the field, and showFormEcho
    // shows its messages.
    const CalculationModel::PressureChoice choice
            = model_.selectChamberPressure(ui->line_spec_pres->text(), ui->combo_units_pres->currentIndex());
    showFormEcho(choice.echo, choice.messages);
    return choice.accepted;
}

bool DataTab::setHomT()
{
    return showReported(this, model_.applyUniformTemperature(ui->line_homT->text()));
}

bool DataTab::lineModSlider()
{
    // The model maps the typed position, in the chosen length unit, to a station. No station means
    // the text was not accepted, and the slider stays where it is.
    const Reported<std::optional<uint32_t>> placed
            = model_.placeFrozenPoint(ui->line_froz->text(), ui->combo_units_length->currentIndex());
    FormEcho echo;
    // Only the frozen station is echoed; the pressure field is left alone.
    echo.frozenStation = placed.value;
    showFormEcho(echo, placed.messages);
    return placed.value.has_value();
}

void DataTab::showFormEcho(const FormEcho& echo, const ViewMessages& messages)
{
    // The point moves onto its station (the field then shows the station's x); a
    // position outside the nozzle lands on its end station.
    if (echo.frozenStation) {
        ui->Slider_frozen->setValue(static_cast<int>(*echo.frozenStation));
        // The slider moves first, then the field is rewritten from that station's x. A typed 0.123
        // m therefore shows afterwards as the x of the station it landed on.
        sliderModLine();
    }
    showViewMessages(this, messages);
    if (echo.clearPressure)
        ui->line_spec_pres->clear();
}

void DataTab::placeSliderQuietly()
{
    // A position that is no number leaves the slider where it is, without its box.
    const std::optional<uint32_t> station
            = model_.placeFrozenPoint(ui->line_froz->text(), ui->combo_units_length->currentIndex()).value;
    if (station)
        ui->Slider_frozen->setValue(static_cast<int>(*station));
}

void DataTab::sliderModLine()
{
    const RocketVariables& rv = model_.edited();
    const int i = ui->Slider_frozen->value();
    // The slider can hold an index the edited record has no station for (no nozzle yet, or fewer
    // stations). The field is then left as typed.
    if (i < 0 || static_cast<std::size_t>(i) >= rv.x.size())
        return;
    // The record's x is converted to the chosen length unit.
    ui->line_froz->setText(formatNumber(lengthInUnit(rv.x[i], ui->combo_units_length->currentIndex()), NUM_DIS_PREC));
}

// ---------------------------------------------------------------- options and modes

void DataTab::ODChange(QAbstractButton* but)
{
    OptionSwitches s;
    s.ode = but == ui->radio_ode;
    s.frozen = ui->check_froz->isChecked();
    // The frozen point's controls follow the computed enables for the pressed button and the
    // frozen box together, not the box alone.
    const OptionEnables e = optionEnables(s);
    ui->check_froz->setEnabled(e.frozenBox);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Slider_frozen, ui->line_froz, ui->combo_units_length})
        w->setEnabled(e.frozenPoint);
}

void DataTab::FrozChange(bool ch)
{
    // Frozen flow needs a chosen nozzle. Without one, the box is unchecked again after the
    // warning.
    if (ch && ui->comb_nozzle->currentIndex() < 0) {
        showWarning(this, nozzleFirst);
        ui->check_froz->setChecked(false);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Slider_frozen, ui->line_froz, ui->combo_units_length})
        w->setEnabled(ch);
}

void DataTab::ACChange(QAbstractButton* but)
{
    const bool fac = but == ui->radio_FAC;
    ui->line_chamberA->setEnabled(fac);
    ui->combo_unitsA->setEnabled(fac);
    if (!fac)
        return;
    const RocketVariables& rv = model_.edited();
    // A typed area is never overwritten.
    if (ui->comb_nozzle->currentIndex() < 0 || !ui->line_chamberA->text().isEmpty() || rv.area.empty())
        return;
    ui->line_chamberA->setText(formatNumber(rv.area.front(), NUM_DIS_PREC));
    ui->combo_unitsA->setCurrentIndex(areaUnitSquareMetres);
}

void DataTab::SelectionChange(QAbstractButton* but)
{
    // Every button except the grain one selects the pressure mode: its field and unit come on, the
    // grain list goes off, and the typed pressure is read again. The grain button re-selects the
    // listed grain.
    if (but != ui->radio_spec_grain) {
        ui->line_spec_pres->setEnabled(true);
        ui->combo_units_pres->setEnabled(true);
        ui->comb_grain->setEnabled(false);
        OnSelPres();
    } else {
        ui->line_spec_pres->setEnabled(false);
        ui->combo_units_pres->setEnabled(false);
        ui->comb_grain->setEnabled(true);
        OnSelGrain(ui->comb_grain->currentText());
    }
}

void DataTab::OnCheckHeatWall(bool check)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->label_wallT, ui->line_wallT, ui->label_KwallT})
        w->setEnabled(check);
    // Wall heat needs the transport properties.
    if (check)
        ui->check_transport->setChecked(true);
}

void DataTab::OnCheckTransport(bool check)
{
    // Unchecking transport also unchecks wall heat. Through these two slots, a checked wall heat
    // always comes with transport.
    if (!check)
        ui->check_heatWall->setChecked(false);
}

void DataTab::OnSelHomT(bool check)
{
    ui->line_homT->setEnabled(check);
    if (check) {
        // Checking applies the typed temperature at once.
        setHomT();
    } else if (ui->comb_prop->currentIndex() >= 0) {
        // Off means the reactants' own temperatures again: the propellant is built anew.
        showViewMessages(this, model_.restoreReactantTemperatures(ui->comb_prop->currentText().toStdString()));
        // 0 means no load code counts as explained by a box here.
        reportChoiceCodes(0);
    }
}

void DataTab::BabyMode(bool is)
{
    const ModeVisibility v = modeVisibility(is, solidsHidden);
    // Simple mode checks radio_ode, the pressure mode and radio_IAC and unchecks the uniform
    // temperature, then hides the controls of the other choices. In this branch v goes unused.
    if (is) {
        ui->radio_odk->hide();
        ui->radio_ode->setChecked(true);
        ui->comb_grain->hide();
        ui->radio_spec_grain->hide();
        ui->radio_spec_pres->setChecked(true);
        ui->radio_FAC->hide();
        ui->radio_IAC->setChecked(true);
        ui->line_chamberA->hide();
        ui->combo_unitsA->hide();
        ui->line_homT->hide();
        ui->check_homT->hide();
        ui->check_homT->setChecked(false);
        return;
    }
    // Outside simple mode, each control's visibility comes from modeVisibility, which also weighs
    // whether solids are hidden.
    ui->radio_odk->setVisible(v.kinetic);
    ui->comb_grain->setVisible(v.grain);
    ui->radio_spec_grain->setVisible(v.grain);
    ui->radio_FAC->setVisible(v.finiteArea);
    ui->line_chamberA->setVisible(v.chamberArea);
    ui->combo_unitsA->setVisible(v.chamberArea);
    ui->line_homT->setVisible(v.uniformTemperature);
    ui->check_homT->setVisible(v.uniformTemperature);
}

void DataTab::hideSolid(bool tog)
{
    if (tog) {
        ui->comb_grain->hide();
        ui->radio_spec_grain->hide();
        // Hiding the grain choice also switches to the pressure mode, so a hidden grain mode
        // cannot stay selected.
        ui->radio_spec_pres->setChecked(true);
        return;
    }
    // Showing solids again still follows simple mode: the grain controls appear only if
    // modeVisibility allows them with solids shown.
    const bool shown = modeVisibility(babyModeActive, false).grain;
    ui->comb_grain->setVisible(shown);
    ui->radio_spec_grain->setVisible(shown);
}

// ---------------------------------------------------------------- the run

TabForm DataTab::readForm() const
{
    // Every input is copied as shown, its text unparsed, for the model to read.
    TabForm f;
    f.name = ui->line_name->text();
    f.autosave = ui->check_autosave->isChecked();
    f.propellantIndex = ui->comb_prop->currentIndex();
    f.propellant = ui->comb_prop->currentText();
    f.nozzleIndex = ui->comb_nozzle->currentIndex();
    f.nozzle = ui->comb_nozzle->currentText();
    f.grainMode = ui->radio_spec_grain->isChecked();
    f.grainIndex = ui->comb_grain->currentIndex();
    f.grain = ui->comb_grain->currentText();
    f.pressure = ui->line_spec_pres->text();
    f.pressureUnit = ui->combo_units_pres->currentIndex();
    f.ode = ui->radio_ode->isChecked();
    f.frozen = ui->check_froz->isChecked();
    f.frozenPosition = ui->line_froz->text();
    f.lengthUnit = ui->combo_units_length->currentIndex();
    // fac is true whenever radio_IAC is not checked.
    f.fac = !ui->radio_IAC->isChecked();
    f.chamberArea = ui->line_chamberA->text();
    f.areaUnit = ui->combo_unitsA->currentIndex();
    f.transport = ui->check_transport->isChecked();
    f.heatWall = ui->check_heatWall->isChecked();
    f.wallTemperature = ui->line_wallT->text();
    f.ambient = ui->line_ambient->text();
    f.ambientUnit = ui->combo_ambient_units->currentIndex();
    f.homTChecked = ui->check_homT->isChecked();
    f.homT = ui->line_homT->text();
    return f;
}

FormActions DataTab::formActions()
{
    FormActions a;
    // The run's preparation gets save() as a callable; when called, it reads the form again.
    a.save = [this] { return save(); };
    return a;
}

void DataTab::calculate()
{
    // A press during a run is the abort: the flag is set, the box is shown, and no new run starts.
    if (model_.running) {
        abortFlag.store(1);
        showCritical(this, text::runAborted);
        return;
    }
    emit StatusMessage("Calculating...", 0);
    RunStart start = model_.prepareRun(readForm(), formActions());
    // The nozzle read again brings its stations: the frozen point spans them before it is
    // placed on one. A list keeps its choice whatever the start made of it.
    if (start.nozzleReread && start.nozzleReread->loaded)
        showNozzleStations(ui->comb_nozzle->currentText(), *start.nozzleReread);
    showFormEcho(start.echo, start.messages);
    // The menus list what the loads raised; a run that never started pops nothing up.
    if (start.reloaded())
        emit FlagsUpdated(false, false);
    if (!start.run) {
        // Nothing calculates: the refusal's box has said why, and the status bar says so.
        emit StatusMessage(start.refusedStatus(), 10000);
        return;
    }
    // The completion stores the result first, because RunFinished passes lastRunResult_ to
    // finishRun.
    model_.startRun(std::move(*start.run), this, [this](bool res) {
        lastRunResult_ = res;
        RunFinished();
    });
    // The button stays disabled until the ABORT-second timer fires.
    ui->but_run->setEnabled(false);
    ui->but_run->setText("Running...");
    // Each start adds one pending timer. Each timer that fires removes one.
    ++model_.pendingAbortTimers;
    QTimer::singleShot(static_cast<int>(ABORT) * 1000, this, &DataTab::showAbortButton);
}

void DataTab::showAbortButton()
{
    // Only the last pending timer turns the button into abort. Example: run 1 finishes early and
    // run 2 starts (pending 2). Run 1's timer sees 2 and only decrements, so run 2's timer, seeing
    // 1, is the one that acts.
    if (model_.running && model_.pendingAbortTimers == 1) {
        ui->but_run->setEnabled(true);
        ui->but_run->setText("Abort calculations");
    }
    if (model_.pendingAbortTimers > 0)
        --model_.pendingAbortTimers;
}

void DataTab::RunFinished()
{
    // The run button comes back before the outcome is shown.
    ui->but_run->setEnabled(true);
    ui->but_run->setText("Run calculations");
    const CalculationModel::Completion done = model_.finishRun(lastRunResult_);
    const RunFinishNotice notice = runFinishNotice(done.outcome, done.explanation);
    showViewMessages(this, notice.messages);
    // Only a successful run writes its summary and adds its configuration name to the selection
    // list. That name becomes the current, last entry before display runs.
    if (done.outcome == RunOutcome::Succeeded) {
        const RocketVariables& run = *model_.results[done.runIndex];
        writeSummary(run);
        ui->comb_select_conf->addItem(QString::fromStdString(run.configurationName));
        ui->comb_select_conf->setCurrentIndex(ui->comb_select_conf->count() - 1);
        display();
    }
    // The codes the run raised are noted whatever its outcome.
    noteActionCodes(done.raised);
    emit FlagsUpdated(true, true);
    emit StatusMessage(notice.status, notice.statusTime);
}

// ---------------------------------------------------------------- configurations

bool DataTab::save()
{
    // Saving reads the whole form. Its echo can move the frozen point or clear the pressure, just
    // as a run's start can.
    const SaveOutcome out = model_.saveConfiguration(readForm());
    showFormEcho(out.echo, out.messages);
    return out.saved;
}

void DataTab::load()
{
    // Reading the file, choosing a name, loading it and fitting it to the lists each stop here
    // when they give nothing, after any box they showed.
    const std::optional<ConfigurationFile> file = showReported(this, readConfigurations());
    if (!file)
        return;
    const std::vector<std::string> names = configurationNames(*file);
    const std::optional<std::string> chosen = chosenItem(dialogs.chooseItem(this, itemChooser::select, names), names);
    if (!chosen)
        return;
    const std::optional<Configuration> c = showReported(this, loadConfiguration(*file, *chosen));
    if (!c)
        return;
    // The lists' texts are passed in list order; configurationFill gives back the stored names as
    // indices into them.
    auto items = [](const QComboBox* combo) {
        QStringList texts;
        for (int k = 0; k < combo->count(); ++k)
            texts << combo->itemText(k);
        return texts;
    };

    ui->line_name->setText(QString::fromStdString(*chosen));
    // The box is unchecked before filling. fillForm checks it again only for a configuration with
    // a uniform temperature, after writing the field.
    ui->check_homT->setChecked(false);
    const std::optional<ConfigurationFill> fill = showReported(
            this,
            configurationFill(*c, items(ui->comb_prop), items(ui->comb_nozzle), items(ui->comb_grain), NUM_DIS_PREC));
    if (fill)
        fillForm(*c, *fill);
}

void DataTab::fillForm(const Configuration& c, const ConfigurationFill& fill)
{
    // As with the uniform temperature below, each mode's values are written before its radio is
    // checked.
    if (c.grainMode) {
        ui->comb_grain->setCurrentIndex(fill.grain);
        ui->radio_spec_grain->setChecked(true);
    } else {
        ui->line_spec_pres->setText(fill.pressure);
        ui->combo_units_pres->setCurrentIndex(c.pressureUnit);
        ui->radio_spec_pres->setChecked(true);
    }
    // The propellant and nozzle are chosen by the indices configurationFill found.
    ui->comb_prop->setCurrentIndex(fill.propellant);
    ui->comb_nozzle->setCurrentIndex(fill.nozzle);
    if (c.ode) {
        ui->radio_ode->setChecked(true);
        ui->check_froz->setChecked(c.frozen);
        if (c.frozen) {
            // The slider and the position shown move together.
            ui->Slider_frozen->setValue(static_cast<int>(c.frozenStation));
            sliderModLine();
        }
    } else {
        ui->radio_odk->setChecked(true);
        // The other flow option leaves frozen flow unchecked.
        ui->check_froz->setChecked(false);
    }
    if (c.fac) {
        ui->radio_FAC->setChecked(true);
        ui->line_chamberA->setText(fill.chamberArea);
        ui->combo_unitsA->setCurrentIndex(c.areaUnit);
    } else {
        ui->radio_IAC->setChecked(true);
    }
    ui->check_transport->setChecked(c.transport);
    ui->line_ambient->setText(fill.ambient);
    ui->combo_ambient_units->setCurrentIndex(c.ambientUnit);
    if (c.uniformTemperature) {
        // The temperature first, so that checking the box applies the stored one.
        ui->line_homT->setText(fill.homT);
        ui->check_homT->setChecked(true);
    } else {
        ui->check_homT->setChecked(false);
    }
    if (c.heatWall) {
        ui->check_heatWall->setChecked(true);
        ui->line_wallT->setText(fill.wallTemperature);
    } else {
        ui->check_heatWall->setChecked(false);
    }
}

void DataTab::del()
{
    const std::optional<ConfigurationFile> file = showReported(this, readConfigurations());
    if (!file)
        return;
    const std::vector<std::string> names = configurationNames(*file);
    // Removal runs only on a name actually chosen, and its result is shown through showReported.
    if (const auto chosen = chosenItem(dialogs.chooseItem(this, itemChooser::remove, names), names))
        showReported(this, removeConfiguration(*file, *chosen));
}
