/*
 * Holds the checks behind the calculation form's inputs. They snap a typed frozen-flow position
 * onto the contour's stations, convert lengths for display, validate each number field against its
 * physical range in SI, give a run name a numeric suffix when it clashes, and list the reactants
 * whose single definition temperature a uniform temperature cannot match. The text overloads read
 * the number first and then apply the same rule as the numeric overloads.
 */
#include "calculations/run_inputs.h"

#include <cmath>

#include "core/physical_limits.h"
#include "core/units.h"
#include "engine/chemistry/mixture.h"

namespace calc {

uint32_t nearestStation(const std::vector<double>& x, double v)
{
    // Example: x = {0, 1, 2, 3}, v = 1.4. At i = 1, |0.4| is not >= |1.4|, so the scan goes on. At
    // i = 2, |0.6| >= |0.4|, so it returns 1. For v = 1.5 the tie at i = 2 also returns 1.
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (std::fabs(v - x[i]) >= std::fabs(v - x[i - 1]))
            return static_cast<uint32_t>(i - 1);
    }
    // The scan reaches here only if every next station was nearer, which makes the last station
    // the nearest. An empty contour gives 0.
    return x.empty() ? 0u : static_cast<uint32_t>(x.size() - 1);
}

std::optional<FrozenPlacement> placeFrozenPoint(const std::vector<double>& x, double v)
{
    if (x.empty())
        return std::nullopt;
    FrozenPlacement out;
    out.x = v;
    // A position outside the contour is moved to the nearer end and flagged as clamped, so the
    // station search always sees a value inside the contour.
    if (v < x.front()) {
        out.x = x.front();
        out.clamped = true;
    } else if (v > x.back()) {
        out.x = x.back();
        out.clamped = true;
    }
    out.station = nearestStation(x, out.x);
    return out;
}

double lengthInUnit(double xMetres, int unitIndex)
{
    // Scales by 10^(3 - unitIndex): unit 0 (mm) multiplies by 1000 and unit 3 (m) by 1. For
    // example, 0.25 m in cm (unit 1) gives 25.
    return xMetres * std::pow(10.0, 3 - unitIndex);
}

std::optional<double> ambientPressureField(const QString& text, int unitIndex)
{
    return ambientPressureField(readNumber(text), unitIndex);
}

std::optional<double> ambientPressureField(std::optional<double> typed, int unitIndex)
{
    const std::optional<double> pascals = readPressure(typed, unitIndex);
    if (!pascals || !physical::ambientPressureInRange(*pascals))
        return std::nullopt;
    return pascals;
}

std::optional<double> wallTemperatureField(const QString& text)
{
    return wallTemperatureField(readNumber(text));
}

std::optional<double> wallTemperatureField(std::optional<double> kelvin)
{
    // Zero is accepted here but not for the uniform temperature; a missing number gives nullopt.
    if (!kelvin || *kelvin < 0.0 || *kelvin > physical::maxGivenTemperature)
        return std::nullopt;
    return kelvin;
}

std::optional<double> uniformTemperatureField(const QString& text)
{
    return uniformTemperatureField(readNumber(text));
}

std::optional<double> uniformTemperatureField(std::optional<double> kelvin)
{
    // Written as !(x > 0) so that NaN is rejected along with 0 and negative values.
    if (!kelvin || !(*kelvin > 0.0) || *kelvin > physical::maxGivenTemperature)
        return std::nullopt;
    return kelvin;
}

std::optional<double> chamberAreaField(const QString& text, int unitIndex)
{
    return chamberAreaField(readNumber(text), unitIndex);
}

std::optional<double> chamberAreaField(std::optional<double> typed, int unitIndex)
{
    if (!typed || !(*typed > 0.0))
        return std::nullopt;
    const double area = convertToSI(unitKind::Area, *typed, storedUnitIndex(unitIndex));
    // Checked again after conversion, because a tiny or huge typed value can underflow to 0 or
    // overflow to infinity in SI.
    if (!(area > 0.0) || !std::isfinite(area))
        return std::nullopt;
    return area;
}

std::string uniqueRunName(const std::string& typed, const std::vector<std::string>& finishedNames)
{
    std::string name = typed;
    unsigned j = 1;
    // Example: "A" against {A, A_1}. The first match gives "A_1" and restarts the scan, since the
    // new name may clash with an entry already passed. "A_1" then matches, the "_1" is cut off (1
    // + one digit) and "_2" is added, giving "A_2". The final pass finds no match.
    for (std::size_t k = 0; k < finishedNames.size();) {
        if (finishedNames[k] != name) {
            ++k;
            continue;
        }
        // Removes the previous suffix, "_" plus the digits of j - 1, so suffixes replace each
        // other instead of stacking.
        if (j > 1)
            name.resize(name.size() - 1 - std::to_string(j - 1).size());
        name += "_" + std::to_string(j);
        ++j;
        k = 0;
    }
    return name;
}

std::vector<SingleDefinedReactant> singleDefinedReactants(const Mixture& mixture, double homT)
{
    std::vector<SingleDefinedReactant> out;
    for (const auto& r : mixture.reactants) {
        // Null entries and reactants whose reference temperature is -1 are skipped. The comparison
        // with homT is exact.
        if (r && r->referenceTemperature != -1.0 && r->referenceTemperature != homT)
            out.push_back({r->name, r->referenceTemperature});
    }
    return out;
}

QString singleDefinedWarning(const SingleDefinedReactant& reactant, int digits)
{
    return "Rectant '" + QString::fromStdString(reactant.name) + "' is only defined at "
            + formatNumber(reactant.temperature, digits) + " K";
}

} // namespace calc
