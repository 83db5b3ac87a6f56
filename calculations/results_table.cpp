/*
 * Builds the text grids for the results view from a finished run. stationTable lays out the 17
 * fixed variable rows and one row per species against the chamber and up to four nozzle stations.
 * burnTable lays out the burn series at the three instants burnSamples picks. Any value the run
 * lacks, or did not compute, becomes "N/A" rather than an empty cell.
 */
#include "calculations/results_table.h"

#include "calculations/calculation_labels.h"
#include "core/number_text.h"
#include "engine/flow/rocket_variables.h"

namespace calc {

namespace {

const QString notAvailable = QStringLiteral("N/A");

// An index past the end of the vector gives "N/A", so a station vector shorter than the station
// count fills its missing columns that way.
QString cell(const std::vector<double>& v, std::size_t i, int digits)
{
    return i < v.size() ? formatNumber(v[i], digits) : notAvailable;
}

QString cell(double v, int digits)
{
    return formatNumber(v, digits);
}

} // namespace

ResultTable stationTable(const RocketVariables& run, int digits)
{
    ResultTable t;
    t.columns = stationTableColumns();
    // Only the first 17 labels name fixed rows; the species rows are appended after them, one per
    // mole-fraction vector. A species without a name gets an empty label.
    t.rows = stationaryVariables().mid(0, 17);
    for (std::size_t i = 0; i < run.moleFractions.size(); ++i)
        t.rows << (i < run.speciesNames.size() ? QString::fromStdString(run.speciesNames[i]) : QString());
    // A frozenIndex equal to the station count marks a run that did not freeze, and then the fifth
    // column stays unfilled.
    t.frozenColumnShown = run.frozenIndex != run.stationCount;
    // Column c (from 1) reads station stations[c - 1]: entrance, throat, exit, then the freezing
    // station. With no stations the exit falls back to index 0.
    const std::size_t stations[]
            = {0, run.throatIndex, run.stationCount > 0 ? run.stationCount - 1u : 0u, run.frozenIndex};
    const std::size_t columns = t.frozenColumnShown ? 5 : 4;
    t.filledColumns = static_cast<int>(columns);

    // Per row: the chamber value, the station vector, and whether the run computed it.
    struct Row {
        double chamber;
        bool chamberShown;
        const std::vector<double>* stations;
        bool computed;
    };
    const Row fixed[17] = {
            {run.injectorPressure, true, &run.p, true},
            {run.chamberT, true, &run.T, true},
            {run.chamberRho, true, &run.rho, true},
            {run.chamberH, true, &run.h, true},
            {run.chamberS, true, &run.s, true},
            {run.chamberMW, true, &run.molecularWeight, true},
            {run.chamberGamma, true, &run.gamma, true},
            {run.chamberCp, true, &run.cp, true},
            {run.chamberCv, true, &run.cv, true},
            {run.chamberSoundSpeed, true, &run.soundSpeed, true},
            {0.0, false, &run.u, true},
            {0.0, false, &run.mach, true},
            {0.0, false, &run.massFlow, true},
            {run.chamberConductivity, true, &run.conductivity, run.calcTransport},
            {run.chamberViscosity, true, &run.viscosity, run.calcTransport},
            {run.chamberPrandtl, true, &run.prandtl, run.calcTransport},
            {run.chamberBartzH, true, &run.bartzH, run.calcHeatTransfer},
    };
    // Every row gets 5 cells even when only 4 are filled; filledColumns tells the view how many
    // hold values.
    t.cells.assign(t.rows.size(), std::vector<QString>(5));
    for (std::size_t r = 0; r < 17; ++r) {
        const Row& row = fixed[r];
        // Rows with chamberShown false (velocity, Mach number, mass flow) and rows the run did not
        // compute show "N/A" in the chamber column.
        t.cells[r][0] = row.chamberShown && row.computed ? cell(row.chamber, digits) : notAvailable;
        for (std::size_t c = 1; c < columns; ++c)
            t.cells[r][c] = row.computed ? cell(*row.stations, stations[c - 1], digits) : notAvailable;
    }
    for (std::size_t i = 0; i < run.moleFractions.size(); ++i) {
        // Species rows start at index 17, in the same order as the labels appended above.
        auto& cells = t.cells[17 + i];
        cells[0] = cell(run.chamberMoleFractions, i, digits);
        for (std::size_t c = 1; c < columns; ++c)
            cells[c] = cell(run.moleFractions[i], stations[c - 1], digits);
    }
    return t;
}

// Worked example: burnPoints 10, burnTime 4, burnTimes 0, 0.5, 1, 1.5, 2, 2.5 and so on. The first
// time above 2 is at index 5, so the result is {0, 5, 9}. With no sample past half the burn time,
// the middle stays at n / 2. With n = 0 all three are 0.
std::array<std::size_t, 3> burnSamples(const RocketVariables& run)
{
    const std::size_t n = run.burnPoints;
    std::size_t middle = n / 2;
    for (std::size_t i = 0; i < n && i < run.burnTimes.size(); ++i) {
        if (run.burnTimes[i] > run.burnTime / 2.0) {
            middle = i;
            break;
        }
    }
    return {0, middle, n > 0 ? n - 1 : 0};
}

ResultTable burnTable(const RocketVariables& run, int digits)
{
    ResultTable t;
    t.columns = burnTableColumns();
    t.rows = timeVariables();
    // The rows are the burn series after the time.
    const auto& series = RocketVariables::burnSeries();
    const auto samples = burnSamples(run);
    const bool any = run.burnPoints > 0;
    // Series 0 (the time) gets no row, so row r reads series r + 1 through its member pointer.
    t.cells.assign(series.size() - 1, std::vector<QString>(3));
    t.filledColumns = 3;
    for (std::size_t r = 0; r + 1 < series.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c)
            t.cells[r][c] = any ? cell(run.*series[r + 1].values, samples[c], digits) : notAvailable;
    return t;
}

} // namespace calc
