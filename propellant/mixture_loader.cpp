#include "propellant/mixture_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QString>

#include "core/data_file.h"
#include "core/flags.h"
#include "core/held_file.h"
#include "databases/database_files.h"
#include "databases/reaction_entry.h"
#include "propellant/entry_reading.h"
#include "propellant/propellant_entry.h"
#include "propellant/propellant_file.h"
#include "propellant/provider_messages.h"

using nlohmann::json;

namespace {

constexpr std::size_t maxMixtureItems = std::numeric_limits<uint16_t>::max();
constexpr std::size_t maxReactionTerms = std::numeric_limits<uint8_t>::max();

// The empty mixture, refused with `lcode`. The empty mixture raises L07 ("failed for an
// undetermined reason") by itself; when a more precise code says why, L07 is put back as
// it was, so that the user reads only the reason.
std::shared_ptr<Mixture> refusedMixture(uint32_t lcode)
{
    const bool undeterminedBefore = flagRaised(flagsL, code::L07);
    auto mixture = std::make_shared<Mixture>();
    if (lcode != code::L07 && !undeterminedBefore)
        clearFlag(flagsL, code::L07);
    raiseFlag(flagsL, lcode);
    return mixture;
}

// The empty mixture, refused with L07 for an entry of a chemical database that breaks
// the editor's rules; its box names the entry and the rule.
std::shared_ptr<Mixture> refusedEntry(const QString& kind, const QString& database, const std::string& name,
                                      const std::string& rule, ViewMessages* refusals)
{
    refusals->push_back(providerViewMessage(QStringLiteral("Invalid ") + kind + QStringLiteral(" '")
                                                    + QString::fromStdString(name) + QStringLiteral("' in the ")
                                                    + database + QStringLiteral(" database, propellant load failed"),
                                            QString::fromStdString(rule)));
    return refusedMixture(code::L07);
}

// Refused: the reaction is not in the kinetics file (L06); Broken: its entry cannot be
// read (its box names the reaction and the rule).
enum class ReactionOutcome { Built, Skipped, Refused, Broken };

// The position of `name` in the propellant's species list, or -1.
long speciesPosition(const std::vector<std::string>& species, const std::string& name)
{
    auto it = std::find(species.begin(), species.end(), name);
    return it == species.end() ? -1 : static_cast<long>(it - species.begin());
}

// One side of a reaction: the terms whose species the propellant holds, each index with
// its coefficient; the others reported and left out (L04).
void keepTerms(const std::vector<ReactionTerm>& terms, const std::vector<std::string>& species, const QString& what,
               std::vector<uint16_t>& indices, std::vector<double>& coefficients, ViewMessages* refusals)
{
    for (const ReactionTerm& t : terms) {
        const long position = speciesPosition(species, t.name);
        if (position < 0) {
            refusals->push_back(providerViewMessage(what + QString::fromStdString(t.name)
                                                    + QStringLiteral("' could not be found in composition")));
            raiseFlag(flagsL, code::L04);
            continue;
        }
        indices.push_back(static_cast<uint16_t>(position));
        coefficients.push_back(t.coefficient);
    }
}

ReactionOutcome buildReaction(const std::string& key, const json& kinetics, const std::vector<std::string>& species,
                              std::shared_ptr<Reaction>& reaction, std::string* broken, ViewMessages* refusals)
{
    auto it = kinetics.find(key);
    if (it == kinetics.end())
        return ReactionOutcome::Refused;
    auto emptySide = [&](const char* side) {
        auto s = it->find(side);
        return s == it->end() || isEmptyValue(*s);
    };
    if (it->is_object() && (emptySide("Reactants") || emptySide("Products")))
        return ReactionOutcome::Skipped;
    std::optional<ReactionEntry> e = reactionEntryFromJson(*it, broken);
    if (!e)
        return ReactionOutcome::Broken;

    std::vector<uint16_t> reactantIndices, productIndices, thirdBodyIndices;
    std::vector<double> reactantCoefficients, productCoefficients, efficiencies;
    keepTerms(e->reactants, species, QStringLiteral("Reaction reactant '"), reactantIndices, reactantCoefficients,
              refusals);
    keepTerms(e->products, species, QStringLiteral("Reaction product '"), productIndices, productCoefficients,
              refusals);
    for (auto t = e->thirdBody.rbegin(); t != e->thirdBody.rend(); ++t) {
        const long position = speciesPosition(species, t->name);
        if (position < 0) {
            raiseFlag(flagsSP, code::SP13);
            continue;
        }
        thirdBodyIndices.push_back(static_cast<uint16_t>(position));
        efficiencies.push_back(t->coefficient);
    }
    // The record's counts are bytes: more terms would be cut off, not refused.
    if (reactantIndices.size() > maxReactionTerms || productIndices.size() > maxReactionTerms
        || thirdBodyIndices.size() > maxReactionTerms)
        return ReactionOutcome::Refused;
    reaction = std::make_shared<Reaction>(
            static_cast<uint8_t>(reactantIndices.size()), static_cast<uint8_t>(productIndices.size()),
            static_cast<uint8_t>(thirdBodyIndices.size()), reactantIndices, productIndices, reactantCoefficients,
            productCoefficients, static_cast<uint8_t>(e->forward ? 1 : 0), e->A, e->b, activationEnergyCalPerMol(*e),
            thirdBodyIndices, efficiencies, !e->thirdBody.empty());
    return ReactionOutcome::Built;
}

// The amounts divide by the sum of the relative masses; a negative mass has no meaning.
bool usableRelativeMasses(const std::vector<CompositionRow>& composition)
{
    double sum = 0.0;
    for (const CompositionRow& r : composition) {
        if (!std::isfinite(r.relativeMass) || r.relativeMass < 0)
            return false;
        sum += r.relativeMass;
    }
    return composition.empty() || sum > 0;
}

} // namespace

