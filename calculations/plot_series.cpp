/*
 * Builds the curves the calculation tab plots from a run's results, and the choices around them.
 * seriesFor dispatches a grain run to timeSeries, species rows to speciesSeries, and other rows to
 * stationSeries, which looks the row up in stationVariables for the member to plot, its
 * normalising reference and whether it needs transport. Each series trims x to the length of y,
 * sets a label suffix and marks itself drawn. A request out of range returns an undrawn default
 * PlotSeries. The remaining helpers choose disabled rows, marker stations, graph colours and the
 * cursor read-out.
 */
#include "calculations/plot_series.h"

#include <algorithm>

#include "calculations/calculation_labels.h"
#include "core/number_text.h"
#include "engine/flow/rocket_variables.h"

namespace calc {

namespace {

// Reference of a station variable when normalised.
enum class Reference { ChamberPressure, ChamberTemperature, ChamberEntropy, First, Exit, Throat };

struct StationVariable {
    // Member pointer into RocketVariables. The row type is the position in stationVariables, and
    // that same position names the row in the label lists, so both must keep one order.
    const std::vector<double> RocketVariables::*values;
    Reference reference;
    bool needsTransport;
};

const StationVariable stationVariables[17] = {
        {&RocketVariables::p, Reference::ChamberPressure, false},
        {&RocketVariables::T, Reference::ChamberTemperature, false},
        {&RocketVariables::rho, Reference::First, false},
        {&RocketVariables::h, Reference::Exit, false},
        {&RocketVariables::s, Reference::ChamberEntropy, false},
        {&RocketVariables::molecularWeight, Reference::First, false},
        {&RocketVariables::gamma, Reference::First, false},
        {&RocketVariables::cp, Reference::First, false},
        {&RocketVariables::cv, Reference::First, false},
        {&RocketVariables::soundSpeed, Reference::First, false},
        {&RocketVariables::u, Reference::Exit, false},
        {&RocketVariables::mach, Reference::Exit, false},
        {&RocketVariables::massFlow, Reference::First, false},
        {&RocketVariables::conductivity, Reference::First, true},
        {&RocketVariables::viscosity, Reference::First, true},
        {&RocketVariables::prandtl, Reference::First, true},
        {&RocketVariables::bartzH, Reference::Throat, false},
};

// The first `count` values of v (fewer when v is shorter).
std::vector<double> head(const std::vector<double>& v, std::size_t count)
{
    // min keeps the end iterator inside v.
    return std::vector<double>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(count, v.size())));
}

double referenceValue(const RocketVariables& run, const std::vector<double>& v, Reference r)
{
    // A missing reference element gives 1, which leaves the values as they are.
    auto atOr1 = [&v](std::size_t i) { return i < v.size() ? v[i] : 1.0; };
    switch (r) {
    case Reference::ChamberPressure: return run.chamberPressure;
    case Reference::ChamberTemperature: return run.chamberT;
    case Reference::ChamberEntropy: return run.chamberS;
    case Reference::First: return atOr1(0);
    case Reference::Exit: return atOr1(run.stationCount > 0 ? run.stationCount - 1 : 0);
    case Reference::Throat: return atOr1(run.throatIndex);
    }
    return 1.0;
}

} // namespace

PlotSeries stationSeries(const RocketVariables& run, int type, bool normalised)
{
    PlotSeries out;
    if (type < 0 || type >= 17)
        return out;
    const StationVariable& var = stationVariables[type];
    if (var.needsTransport && !run.calcTransport)
        return out;
    // x is trimmed to stationCount, and then to the length of y. Example: 50 stations with 40
    // pressures give 40 points.
    const std::size_t n = std::min<std::size_t>(run.stationCount, run.x.size());
    out.x = head(run.x, n);
    out.y = head(run.*var.values, n);
    out.x.resize(out.y.size());
    if (normalised) {
        const double ref = referenceValue(run, run.*var.values, var.reference);
        for (double& y : out.y)
            y /= ref;
    }
    out.suffix = "_" + (normalised ? normalisedStationaryVariables() : stationaryVariables()).at(type);
    out.drawn = true;
    return out;
}

PlotSeries speciesSeries(const RocketVariables& run, std::size_t species)
{
    PlotSeries out;
    if (species >= run.moleFractions.size() || species >= run.speciesNames.size())
        return out;
    const std::size_t n = std::min<std::size_t>(run.stationCount, run.x.size());
    out.x = head(run.x, n);
    out.y = head(run.moleFractions[species], n);
    out.x.resize(out.y.size());
    out.suffix = "_molar fraction of '" + QString::fromStdString(run.speciesNames[species]) + "'";
    out.drawn = true;
    return out;
}

