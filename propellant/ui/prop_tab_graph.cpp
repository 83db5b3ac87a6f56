// The propellant tab's c* tools, its click read-out and its export.
#include <cstdlib>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <qcustomplot.h>

#include "core/export_flow.h"
#include "core/flags.h"
#include "core/message_texts.h"
#include "core/preferences.h"
#include "core/ui/export_selection.h"
#include "core/ui/plot_image.h"
#include "core/ui/plot_night_mode.h"
#include "propellant/cstar_tools.h"
#include "propellant/propellant_export.h"
#include "propellant/tab_messages.h"
#include "propellant/ui/prop_tab.h"
#include "ui_proptab.h"

namespace {

// The codes a c* tool's own mixture construction raises. Only they are cleared before
// it: codes that a run on a worker thread may be raising at the same time stay.
constexpr uint32_t mixtureDefinitionCodes = code::L00 | code::L02 | code::L03;

} // namespace

// The export dialogs the tab uses, as functions that take their parent. The export choice runs an
// ExportSelection in propellant mode modally and returns what exec() returns. The file name comes
// from QFileDialog::getSaveFileName. exportar() binds both to the tab as parent.
PropTab::ExportDialogs propTabExportDialogs()
{
    PropTab::ExportDialogs d;
    d.chooseExport = [](QWidget* parent) {
        ExportSelection dialog(exportMode::propellant, parent);
        return dialog.exec();
    };
    d.saveFileName = [](QWidget* parent, const QString& caption, const QString& directory, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, directory, filter);
    };
    return d;
}

// Only the mixture codes and the GUI thread's unitFlag are cleared, so a code left by an earlier
// build cannot refuse this tool. A worker's codes are not cleared. A failed buildMixture refuses
// without a box here. Codes raised while the mixture is built refuse with the critical-error box.
bool PropTab::startCStarTool()
{
    clearFlag(flagsL, mixtureDefinitionCodes);
    unitFlag = 0; // raised by unit conversions of the GUI thread only
    if (!buildMixture())
        return false;
    if (flagRaised(flagsL, mixtureDefinitionCodes) || unitFlag != 0) {
        reportCriticalErrors();
        return false;
    }
    return true;
}

// Shared by every c* tool: the warning box, then FlagsUpdated(true, true) so that listeners pick
// up the raised codes.
void PropTab::reportCriticalErrors()
{
    showTabMessage(this, Msg::Warning, QStringLiteral("Critical errors occured during calculations"));
    emit FlagsUpdated(true, true);
}

// Adds one c* curve under a name unique among the plot's graphs. Every tool ends by emitting
// FlagsUpdated(true, true).
void PropTab::addCurve(const std::vector<double>& keys, const std::vector<double>& values, bool ratioCurve)
{
    QCustomPlot* plot = ui->Graph;
    QStringList names;
    for (int i = 0; i < plot->graphCount(); ++i)
        names << plot->graph(i)->name();
    // Named before a change of kind removes the graphs.
    const QString name = uniqueGraphName(ui->line_Name->text(), names);
    const QString label = QString::fromLatin1(ratioCurve ? ratioAxisLabel : pressureAxisLabel);
    // The x-axis label records which kind of curve the plot holds. Pressure keys and ratio keys
    // cannot share an axis, so a curve of the other kind clears the old graphs and relabels the
    // axis.
    if (plot->xAxis->label() != label) {
        plot->clearGraphs();
        plot->xAxis->setLabel(label);
    }
    QCPGraph* graph = plot->addGraph();
    graph->setData(QVector<double>(keys.begin(), keys.end()), QVector<double>(values.begin(), values.end()));
    graph->setName(name);
    // graphCount() already counts the new graph, so the first curve asks graphColour(1). Without a
    // named colour, each RGB channel is std::rand() % 256. The selected pen is two widths thicker
    // than the normal one.
    const std::optional<Qt::GlobalColor> named = graphColour(plot->graphCount());
    const QColor colour = named ? QColor(*named) : QColor(std::rand() % 256, std::rand() % 256, std::rand() % 256);
    graph->setPen(QPen(colour, GLINE_WIDTH + 1));
    graph->selectionDecorator()->setPen(QPen(colour, GLINE_WIDTH + 3));
    plot->rescaleAxes();
    plot->replot();
    emit FlagsUpdated(true, true);
}

