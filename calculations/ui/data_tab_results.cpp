// The calculation tab's results: the selection of a finished run and the clearing of
// results, the table and the view in force, the plot with its markers and read-out, and
// the export. The form and the run are wired in data_tab.cpp.
#include "calculations/ui/data_tab.h"

#include <cstdlib>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableWidget>
#include <qcustomplot.h>

#include "calculations/calculation_export.h"
#include "calculations/calculation_labels.h"
#include "calculations/plot_series.h"
#include "calculations/results_table.h"
#include "core/export_flow.h"
#include "core/message_box.h"
#include "core/message_texts.h"
#include "core/preferences.h"
#include "core/ui/auxchoose.h"
#include "core/ui/plot_image.h"
#include "core/ui/plot_night_mode.h"
#include "ui_datatab.h"

using namespace calc;

namespace {

QColor colourFor(int graphCount)
{
    if (const auto c = graphColour(graphCount))
        return QColor(*c);
    return QColor(std::rand() % 256, std::rand() % 256, std::rand() % 256);
}

void setItemEnabled(QComboBox* combo, int index, bool enabled)
{
    if (auto* m = qobject_cast<QStandardItemModel*>(combo->model()))
        if (QStandardItem* item = m->item(index))
            item->setEnabled(enabled);
}

} // namespace

// ---------------------------------------------------------------- selection and clearing

bool DataTab::tableView() const
{
    // The table view is in force exactly while the stationary variable list is disabled, because
    // switchResultsView disables that list when it shows the table and enables it again when the
    // plot returns.
    return !comb_var_stationary->isEnabled();
}

std::shared_ptr<RocketVariables> DataTab::selectedRun(int item) const
{
    // The selector's numbering depends on the view. In the plot view, items 0 and 1 are the two
    // "all" entries. The table view removes them. runOf is therefore told which view is in force,
    // so that an item maps to the same run in either view.
    return model_.finishedRun(plotSelector::runOf(item, tableView()));
}

void DataTab::writeSummary(const RocketVariables& run)
{
    // All eight summary fields come from one summaryTexts call, each formatted to NUM_DIS_PREC
    // digits.
    const SummaryTexts t = summaryTexts(run, NUM_DIS_PREC);
    ui->line_time->setText(t.time);
    ui->line_pres->setText(t.pressure);
    ui->line_Tcomb->setText(t.temperature);
    ui->line_massFlow->setText(t.massFlow);
    ui->line_thrust->setText(t.thrust);
    ui->line_isp->setText(t.isp);
    ui->line_cstar->setText(t.cstar);
    ui->line_CE->setText(t.ce);
}

void DataTab::ConfSelChange(int i)
{
    // Until the variable combos exist, a selection change during construction has nothing to
    // switch and must not touch them.
    if (!comb_var_stationary)
        return; // the form is being built
    const std::shared_ptr<RocketVariables> run = selectedRun(i);
    // In the table view, only the summary follows the selection. The variable lists stay disabled
    // and are not swapped.
    if (tableView()) {
        if (run)
            writeSummary(*run);
        return;
    }
    // The run is null for an "all" entry, so drawsTimeVariables also decides from the item alone
    // which variable list fits. The chosen list is put into cell (0,1) of MainBut_lay in place of
    // the other list.
    if (drawsTimeVariables(i, run.get())) {
        ui->MainBut_lay->addWidget(comb_var_time, 0, 1);
        comb_var_stationary->hide();
        comb_var_time->show();
    } else {
        ui->MainBut_lay->addWidget(comb_var_stationary, 0, 1);
        comb_var_time->hide();
        comb_var_stationary->show();
        // The inclusive range firstTransport..wallHeat is re-enabled on every change, so that rows
        // disabled for the previous run do not stay disabled for this one.
        for (int k = stationRow::firstTransport; k <= stationRow::wallHeat; ++k)
            setItemEnabled(comb_var_stationary, k, true);
        if (run) {
            // The run's calcTransport and calcHeatTransfer flags, together with the current row,
            // give the rows to disable. They also give the row to show, which replaces the current
            // row when that row is among the disabled ones.
            const StationRows rows
                    = stationRowsFor(run->calcTransport, run->calcHeatTransfer, comb_var_stationary->currentIndex());
            if (rows.current != comb_var_stationary->currentIndex())
                comb_var_stationary->setCurrentIndex(rows.current);
            for (int k : rows.disabled)
                setItemEnabled(comb_var_stationary, k, false);
        }
    }
    // An "all" entry leaves the summary showing whatever run was written last.
    if (run)
        writeSummary(*run);
}

