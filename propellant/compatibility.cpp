/*
 * Keeps the process-wide lists propellantElements, compatibleSpecies and compatibleReactions in
 * step with the reactant rows and the database files, and checks a reaction selection against the
 * species selection. Each database is taken through readDatabaseForTab, which passes a missing
 * file on as its empty held document and turns one that cannot be opened or parsed into nullopt
 * with a critical message. The species update has to run before the reactions rebuild, because the
 * reactions are collected from compatibleSpecies as it stands. An entry counts as selected only
 * when its "isActive" member is the boolean true.
 */
#include "propellant/compatibility.h"

#include <algorithm>

#include <QString>

#include "propellant/provider_messages.h"

using nlohmann::json;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// False for a document that is not an object, a name with no entry, an entry that is not an
// object, or an "isActive" that is missing or not boolean, so {"isActive": 1} reads as not
// selected.
bool isActive(const json& doc, const std::string& name)
{
    if (!doc.is_object())
        return false;
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_object())
        return false;
    auto active = it->find("isActive");
    return active != it->end() && active->is_boolean() && active->get<bool>();
}

// The species names of one side of a stored reaction (malformed items give none).
std::vector<std::string> participants(const json& entry, const char* side)
{
    // Each item is expected to be an array whose first element is the species name. Items that are
    // not arrays, are empty or start with a non-string are skipped.
    std::vector<std::string> names;
    auto it = entry.find(side);
    if (it == entry.end() || !it->is_array())
        return names;
    for (const json& pair : *it)
        if (pair.is_array() && !pair.empty() && pair[0].is_string())
            names.push_back(pair[0].get<std::string>());
    return names;
}

} // namespace

QString databaseLabel(ChemicalDatabase db)
{
    switch (db) {
    case ChemicalDatabase::Species: return QStringLiteral("Species");
    case ChemicalDatabase::Reactants: return QStringLiteral("Reactants");
    case ChemicalDatabase::Kinetics: return QStringLiteral("Kinetics");
    }
    // Reached only for a value outside the three enumerators, which gets an empty label.
    return {};
}

Reported<std::optional<HeldDatabase>> readDatabaseForTab(ChemicalDatabase db, const QString& action)
{
    HeldDatabase doc = holdDatabase(db);
    switch (doc.status) {
    case JsonReadStatus::Ok:
    // Missing is passed on with the held document so that each caller decides. The species update
    // stops on it, while the reactions update reads the empty document.
    case JsonReadStatus::Missing: return {std::move(doc), {}};
    case JsonReadStatus::CannotOpen:
        return {std::nullopt, {tabViewMessage(Msg::Critical, cannotOpenFileMessage(databaseLabel(db)))}};
    case JsonReadStatus::Unparsable: {
        // When damagedFileRefusal gives nothing, value_or leaves the critical message with an
        // empty text and rule.
        const Refusal r = damagedFileRefusal(action, dataFileOf(db), doc).value_or(Refusal{});
        return {std::nullopt, {tabViewMessage(Msg::Critical, r.message, r.rule)}};
    }
    }
    return {};
}

Reported<std::optional<std::pair<HeldDatabase, HeldDatabase>>>
readDatabasesForTab(ChemicalDatabase first, ChemicalDatabase second, const QString& action)
{
    Reported<std::optional<HeldDatabase>> a = readDatabaseForTab(first, action);
    // A refusal of the first read means the second database is never taken, so at most one message
    // comes back.
    if (!a.value)
        return {std::nullopt, a.messages};
    Reported<std::optional<HeldDatabase>> b = readDatabaseForTab(second, action);
    if (!b.value)
        return {std::nullopt, b.messages};
    return {std::make_pair(std::move(*a.value), std::move(*b.value)), {}};
}

ViewMessages updateCompatibleSpeciesFor(const std::vector<std::string>& reactantRows)
{
    // Both lists are emptied before any read, so every early return leaves them empty rather than
    // holding the previous rows' results.
    compatibleSpecies.clear();
    propellantElements.clear();
    // A rebuild of the lists saves nothing: its own words.
    const QString action = QStringLiteral("The species compatible with the reactants could not be listed");
    Reported<std::optional<HeldDatabase>> reactants = readDatabaseForTab(ChemicalDatabase::Reactants, action);
    // A missing Reactants file ends the update here, and Species is not read at all.
    if (!reactants.value || reactants.value->status == JsonReadStatus::Missing)
        return reactants.messages;
    Reported<std::optional<HeldDatabase>> species = readDatabaseForTab(ChemicalDatabase::Species, action);
    if (!species.value || species.value->status == JsonReadStatus::Missing)
        return species.messages;
    propellantElements = collectPropellantElements(reactantRows, reactants.value->document());
    compatibleSpecies = collectCompatibleSpecies(propellantElements, species.value->document());
    return {};
}

Reported<bool> updateCompatibleReactionsFor(bool check)
{
    // Only the rebuild clears the list. The check verifies the list as it stands, and clearing it
    // would leave nothing to verify.
    if (!check)
        compatibleReactions.clear();
    auto docs = readDatabasesForTab(ChemicalDatabase::Species, ChemicalDatabase::Kinetics,
                                    QStringLiteral("The reactions compatible with the reactants could not be listed"));
    if (!docs.value)
        return {false, docs.messages};
    const json& species = docs.value->first.document();
    const json& kinetics = docs.value->second.document();
    if (!check) {
        compatibleReactions = collectCompatibleReactions(compatibleSpecies, kinetics);
        return {true, {}};
    }
    std::optional<UnselectedParticipant> unselected
            = findUnselectedParticipant(compatibleReactions, compatibleSpecies, species, kinetics);
    if (!unselected)
        return {true, {}};
    // Only the first offending reaction is reported. Its product flag picks between the two
    // wordings.
    const QString key = QString::fromStdString(unselected->reaction);
    return {false,
            {providerViewMessage(
                    QStringLiteral("Reaction '") + key
                            + (unselected->product ? QStringLiteral("' has a non-selected specie as product")
                                                   : QStringLiteral("' uses a non-selected specie as reactant")),
                    QStringLiteral("Please deselect the reaction or select the appropriate specie in the database"))}};
}

std::optional<UnselectedParticipant> findUnselectedParticipant(const std::vector<std::string>& reactions,
                                                               const std::vector<std::string>& species,
                                                               const json& speciesDoc, const json& kineticsDoc)
{
    if (!kineticsDoc.is_object())
        return std::nullopt;
    // Reactions are walked in the document's key order, which nlohmann::json keeps sorted, and
    // that order decides which offender is found first.
    for (auto it = kineticsDoc.begin(); it != kineticsDoc.end(); ++it) {
        if (!isActive(kineticsDoc, it.key()) || !contains(reactions, it.key()))
            continue;
        // A reaction's reactants are checked before its products. Participants outside `species`
        // are ignored even when they are not selected.
        for (bool product : {false, true})
            for (const std::string& name : participants(it.value(), product ? "Products" : "Reactants"))
                if (contains(species, name) && !isActive(speciesDoc, name))
                    return UnselectedParticipant{it.key(), product};
    }
    return std::nullopt;
}

std::vector<std::string> activeNames(const std::vector<std::string>& names, const json& doc)
{
    std::vector<std::string> out;
    // Keeps the input order and any repeated names.
    for (const std::string& name : names)
        if (isActive(doc, name))
            out.push_back(name);
    return out;
}