// Plots c* against chamber pressure over CS_PLOT_POINTS points from MIN_PRES_CS_PLOT to
// MAX_PRES_CS_PLOT, seeding each solution with T_SEED.
void PropTab::display()
{
    if (!startCStarTool())
        return;
    const std::vector<double> pressures = cStarPressureGrid(CS_PLOT_POINTS, MIN_PRES_CS_PLOT, MAX_PRES_CS_PLOT);
    CStarCurve curve;
    // Left unconverged so that an empty pressure grid is reported like a failed solution instead
    // of adding an empty curve.
    curve.converged = false;
    if (!pressures.empty())
        curve = cStarOverPressures(*propellant.mixture(), pressures, T_SEED);
    if (!curve.converged) {
        reportCriticalErrors();
        return;
    }
    addCurve(curve.keys, curve.values, false);
}

// Sweeps the mass ratio of the two reactants at COMP_OPT_PRES and sets the composition to the
// ratio of best c*, unless that lies at an end of the range.
void PropTab::OptComp()
{
    if (!startCStarTool())
        return;
    // Ratios must be positive masses of both reactants, of which there must be two.
    if (COMP_OPT_NUM == 0 || !(COMP_OPT_MIN > 0) || !(COMP_OPT_MAX > COMP_OPT_MIN) || reactantRowCount() != 2) {
        // Refuses before any computation, leaving the composition and the plot as they were.
        showTabMessage(this, Msg::Warning, QStringLiteral("Unexpected error occurred during optimization"));
        return;
    }
    const CStarCurve curve = cStarOverRatios(
            *propellant.mixture(), mixtureRatioGrid(COMP_OPT_NUM, COMP_OPT_MIN, COMP_OPT_MAX), COMP_OPT_PRES, T_SEED);
    if (!curve.converged) {
        reportCriticalErrors();
        return;
    }
    const std::size_t best = bestIndex(curve.values);
    // At an end of the range the optimum may lie beyond it: the composition stays, and
    // the curve shows which way c* still rises.
    const bool atEnd = best == 0 || best + 1 == curve.values.size();
    if (!atEnd) {
        // The best key becomes the first reactant's relative mass and the second is set to 1. For
        // example, a best key of 3.5 writes 3.5 and 1.
        relativeMassFields[0]->setText(formatNumber(curve.keys[best]));
        relativeMassFields[1]->setText(QStringLiteral("1"));
    }
    addCurve(curve.keys, curve.values, true);
    // Shown after the curve is plotted, so the user can see the curve while reading where the
    // range ends.
    if (atEnd)
        showTabMessage(this, Msg::Warning, QString::fromUtf8(ratioRangeEndText),
                       ratioRangeEndDetails(curve.keys.front(), curve.keys.back(), curve.keys[best], COMP_OPT_PRES,
                                            NUM_DIS_PREC));
}

void PropTab::removeReadout()
{
    // Through the plot, so that its item list keeps no pointer to a deleted item.
    if (readoutArrow)
        ui->Graph->removeItem(readoutArrow);
    if (readoutLabel)
        ui->Graph->removeItem(readoutLabel);
}

// The read-out copies the legend's text colour and brush instead of linking to them. It must be
// restyled after it is created and after every change of plot colours.
void PropTab::styleReadout()
{
    const QColor text = ui->Graph->legend->textColor();
    if (readoutLabel) {
        readoutLabel->setPen(QPen(text));
        readoutLabel->setColor(text);
        readoutLabel->setBrush(ui->Graph->legend->brush());
    }
    if (readoutArrow)
        readoutArrow->setPen(QPen(text));
}

// Removes the curves and the read-out but keeps the x-axis label. The next curve still compares
// its kind against that label.
void PropTab::clear_graph()
{
    ui->Graph->clearGraphs();
    removeReadout();
    ui->Graph->replot();
}

