/*
 * Converts a stored solid propellant's Vieille law into SI, checks it against the rules a grain
 * run needs, and loads it from Propellants.json. burnLawInSI converts the law. faultsOf judges the
 * stored numbers together with their SI form. Both burnLawFaults and loadVielleParameters run that
 * pair once per call. The loader turns a fault into a refusal, and it writes its outputs only once
 * no fault remains.
 */
#include "propellant/vielle_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/data_file.h"
#include "core/units.h"
#include "propellant/propellant_entry.h"
#include "propellant/propellant_file.h"
#include "propellant/provider_messages.h"

QString emptyVielleParametersMessage()
{
    return QStringLiteral("Empty Vielle parameters for propellant, grain combustion cannot be calculated");
}

namespace {

// A law with numbers no grain run can use.
const QString invalidParameters()
{
    return QStringLiteral("Invalid Vielle parameters for propellant, grain combustion cannot be calculated");
}

} // namespace

BurnLawSI burnLawInSI(const SolidPropellantData& law)
{
    const int16_t pressureUnit = storedUnitIndex(law.pressureUnit);
    BurnLawSI out;
    for (std::size_t k = 0; k < law.intervals.size(); ++k) {
        const VielleInterval& i = law.intervals[k];
        const double lower = convertToSI(unitKind::Pressure, i.lower, pressureUnit);
        // A missing upper limit on any interval but the last gives a zero-width interval, with its
        // upper limit equal to its lower one.
        double upper = lower;
        if (i.upper)
            upper = convertToSI(unitKind::Pressure, *i.upper, pressureUnit);
        else if (k + 1 == law.intervals.size())
            upper = std::numeric_limits<double>::infinity();
        // For example, take a = 5 mm/s with p in MPa and n = 0.5. The 5 becomes 0.005 m/s, then is
        // multiplied by (1/1e6)^0.5 = 0.001, giving 5e-6 for p in Pa.
        double coefficient = i.a;
        if (law.burnRateUnit == static_cast<int>(BurnRateUnit::MillimetrePerSecond))
            coefficient *= 0.001;
        // With f = 1 Pa in the law's pressure unit, a stored for pressures in that unit is
        // a f^n for pressures in Pa: a_u (f p)^n = (a_u f^n) p^n. An undefined unit
        // converts 1 to 1 (and raises the unit code), leaving a unscaled.
        coefficient *= std::pow(1.0 / convertToSI(unitKind::Pressure, 1.0, pressureUnit), i.n);
        out.limits.emplace_back(lower, upper);
        out.a.push_back(coefficient);
        out.n.push_back(i.n);
    }
    // The density converts with its own stored unit, independently of the pressure unit.
    out.density = convertToSI(unitKind::Density, law.density, storedUnitIndex(law.densityUnit));
    return out;
}

namespace {

// The faults of `law`, whose values in SI are `si` (burnLawInSI).
std::vector<BurnLawFault> faultsOf(const SolidPropellantData& law, const BurnLawSI& si)
{
    std::vector<BurnLawFault> faults;
    // The empty flag picks which of the two refusal messages the fault carries. Only the
    // missing-intervals fault is empty.
    auto fault = [&faults](BurnLawField field, std::size_t interval, bool empty, const char* rule) {
        const QString message = empty ? emptyVielleParametersMessage() : invalidParameters();
        faults.push_back({field, interval, empty, Refusal{message, QString::fromUtf8(rule)}});
    };
    auto positiveFinite = [](double v) { return std::isfinite(v) && v > 0.0; };

    if (law.intervals.empty())
        fault(BurnLawField::Intervals, 0, true, "The burn law needs at least one pressure interval.");
    // The stored value is checked before its SI form, so a negative or NaN density gets the
    // plainer rule.
    if (!(law.density > 0.0))
        fault(BurnLawField::Density, 0, false, "The density must be above 0.");
    else if (!positiveFinite(si.density))
        fault(BurnLawField::Density, 0, false, "The density must be above 0 and finite once converted to kg/m^3.");

    for (std::size_t k = 0; k < law.intervals.size(); ++k) {
        const VielleInterval& i = law.intervals[k];
        // Each limit pair is indexed like its interval, because burnLawInSI pushes exactly one
        // pair per interval.
        const auto [lower, upper] = si.limits[k];
        if (!std::isfinite(lower) || lower < 0.0)
            fault(BurnLawField::Lower, k, false, "Pressure limits must be 0 or more and finite once converted to Pa.");
        else if (k > 0 && !(lower >= si.limits[k - 1].first))
            fault(BurnLawField::Lower, k, false,
                  "The pressure intervals must be in ascending order: a lower limit may not be below the lower limit "
                  "of the interval before it.");
        // Only the open top of the last interval (no upper limit stored) reaches infinity.
        if (i.upper && !std::isfinite(upper))
            fault(BurnLawField::Upper, k, false, "Pressure limits must be 0 or more and finite once converted to Pa.");
        else if (!(upper >= lower))
            fault(BurnLawField::Upper, k, false, "An upper pressure limit may not be below its lower limit.");
        // As with the density, the stored a is judged first and its converted value second.
        if (!(i.a > 0.0))
            fault(BurnLawField::Coefficient, k, false, "The coefficient a must be above 0.");
        else if (!positiveFinite(si.a[k]))
            fault(BurnLawField::Coefficient, k, false,
                  "The coefficient a must be finite once converted to m/s for pressures in Pa.");
        // n = 0 (a plateau: the same rate at every pressure) balances like any n below 1.
        if (!(i.n < 1.0))
            // rho a p^n Ab against p At/c*: with n >= 1 a pressure above the balance rises
            // further and one below it falls, so no steady burn exists.
            fault(BurnLawField::Exponent, k, false,
                  "The exponent n must be below 1: with n of 1 or more the gas production grows at least as fast "
                  "with the chamber pressure as the nozzle flow, so the chamber pressure of a grain has no stable "
                  "balance.");
    }
    // Faults are in field order, and several can come from one interval.
    return faults;
}

} // namespace

