/*
 * A widget that turns the grain fields into a burn-back curve, draws it with a tracer and a
 * cross-section picture, and stores, loads, deletes and exports grains. Each calculation goes
 * through model_. showCalculation then writes the outcome into currentGrain: the curve and entry
 * on success, otherwise the refusal. That is the grain a run asks for as "Current". The slider
 * moves the tracer along the curve and redraws the picture for that sample through sliderActive.
 * save depends on calculate having just filled currentGrain.geometry. load raises loadingFields_
 * while it fills the fields, so the unit combo does not recalculate with half-written inputs, and
 * recalculates once at the end.
 */
#include "grain/ui/grain_tab.h"

#include <algorithm>

#include <QDoubleValidator>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QIntValidator>
#include <QPainter>
#include <QStandardItemModel>
#include <QTimer>
#include <qcustomplot.h>

#include "core/export_flow.h"
#include "core/item_choice.h"
#include "core/message_box.h"
#include "core/message_texts.h"
#include "core/number_text.h"
#include "core/preferences.h"
#include "core/ui/auxchoose.h"
#include "core/ui/export_selection.h"
#include "core/ui/number_fields.h"
#include "core/ui/plot_image.h"
#include "core/ui/plot_night_mode.h"
#include "core/ui/plot_note.h"
#include "grain/current_grain.h"
#include "grain/grain_export.h"
#include "grain/grain_store.h"
#include "ui_graintab.h"

using namespace grain;

namespace {

// The dialogs the tab actually shows. The tab reaches them only through dialogs_, so another
// Dialogs can stand in for them.
GrainTab::Dialogs realDialogs()
{
    GrainTab::Dialogs d;
    d.chooseItem = runItemChooser;
    d.chooseExport = [](QWidget* parent) {
        auto* dialog = new ExportSelection(exportMode::grain, parent);
        // The value exec returns is the export mask. The dialog is released through deleteLater
        // once it has closed.
        const int mask = dialog->exec();
        dialog->deleteLater();
        return mask;
    };
    d.saveFileName = [](QWidget* parent, const QString& caption, const QString& directory, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, directory, filter);
    };
    return d;
}

// Does nothing unless the combo's model is a QStandardItemModel. A row the model lacks is skipped,
// because item() returns null for it.
void setItemsEnabled(QComboBox* combo, std::initializer_list<int> rows, bool enabled)
{
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    for (int row : rows)
        if (QStandardItem* item = items ? items->item(row) : nullptr)
            item->setEnabled(enabled);
}

} // namespace

GrainTab::GrainTab(QWidget* parent) : QWidget(parent), ui(new Ui::GrainTab), dialogs_(realDialogs())
{
    ui->setupUi(this);
    // The custom and star geometries have no place in the tab (stored star grains still
    // reach the runs through the provider).
    ui->comb_geo_type->removeItem(3);
    // Removing 3 before 2 keeps index 2 pointing at the intended item. Removing 2 first would
    // shift the custom item into place 2.
    ui->comb_geo_type->removeItem(2);

    ui->graph->addGraph();
    ui->graph->xAxis->setLabel(QStringLiteral("Advance parameter"));
    ui->graph->yAxis->setLabel(QStringLiteral("Combustion Area"));
    ui->graph->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    tracer = new QCPItemTracer(ui->graph);
    fieldsNote = addPlotNote(ui->graph);

    scene_ = new QGraphicsScene(this);
    ui->Grain_image->setScene(scene_);
    // The scene is still empty here; sliderActive sets the real rectangle once a picture is drawn.
    ui->Grain_image->setSceneRect(scene_->sceneRect());
    ui->Grain_image->setMinimumSize(0, 0);

    // Shows the cylindrical panel and runs a first calculation, so currentGrain holds either a
    // grain or a refusal from the start.
    geometry_change(0);
    // The unit is part of the grain the fields describe: "Current" follows it at once
    // (a load sets it among the other fields, which its own calculation then judges).
    connect(ui->combo_units, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // During load the unit is set among the other fields, and the single calculate at the end
        // of load covers it.
        if (!loadingFields_)
            calculate();
    });

    // Numbers are read locale-independently, so the fields accept the C locale's form.
    for (QLineEdit* field :
         {ui->line_y_points, ui->line_number_cilindrical, ui->line_points_star, ui->line_number_star}) {
        // Counts (samples, charges, star points) take whole numbers only. The lengths and sweep
        // bounds below take decimals.
        field->setValidator(wholeNumberFieldValidator(this));
    }
    for (QLineEdit* field :
         {ui->line_Dext_cilindrical, ui->line_Di_cilindrical, ui->line_length_cilindrical, ui->line_from_cilindrical,
          ui->line_to_cilindrical, ui->line_step_cilindrical, ui->line_Dext_frontal, ui->line_length_frontal,
          ui->line_Dext_star, ui->line_Din_star, ui->line_Dpoint_star, ui->line_length_star}) {
        field->setValidator(numberFieldValidator(this));
    }
}

