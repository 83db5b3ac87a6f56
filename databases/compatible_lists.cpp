/*
 * Builds three process-wide lists that limit calculations to what the chosen reactants can form:
 * the elements of the reactants, the species made only of those elements, and the reactions whose
 * participants are all such species. PlainCompatibleLists reads the reactants, species and
 * kinetics databases; a file that cannot be opened or parsed queues a critical refusal box instead
 * of a list. The species update must run before the reaction update, since reactions are matched
 * against compatibleSpecies. rebuildCompatibleLists runs the two in that order and hands back the
 * queued refusals, using one shared PlainCompatibleLists when no updater is given.
 */
#include "databases/compatible_lists.h"

#include <algorithm>
#include <utility>

#include <QString>

#include "core/message_box.h"
#include "core/message_texts.h"
#include "databases/database_files.h"

// propellantElements and compatibleSpecies are cleared at the start of each species update, so a
// refused or missing file leaves both empty.
std::vector<std::string> propellantElements;
std::vector<std::string> compatibleSpecies;
std::vector<std::string> compatibleReactions;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Element 1 of a [count, symbol] pair, or nullptr when the item is not such a pair.
const std::string* compositionSymbol(const nlohmann::json& pair)
{
    // Items past the second are ignored; a pair without a string symbol is skipped when collecting
    // elements but makes its species incompatible.
    if (!pair.is_array() || pair.size() < 2 || !pair[1].is_string())
        return nullptr;
    return pair[1].get_ptr<const std::string*>();
}

// Element 0 of a [name, coefficient] pair, or nullptr.
const std::string* participantName(const nlohmann::json& pair)
{
    if (!pair.is_array() || pair.empty() || !pair[0].is_string())
        return nullptr;
    return pair[0].get_ptr<const std::string*>();
}

// The array under `key` of an entry; an absent or empty value reads as no items, any
// other non-array value as malformed (nullptr).
const nlohmann::json* listOf(const nlohmann::json& entry, const char* key)
{
    // Static, so the returned pointer stays valid after the call; a non-object entry reads as
    // having no items.
    static const nlohmann::json none = nlohmann::json::array();
    if (!entry.is_object())
        return &none;
    auto it = entry.find(key);
    if (it == entry.end() || isEmptyValue(*it))
        return &none;
    // nullptr lets callers tell a malformed list from an empty one: a species with one is left
    // out, and a reaction with one is incompatible.
    return it->is_array() ? &*it : nullptr;
}

// Takes a database the way the compatibility update does: a missing file gives an empty
// document (its code raised by the reader); a file that cannot be opened or parsed ends
// the update with a refusal.
bool readForUpdate(ChemicalDatabase db, HeldDatabase& held, bool* missing, ViewMessages& refusals)
{
    HeldDatabase doc = holdDatabase(db);
    QString kind = db == ChemicalDatabase::Species ? QStringLiteral("Species")
            : db == ChemicalDatabase::Reactants    ? QStringLiteral("Reactants")
                                                   : QStringLiteral("Kinetics");
    auto refuse = [&refusals](const QString& text, const QString& rule = QString()) {
        MessageRequest box;
        box.icon = Msg::Critical;
        box.text = text;
        box.informativeText = rule;
        refusals.push_back(ViewMessage{box, true});
        return false;
    };
    // CannotOpen and Unparsable queue a box and return false, leaving held untouched; Missing and
    // Ok move the document into held.
    switch (doc.status) {
    case JsonReadStatus::CannotOpen: return refuse(cannotOpenFileMessage(kind));
    case JsonReadStatus::Unparsable: {
        // A rebuild of the lists saves nothing: its own words.
        const Refusal r = damagedFileRefusal(QStringLiteral("The compatible species and reactions could not be listed"),
                                             dataFileOf(db), doc)
                                  .value_or(Refusal{});
        return refuse(r.message, r.rule);
    }
    case JsonReadStatus::Missing:
        // missing may be null: the reaction update passes nullptr and goes on with the document
        // the reader gives for a missing file.
        if (missing)
            *missing = true;
        break;
    case JsonReadStatus::Ok: break;
    }
    held = std::move(doc);
    return true;
}

} // namespace

std::vector<std::string> collectPropellantElements(const std::vector<std::string>& reactantNames,
                                                   const nlohmann::json& reactantsDoc)
{
    std::vector<std::string> elements;
    for (const std::string& name : reactantNames) {
        if (!reactantsDoc.is_object())
            break;
        auto it = reactantsDoc.find(name);
        if (it == reactantsDoc.end())
            continue;
        const nlohmann::json* composition = listOf(*it, "Composition");
        if (!composition)
            continue;
        for (const nlohmann::json& pair : *composition) {
            const std::string* symbol = compositionSymbol(pair);
            // Symbols keep the order of first appearance across the reactant rows; for example, a
            // reactant with H and O followed by one with O and C gives H, O, C, then E.
            if (symbol && *symbol != "E" && !contains(elements, *symbol))
                elements.push_back(*symbol);
        }
    }
    // The electron row comes once and last, also when a reactant holds electrons: the
    // equilibrium solver keeps it last, and a repeated row would make its element
    // system singular.
    elements.push_back("E");
    return elements;
}