std::vector<BurnLawFault> burnLawFaults(const SolidPropellantData& law)
{
    return faultsOf(law, burnLawInSI(law));
}

bool loadVielleParameters(const std::string& name, double& density, std::vector<std::pair<double, double>>& limits,
                          std::vector<double>& a, std::vector<double>& n, ViewMessages* refusals)
{
    // Every refusal appends its box and returns false. `refusals` is dereferenced unchecked.
    auto refuse = [refusals](const QString& text, const QString& informativeText = {}) {
        refusals->push_back(providerViewMessage(text, informativeText));
        return false;
    };
    const HeldDataFile doc = holdPropellantFile();
    switch (doc.status) {
    case JsonReadStatus::Ok: break;
    // A missing file refuses silently; F06 covers it.
    case JsonReadStatus::Missing: return false;
    case JsonReadStatus::CannotOpen: return refuse(cannotOpenFileMessage(QStringLiteral("Propellants")));
    case JsonReadStatus::Unparsable: {
        // If damagedFileRefusal yields nothing, an empty Refusal is appended.
        const Refusal r = damagedFileRefusal(loadFailedFor(code::Propellants, name), code::Propellants, doc)
                                  .value_or(Refusal{});
        return refuse(r.message, r.rule);
    }
    }

    std::optional<SolidPropellantData> solid;
    auto it = doc.document().find(name);
    if (it == doc.document().end()) {
        const Refusal r = missingItemRefusal(code::Propellants, name, doc.path);
        return refuse(r.message, r.rule);
    }
    // An entry that fails to parse, or parses without solid data, counts as an empty law.
    if (!solidDataFromJson(*it, solid) || !solid)
        return refuse(emptyVielleParametersMessage());
    BurnLawSI si = burnLawInSI(*solid);
    const std::vector<BurnLawFault> faults = faultsOf(*solid, si);
    // An empty law outranks every other fault. A law with no interval and a bad density reports
    // only "Empty".
    if (std::any_of(faults.begin(), faults.end(), [](const BurnLawFault& f) { return f.empty; }))
        return refuse(emptyVielleParametersMessage());
    // Only the first fault is reported. Density faults carry no prefix. An interval fault is
    // numbered from 1, so a bad a in interval 0 reads "Interval 1: The coefficient a must be above
    // 0."
    if (!faults.empty()) {
        const BurnLawFault& first = faults.front();
        const QString where = first.field == BurnLawField::Density
                ? QString()
                : QStringLiteral("Interval %1: ").arg(first.interval + 1);
        return refuse(first.refusal.message, where + first.refusal.rule);
    }

    // The outputs are written only here, after every check has passed. The SI vectors are moved
    // into them.
    density = si.density;
    limits = std::move(si.limits);
    a = std::move(si.a);
    n = std::move(si.n);
    return true;
}