GrainTab::~GrainTab()
{
    delete ui;
}

void GrainTab::critical(const QString& text, const QString& informativeText)
{
    MessageRequest request = grainTabMessage(Msg::Critical, text);
    request.informativeText = informativeText;
    showMessage(this, request);
}

CylindricalInputs GrainTab::cylindricalInputs() const
{
    return {ui->line_Dext_cilindrical->text(), ui->line_Di_cilindrical->text(), ui->line_length_cilindrical->text(),
            ui->line_number_cilindrical->text()};
}

FrontalInputs GrainTab::frontalInputs() const
{
    return {ui->line_Dext_frontal->text(), ui->line_length_frontal->text()};
}

StarInputs GrainTab::starInputs() const
{
    return {ui->line_Dext_star->text(),   ui->line_Din_star->text(),    ui->line_Dpoint_star->text(),
            ui->line_points_star->text(), ui->line_length_star->text(), ui->line_number_star->text()};
}

// ---- Geometry and combustion choice ----------------------------------------------------

void GrainTab::geometry_change(int index)
{
    // Every panel is hidden first, so switching geometry never leaves two panels visible.
    for (QWidget* w : {static_cast<QWidget*>(ui->scroll_cilindrical), static_cast<QWidget*>(ui->scroll_custom),
                       static_cast<QWidget*>(ui->scroll_frontal), static_cast<QWidget*>(ui->scroll_star),
                       static_cast<QWidget*>(ui->but_def_custom)})
        w->hide();
    // All combustion types are re-enabled, so leaving the frontal geometry unlocks the radial ones
    // it disabled.
    setItemsEnabled(ui->comb_combustion, {0, 1, 2}, true);
    tracer->setVisible(true);
    switch (index) {
    case Cylindrical: ui->scroll_cilindrical->show(); break;
    case Frontal:
        ui->scroll_frontal->show();
        // A frontal grain burns on its base only.
        ui->comb_combustion->setCurrentIndex(Base);
        // Rows 0 and 1 (radial and base, radial) are disabled, leaving only Base selectable while
        // frontal is shown.
        setItemsEnabled(ui->comb_combustion, {0, 1}, false);
        break;
    case Star: ui->scroll_star->show(); break;
    case Custom:
        ui->scroll_custom->show();
        ui->but_def_custom->show();
        break;
    default: break;
    }
    calculate();
}

void GrainTab::comb_change(int index)
{
    // The length sweep controls are enabled only for combined radial and base combustion.
    const bool sweep = index == RadialAndBase;
    for (QWidget* w :
         {static_cast<QWidget*>(ui->but_opt_length_cilindrical), static_cast<QWidget*>(ui->line_from_cilindrical),
          static_cast<QWidget*>(ui->line_to_cilindrical), static_cast<QWidget*>(ui->line_step_cilindrical)})
        w->setEnabled(sweep);
    calculate();
}

// ---- Burn-back -----------------------------------------------------------------------