void DataTab::clearCalc()
{
    // What the form shows stays: the chamber area with its unit, the frozen point.
    const QString area = ui->line_chamberA->text();
    // The nozzle, grain and propellant reselections below can rewrite the chamber area, its unit
    // and the frozen-point slider. These values are taken first and put back afterwards.
    const int areaUnit = ui->combo_unitsA->currentIndex();
    // The position is read (and refused with its box) only where the form offers it.
    if (frozenPointOffered(readForm()))
        lineModSlider();
    else
        placeSliderQuietly();
    // The slider is read only after it has been checked or placed above, so the value restored
    // later is one the form accepts.
    const int slider = ui->Slider_frozen->value();

    // The results are emptied before the selection slots run again, so that they work against a
    // model with no finished runs.
    model_.clearResults();
    OnSelPres();
    if (ui->comb_nozzle->currentIndex() >= 0)
        OnSelNozzle(ui->comb_nozzle->currentText());
    // The grain is reselected only when a specific grain is chosen, not merely when the list has a
    // current entry.
    if (ui->comb_grain->currentIndex() >= 0 && ui->radio_spec_grain->isChecked())
        OnSelGrain(ui->comb_grain->currentText());
    ui->Slider_frozen->setValue(slider);
    // The frozen-point text is rewritten from the restored slider, so that the text and the slider
    // agree.
    sliderModLine();
    ui->line_chamberA->setText(area);
    ui->combo_unitsA->setCurrentIndex(areaUnit);
    if (ui->comb_prop->currentIndex() >= 0)
        OnSelProp(ui->comb_prop->currentText());

    // The selector is emptied. In the plot view it gets back the two "all" entries at positions 0
    // and 1, ahead of any run added later.
    ui->comb_select_conf->clear();
    if (!tableView())
        ui->comb_select_conf->addItems({plotAllStationary, plotAllTime});
}

// ---------------------------------------------------------------- table and view

void DataTab::display()
{
    // TYPE_RESULTS non-zero means the table. Zero means the plot. Both are drawn for the
    // selector's current item.
    if (TYPE_RESULTS != 0)
        textOutput(false);
    else
        plot(false, -1, -1);
}

void DataTab::textOutput(bool first)
{
    // With `first` set, the newest result is shown right after a run, without consulting the
    // selector.
    if (!first && ui->comb_select_conf->currentIndex() < 0) {
        showCritical(this, text::noConfigurationSelected);
        return;
    }
    std::shared_ptr<RocketVariables> run
            = first ? model_.results.back() : selectedRun(ui->comb_select_conf->currentIndex());
    if (!run)
        return;
    // A grain run gets the burn table and any other run gets the station table. Each table brings
    // its own headers, cells and filled-column count.
    const ResultTable t = run->isGrain ? burnTable(*run, NUM_DIS_PREC) : stationTable(*run, NUM_DIS_PREC);
    resultsTable->setColumnCount(t.columns.size());
    resultsTable->setRowCount(t.rows.size());
    resultsTable->setHorizontalHeaderLabels(t.columns);
    resultsTable->setVerticalHeaderLabels(t.rows);
    resultsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Only the first filledColumns columns receive items. Cells beyond them keep no item.
    for (int r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < t.filledColumns; ++c)
            resultsTable->setItem(r, c, new QTableWidgetItem(t.cells[r][c]));
    // Column 4 of a station table is shown only when the table reports frozenColumnShown. Burn
    // tables leave their columns as they are.
    if (!run->isGrain)
        resultsTable->setColumnHidden(4, !t.frozenColumnShown);
}

