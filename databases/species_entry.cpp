/*
 * Converts a species or reactant entry between SpeciesEntry and its JSON object, and checks what
 * the entry holds. toJson writes the keys that speciesEntryFromJson reads back. The reader checks
 * only the shape of each value, through Reader, and stops at the first failure with its reason.
 * validateEntry then applies the content rules in a fixed order and returns the first one broken
 * as a message, or an empty string when all hold. The unit helpers give NaN for a unit index
 * outside their enum range, so every later finite check refuses such a unit.
 */
#include "databases/species_entry.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#include "core/units.h"

using nlohmann::json;

namespace {

// Copies the values in order; an empty vector gives an empty JSON array, not null.
json numbers(const std::vector<double>& values)
{
    json out = json::array();
    for (double v : values)
        out.push_back(v);
    return out;
}

// Each interval becomes an object with "Coef" (exactly four numbers) and "T_int" ([tmin, tmax]),
// the keys and sizes that Reader::transport demands when reading back.
json transportToJson(const std::vector<TransportInterval>& intervals)
{
    json out = json::array();
    for (const TransportInterval& t : intervals)
        out.push_back({{"Coef", {t.coef[0], t.coef[1], t.coef[2], t.coef[3]}}, {"T_int", {t.tmin, t.tmax}}});
    return out;
}

// Small checked readers: each returns false with a reason instead of throwing.
struct Reader {
    // May be null; fail then only returns false and the reason is lost.
    std::string* error;
    bool fail(const std::string& why)
    {
        if (error)
            *error = why;
        return false;
    }
    // Accepts any JSON number, whole or not; a numeric string such as "1" fails.
    bool number(const json& v, double& out, const std::string& what)
    {
        if (!v.is_number())
            return fail(what + " is not a number");
        out = v.get<double>();
        return true;
    }
    // Only a finite whole number up to 1e6 in magnitude passes, so the cast to int cannot
    // overflow: 2.0 gives 2, while 2.5 and 1e7 both fail.
    bool integer(const json& v, int& out, const std::string& what)
    {
        if (!v.is_number())
            return fail(what + " is not a number");
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e6)
            return fail(what + " is not an integer");
        out = static_cast<int>(d);
        return true;
    }
    // The output is cleared first; on failure it keeps the elements read before the bad one. An
    // empty array passes.
    bool numberArray(const json& v, std::vector<double>& out, const std::string& what)
    {
        if (!v.is_array())
            return fail(what + " is not an array");
        out.clear();
        for (const json& x : v) {
            double d = 0;
            if (!number(x, d, what + " element"))
                return false;
            out.push_back(d);
        }
        return true;
    }
    // Exactly two elements: [1, 2, 3] and [1] both fail, as does a pair with a non-number.
    bool pair(const json& v, double& first, double& second, const std::string& what)
    {
        if (!v.is_array() || v.size() != 2)
            return fail(what + " is not a pair of numbers");
        return number(v[0], first, what) && number(v[1], second, what);
    }
    // Keys beyond "Coef" and "T_int" in an item are ignored; the first bad item ends the read with
    // out partly filled.
    bool transport(const json& v, std::vector<TransportInterval>& out, const std::string& what)
    {
        if (!v.is_array())
            return fail(what + " is not an array");
        out.clear();
        for (const json& item : v) {
            if (!item.is_object() || !item.contains("Coef") || !item.contains("T_int"))
                return fail(what + " interval lacks \"Coef\" or \"T_int\"");
            TransportInterval t;
            if (!pair(item["T_int"], t.tmin, t.tmax, what + " \"T_int\""))
                return false;
            const json& c = item["Coef"];
            if (!c.is_array() || c.size() != 4)
                return fail(what + " \"Coef\" does not hold four numbers");
            for (std::size_t k = 0; k < 4; ++k)
                if (!number(c[k], t.coef[k], what + " \"Coef\""))
                    return false;
            out.push_back(t);
        }
        return true;
    }
};

} // namespace