bool GrainTab::calculate()
{
    bool done = false;
    switch (ui->comb_geo_type->currentIndex()) {
    case Cylindrical: done = calculate_cilindrical(); break;
    case Frontal: done = calculate_frontal(); break;
    case Star: done = calculate_star(); break;
    // Reached with index -1, for example after load set a geometry the list no longer holds.
    default:
        // No geometry the tab can show: nothing may be drawn or exported under its name,
        // nor run as "Current".
        model_.clearParameters();
        currentGrain.refusal = Refusal{QStringLiteral("No grain geometry chosen"), QString()};
        updateFieldsNote();
        return false;
    }
    // On failure showCalculation has already recorded the refusal. The tracer and slider are left
    // as they were.
    if (!done)
        return false;

    // The unit is recorded only with a successful curve, so it always matches currentGrain.y and
    // area.
    currentGrain.unitIndex = ui->combo_units->currentIndex();
    const int samples = static_cast<int>(model_.sampleCount());
    // The slider spans the sample indices: 50 samples give 0..49. An old value of 80 is clamped to
    // 49 before it indexes y.
    ui->Slider_burnback->setRange(0, samples - 1);
    tracer->setGraph(ui->graph->graph(0));
    const int position = std::clamp(ui->Slider_burnback->value(), 0, samples - 1);
    tracer->setGraphKey(currentGrain.y[static_cast<std::size_t>(position)]);
    tracer->setSize(10);
    tracer->setBrush(QBrush(Qt::red));
    tracer->setStyle(QCPItemTracer::tsCircle);
    tracer->updatePosition();
    ui->graph->replot(QCustomPlot::rpRefreshHint);
    // The burn is then shown again from ignition, at sample 0.
    ui->Slider_burnback->setValue(0);
    sliderActive(0);
    tracer->setVisible(true);
    return true;
}

// The refusal is updated before any return, so "Current" never keeps an earlier grain's status.
// Empty returns without a box and Invalid shows one. Only Done replaces the curve, the figures and
// the plot.
bool GrainTab::showCalculation(const GrainCalculation& result)
{
    // Whatever the fields now describe, "Current" follows: their grain, or the reason
    // there is none.
    if (result.status == CalculationStatus::Done)
        currentGrain.refusal.reset();
    else
        currentGrain.refusal = result.refusal;
    updateFieldsNote();
    if (result.status == CalculationStatus::Empty)
        return false;
    if (result.status == CalculationStatus::Invalid) {
        critical(result.refusal.message, result.refusal.rule);
        return false;
    }
    currentGrain.y = result.curve.y;
    currentGrain.area = result.curve.area;
    currentGrain.geometry = result.entry; // the grain just judged, as a stored grain would be

    const GrainFigures& f = result.figures;
    ui->line_Amax->setText(f.maximumArea);
    ui->line_Amin->setText(f.minimumArea);
    ui->line_Amed->setText(f.averageArea);
    ui->line_Adev->setText(f.deviation);
    ui->line_fill->setText(f.fill);
    ui->line_volume->setText(f.volume);

    const QVector<double> keys(result.curve.y.begin(), result.curve.y.end());
    const QVector<double> values(result.curve.area.begin(), result.curve.area.end());
    QCPGraph* curve = ui->graph->graph(0);
    // false means the keys are not taken as already sorted, so QCustomPlot sorts them itself.
    curve->setData(keys, values, false);
    curve->setPen(QPen(QBrush(Qt::red), GLINE_WIDTH + 1));
    ui->graph->rescaleAxes();
    ui->graph->replot(QCustomPlot::rpRefreshHint);
    return true;
}

void GrainTab::updateFieldsNote()
{
    const std::optional<QString> note = drawingNoteText(currentGrain);
    if (note)
        fieldsNote->setText(*note);
    // With no note text the note is hidden instead of showing stale text.
    fieldsNote->setVisible(note.has_value());
    ui->graph->replot(QCustomPlot::rpQueuedReplot);
}

bool GrainTab::calculate_cilindrical()
{
    return showCalculation(model_.calculateCylindrical(cylindricalInputs(), ui->line_y_points->text(),
                                                       ui->comb_combustion->currentIndex(),
                                                       ui->combo_units->currentIndex()));
}