void DataTab::switchResultsView()
{
    const bool plotInForce = comb_var_stationary->isEnabled();
    // Nothing changes unless the wanted view differs from the one in force, so calling this
    // repeatedly cannot remove the "all" entries twice.
    if (TYPE_RESULTS != 0 && plotInForce) {
        for (QWidget* w : std::initializer_list<QWidget*>{comb_var_stationary, comb_var_time, ui->but_clear_graph,
                                                          ui->but_clear_last})
            w->setEnabled(false);
        ui->but_plot->setText("Show data");
        // Item 1 is removed before item 0. Removing 0 first would shift the second "all" entry
        // down and leave it in the list.
        ui->comb_select_conf->removeItem(1);
        ui->comb_select_conf->removeItem(0);
        // The table and the plot share cell (0,1) of mainGrid, and only one of them is visible at
        // a time.
        ui->mainGrid->addWidget(resultsTable, 0, 1, 1, 1);
        ui->graph->hide();
        resultsTable->show();
    } else if (TYPE_RESULTS == 0 && !plotInForce) {
        for (QWidget* w : std::initializer_list<QWidget*>{comb_var_stationary, comb_var_time, ui->but_clear_graph,
                                                          ui->but_clear_last})
            w->setEnabled(true);
        ui->but_plot->setText("Plot");
        ui->comb_select_conf->insertItem(0, plotAllStationary);
        ui->comb_select_conf->insertItem(1, plotAllTime);
        ui->mainGrid->addWidget(ui->graph, 0, 1, 1, 1);
        ui->graph->show();
        resultsTable->hide();
    }
}

// ---------------------------------------------------------------- plot

bool DataTab::plot(bool first, short in_, short type_)
{
    int selector = in_;
    int type = type_;
    // Without `first`, the selector and the variable come from the form, and a missing choice is
    // refused with a box. With `first`, the arguments are used, and -1 stands for the newest
    // record or for the list's current variable.
    if (!first) {
        selector = ui->comb_select_conf->currentIndex();
        if (selector < 0) {
            showCritical(this, text::noConfigurationSelected);
            return false;
        }
    } else if (in_ == -1) {
        // For example, with three results the selector becomes firstRun + 2, which is the third
        // and newest record.
        selector = plotSelector::firstRun + static_cast<int>(model_.results.size()) - 1; // the last record
    }
    // Selector values count as in the plot view, whatever view is in force.
    const std::shared_ptr<RocketVariables> single = model_.recordAt(plotSelector::runOf(selector, false));
    QComboBox* combo = drawsTimeVariables(selector, single.get()) ? comb_var_time : comb_var_stationary;
    if (!first) {
        if (combo->currentIndex() < 0) {
            showCritical(this, "No graph type was selected");
            return false;
        }
        type = combo->currentIndex();
    } else if (type_ == -1) {
        // When the list has no current row (index -1), variable 0 is drawn.
        type = std::max(0, combo->currentIndex());
    }
    drawSelection(selector, type, -1);
    return true;
}

void DataTab::drawSelection(int selector, int type, int species)
{
    drawSelection(ui->graph, selector, type, species);
}