// Optional parts are written only when present: "Intervals" only when there is at least one,
// "Viscosity" and "Conductivity" only when non-empty, and the third "Enthalpy" element only when a
// formation temperature is set.
json toJson(const SpeciesEntry& e)
{
    json out = json::object();
    json composition = json::array();
    for (const CompositionPair& p : e.composition)
        composition.push_back({p.count, p.symbol});
    out["Composition"] = std::move(composition);
    out["Phase"] = e.phase;
    // A value h with unit index u gives [h, u]; with a formation temperature T it becomes [h, u,
    // T], the three-element form the reader accepts.
    json enthalpy = {e.enthalpy, e.enthalpyUnit};
    if (e.enthalpyTemperature)
        enthalpy.push_back(*e.enthalpyTemperature);
    out["Enthalpy"] = std::move(enthalpy);
    out["MolecWeight"] = {e.molecWeight, e.molecWeightUnit};
    if (!e.intervals.empty()) {
        json intervals = json::array();
        for (const CpInterval& i : e.intervals)
            intervals.push_back(
                    {{"T_int", {i.tmin, i.tmax}}, {"a", numbers(i.a)}, {"b", {i.b1, i.b2}}, {"exp", numbers(i.exp)}});
        out["Intervals"] = std::move(intervals);
    }
    if (!e.viscosity.empty())
        out["Viscosity"] = transportToJson(e.viscosity);
    if (!e.conductivity.empty())
        out["Conductivity"] = transportToJson(e.conductivity);
    out["isActive"] = e.isActive;
    return out;
}

// Checks the shape of the JSON only: a value that reads cleanly but breaks a content rule, such as
// a negative molar mass, still comes back as an entry, and validateEntry is what refuses it.
std::optional<SpeciesEntry> speciesEntryFromJson(const json& value, SubstanceKind kind, std::string* error)
{
    Reader r{error};
    if (!value.is_object()) {
        r.fail("the entry is not an object");
        return std::nullopt;
    }
    // The presence checks come before any type check, so an entry lacking a key reports that key
    // even when other values have the wrong type.
    for (const char* key : {"Composition", "Phase", "Enthalpy", "MolecWeight", "isActive"})
        if (!value.contains(key)) {
            r.fail(std::string("\"") + key + "\" is missing");
            return std::nullopt;
        }
    // A reactant may omit "Intervals"; a species may not.
    if (kind == SubstanceKind::Species && !value.contains("Intervals")) {
        r.fail("\"Intervals\" is missing");
        return std::nullopt;
    }

    SpeciesEntry e;
    const json& comp = value["Composition"];
    if (!comp.is_array()) {
        r.fail("\"Composition\" is not an array");
        return std::nullopt;
    }
    for (const json& p : comp) {
        // Each element must be [count, symbol] with the symbol a string; the count is checked to
        // be a number just below.
        if (!p.is_array() || p.size() != 2 || !p[1].is_string()) {
            r.fail("\"Composition\" holds a pair that is not [count, symbol]");
            return std::nullopt;
        }
        CompositionPair pair;
        if (!r.number(p[0], pair.count, "a composition count"))
            return std::nullopt;
        pair.symbol = p[1].get<std::string>();
        e.composition.push_back(pair);
    }
    if (!r.integer(value["Phase"], e.phase, "\"Phase\""))
        return std::nullopt;

    const json& enth = value["Enthalpy"];
    // Two elements mean no formation temperature; a third is read as that temperature.
    if (!enth.is_array() || (enth.size() != 2 && enth.size() != 3)) {
        r.fail("\"Enthalpy\" is not [value, unit] or [value, unit, temperature]");
        return std::nullopt;
    }
    if (!r.number(enth[0], e.enthalpy, "\"Enthalpy\" value")
        || !r.integer(enth[1], e.enthalpyUnit, "\"Enthalpy\" unit"))
        return std::nullopt;
    if (enth.size() == 3) {
        double t = 0;
        if (!r.number(enth[2], t, "\"Enthalpy\" temperature"))
            return std::nullopt;
        e.enthalpyTemperature = t;
    }

    const json& mw = value["MolecWeight"];
    if (!mw.is_array() || mw.size() != 2) {
        r.fail("\"MolecWeight\" is not [value, unit]");
        return std::nullopt;
    }
    if (!r.number(mw[0], e.molecWeight, "\"MolecWeight\" value")
        || !r.integer(mw[1], e.molecWeightUnit, "\"MolecWeight\" unit"))
        return std::nullopt;

    // Read whenever present, for reactants as well as species.
    if (value.contains("Intervals")) {
        const json& ints = value["Intervals"];
        if (!ints.is_array()) {
            r.fail("\"Intervals\" is not an array");
            return std::nullopt;
        }
        for (const json& item : ints) {
            if (!item.is_object() || !item.contains("T_int") || !item.contains("a") || !item.contains("b")
                || !item.contains("exp")) {
                r.fail("an interval lacks \"T_int\", \"a\", \"b\" or \"exp\"");
                return std::nullopt;
            }
            CpInterval i;
            if (!r.pair(item["T_int"], i.tmin, i.tmax, "\"T_int\"") || !r.pair(item["b"], i.b1, i.b2, "\"b\"")
                || !r.numberArray(item["a"], i.a, "\"a\"") || !r.numberArray(item["exp"], i.exp, "\"exp\""))
                return std::nullopt;
            e.intervals.push_back(std::move(i));
        }
    }
    if (value.contains("Viscosity") && !r.transport(value["Viscosity"], e.viscosity, "\"Viscosity\""))
        return std::nullopt;
    if (value.contains("Conductivity") && !r.transport(value["Conductivity"], e.conductivity, "\"Conductivity\""))
        return std::nullopt;

    // Checked last, so an earlier type error in the entry is reported instead.
    if (!value["isActive"].is_boolean()) {
        r.fail("\"isActive\" is not a boolean");
        return std::nullopt;
    }
    e.isActive = value["isActive"].get<bool>();
    return e;
}