std::shared_ptr<Mixture> assemblePropellantMixture(const json& entry, const MixtureDatabases& db,
                                                   ViewMessages* refusals, std::vector<std::string>* speciesOut)
{
    PropellantEntry propellant;
    if (!entry.is_null()) {
        std::optional<PropellantEntry> read = propellantChemistryFromJson(entry);
        if (!read || !usableRelativeMasses(read->composition))
            return refusedMixture(code::L07);
        propellant = std::move(*read);
    }
    if (speciesOut)
        *speciesOut = propellant.species;

    const std::vector<std::string> elements = mixtureElements(propellant.elements);
    if (propellant.species.size() > maxMixtureItems || propellant.composition.size() > maxMixtureItems
        || elements.size() > maxMixtureItems)
        return refusedMixture(code::L07);

    // An entry the propellant names that its database no longer holds (removed or renamed
    // since the propellant was saved): named with its file when the origin is known.
    auto missing = [&db, refusals](const nlohmann::json& doc, const std::string& name, code::DataFile file,
                                   const std::string& path, uint32_t lcode) {
        if (db.origin && !(doc.is_object() && doc.contains(name))) {
            const Refusal r = missingListedEntryRefusal(loadFailedFor(code::Propellants, db.origin->propellant), file,
                                                        name, path);
            refusals->push_back(providerViewMessage(r.message, r.rule));
        }
        return refusedMixture(lcode);
    };
    std::vector<std::shared_ptr<Species>> species, reactants;
    if (const std::optional<UnusableEntry> unusable = buildSpeciesRecords(propellant.species, db.species, species))
        return unusable->brokenRule.empty()
                ? missing(db.species, unusable->name, code::Species, db.origin ? db.origin->speciesPath : "", code::L04)
                : refusedEntry(QStringLiteral("specie"), QStringLiteral("species"), unusable->name,
                               unusable->brokenRule, refusals);
    if (const std::optional<UnusableEntry> unusable
        = buildReactantRecords(propellant.composition, db.reactants, reactants))
        return unusable->brokenRule.empty() ? missing(db.reactants, unusable->name, code::Reactants,
                                                      db.origin ? db.origin->reactantsPath : "", code::L05)
                                            : refusedEntry(QStringLiteral("reactant"), QStringLiteral("reactants"),
                                                           unusable->name, unusable->brokenRule, refusals);

    std::string broken;

    std::vector<std::shared_ptr<Reaction>> reactions;
    for (const std::string& key : propellant.reactions) {
        std::shared_ptr<Reaction> reaction;
        switch (buildReaction(key, db.kinetics, propellant.species, reaction, &broken, refusals)) {
        case ReactionOutcome::Built: reactions.push_back(std::move(reaction)); break;
        case ReactionOutcome::Skipped: break;
        case ReactionOutcome::Refused:
            return missing(db.kinetics, key, code::Kinetics, db.origin ? db.origin->kineticsPath : "", code::L06);
        case ReactionOutcome::Broken:
            return refusedEntry(QStringLiteral("reaction"), QStringLiteral("kinetics"), key, broken, refusals);
        }
    }
    if (reactions.size() > maxMixtureItems)
        return refusedMixture(code::L07);

    return std::make_shared<Mixture>(static_cast<uint16_t>(species.size()), static_cast<uint16_t>(reactants.size()),
                                     static_cast<uint16_t>(elements.size()), static_cast<uint16_t>(reactions.size()),
                                     species, reactants, elements, &reactions);
}