void DataTab::drawSelection(QCustomPlot* g, int selector, int type, int species)
{
    // Only the tab's own plot keeps the list of its graphs and markers.
    const bool onTab = g == ui->graph;
    // Each record the selector stands for becomes one graph. A graph is added only when seriesFor
    // reports a drawable series, so records without data leave no empty graph behind.
    for (const auto& rec : model_.recordsToDraw(selector)) {
        const RocketVariables& r = *rec;
        g->xAxis->setLabel(r.isGrain ? "Combustion time [s]" : "Nozzle x coordinate [m]");
        std::optional<std::size_t> chosenSpecies;
        if (asksSpeciesChoice(r, type, species)) {
            // The species dialog opens only while nothing is ticked. The recursion below therefore
            // reuses the ticks without asking again, and a dialog that leaves nothing ticked skips
            // this record.
            if (auxChooseChecked.empty())
                dialogs.chooseSpecies(this, speciesOffer(r));
            if (auxChooseChecked.empty())
                continue;
            // The last ticked position is the one drawn in this pass. The recursion below pops it
            // and draws the next one.
            chosenSpecies = static_cast<std::size_t>(auxChooseChecked.back());
        }
        const PlotSeries s = seriesFor(r, type, species, chosenSpecies, NORMALIZED);
        if (!s.drawn)
            continue;

        QCPGraph* graph = g->addGraph();
        graph->setData(QVector<double>(s.x.begin(), s.x.end()), QVector<double>(s.y.begin(), s.y.end()));
        graph->setName(QString::fromStdString(r.configurationName) + s.suffix);
        // The colour is chosen after addGraph, so the count already includes this graph: the first
        // graph asks for colour 1.
        const QColor colour = colourFor(g->graphCount());
        // The selection decorator draws a selected graph two units thicker than its normal pen, in
        // the same colour.
        graph->setPen(QPen(colour, GLINE_WIDTH + 1));
        auto* decorator = new QCPSelectionDecorator;
        decorator->setPen(QPen(colour, GLINE_WIDTH + 3));
        graph->setSelectionDecorator(decorator);
        DrawnGraph drawn{graph, {}, r.isGrain};
        // Every marker entry gets a tracer, even an empty one. An entry without a station stays
        // hidden, is tied to no graph, and is still listed so it can be removed with its graph.
        for (const std::optional<uint32_t>& station : graphMarkers(r, SHOW_FREEZE, SHOW_AP_CHANGE)) {
            auto* tracer = new QCPItemTracer(g);
            tracer->setVisible(false);
            if (onTab)
                markerTracers.push_back(tracer);
            drawn.markers.push_back(tracer);
            if (!station)
                continue;
            tracer->setGraph(graph);
            // The station is an index into the record's x values, so the marker sits on the graph
            // at that coordinate.
            tracer->setGraphKey(r.x[*station]);
            tracer->setSize(10);
            // The marker's brush comes from the same graph count as the line. It matches the line
            // when graphColour has a colour for that count, but a random fallback draws a second
            // colour.
            tracer->setBrush(QBrush(colourFor(g->graphCount())));
            tracer->setStyle(QCPItemTracer::tsCircle);
            tracer->updatePosition();
            tracer->setVisible(true);
        }
        // Graphs on other plots, such as an export's scratch plot, are not listed. Their tracers
        // belong to that plot and go with it.
        if (onTab)
            drawnGraphs_.push_back(std::move(drawn));
    }

    // Several species ticked: each is drawn over the whole selection, highest position first.
    if (species < 0 && type == stationRow::species && !auxChooseChecked.empty()) {
        // With more than one species ticked, the call returns after the recursion. As a result,
        // only the innermost call, drawing the last remaining species, clears the ticks and
        // rescales and replots once.
        if (auxChooseChecked.size() > 1) {
            auxChooseChecked.pop_back();
            drawSelection(g, selector, type, species);
            return;
        }
        // The ticks are cleared so that the next species plot opens the dialog again.
        auxChooseChecked.clear();
    }
    g->rescaleAxes();
    // GRAPH_Y_0 pins the lower y bound to zero after the rescale, whatever the data's minimum.
    if (GRAPH_Y_0)
        g->yAxis->setRangeLower(0.0);
    g->replot();
}

void DataTab::removeMarkers(DrawnGraph& drawn)
{
    for (QCPItemTracer* t : drawn.markers) {
        // The erase-remove drops every copy of this tracer from markerTracers before the plot
        // deletes it, so no listed pointer outlives its item.
        markerTracers.erase(std::remove(markerTracers.begin(), markerTracers.end(), t), markerTracers.end());
        ui->graph->removeItem(t);
    }
    drawn.markers.clear();
}

void DataTab::resetReadOut()
{
    QCustomPlot* g = ui->graph;
    // The old label and arrow are removed from the plot, and fresh hidden ones take their place.
    // This keeps clickLabel and clickArrow pointing at live items after clearAll or a new click.
    if (clickLabel)
        g->removeItem(clickLabel);
    if (clickArrow)
        g->removeItem(clickArrow);
    clickLabel = new QCPItemText(g);
    clickLabel->setVisible(false);
    clickArrow = new QCPItemLine(g);
    clickArrow->setVisible(false);
}

void DataTab::clearAll()
{
    // The markers go with their graphs: nothing is left pointing at a removed graph.
    for (DrawnGraph& d : drawnGraphs_)
        removeMarkers(d);
    drawnGraphs_.clear();
    // Tracers still listed after the graphs' own markers are removed here, so markerTracers ends
    // empty.
    for (QCPItemTracer* t : markerTracers)
        ui->graph->removeItem(t);
    markerTracers.clear();
    ui->graph->clearGraphs();
    // clearGraphs does not touch items, so the read-out is reset separately. It then belongs to
    // the emptied plot, hidden.
    resetReadOut();
    ui->graph->replot();
}