std::vector<std::pair<std::string, bool>> speciesOffer(const RocketVariables& run)
{
    std::vector<std::pair<std::string, bool>> offered;
    for (std::size_t k = 0; k < run.speciesNames.size(); ++k) {
        // The flag is true for a species whose fractions are all zero, or that has no fraction row
        // at all.
        const bool present = k < run.moleFractions.size()
                && std::any_of(run.moleFractions[k].begin(), run.moleFractions[k].end(),
                               [](double v) { return v != 0.0; });
        offered.emplace_back(run.speciesNames[k], !present);
    }
    return offered;
}

PlotSeries seriesFor(const RocketVariables& run, int type, int species, std::optional<std::size_t> chosenSpecies,
                     bool normalised)
{
    // Order matters: a grain run ignores every species choice. The row stationRow::species itself
    // plots the chosen species, and later rows map to species type - species, for example
    // species+2 to species 2.
    if (run.isGrain)
        return timeSeries(run, type, normalised);
    if (species >= 0)
        return speciesSeries(run, static_cast<std::size_t>(species));
    if (type == stationRow::species)
        return chosenSpecies ? speciesSeries(run, *chosenSpecies) : PlotSeries{};
    if (type > stationRow::species)
        return speciesSeries(run, static_cast<std::size_t>(type - stationRow::species));
    return stationSeries(run, type, normalised);
}

bool asksSpeciesChoice(const RocketVariables& run, int type, int species)
{
    return !run.isGrain && species < 0 && type == stationRow::species;
}

bool drawsTimeVariables(int selector, const RocketVariables* run)
{
    return selector == plotSelector::allTime || (run && run->isGrain);
}

std::vector<std::optional<uint32_t>> graphMarkers(const RocketVariables& run, bool showFrozen, bool showSwitches)
{
    // A station beyond x or stationCount gets no marker.
    auto shown = [&run](uint32_t station) -> std::optional<uint32_t> {
        if (station >= run.x.size() || station >= run.stationCount)
            return std::nullopt;
        return station;
    };
    std::optional<uint32_t> first;
    // A frozenIndex equal to stationCount draws no frozen marker.
    if (showFrozen && run.frozenIndex != run.stationCount && !run.isGrain)
        first = shown(run.frozenIndex);
    if (!showSwitches || run.isODE)
        return {first};
    // When shown, the convergent switch takes the first slot in place of the frozen marker, and
    // the divergent switch is the second.
    if (const std::optional<uint32_t> convergent = shown(run.convergentSwitchIndex))
        first = convergent;
    return {first, shown(run.divergentSwitchIndex)};
}

StationRows stationRowsFor(bool transport, bool wallHeat, int currentRow)
{
    StationRows rows;
    rows.current = currentRow;
    // Transport rows are checked first; the wall-heat check then sees a current row that may
    // already have been reset to 0.
    if (!transport) {
        for (int k = stationRow::firstTransport; k <= stationRow::lastTransport; ++k)
            rows.disabled.push_back(k);
        if (currentRow >= stationRow::firstTransport && currentRow <= stationRow::lastTransport)
            rows.current = 0;
    }
    if (!wallHeat) {
        rows.disabled.push_back(stationRow::wallHeat);
        if (rows.current == stationRow::wallHeat)
            rows.current = 0;
    }
    return rows;
}

PlotSeries timeSeries(const RocketVariables& run, int type, bool normalised)
{
    // The types are the burn series after the time.
    const auto& series = RocketVariables::burnSeries();
    PlotSeries out;
    // Index 0 of burnSeries is the time, so type n plots series n+1. Example: 8 series give types
    // 0 to 6.
    if (type < 0 || type + 1 >= static_cast<int>(series.size()))
        return out;
    const std::size_t n = std::min<std::size_t>(run.burnPoints, run.burnTimes.size());
    out.x = head(run.burnTimes, n);
    out.y = head(run.*series[static_cast<std::size_t>(type) + 1].values, n);
    out.x.resize(out.y.size());
    if (normalised && !out.y.empty()) {
        // The largest value, sign included (not the largest magnitude).
        const double largest = *std::max_element(out.y.begin(), out.y.end());
        for (double& y : out.y)
            y /= largest;
    }
    out.suffix = "_" + (normalised ? normalisedTimeVariables() : timeVariables()).at(type);
    out.drawn = true;
    return out;
}

std::optional<Qt::GlobalColor> graphColour(int graphCount)
{
    static const Qt::GlobalColor first[7]
            = {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::black, Qt::magenta, Qt::cyan};
    // Counts 1 to 7 get a fixed colour; any other count gets none.
    if (graphCount >= 1 && graphCount <= 7)
        return first[graphCount - 1];
    return std::nullopt;
}

QString readOut(double x, double y, bool timeGraph, int digits)
{
    // x is in seconds on time graphs and in metres along the nozzle otherwise; y carries no unit.
    return "x:" + formatNumber(x, digits) + (timeGraph ? " s" : " m") + "\ny:" + formatNumber(y, digits);
}

} // namespace calc
