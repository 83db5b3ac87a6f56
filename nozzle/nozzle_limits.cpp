/*
 * Checks whether a run can use a nozzle's stations and words the nozzle rules for the user.
 * stationsInSI converts stations typed in the form's unit to SI. stationsRefusal then passes them
 * to stationsFault, which tests the rules in a fixed order and returns the first one broken;
 * stationsRefusal wraps that rule in a Refusal. sideFits, diameterRule and sideRule serve the
 * tab's own checks of its fields, in the form's unit.
 */
#include "nozzle/nozzle_limits.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/units.h"
#include "nozzle/contour.h"

namespace nozzle {

namespace {

// The station rules are worded in metres, in which a run judges the stations.
QString number(double value)
{
    return formatNumber(value, numberDigits::limits);
}

// The first rule of stationsRefusal that `s` breaks, as the user reads it; empty when
// none.
QString stationsFault(const StationsSI& s)
{
    // This check comes first, so that the later loops can index A with the indices of x.
    if (s.x.size() < 2 || s.A.size() != s.x.size())
        return QStringLiteral("A contour needs at least two stations, each with its area");
    if (!physical::lengthInRange(s.throatDiameter))
        return QStringLiteral("The throat diameter must lie between %1 m and %2 m")
                .arg(number(physical::minLength), number(physical::maxLength));
    // The negated test also refuses NaN, since every comparison with NaN is false.
    if (!(s.throatCurvatureRadius >= 0.0 && std::isfinite(s.throatCurvatureRadius)))
        return QStringLiteral("The throat curvature radius must be finite and not negative");
    for (std::size_t i = 0; i < s.x.size(); ++i) {
        // Written as !(<=), so a NaN or infinite x fails here too.
        if (!(std::fabs(s.x[i]) <= physical::maxLength))
            return QStringLiteral("Every station must lie within %1 m of the throat").arg(number(physical::maxLength));
        // Stations must rise strictly in x: x = -1, 0, 0 fails at the third station.
        if (i > 0 && !(s.x[i] > s.x[i - 1]))
            return QStringLiteral("Each station must lie nearer the exit than the one before: a fillet radius so "
                                  "small that two stations of its arc fall at one x leaves no length between them "
                                  "(give the fillet radius 0 for no fillet, or a larger one)");
        // The equivalent diameter is sqrt(4A / pi): A = pi * 0.25 gives 1. A negative area gives
        // NaN, which fails the range.
        if (!physical::lengthInRange(std::sqrt(4.0 * s.A[i] / geometry::pi)))
            return QStringLiteral("The diameter of every station must lie between %1 m and %2 m")
                    .arg(number(physical::minLength), number(physical::maxLength));
    }
    // The throat is found only after every x has passed, so the x values here are finite and
    // rising.
    const std::size_t throat = throatStation(s.x);
    for (std::size_t i = 0; i < s.A.size(); ++i) {
        // Equal is refused too: with areas 3, 1, 1 and the throat at station 1, station 2 is not
        // wider and fails.
        if (i != throat && !(s.A[i] > s.A[throat]))
            return QStringLiteral("The throat (the station at x = 0) must be narrower than every other station: a "
                                  "fillet radius so small that the stations of its arc fall on the throat leaves "
                                  "them as narrow as the throat (give the fillet radius 0 for no fillet, or a "
                                  "larger one)");
    }
    return {};
}

} // namespace

bool sideFits(const FormLengths& lengths, double value)
{
    // A NaN value fails the first comparison, so false is returned.
    return value > 0.0 && lengths.metres(value) <= physical::maxLength; // false for NaN
}

QString diameterRule(const FormLengths& lengths)
{
    return QStringLiteral("Diameters must lie between %1 and %2")
            .arg(lengths.shown(physical::minLength, numberDigits::limits),
                 lengths.shown(physical::maxLength, numberDigits::limits));
}

QString sideRule(const FormLengths& lengths)
{
    return QStringLiteral("The convergent and divergent sides must be at most %1 long")
            .arg(lengths.shown(physical::maxLength, numberDigits::limits));
}

StationsSI stationsInSI(const std::vector<double>& x, const std::vector<double>& A, double throatDiameter,
                        double throatCurvatureRadius, int unitIndex)
{
    // The form's comb_units index is mapped to the unit index the conversion uses.
    const int16_t u = storedUnitIndex(unitIndex);
    StationsSI s;
    s.x.resize(x.size());
    s.A.resize(A.size());
    std::transform(x.begin(), x.end(), s.x.begin(), [u](double v) { return convertToSI(unitKind::Length, v, u); });
    std::transform(A.begin(), A.end(), s.A.begin(), [u](double v) { return convertToSI(unitKind::Area, v, u); });
    s.throatDiameter = convertToSI(unitKind::Length, throatDiameter, u);
    s.throatCurvatureRadius = convertToSI(unitKind::Length, throatCurvatureRadius, u);
    return s;
}

uint32_t throatStation(const std::vector<double>& x)
{
    std::size_t throat = 0;
    // The strict < keeps the first of two equally near stations: x = -0.5, 0.5 gives 0. With no
    // stations or one, the result is 0.
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (std::fabs(x[i]) < std::fabs(x[throat]))
            throat = i;
    }
    return static_cast<uint32_t>(throat);
}

std::optional<Refusal> stationsRefusal(const StationsSI& stations)
{
    QString rule = stationsFault(stations);
    // An empty rule means stationsFault found no rule broken.
    if (rule.isEmpty())
        return std::nullopt;
    return Refusal{QStringLiteral("Incoherent values: the contour's stations cannot be computed"), std::move(rule)};
}

} // namespace nozzle