bool GrainTab::calculate_frontal()
{
    return showCalculation(
            model_.calculateFrontal(frontalInputs(), ui->line_y_points->text(), ui->combo_units->currentIndex()));
}

bool GrainTab::calculate_star()
{
    return showCalculation(model_.calculateStar(starInputs(), ui->line_y_points->text(),
                                                ui->comb_combustion->currentIndex(), ui->combo_units->currentIndex()));
}

// Collects the cylindrical fields and the sweep bounds for sweepNeutralLength. Missing inputs get
// a warning and invalid ones a critical box with the rule. On success the found length is written
// into the length field and the grain is recalculated.
void GrainTab::opt_length_cilindrical()
{
    SweepInputs in;
    in.exteriorDiameter = ui->line_Dext_cilindrical->text();
    in.interiorDiameter = ui->line_Di_cilindrical->text();
    in.charges = ui->line_number_cilindrical->text();
    in.samples = ui->line_y_points->text();
    in.maximum = ui->line_to_cilindrical->text();
    in.minimum = ui->line_from_cilindrical->text();
    in.step = ui->line_step_cilindrical->text();
    in.combustion = ui->comb_combustion->currentIndex();
    in.units = ui->combo_units->currentIndex();
    const SweepOutcome out = sweepNeutralLength(in);
    switch (out.status) {
    case SweepOutcome::Missing: showMessage(this, grainTabMessage(Msg::Warning, out.refusal.message)); return;
    case SweepOutcome::Invalid: critical(out.refusal.message, out.refusal.rule); return;
    case SweepOutcome::Done: break;
    }
    ui->line_length_cilindrical->setText(formatNumber(out.length));
    calculate();
}

// ---- Picture -------------------------------------------------------------------------

void GrainTab::sliderActive(int x)
{
    // -1 means: redraw at the slider's current position.
    if (x == -1)
        x = ui->Slider_burnback->value();
    const std::vector<double>& parameters = model_.parameters();
    // No parameters means no successful calculation yet, so there is nothing to draw.
    if (parameters.empty())
        return;
    // An index past either array, for instance a slider value left from a longer curve, draws
    // nothing.
    if (x < 0 || static_cast<std::size_t>(x) >= currentGrain.y.size()
        || static_cast<std::size_t>(x) >= currentGrain.area.size())
        return;
    const std::size_t i = static_cast<std::size_t>(x);
    tracer->setGraphKey(currentGrain.y[i]);
    tracer->updatePosition();
    ui->graph->replot(QCustomPlot::rpRefreshHint);

    // Colours come from the widget palette, so the picture follows the palette the night mode
    // sets.
    const QColor grainColour = palette().color(QPalette::PlaceholderText);
    const QColor backgroundColour = palette().color(QPalette::Base);
    auto pen = [&](PictureColour c) {
        switch (c) {
        case PictureColour::Grain: return QPen(grainColour);
        case PictureColour::Background: return QPen(backgroundColour);
        case PictureColour::Burning: break;
        }
        return QPen(QColor(Qt::red));
    };
    auto brush = [&](PictureColour c) {
        return QBrush(c == PictureColour::Grain ? grainColour : backgroundColour, Qt::SolidPattern);
    };

    scene_->clear();
    // scene_->clear() has deleted the old text item, so the pointer is dropped before a new one is
    // made.
    areaText = nullptr;
    const GrainPicture pic
            = grainPicture(parameters, model_.combustionType(), COMB_EV, currentGrain.y[i], currentGrain.area[i]);
    sceneWidth_ = pic.width;
    sceneHeight_ = pic.height;
    scene_->setSceneRect(pic.sceneRect);
    for (const PictureShape& s : pic.shapes) {
        switch (s.kind) {
        case PictureShape::Ellipse: scene_->addEllipse(s.rect, pen(s.pen), brush(s.brush)); break;
        case PictureShape::Rectangle: scene_->addRect(s.rect, pen(s.pen), brush(s.brush)); break;
        case PictureShape::Line: scene_->addLine(s.line, pen(s.pen)); break;
        }
    }
    areaText = scene_->addText(pic.text);
    areaText->setPos(pic.textPosition);
    areaText->setFont(QFont(QStringLiteral("Times"), 5));
    // The view is fitted to the new scene rectangle, keeping its aspect ratio.
    ui->Grain_image->fitInView(pic.sceneRect, Qt::KeepAspectRatio);
    ui->Grain_image->centerOn(0.0, 0.0);
    ui->Grain_image->repaint();
}