std::vector<std::string> collectCompatibleSpecies(const std::vector<std::string>& elements,
                                                  const nlohmann::json& speciesDoc)
{
    std::vector<std::string> names;
    if (!speciesDoc.is_object())
        return names;
    for (auto it = speciesDoc.begin(); it != speciesDoc.end(); ++it) {
        // A species whose Composition is not an array is left out; an absent or empty Composition
        // has no pairs and so counts as compatible.
        const nlohmann::json* composition = listOf(it.value(), "Composition");
        if (!composition)
            continue;
        bool compatible = true;
        for (const nlohmann::json& pair : *composition) {
            const std::string* symbol = compositionSymbol(pair);
            if (!symbol || !contains(elements, *symbol)) {
                compatible = false;
                break;
            }
        }
        if (compatible)
            names.push_back(it.key());
    }
    return names;
}

std::vector<std::string> collectCompatibleReactions(const std::vector<std::string>& species,
                                                    const nlohmann::json& kineticsDoc)
{
    std::vector<std::string> keys;
    if (!kineticsDoc.is_object())
        return keys;
    for (auto it = kineticsDoc.begin(); it != kineticsDoc.end(); ++it) {
        bool compatible = true;
        // Both sides may list only compatible species; a reaction with both sides absent or empty
        // has no participants and is kept.
        for (const char* side : {"Reactants", "Products"}) {
            const nlohmann::json* list = listOf(it.value(), side);
            if (!list) {
                compatible = false;
                break;
            }
            for (const nlohmann::json& pair : *list) {
                const std::string* name = participantName(pair);
                if (!name || !contains(species, *name)) {
                    compatible = false;
                    break;
                }
            }
            if (!compatible)
                break;
        }
        if (compatible)
            keys.push_back(it.key());
    }
    return keys;
}

PlainCompatibleLists::PlainCompatibleLists(ReactantNames reactantNames) : reactantNames_(std::move(reactantNames))
{ }

void PlainCompatibleLists::updateCompatibleSpecies()
{
    compatibleSpecies.clear();
    propellantElements.clear();
    // A missing reactants or species file ends the update with both lists empty.
    bool missing = false;
    HeldDatabase reactants;
    // A refused read has already queued its box; a missing file returns quietly, because the
    // reader has raised its code.
    if (!readForUpdate(ChemicalDatabase::Reactants, reactants, &missing, refusals_) || missing)
        return;
    HeldDatabase species;
    if (!readForUpdate(ChemicalDatabase::Species, species, &missing, refusals_) || missing)
        return;
    // Without a name source the rows are empty, so the elements are E alone and only species of
    // electrons alone, or with no composition, qualify.
    const std::vector<std::string> rows = reactantNames_ ? reactantNames_() : std::vector<std::string>{};
    propellantElements = collectPropellantElements(rows, reactants.document());
    compatibleSpecies = collectCompatibleSpecies(propellantElements, species.document());
}

bool PlainCompatibleLists::updateCompatibleReactions(bool check)
{
    // A check call returns at once, leaving compatibleReactions as it is.
    if (check)
        return true;
    compatibleReactions.clear();
    HeldDatabase species;
    // Reading species only decides whether the update may go on; reactions are matched against
    // compatibleSpecies from the last species update.
    if (!readForUpdate(ChemicalDatabase::Species, species, nullptr, refusals_))
        return false;
    HeldDatabase kinetics;
    if (!readForUpdate(ChemicalDatabase::Kinetics, kinetics, nullptr, refusals_))
        return false;
    compatibleReactions = collectCompatibleReactions(compatibleSpecies, kinetics.document());
    return true;
}

ViewMessages PlainCompatibleLists::takeRefusals()
{
    // Hands over the queued boxes and empties the queue, so each refusal is returned once.
    return std::exchange(refusals_, {});
}

CompatibleListsUpdater& compatibleListsUpdaterFor(CompatibleListsUpdater* owner)
{
    if (owner)
        return *owner;
    // One instance, built on first use, serves every call without an owner; its refusals collect
    // there until they are taken.
    static PlainCompatibleLists plain;
    return plain;
}

ViewMessages rebuildCompatibleLists(CompatibleListsUpdater* owner)
{
    CompatibleListsUpdater& updater = compatibleListsUpdaterFor(owner);
    updater.updateCompatibleSpecies();
    // false asks for a full update, not a check.
    updater.updateCompatibleReactions(false);
    return updater.takeRefusals();
}