void DataTab::clearLast()
{
    QCustomPlot* g = ui->graph;
    // Only the newest graph goes. Its markers are removed only when the tab drew it; a graph
    // absent from drawnGraphs_ is removed alone.
    if (g->graphCount() > 0) {
        QCPGraph* last = g->graph(g->graphCount() - 1);
        const auto it = std::find_if(drawnGraphs_.begin(), drawnGraphs_.end(),
                                     [last](const DrawnGraph& d) { return d.graph == last; });
        if (it != drawnGraphs_.end()) {
            removeMarkers(*it);
            drawnGraphs_.erase(it);
        }
        g->removeGraph(last);
    }
    g->rescaleAxes();
    g->replot();
}

void DataTab::onGraphSelect(QCPAbstractPlottable* plottable, int dataIndex, QMouseEvent* event)
{
    auto* graph = qobject_cast<QCPGraph*>(plottable);
    if (!graph || !event)
        return;
    QCustomPlot* g = ui->graph;
    if (event->button() == Qt::RightButton) {
        // A right click empties the clicked graph's data. The graph itself, with its legend entry
        // and markers, stays on the plot.
        graph->data()->clear();
        g->rescaleAxes();
        g->replot();
        return;
    }
    // Only a left click on an existing point draws a read-out. Other buttons and out-of-range
    // indices do nothing.
    if (event->button() != Qt::LeftButton || dataIndex < 0 || dataIndex >= graph->dataCount())
        return;
    const double x = graph->data()->at(dataIndex)->key;
    const double y = graph->data()->at(dataIndex)->value;
    bool timeGraph = false;
    // The loop does not stop at the first match, so the last listed entry for this graph decides.
    // A graph not listed counts as a station graph.
    for (const DrawnGraph& d : drawnGraphs_)
        if (d.graph == graph)
            timeGraph = d.timeGraph;
    resetReadOut();
    // The label is anchored at the bottom-left corner of the axis ranges in force at the click. It
    // does not follow later zooms.
    clickLabel->position->setCoords(g->xAxis->range().lower, g->yAxis->range().lower);
    clickLabel->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    clickLabel->setFont(QFont(font().family(), 16));
    clickLabel->setText(readOut(x, y, timeGraph, NUM_DIS_PREC));
    clickLabel->setPen(QPen(g->legend->textColor()));
    clickLabel->setBrush(g->legend->brush());
    clickLabel->setColor(g->legend->textColor());
    clickLabel->setVisible(true);
    // The arrow starts at the label's top-right anchor and ends on the clicked point, so it
    // follows the label.
    clickArrow->start->setParentAnchor(clickLabel->topRight);
    clickArrow->end->setCoords(x, y);
    clickArrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10));
    clickArrow->setPen(QPen(g->legend->textColor()));
    clickArrow->setVisible(true);
}

void DataTab::NightMode(bool night)
{
    // The scheme is kept in night_ so that the export's scratch plots can be dressed the same way
    // later.
    night_ = night;
    QCustomPlot* g = ui->graph;
    applyPlotNightMode(g, night);
    // The read-out and table colours are taken from the plot's legend after applyPlotNightMode, so
    // they follow the scheme just applied.
    clickLabel->setPen(QPen(g->legend->textColor()));
    clickLabel->setColor(g->legend->textColor());
    clickLabel->setBrush(g->legend->brush());
    clickArrow->setPen(QPen(g->legend->textColor()));
    resultsTable->setStyleSheet(resultsTableStyle(night));
    // The application's style sheet gives every widget one text colour, which draws the
    // variables a run cannot show like the others: they take the palette's disabled
    // text colour (the main window sets the palette of the mode before calling here).
    const QString disabled = QApplication::palette().color(QPalette::Disabled, QPalette::Text).name();
    for (QComboBox* c : {comb_var_stationary, comb_var_time})
        c->setStyleSheet(disabledItemsStyle(disabled));
}

// ---------------------------------------------------------------- export

