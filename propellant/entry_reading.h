#pragma once
// The entry reading: how a stored species or reactant entry (Species.json,
// Reactants.json) becomes the engine's Species record. Both the loader of stored
// propellants and the propellant tab build their records here, so a propellant gives the
// same mixture whichever of them builds it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "databases/species_entry.h"
#include "engine/chemistry/species.h"

// The record of the entry stored under `name`. Heat of formation and molar mass are
// converted to SI (J/kmol, kg/kmol) by convertToSI: a unit index the lists lack raises U
// and keeps the value as stored. The term count is that of the first Cp interval.
// Reference temperature: -1 for a species (a third "Enthalpy" element is ignored); for a
// reactant the third "Enthalpy" element when there is one, with or without Cp intervals,
// else -1. The amount (moles) is left at 0.
// nullptr when the entry cannot be a record: null, not an object, a missing key or a
// value of the wrong type; or when it breaks a rule of the species and reactant editor
// as a loader applies them (brokenEntryRule).
std::shared_ptr<Species> speciesRecord(const std::string& name, const nlohmann::json& entry, SubstanceKind kind);

// The message of the first rule of the species and reactant editor, as a loader applies
// them (validateEntry with EntryUse::Loading: a species without Cp intervals, intervals
// out of order, a molar mass not above 0 or not fitting its formula, a formation
// temperature not above 0, counts or enthalpies not finite, more than 255 pairs,
// intervals or terms ...), that a stored entry breaks; empty when it breaks none or is
// no entry at all (null, not an object, a missing key or a value of the wrong type).
std::string brokenEntryRule(const nlohmann::json& entry, SubstanceKind kind);

// A reactant of a propellant: its name and its relative mass as typed (any scale).
struct CompositionRow {
    std::string reactant;
    double relativeMass = 0.0;
    bool operator==(const CompositionRow& o) const { return reactant == o.reactant && relativeMass == o.relativeMass; }
};

// Amount of one reactant in kmol per kg of propellant: its share of the relative masses
// over its molar mass (kg/kmol).
double reactantAmount(double relativeMass, double relativeMassSum, double molarMass);

// The first entry of a list that gives no record: its name and, when it breaks an entry
// rule, the rule's message (empty when it is missing or unreadable).
struct UnusableEntry {
    std::string name;
    std::string brokenRule;
};

// The records of the named species of `speciesDoc`, in order; nothing when every one was
// built, otherwise the first that is missing, unreadable or breaks an entry rule.
std::optional<UnusableEntry> buildSpeciesRecords(const std::vector<std::string>& names,
                                                 const nlohmann::json& speciesDoc,
                                                 std::vector<std::shared_ptr<Species>>& records);

// The records of the composition's reactants from `reactantsDoc`, in row order, each
// with its amount set; nothing or the first unusable entry, as above.
std::optional<UnusableEntry> buildReactantRecords(const std::vector<CompositionRow>& composition,
                                                  const nlohmann::json& reactantsDoc,
                                                  std::vector<std::shared_ptr<Species>>& records);

// The element list handed to a mixture: the given symbols in order, each once, with the
// electron "E" once and last. The equilibrium solver needs the electron row last, and a
// repeated row would make its element system singular.
std::vector<std::string> mixtureElements(const std::vector<std::string>& symbols);
