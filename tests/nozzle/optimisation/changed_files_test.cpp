// The panel's model, driven alone (no view asks it to), starts a run on its propellant
// and stored grain as their files are now: what changed on disk since it was chosen is
// chosen again at the start; the grain tab's "Current", which has no file, is not.
#include <gtest/gtest.h>

#include "nozzle/optimisation_model.h"
#include "optimisation_fixture.h"

namespace {

class ChangedFiles : public optimisation_test::OptimisationTest { };

} // namespace

TEST_F(ChangedFiles, AStartChoosesAgainWhatChangedOnDiskSinceItWasChosen)
{
    std::uint64_t grainsFile = 1;
    MixtureSources databases;
    optimisationProviders().grainSource = [&grainsFile] { return grainsFile; };
    optimisationProviders().propellantSources = [&databases] { return databases; };
    OptimisationModel model;
    ASSERT_FALSE(model.selectPropellant("PG").value);
    ASSERT_EQ(model.selectGrain("G").value, GrainSelection::Loaded);
    OptimisationForm form = thrustForm();
    form.grainIndex = 1; // a stored grain
    auto prepare = [&] {
        return model.prepareRun(
                form, [] { return true; }, nozzle);
    };

    PreparedOptimisation p = prepare();
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(propellantsAsked.size(), 1u);
    EXPECT_EQ(p.record->burnArea, optimisation_test::kGrainA);

    // The grains file and a database file edited: both chosen again, the run on the new grain.
    grainsFile = 2;
    databases.species = 7;
    grainA.assign(7, 0.05);
    p = prepare();
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(propellantsAsked.size(), 2u);
    EXPECT_EQ(p.record->burnArea, std::vector<double>(7, 0.05));

    // Nothing changed since: nothing is loaded again.
    grainA.assign(7, 0.07);
    p = prepare();
    EXPECT_EQ(propellantsAsked.size(), 2u);
    EXPECT_EQ(p.record->burnArea, std::vector<double>(7, 0.05));

    // The grain tab's grain has no file to change.
    form.grainIndex = 0;
    grainsFile = 3;
    p = prepare();
    EXPECT_EQ(p.record->burnArea, std::vector<double>(7, 0.05));
}
