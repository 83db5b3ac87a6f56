#include "core/data_file.h"
#include "core/held_file.h"
#include "grain/grain_provider.h"
#include "grain/grain_store.h"
#include "nozzle/optimisation.h"
#include "propellant/mixture_loader.h"
#include "propellant/vielle_loader.h"

OptimisationProviders standardOptimisationProviders()
{
    OptimisationProviders p;
    // The panel asks for no species-name list.
    p.propellantMixture
            = [](const std::string& name, ViewMessages* refusals) { return loadPropellantMixture(name, refusals); };
    p.burnLaw = loadVielleParameters;
    p.grainBurnback
            = [](const std::string& name, std::vector<double>* y, std::vector<double>* A, ViewMessages* refusals) {
                  const std::size_t told = refusals->size();
                  const double initialArea = loadGrainBurnback(name, y, A, refusals);
                  // A missing or unreadable grains file is named with what to do, not left to L09's
                  // "undetermined reason".
                  if (initialArea < 0.0 && refusals->size() == told && name != "Current")
                      appendUnusableFileBox(name, grain::grainFilePath(), code::Grains, refusals);
                  return initialArea;
              };
    p.propellantSources = currentMixtureSources;
    p.grainSource = [] { return holdJsonFile(grain::grainFilePath()).version; };
    return p;
}