void DataTab::exportar()
{
    using namespace exportBit;
    // With no finished run there is nothing to export, and no dialog is opened.
    if (model_.finishedCount() == 0) {
        showCritical(this, noCalculations);
        return;
    }
    ExportDialogs files;
    files.parent = this;
    // These adapters give runExport the tab's replaceable dialogs, with the tab as their parent.
    files.chooseExport = [this] { return dialogs.exportChoice(this); };
    files.saveFileName = [this](const QString& caption, const QString& folder, const QString& filter) {
        return dialogs.saveFileName(this, caption, folder, filter);
    };
    uint32_t chosen = 0;
    bool seriesDrawsNothing = false;
    // runExport hands the chosen mask to this planner. Returning nullopt stops the export after
    // the warning. The captured `chosen` and `seriesDrawsNothing` explain a NothingToWrite end
    // afterwards.
    const ExportResult result = runExport(files, [&](uint32_t mask) -> std::optional<ExportPlan> {
        chosen = mask;
        const int item = ui->comb_select_conf->currentIndex();
        const std::shared_ptr<RocketVariables> current = selectedRun(item);
        // currentRun is -1 when the selected item is no single run, such as an "all" entry or no
        // selection.
        const int currentRun = current ? plotSelector::runOf(item, tableView()) : -1;
        if (const auto refusal = exportRefusal(mask, currentRun)) {
            showWarning(this, *refusal);
            return std::nullopt;
        }
        ExportPlan plan;
        if (csvChosen(mask)) {
            // The lambda holds its own shared_ptr to the current run, so the run stays alive until
            // the text is built.
            plan.csv = ExportCsv{"CSV file for calculation data to be written",
                                 [this, mask, current] { return csvText(mask, current.get()); }};
        }
        // The current-graph option takes precedence, so when it is set the series options are not
        // looked at.
        if (mask & CurrentGraph) {
            plan.images.push_back(ExportImage::file("file for current graph", ".png", [this](const QString& file) {
                return savePlotImage(ui->graph, file);
            }));
        } else if (graphSeriesChosen(mask)) {
            // A series without an image for the selected run asks for no base name.
            std::vector<SeriesImage> images = seriesImages(mask, currentRun, current.get());
            seriesDrawsNothing = images.empty();
            if (!images.empty())
                plan.images.push_back(ExportImage::seriesBase("base file name for all graphs to be exported",
                                                              [this, images = std::move(images)](const QString& base) {
                                                                  return saveGraphSeries(base, images);
                                                              }));
        }
        return plan;
    });
    // Any other end shows no box.
    switch (result.end) {
    case ExportEnd::Finished: showInformation(this, text::exportDone); break;
    case ExportEnd::NothingToWrite:
        showWarning(this, nothingExported, nothingExportedReason(chosen, seriesDrawsNothing));
        break;
    case ExportEnd::Failed:
        showCritical(this, "File could not be written: " + result.failure->path, result.failure->reason);
        break;
    default: break;
    }
}

std::string DataTab::csvText(uint32_t mask, const RocketVariables* current) const
{
    // csvRuns picks, by the mask, either the current run or every finished run, and the result is
    // written with LIST_SEPARATOR and DIG_OUT digits.
    return calculationCsv(csvRuns(mask, current, model_.finishedRuns()), mask, LIST_SEPARATOR, DIG_OUT);
}

std::vector<SeriesImage> DataTab::seriesImages(uint32_t mask, int currentRun, const RocketVariables* current) const
{
    // A null current run counts as not a grain run.
    const bool currentIsGrain = current && current->isGrain;
    return graphSeriesImages(mask, currentRun, currentIsGrain, compositionRuns(mask, current, model_.finishedRuns()));
}

std::optional<ExportFailure> DataTab::saveGraphSeries(const QString& base, const std::vector<SeriesImage>& images)
{
    // The series is drawn on a plot of its own, dressed as the tab's, so that the tab's
    // plot keeps what it shows: its graphs, markers, ranges and read-out.
    QCustomPlot scratch;
    // The scratch plot lives on the stack, so its graphs and tracers are destroyed when this
    // returns. The tab's markerTracers are never touched, since drawSelection lists only for
    // ui->graph.
    scratch.legend->setVisible(true);
    scratch.setFont(ui->graph->font());
    applyPlotNightMode(&scratch, night_);
    // One image: the plot cleared, the graph drawn, the picture saved; the first file
    // that cannot be written ends the series.
    for (const SeriesImage& image : images) {
        scratch.clearGraphs();
        // Items are cleared as well as graphs, so one image's markers do not appear in the next.
        scratch.clearItems();
        drawSelection(&scratch, image.selector, image.type, image.species);
        // Each file is the base name followed by the image's own suffix.
        if (auto failure = savePlotImage(&scratch, base + image.suffix))
            return failure;
    }
    return std::nullopt;
}
