/*
 * Supplies the grids, the equilibrium sweeps and the display helpers for characteristic velocity
 * (c*) curves over chamber pressure or over the mass ratio of a mixture's first two reactants. A
 * sweep carries one temperature from point to point as the seed of the next equilibrium. It stops
 * at the first point that fails to converge, marking the curve not converged but keeping the
 * points already found. bestIndex picks the highest c*, and the naming, colour and readout helpers
 * label the graphs.
 */
#include "propellant/cstar_tools.h"

#include <cmath>

#include "core/number_text.h"
#include "engine/chemistry/mixture.h"

std::vector<double> cStarPressureGrid(uint32_t points, double minimum, double maximum)
{
    std::vector<double> p;
    // Fewer than two points give an empty grid, which also keeps points - 1 from being zero. Both
    // ends are included: 3 points from 1e6 to 3e6 give 1e6, 2e6 and 3e6.
    if (points < 2)
        return p;
    for (uint32_t i = 0; i < points; ++i)
        p.push_back(minimum + (maximum - minimum) * i / (points - 1));
    return p;
}

std::vector<double> mixtureRatioGrid(uint32_t count, double minimum, double maximum)
{
    std::vector<double> r;
    // The step divides by count + 1, so 3 ratios from 1 to 5 give 1, 2 and 3. A count of 0 gives
    // an empty grid.
    for (uint32_t i = 0; i < count; ++i)
        r.push_back(minimum + (maximum - minimum) * i / (static_cast<double>(count) + 1.0));
    return r;
}

RatioAmounts amountsForRatio(double ratio, double firstMolarMass, double secondMolarMass)
{
    // The first amount equals r / (M1 (r + 1)): each reactant's mass fraction over its molar mass.
    // For r = 1, M1 = 2 and M2 = 32 this gives 0.25 and 0.015625. With r = 0, 1/ratio is infinite
    // and the first amount comes out 0.
    return {1.0 / (firstMolarMass * (1.0 / ratio + 1.0)), 1.0 / ((ratio + 1.0) * secondMolarMass)};
}

namespace {

// One chamber point: the equilibrium from T (left at the converged temperature), then c*.
bool chamberPoint(Mixture& m, double& T, double pressure, CStarCurve& curve, double key)
{
    // T is passed by reference, so the converged temperature seeds the next point. A failed point
    // appends nothing.
    if (!m.solveEquilibrium(T, pressure, true)) {
        curve.converged = false;
        return false;
    }
    curve.keys.push_back(key);
    curve.values.push_back(m.characteristicVelocity());
    m.enableIons();
    return true;
}

} // namespace

CStarCurve cStarOverPressures(Mixture& m, const std::vector<double>& pressures, double seedTemperature)
{
    CStarCurve curve;
    double T = seedTemperature;
    for (double p : pressures)
        if (!chamberPoint(m, T, p, curve, p))
            break;
    return curve;
}

CStarCurve cStarOverRatios(Mixture& m, const std::vector<double>& ratios, double pressure, double seedTemperature)
{
    CStarCurve curve;
    // Both the count and the held list must cover two reactants before the first two are indexed.
    // Otherwise the curve is returned empty and not converged, without any solve.
    if (m.nReactants < 2 || m.reactants.size() < 2) {
        curve.converged = false;
        return curve;
    }
    double T = seedTemperature;
    for (double r : ratios) {
        const RatioAmounts n = amountsForRatio(r, m.reactants[0]->molarMass, m.reactants[1]->molarMass);
        // The sweep overwrites the first two reactants' amounts, and the mixture keeps those of
        // the last ratio tried.
        m.reactants[0]->moles = n.first;
        m.reactants[1]->moles = n.second;
        // The reactants' enthalpy and element totals of the new composition, at 298.15 K.
        m.updateReactantTotals(298.15);
        // The totals are recomputed before each solve, so the equilibrium sees the new ratio and
        // not the previous one.
        if (!chamberPoint(m, T, pressure, curve, r))
            break;
    }
    return curve;
}

std::size_t bestIndex(const std::vector<double>& values)
{
    // The first maximum wins a tie: {3, 5, 5} gives 1. An empty list also gives 0, which is not an
    // index.
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] > values[best])
            best = i;
    return best;
}

QString ratioRangeEndDetails(double first, double last, double best, double pressure, int digits)
{
    auto number = [digits](double v) { return formatNumber(v, digits); };
    // The pressure is taken in Pa and shown in MPa.
    return QStringLiteral("First to second reactant mass ratios from ") + number(first) + QStringLiteral(" to ")
            + number(last) + QStringLiteral(" were searched at ") + number(pressure / 1e6)
            + QStringLiteral(" MPa; c* is highest at ") + number(best)
            + QStringLiteral(". The range is set by the preferences COMP_OPT_MIN and COMP_OPT_MAX (\"First to second "
                             "reactant minimum ratio\" and \"maximum ratio\" on the \"Propellant Tab\" page of the "
                             "Preferences). Listing the two reactants the other way round searches the inverse "
                             "ratios.");
}

QString uniqueGraphName(const QString& base, const QStringList& names)
{
    QString candidate = base;
    int counter = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] == candidate) {
            candidate = base + QStringLiteral("_") + QString::number(++counter);
            // The walk restarts after each rename because the new candidate may match an earlier
            // name. With base "c" and names {"c", "c_1"}, the result is "c_2".
            i = -1; // walk again from the first graph
        }
    }
    return candidate;
}

std::optional<Qt::GlobalColor> graphColour(int graphCount)
{
    // Colours go to the first to seventh graphs. A count of 0 or above 7 gets no colour.
    switch (graphCount) {
    case 1: return Qt::red;
    case 2: return Qt::blue;
    case 3: return Qt::green;
    case 4: return Qt::yellow;
    case 5: return Qt::black;
    case 6: return Qt::magenta;
    case 7: return Qt::cyan;
    }
    return std::nullopt;
}

QString readoutText(bool ratioCurve, double key, double value, int digits)
{
    const QString cStar = QStringLiteral("\nC*: ") + formatNumber(value, digits) + QStringLiteral(" m/s");
    if (ratioCurve)
        return QStringLiteral("Ratio: ") + formatNumber(key, digits) + cStar;
    // Pressure keys are in Pa and are shown in MPa. Ratio keys are shown as they are.
    return QStringLiteral("Chamber pressure: ") + formatNumber(key / 1e6, digits) + QStringLiteral(" MPa") + cStar;
}