void GrainTab::resizeEvent(QResizeEvent* event)
{
    // The 100 ms delay lets the layout settle before the picture is fitted.
    QWidget::resizeEvent(event);
    // Fit the picture once the layout has settled.
    QTimer::singleShot(100, this, [this] { sliderActive(-1); });
}

void GrainTab::NightMode(bool on)
{
    applyPlotNightMode(ui->graph, on);
    // The picture is redrawn after a delay so that it takes the colours of the changed palette.
    QTimer::singleShot(500, this, [this] { sliderActive(); });
}

void GrainTab::BabyMode(bool)
{ }

// ---- Store ---------------------------------------------------------------------------

void GrainTab::save()
{
    const QString name = ui->line_name->text();
    // The name is judged before any calculation, so a bad name gets a single box.
    if (const auto refusal = storedNameRefusal(name)) {
        critical(*refusal);
        return;
    }
    // calculate sets currentGrain.geometry from the current fields. When it fails the save stops,
    // and an invalid grain has already shown its own refusal before this box.
    if (!calculate()) {
        critical(text::saveNotCompleted);
        return;
    }
    // The calculation recorded the grain of its curve as it is saved.
    showReported(this, saveGrainEntry(this, name.toStdString(), *currentGrain.geometry));
}

void GrainTab::load()
{
    GrainDocument doc = readGrainFile();
    if (!doc.opened()) {
        critical(kGrainFileCannotOpen);
        return;
    }
    const std::vector<std::string> names = doc.names();
    const std::optional<std::string> chosen = chosenItem(dialogs_.chooseItem(this, itemChooser::select, names), names);
    if (!chosen)
        return;
    const std::string& name = *chosen;
    // The name came from doc.names(), so this reads an existing member.
    const std::optional<GrainEntry> entry = parseGrainEntry(doc.document[name]);
    // Units must be 0..3 and combustion must lie between RadialAndBase and Base. Geometry is only
    // checked for being non-negative, since an index the list lacks leaves no geometry chosen.
    if (!entry || entry->geometry < 0 || entry->units < 0 || entry->units > 3 || entry->combustion < RadialAndBase
        || entry->combustion > Base) {
        critical(QStringLiteral("The grain \"") + QString::fromStdString(name)
                 + QStringLiteral("\" could not be loaded: its stored data are incomplete or invalid"));
        return;
    }

    const LoadedFields fields = fieldsOfEntry(*entry);
    // The guard is raised so the unit change below does not trigger a calculation.
    loadingFields_ = true;
    ui->line_name->setText(QString::fromStdString(name));
    // An index the list does not hold (a star or custom grain) leaves no geometry chosen.
    ui->comb_geo_type->setCurrentIndex(entry->geometry);
    ui->comb_combustion->setCurrentIndex(entry->combustion);
    ui->line_y_points->setText(fields.samples);
    ui->combo_units->setCurrentIndex(entry->units);
    // Only the struct of the entry's geometry is set, so the other panels keep their texts.
    if (const auto& c = fields.cylindrical) {
        ui->line_Dext_cilindrical->setText(c->exteriorDiameter);
        ui->line_Di_cilindrical->setText(c->interiorDiameter);
        ui->line_length_cilindrical->setText(c->length);
        ui->line_number_cilindrical->setText(c->charges);
    }
    if (const auto& f = fields.frontal) {
        ui->line_length_frontal->setText(f->length);
        ui->line_Dext_frontal->setText(f->diameter);
    }
    if (const auto& s = fields.star) {
        ui->line_Dext_star->setText(s->exteriorDiameter);
        ui->line_Dpoint_star->setText(s->pointDiameter);
        ui->line_Din_star->setText(s->innerDiameter);
        ui->line_length_star->setText(s->length);
        ui->line_number_star->setText(s->charges);
        ui->line_points_star->setText(s->starPoints);
    }
    loadingFields_ = false;
    // A single calculation judges the loaded grain and publishes it as "Current".
    calculate();
}

