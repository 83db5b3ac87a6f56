#include "calculations/calculation_providers.h"

#include <map>

#include "calculations/run_judgement.h"
#include "core/data_file.h"
#include "core/held_file.h"
#include "databases/database_files.h"
#include "engine/chemistry/mixture.h"
#include "grain/grain_provider.h"
#include "grain/grain_store.h"
#include "nozzle/nozzle_provider.h"
#include "nozzle/nozzle_store.h"
#include "propellant/mixture_loader.h"
#include "propellant/vielle_loader.h"

CalculationProviders defaultProviders()
{
    CalculationProviders p;
    p.loadPropellantMixture = [](const std::string& name, std::vector<std::string>* species, ViewMessages* refusals) {
        return ::loadPropellantMixture(name, refusals, species);
    };
    p.loadVielleParameters
            = [](const std::string& name, double& density, std::vector<std::pair<double, double>>& limits,
                 std::vector<double>& a, std::vector<double>& n,
                 ViewMessages* refusals) { return ::loadVielleParameters(name, density, limits, a, n, refusals); };
    p.loadGrainBurnback = [](const std::string& name, std::vector<double>& distance, std::vector<double>& area,
                             ViewMessages* refusals) {
        const std::size_t told = refusals->size();
        const double initialArea = ::loadGrainBurnback(name, &distance, &area, refusals);
        // As the nozzle's below.
        if (initialArea < 0.0 && refusals->size() == told && name != "Current")
            appendUnusableFileBox(name, grain::grainFilePath(), code::Grains, refusals);
        return initialArea;
    };
    p.loadNozzle = [](const std::string& name, std::vector<double>& x, std::vector<double>& area,
                      double& throatDiameter, double& throatCurvature, ViewMessages* refusals) {
        const std::size_t told = refusals->size();
        if (::loadNozzle(name, x, area, throatDiameter, throatCurvature, refusals))
            return true;
        // The loader leaves a missing or unreadable file to its code in the Warnings menu
        // (and L08, "undetermined reason"); the user who chose a stored nozzle, or pressed
        // Run with one chosen, is told which file, what is wrong with it and what to do.
        if (refusals->size() == told && name != "Current")
            appendUnusableFileBox(name, nozzleFilePath(), code::Nozzles, refusals);
        return false;
    };
    p.propellantSources = currentMixtureSources;
    p.nozzleSource = [] { return holdJsonFile(nozzleFilePath()).version; };
    p.grainSource = [] { return holdJsonFile(grain::grainFilePath()).version; };
    p.unselectedCondensed = [](const Mixture& m) {
        const HeldDatabase species = holdDatabase(ChemicalDatabase::Species);
        return species.status == JsonReadStatus::Ok ? calc::unselectedCondensedProducts(m, species.document())
                                                    : std::vector<std::string>();
    };
    return p;
}

std::shared_ptr<Mixture> copyMixtureForRun(const Mixture& mixture)
{
    auto copy = std::make_shared<Mixture>(mixture);
    // The species, reactant and reaction records carry evaluation state (enthalpies at the
    // last temperature, rates), so each run gets records of its own; a record listed twice
    // stays one record.
    std::map<const Species*, std::shared_ptr<Species>> copied;
    auto own = [&copied](std::shared_ptr<Species>& s) {
        if (!s)
            return;
        auto& mine = copied[s.get()];
        if (!mine)
            mine = std::make_shared<Species>(*s);
        s = mine;
    };
    for (auto& s : copy->species)
        own(s);
    for (auto& r : copy->reactants)
        own(r);
    for (auto& k : copy->reactions)
        if (k)
            k = std::make_shared<Reaction>(*k);
    return copy;
}