// A right click empties the clicked graph's data, while its name and pen stay. A left click
// replaces the read-out with one for the clicked point. A click off the data only removes the old
// read-out.
void PropTab::onGraphSelect(QCPAbstractPlottable* plottable, int dataIndex, QMouseEvent* event)
{
    auto* graph = qobject_cast<QCPGraph*>(plottable);
    if (!graph || !event)
        return;
    QCustomPlot* plot = ui->Graph;
    if (event->button() == Qt::RightButton) {
        graph->data()->clear();
        plot->rescaleAxes();
        plot->replot();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    removeReadout();
    if (dataIndex < 0 || dataIndex >= graph->dataCount()) {
        plot->replot();
        return;
    }
    const double key = graph->data()->at(dataIndex)->key;
    const double value = graph->data()->at(dataIndex)->value;
    auto* text = new QCPItemText(plot);
    text->position->setType(QCPItemPosition::ptPlotCoords);
    // The label is pinned in plot coordinates to the lower-right corner of the current axis ranges
    // and aligned to sit inside it. Those coordinates are fixed when it is placed.
    text->position->setCoords(plot->xAxis->range().upper, plot->yAxis->range().lower);
    text->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    text->setFont(QFont(font().family(), 16));
    // The plot's axis label decides whether the key reads as a mass ratio or a pressure.
    text->setText(::readoutText(plot->xAxis->label() == QLatin1String(ratioAxisLabel), key, value, NUM_DIS_PREC));
    auto* arrow = new QCPItemLine(plot);
    // The arrow runs from the label's top-left corner to the clicked point, so it follows the
    // label's anchor.
    arrow->start->setParentAnchor(text->topLeft);
    arrow->end->setCoords(key, value);
    arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10));
    readoutLabel = text;
    readoutArrow = arrow;
    styleReadout();
    plot->replot();
}

// Recolours the plot first, because styleReadout reads the legend colours that applyPlotNightMode
// sets.
void PropTab::NightMode(bool on)
{
    applyPlotNightMode(ui->Graph, on);
    styleReadout();
    ui->Graph->replot();
}

void PropTab::exportar()
{
    // Exporting needs reactants: without them there is nothing to export.
    if (reactantLabels.empty()) {
        showTabMessage(this, Msg::Critical, QStringLiteral("No propellant has been created"));
        return;
    }
    ::ExportDialogs files;
    files.chooseExport = [this] { return exportDialogs.chooseExport(this); };
    files.saveFileName = [this](const QString& caption, const QString& directory, const QString& filter) {
        return exportDialogs.saveFileName(this, caption, directory, filter);
    };
    // runExport passes the mask the user chose to this planner. A nullopt stops the export after
    // the planner's own message.
    const ExportResult result = runExport(files, [this](uint32_t mask) -> std::optional<ExportPlan> {
        // Checked before saving, so a refused image export leaves the propellant unsaved.
        if ((mask & propellantExport::CStarCurve) && ui->Graph->graphCount() == 0) {
            showTabMessage(this, Msg::Warning, QStringLiteral("No C* has been calculated"));
            return std::nullopt;
        }
        // What is exported is what is saved.
        if (!save_prop())
            return std::nullopt;
        ExportPlan plan;
        // The CSV text is built only when runExport asks for it, with the same mask, so it holds
        // only the parts chosen.
        if (mask & propellantExport::Csv)
            plan.csv = ExportCsv{tr("CSV file for propellant data to be written"),
                                 [this, mask] { return csvText(mask); }};
        if (mask & propellantExport::CStarCurve)
            plan.images.push_back(
                    ExportImage::file(tr("file for cstar graph"), QStringLiteral(".png"),
                                      [this](const QString& path) { return savePlotImage(ui->Graph, path); }));
        return plan;
    });
    // Any other end of the export shows no box.
    switch (result.end) {
    case ExportEnd::Finished: showTabMessage(this, Msg::Information, text::exportDone); break;
    case ExportEnd::Failed:
        showTabMessage(this, Msg::Critical,
                       QStringLiteral("The file ") + result.failure->path + QStringLiteral(" could not be written"),
                       result.failure->reason);
        break;
    default: break;
    }
}

// Builds the CSV content from the stored model plus two widget values: the name field, and whether
// PropDataBox is checked. The mask, LIST_SEPARATOR and DIG_OUT decide what is written and how.
std::string PropTab::csvText(uint32_t mask) const
{
    const PropellantModel& m = propellant;
    const PropellantCsvContent content{ui->line_Name->text(),
                                       m.composition,
                                       ui->PropDataBox->isChecked(),
                                       m.density,
                                       m.pressureLimits,
                                       m.coefficients,
                                       m.exponents,
                                       compatibleSpecies,
                                       compatibleReactions};
    return propellantCsv(content, mask, LIST_SEPARATOR, DIG_OUT);
}