void GrainTab::del()
{
    GrainDocument doc = readGrainFile();
    if (!doc.opened()) {
        critical(kGrainFileCannotOpen);
        return;
    }
    const std::vector<std::string> names = doc.names();
    // Nothing is deleted when the chooser returns no valid choice.
    if (const auto chosen = chosenItem(dialogs_.chooseItem(this, itemChooser::remove, names), names))
        showReported(this, deleteGrainEntry(doc, *chosen));
}

// ---- Export --------------------------------------------------------------------------

void GrainTab::exportar()
{
    // An export needs a calculated curve and parameters to work from.
    if (currentGrain.y.empty() || currentGrain.area.empty() || model_.parameters().empty()) {
        critical(QStringLiteral("No grain combustion has been calculated"));
        return;
    }
    ExportDialogs dialogs;
    dialogs.chooseExport = [this] { return dialogs_.chooseExport(this); };
    dialogs.saveFileName = [this](const QString& caption, const QString& directory, const QString& filter) {
        return dialogs_.saveFileName(this, caption, directory, filter);
    };
    // Each bit of the mask the user chose adds one output. The CSV text is built only when the
    // export asks for it.
    const ExportResult result = runExport(dialogs, [this](uint32_t mask) {
        ExportPlan plan;
        if (mask & exportBit::Csv)
            plan.csv = ExportCsv{tr("CSV file for grain data to be written"), [this, mask] { return csvText(mask); }};
        if (mask & exportBit::Curve)
            plan.images.push_back(
                    ExportImage::file(tr("file for combustion area graph"), QStringLiteral("_graph.png"),
                                      [this](const QString& path) { return savePlotImage(ui->graph, path); }));
        if (mask & exportBit::Picture)
            plan.images.push_back(ExportImage::file(tr("file for grain image"), QStringLiteral("_img.png"),
                                                    [this](const QString& path) { return savePictureImage(path); }));
        return std::optional<ExportPlan>(std::move(plan));
    });
    switch (result.end) {
    case ExportEnd::Finished: showMessage(this, grainTabMessage(Msg::Information, text::exportDone)); break;
    case ExportEnd::Failed: critical(exportFailedMessage(result.failure->path, result.failure->reason)); break;
    // Any other end of the export shows no message.
    default: break;
    }
}

std::string GrainTab::csvText(uint32_t mask) const
{
    GrainCsvContent content;
    content.name = ui->line_name->text().toStdString();
    content.parameters = model_.parameters();
    content.combustion = model_.combustionType();
    content.y = currentGrain.y;
    content.area = currentGrain.area;
    // The CSV combines the tab's name field, the model's parameters and combustion type, and
    // currentGrain's curve.
    return grainCsvText(content, mask, LIST_SEPARATOR, DIG_OUT);
}

std::optional<ExportFailure> GrainTab::savePictureImage(const QString& path)
{
    // The picture scaled to fit, the margins it leaves transparent.
    QImage image(static_cast<int>(IMG_WIDTH), static_cast<int>(IMG_HEIGHT), QImage::Format_ARGB32);
    // The parts of the image the scaled picture leaves uncovered stay transparent.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The whole scene rectangle is rendered into the full image, keeping its aspect ratio.
        scene_->render(&painter, QRectF(image.rect()), scene_->sceneRect(), Qt::KeepAspectRatio);
    }
    if (image.save(path, "PNG", 100))
        return std::nullopt;
    // A failed save returns the path with an empty reason.
    return ExportFailure{path, QString(), false};
}
