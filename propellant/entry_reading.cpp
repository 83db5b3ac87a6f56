#include "propellant/entry_reading.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

#include "core/units.h"

namespace {

// A stored value in SI. A unit index the list lacks raises U through the conversion,
// which keeps the value as stored; the run start then refuses the run for it.
double storedInSI(UnitKind kind, double value, int unit)
{
    return convertToSI(kind, value, storedUnitIndex(unit));
}

// A species entry without "Intervals" is read as one without Cp data, as a reactant
// entry may be, so that the editor's rule names what is wrong with it.
std::optional<SpeciesEntry> storedEntry(const nlohmann::json& entry)
{
    return speciesEntryFromJson(entry, SubstanceKind::Reactant);
}

// The editor's rules as a loader applies them to a stored entry. They also keep every
// count within the record's bytes, every interval with the first one's term count, and
// the phase in range.
std::string brokenRuleOf(const SpeciesEntry& e, SubstanceKind kind)
{
    return validateEntry(e, kind, EntryUse::Loading);
}

} // namespace

std::string brokenEntryRule(const nlohmann::json& entry, SubstanceKind kind)
{
    const std::optional<SpeciesEntry> e = storedEntry(entry);
    return e ? brokenRuleOf(*e, kind) : std::string();
}

std::shared_ptr<Species> speciesRecord(const std::string& name, const nlohmann::json& entry, SubstanceKind kind)
{
    const std::optional<SpeciesEntry> e = storedEntry(entry);
    if (!e || !brokenRuleOf(*e, kind).empty())
        return nullptr;
    const std::size_t terms = e->intervals.empty() ? 0 : e->intervals.front().a.size();

    std::vector<ElementCount> composition;
    for (const CompositionPair& p : e->composition)
        composition.push_back({p.count, p.symbol});
    std::vector<std::vector<double>> coefficients, exponents;
    std::vector<std::pair<double, double>> constants, ranges;
    for (const CpInterval& i : e->intervals) {
        coefficients.push_back(i.a);
        exponents.push_back(i.exp);
        constants.emplace_back(i.b1, i.b2);
        ranges.emplace_back(i.tmin, i.tmax);
    }
    std::vector<std::pair<double, double>> viscosityRanges, conductivityRanges;
    std::vector<std::array<double, 4>> viscosityFits, conductivityFits;
    for (const TransportInterval& t : e->viscosity) {
        viscosityRanges.emplace_back(t.tmin, t.tmax);
        viscosityFits.push_back(t.coef);
    }
    for (const TransportInterval& t : e->conductivity) {
        conductivityRanges.emplace_back(t.tmin, t.tmax);
        conductivityFits.push_back(t.coef);
    }
    // A species ignores a third "Enthalpy" element; a reactant takes it as its reference
    // temperature, with or without Cp intervals.
    const double reference = kind == SubstanceKind::Reactant && e->enthalpyTemperature ? *e->enthalpyTemperature : -1.0;
    return std::make_shared<Species>(static_cast<uint8_t>(composition.size()),
                                     static_cast<uint8_t>(e->intervals.size()), static_cast<uint8_t>(terms),
                                     static_cast<uint8_t>(viscosityRanges.size()),
                                     static_cast<uint8_t>(conductivityRanges.size()), name, composition,
                                     storedInSI(unitKind::MolarEnthalpy, e->enthalpy, e->enthalpyUnit),
                                     storedInSI(unitKind::MolarMass, e->molecWeight, e->molecWeightUnit),
                                     static_cast<uint8_t>(e->phase), coefficients, exponents, constants, ranges,
                                     viscosityRanges, viscosityFits, conductivityRanges, conductivityFits, reference);
}

double reactantAmount(double relativeMass, double relativeMassSum, double molarMass)
{
    return relativeMass / (molarMass * relativeMassSum);
}

namespace {

// The entry stored under `name` in `doc`; nullptr when there is none.
const nlohmann::json* storedAt(const nlohmann::json& doc, const std::string& name)
{
    if (!doc.is_object())
        return nullptr;
    const auto it = doc.find(name);
    return it == doc.end() ? nullptr : &*it;
}

std::shared_ptr<Species> recordOf(const std::string& name, const nlohmann::json& doc, SubstanceKind kind)
{
    const nlohmann::json* entry = storedAt(doc, name);
    return entry ? speciesRecord(name, *entry, kind) : nullptr;
}

// Why the entry stored under `name` gives no record.
UnusableEntry unusableEntry(const std::string& name, const nlohmann::json& doc, SubstanceKind kind)
{
    const nlohmann::json* entry = storedAt(doc, name);
    return UnusableEntry{name, entry ? brokenEntryRule(*entry, kind) : std::string()};
}

} // namespace