namespace {

bool isFinite(double v)
{
    return std::isfinite(v);
}

// A stored value as the messages show it: the shortest text that reads back the same.
std::string shownValue(double v)
{
    char buffer[32];
    // With no format argument to_chars writes the shortest text that reads back to the same
    // double, e.g. 0.1 gives "0.1"; if the buffer were too small the result is an empty string.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// A weight summed from the element table, to six significant digits (2.016, 124.056).
std::string shownWeight(double v)
{
    std::ostringstream out;
    // Precision 6 in the default format means six significant digits: 124.0562 shows as "124.056",
    // and a value of a million or more switches to exponent form.
    out << std::setprecision(6) << v;
    return out.str();
}

} // namespace

bool validCompositionCount(const std::string& symbol, double count)
{
    // The electron E may have a zero or negative count; every other symbol needs a count above 0.
    // NaN and infinities fail for every symbol.
    return isFinite(count) && (symbol == "E" || count > 0);
}

double enthalpyInSI(double value, int unit)
{
    // The unit is treated as an index between the first and last enthalpy units of the enum;
    // anything outside gives NaN, which validEnthalpy and the other finite checks refuse.
    if (unit < static_cast<int>(EnthalpyUnit::JPerKmol) || unit > static_cast<int>(EnthalpyUnit::CalPerMol))
        return std::numeric_limits<double>::quiet_NaN();
    return convertToSI(unitKind::MolarEnthalpy, value, storedUnitIndex(unit));
}

double molarMassInSI(double value, int unit)
{
    if (unit < static_cast<int>(MolecWeightUnit::GPerMol) || unit > static_cast<int>(MolecWeightUnit::KgPerMol))
        return std::numeric_limits<double>::quiet_NaN();
    return convertToSI(unitKind::MolarMass, value, storedUnitIndex(unit));
}

bool validEnthalpy(double value, int unit)
{
    return isFinite(enthalpyInSI(value, unit));
}

bool validMolarMass(double value, int unit)
{
    // Zero or a negative mass fails, as does any unit outside the molar mass range.
    const double kgPerKmol = molarMassInSI(value, unit);
    return isFinite(kgPerKmol) && kgPerKmol > 0;
}

// A plain sum of count times element weight; an empty composition weighs 0, and negative electron
// counts lower the sum.
double formulaWeight(const std::vector<CompositionPair>& composition)
{
    double weight = 0.0; // g/mol
    for (const CompositionPair& p : composition)
        weight += p.count * elementWeight(p.symbol);
    return weight;
}

bool compositionFitsMolarMass(const std::vector<CompositionPair>& composition, double molarMass, int unit)
{
    if (!validMolarMass(molarMass, unit))
        return false;
    // A composition that weighs 0 or less, such as electrons alone, never fits.
    const double formula = formulaWeight(composition);
    // kg/kmol and g/mol are the same number.
    return isFinite(formula) && formula > 0
            && std::fabs(molarMassInSI(molarMass, unit) - formula) <= molarMassTolerance * formula;
}

bool enthalpyFitsMolarMass(double enthalpy, int enthalpyUnit, double molarMass, int molarMassUnit)
{
    // J/kmol divided by kg/kmol gives J/kg, so the bound is on the heat of formation per kilogram
    // of the substance.
    constexpr double maxSpecificEnthalpy = 1e12; // J/kg
    if (!validEnthalpy(enthalpy, enthalpyUnit) || !validMolarMass(molarMass, molarMassUnit))
        return false;
    return std::fabs(enthalpyInSI(enthalpy, enthalpyUnit) / molarMassInSI(molarMass, molarMassUnit))
            <= maxSpecificEnthalpy;
}

bool validFormationTemperature(double kelvin)
{
    return isFinite(kelvin) && kelvin > 0;
}

bool validCpTmin(double tmin, std::optional<double> previousTmax)
{
    // previousTmax is empty for the first interval; a Tmin equal to the previous Tmax passes, so
    // intervals may meet end to end.
    return isFinite(tmin) && tmin >= 0 && (!previousTmax || tmin >= *previousTmax);
}

bool validCpTmax(double tmin, double tmax)
{
    // Strict: an interval from 300 to 300 K fails.
    return isFinite(tmax) && tmax > tmin;
}

bool validTransportTemperature(double kelvin)
{
    return isFinite(kelvin) && kelvin >= 0;
}

// The rules run in a fixed order (composition, phase, enthalpy, molar mass, the two cross-checks,
// Cp intervals, transport lists) and only the first broken one is returned. With
// EntryUse::Loading, a value whose unit index is unknown is checked only for being finite (and,
// for the molar mass, above 0), and the cross-checks that need its unit are skipped.
std::string validateEntry(const SpeciesEntry& e, SubstanceKind kind, EntryUse use)
{
    auto tooMany = [](std::size_t n) { return n > maxEntryItems; };
    const bool loading = use == EntryUse::Loading;
    // A loader converts a value whose unit index the list lacks with the unit conversion,
    // which raises U and keeps the value as stored.
    const bool enthalpyUnitKnown = isFinite(enthalpyInSI(0.0, e.enthalpyUnit));
    // The probe values only test the unit index: any known unit turns 0 and 1 into finite numbers,
    // an unknown one into NaN.
    const bool molarMassUnitKnown = isFinite(molarMassInSI(1.0, e.molecWeightUnit));

    if (e.composition.empty())
        return "The composition holds no atoms";
    if (tooMany(e.composition.size()))
        return "The composition holds more than 255 atoms";
    for (const CompositionPair& p : e.composition) {
        if (!isElementSymbol(p.symbol))
            return "Invalid atom: " + p.symbol;
        if (!validCompositionCount(p.symbol, p.count))
            return "Invalid count of atom " + p.symbol + ": " + shownValue(p.count)
                    + " (a count must be finite, and above 0 for every atom but the electron E)";
    }
    // Only phases 0, 1 and 2 pass.
    if (e.phase < 0 || e.phase > 2)
        return "Invalid phase";
    const bool enthalpyAsStored = loading && !enthalpyUnitKnown;
    if (enthalpyAsStored ? !isFinite(e.enthalpy) : !validEnthalpy(e.enthalpy, e.enthalpyUnit))
        return "Invalid enthalpy: " + shownValue(e.enthalpy)
                + " (the heat of formation must be finite in J/kmol, with a unit of the list)";
    const bool molarMassAsStored = loading && !molarMassUnitKnown;
    if (molarMassAsStored ? !(isFinite(e.molecWeight) && e.molecWeight > 0)
                          : !validMolarMass(e.molecWeight, e.molecWeightUnit))
        return "Invalid molecular weight: " + shownValue(e.molecWeight)
                + " (the molar mass must be above 0 and finite in kg/kmol, with a unit of the list)";
    // Skipped when the molar mass is kept as stored, since its value cannot be compared with the
    // atom weights without a known unit.
    if (!molarMassAsStored && !compositionFitsMolarMass(e.composition, e.molecWeight, e.molecWeightUnit))
        return "Invalid composition: its atoms weigh " + shownWeight(formulaWeight(e.composition))
                + " g/mol, the molar mass " + shownValue(e.molecWeight)
                + (e.molecWeightUnit == static_cast<int>(MolecWeightUnit::KgPerMol) ? " kg/mol" : " g/mol")
                + " (a molar mass may differ from the weight of its atoms and electrons by at most "
                + shownWeight(molarMassTolerance * 100) + " %)";
    // Needs both units known; either one kept as stored skips this check.
    if (!enthalpyAsStored && !molarMassAsStored
        && !enthalpyFitsMolarMass(e.enthalpy, e.enthalpyUnit, e.molecWeight, e.molecWeightUnit))
        return "Invalid enthalpy: " + shownValue(e.enthalpy)
                + " (the heat of formation may be at most 1e12 J per kg of the substance in magnitude)";

    // Without intervals a species is refused outright, and a reactant must carry a formation
    // temperature above 0 K.
    if (e.intervals.empty()) {
        if (kind == SubstanceKind::Species)
            return "A species needs at least one Cp interval";
        if (!e.enthalpyTemperature)
            return "Invalid temperature for formation enthalpy (a reactant without Cp intervals is defined at one "
                   "temperature)";
        if (!validFormationTemperature(*e.enthalpyTemperature))
            return "Invalid temperature for formation enthalpy: " + shownValue(*e.enthalpyTemperature)
                    + " K (it must be above 0 K)";
    } else {
        // An entry being loaded keeps a formation temperature next to its intervals; any other use
        // refuses it.
        if (e.enthalpyTemperature && !loading)
            return "Only a reactant without Cp intervals has a formation temperature";
        if (tooMany(e.intervals.size()))
            return "More than 255 Cp intervals";
        // The first interval sets the term count; every later interval must have that many
        // coefficients and exponents.
        const std::size_t terms = e.intervals.front().a.size();
        if (terms == 0)
            return "A Cp interval needs at least one term";
        if (tooMany(terms))
            return "More than 255 Cp terms";
        std::optional<double> previousTmax;
        for (std::size_t n = 0; n < e.intervals.size(); ++n) {
            const CpInterval& i = e.intervals[n];
            if (i.a.size() != terms || i.exp.size() != terms)
                return "Every Cp interval must have the same number of terms";
            // previousTmax carries the last Tmax forward, so intervals must ascend: after 200 to
            // 1000 K, an interval starting at 900 K fails.
            if (!validCpTmin(i.tmin, previousTmax))
                return "Invalid Cp Tmin: " + shownValue(i.tmin)
                        + " (the Cp intervals must be in ascending order, each from 0 K or more and from no lower "
                          "than the Tmax of the interval before it)";
            if (!validCpTmax(i.tmin, i.tmax))
                return "Invalid Cp Tmax: " + shownValue(i.tmax) + " (each Cp interval must end above its Tmin)";
            if (!isFinite(i.b1) || !isFinite(i.b2))
                return "Invalid integration constant";
            for (std::size_t k = 0; k < terms; ++k)
                if (!isFinite(i.a[k]) || !isFinite(i.exp[k]))
                    return "Invalid Cp coefficient or exponent";
            previousTmax = i.tmax;
        }
    }

    // Both transport lists share the same size limit and checks: each temperature finite and 0 K
    // or more, each coefficient finite.
    for (const auto* list : {&e.viscosity, &e.conductivity}) {
        const char* what = list == &e.viscosity ? "viscosity" : "conductivity";
        if (tooMany(list->size()))
            return std::string("More than 255 ") + what + " intervals";
        for (const TransportInterval& t : *list) {
            if (!validTransportTemperature(t.tmin) || !validTransportTemperature(t.tmax))
                return std::string("Invalid ") + what + " temperature";
            for (double c : t.coef)
                if (!isFinite(c))
                    return std::string("Invalid ") + what + " coefficient";
        }
    }
    // An empty string means every rule held.
    return {};
}