namespace {

// Hands back the box of a file that exists but cannot be used; true when the load can go on.
bool usable(const HeldDataFile& held, code::DataFile file, const std::string& name, const QString& which,
            ViewMessages* refusals)
{
    switch (held.status) {
    case JsonReadStatus::Ok: return true;
    case JsonReadStatus::Missing: return false; // its code is raised; no message
    case JsonReadStatus::CannotOpen:
        refusals->push_back(providerViewMessage(cannotOpenFileMessage(which)));
        return false;
    case JsonReadStatus::Unparsable: {
        // The propellant, the file with its path, what is wrong and what to do: a load
        // (a choice or a run) saves nothing.
        const Refusal r = damagedFileRefusal(loadFailedFor(code::Propellants, name), file, held).value_or(Refusal{});
        refusals->push_back(providerViewMessage(r.message, r.rule));
        return false;
    }
    }
    return false;
}

} // namespace

std::shared_ptr<Mixture> loadPropellantMixture(const std::string& name, ViewMessages* refusals,
                                               std::vector<std::string>* speciesOut)
{
    const HeldDataFile propellants = holdPropellantFile();
    if (!usable(propellants, code::Propellants, name, QStringLiteral("Propellant"), refusals))
        return std::make_shared<Mixture>();
    const HeldDatabase reactants = holdDatabase(ChemicalDatabase::Reactants);
    if (!usable(reactants, code::Reactants, name, QStringLiteral("Reactants"), refusals))
        return std::make_shared<Mixture>();
    const HeldDatabase species = holdDatabase(ChemicalDatabase::Species);
    if (!usable(species, code::Species, name, QStringLiteral("Species"), refusals))
        return std::make_shared<Mixture>();
    const HeldDatabase kinetics = holdDatabase(ChemicalDatabase::Kinetics);
    if (!usable(kinetics, code::Kinetics, name, QStringLiteral("Kinetics"), refusals))
        return std::make_shared<Mixture>();

    auto it = propellants.document().find(name);
    if (it == propellants.document().end()) {
        // Removed or renamed since it was chosen: said to be missing, not built from empty
        // lists (whose box would blame its species selection).
        const Refusal r = missingItemRefusal(code::Propellants, name, propellants.path);
        refusals->push_back(providerViewMessage(r.message, r.rule));
        if (speciesOut)
            speciesOut->clear();
        return refusedMixture(code::L07);
    }
    const MixtureOrigin origin{name, reactants.path, species.path, kinetics.path};
    return assemblePropellantMixture(*it, {reactants.document(), species.document(), kinetics.document(), &origin},
                                     refusals, speciesOut);
}

MixtureSources currentMixtureSources()
{
    return {holdJsonFile(propellantFilePath()).version, holdJsonFile(databasePath(ChemicalDatabase::Reactants)).version,
            holdJsonFile(databasePath(ChemicalDatabase::Species)).version,
            holdJsonFile(databasePath(ChemicalDatabase::Kinetics)).version};
}