namespace {

// A condensed entry of the database as far as the phases of a substance go: its element
// counts and the top of its Cp data. Read leniently: an entry that does not give them
// takes no part (the loader's own checks judge the entries a propellant uses).
struct StoredPhase {
    std::string name;
    std::map<std::string, double> counts;
    double top = 0.0; // K
};

std::map<std::string, double> countsOf(const std::vector<ElementCount>& composition)
{
    std::map<std::string, double> counts;
    for (const ElementCount& c : composition)
        counts[c.symbol] = c.count; // a repeated symbol: the later count, as in the records
    for (auto it = counts.begin(); it != counts.end();)
        it = it->second == 0.0 ? counts.erase(it) : std::next(it);
    return counts;
}

std::vector<StoredPhase> condensedPhases(const nlohmann::json& speciesDoc)
{
    std::vector<StoredPhase> phases;
    if (!speciesDoc.is_object())
        return phases;
    for (auto it = speciesDoc.begin(); it != speciesDoc.end(); ++it) {
        const nlohmann::json& e = it.value();
        if (!e.is_object())
            continue;
        const auto phase = e.find("Phase");
        const auto composition = e.find("Composition");
        const auto intervals = e.find("Intervals");
        if (phase == e.end() || !phase->is_number() || phase->get<double>() == 0.0 || composition == e.end()
            || !composition->is_array() || intervals == e.end() || !intervals->is_array() || intervals->empty())
            continue;
        const nlohmann::json& last = intervals->back();
        if (!last.is_object() || !last.contains("T_int") || !last["T_int"].is_array() || last["T_int"].size() != 2
            || !last["T_int"][1].is_number())
            continue;
        StoredPhase p;
        p.name = it.key();
        p.top = last["T_int"][1].get<double>();
        std::vector<ElementCount> pairs;
        bool readable = true;
        for (const nlohmann::json& pair : *composition) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_string()) {
                readable = false;
                break;
            }
            pairs.push_back({pair[0].get<double>(), pair[1].get<std::string>()});
        }
        if (!readable)
            continue;
        p.counts = countsOf(pairs);
        phases.push_back(std::move(p));
    }
    return phases;
}

// The database's next phase up of every condensed record: of the condensed entries with
// the same element counts whose data reach higher, the one that ends lowest.
void noteHigherPhases(std::vector<std::shared_ptr<Species>>& records, const nlohmann::json& speciesDoc)
{
    const bool anyCondensed = std::any_of(records.begin(), records.end(), [](const auto& s) { return s->phase != 0; });
    if (!anyCondensed)
        return;
    const std::vector<StoredPhase> phases = condensedPhases(speciesDoc);
    for (const std::shared_ptr<Species>& s : records) {
        if (s->phase == 0 || s->nIntervals == 0)
            continue;
        const std::map<std::string, double> counts = countsOf(s->composition);
        const StoredPhase* next = nullptr;
        for (const StoredPhase& p : phases) {
            if (p.name == s->name || !(p.top > s->maxTemperature) || p.counts != counts)
                continue;
            if (!next || p.top < next->top)
                next = &p;
        }
        s->higherPhase = next ? next->name : std::string();
    }
}

} // namespace

std::optional<UnusableEntry> buildSpeciesRecords(const std::vector<std::string>& names,
                                                 const nlohmann::json& speciesDoc,
                                                 std::vector<std::shared_ptr<Species>>& records)
{
    records.clear();
    for (const std::string& name : names) {
        std::shared_ptr<Species> s = recordOf(name, speciesDoc, SubstanceKind::Species);
        if (!s)
            return unusableEntry(name, speciesDoc, SubstanceKind::Species);
        records.push_back(std::move(s));
    }
    noteHigherPhases(records, speciesDoc);
    return std::nullopt;
}

std::optional<UnusableEntry> buildReactantRecords(const std::vector<CompositionRow>& composition,
                                                  const nlohmann::json& reactantsDoc,
                                                  std::vector<std::shared_ptr<Species>>& records)
{
    records.clear();
    double sum = 0.0;
    for (const CompositionRow& row : composition)
        sum += row.relativeMass;
    for (const CompositionRow& row : composition) {
        std::shared_ptr<Species> s = recordOf(row.reactant, reactantsDoc, SubstanceKind::Reactant);
        if (!s)
            return unusableEntry(row.reactant, reactantsDoc, SubstanceKind::Reactant);
        s->moles = reactantAmount(row.relativeMass, sum, s->molarMass);
        records.push_back(std::move(s));
    }
    return std::nullopt;
}

std::vector<std::string> mixtureElements(const std::vector<std::string>& symbols)
{
    std::vector<std::string> out;
    for (const std::string& s : symbols)
        if (s != "E" && std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(s);
    out.push_back("E");
    return out;
}
