// The box of a chamber that has no equilibrium advises only what works when tried:
// magnesium burning in liquid oxygen, with the products of the public data file, solved
// as a run solves its chamber, and the box's informative text read as the run's failure
// leaves it. Each piece of advice the box gives is then tried on the same propellant.
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../../engine/support/quiet_engine.h"
#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "calculations/run_judgement.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "core/view_message.h"
#include "engine/chemistry/mixture.h"
#include "propellant/mixture_loader.h"
#include "propellant/propellant_entry.h"
#include "stored_run_data.h"
#include "support/imported_databases.h"
#include "support/message_recorder.h"

using namespace calc;

namespace {

// The gaseous products of magnesium and oxygen in the data file (ions left out), read
// off it by hand; its condensed ones are Mg(cr), Mg(L), MgO(cr) and MgO(L).
const std::vector<std::string> MG_O_GASES = {"Mg", "MgO", "Mg2", "O", "O2", "O3"};

// Mg(cr) and O2(L), `magnesium` parts by mass to `oxygen`, with the products given.
std::shared_ptr<Mixture> magnesiumOxygen(double magnesium, double oxygen, const std::vector<std::string>& products)
{
    // An array of [reactant, mass] pairs (an initializer list of pairs would make an object).
    nlohmann::json composition = nlohmann::json::array();
    composition.push_back({"Mg(cr)", magnesium});
    composition.push_back({"O2(L)", oxygen});
    const nlohmann::json entry = {{"Composition", composition},
                                  {"ELEMENTS", {"Mg", "O", "E"}},
                                  {"Species", products},
                                  {"Reactions", nlohmann::json::array()}};
    ViewMessages boxes;
    auto m = assemblePropellantMixture(
            entry, {wholeThermoFile().reactants, wholeThermoFile().species, nlohmann::json::object()}, &boxes);
    if (m)
        m->setReactantEnthalpy(298.15);
    return m;
}

// The chamber at p [Pa] as a run starts it; true when it has an equilibrium.
bool solveChamber(Mixture& m, double p)
{
    m.reset();
    double T = T_SEED;
    return m.solveEquilibrium(T, p, true);
}

// The informative text of the failed run's box for the mixture's last failed chamber.
std::string explanation(const Mixture& m)
{
    FailedRun run;
    run.converged = false;
    run.mixture = &m;
    run.unselectedCondensed = unselectedCondensedProducts(m, wholeThermoFile().species);
    return failedRunExplanation(run).toStdString();
}

bool says(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class ChamberAdvice : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override
    {
        endQuietEngine();
        flagsSP = 0;
    }
};

} // namespace

// One magnesium atom per oxygen atom (60.304/39.696 by mass) with only the gases: they
// hold more energy than the propellant at every temperature, so no chamber forms. The
// box names the condensed products the elements need, never a "nearest" state or the
// iteration limit; with those products selected the chamber is found.
TEST_F(ChamberAdvice, GasesAloneNameTheCondensedProductsThatMakeTheChamber)
{
    for (double bar : {10.0, 100.0}) {
        const std::string at = " at " + std::to_string(static_cast<int>(bar)) + " bar";
        auto gases = magnesiumOxygen(60.304, 39.696, MG_O_GASES);
        ASSERT_TRUE(gases) << at;
        ASSERT_FALSE(solveChamber(*gases, bar * 1e5)) << at;
        const std::string text = explanation(*gases);
        SCOPED_TRACE(at + ":\n" + text);
        EXPECT_TRUE(says(text, "No selected product is a condensed phase of Mg"));
        EXPECT_TRUE(says(text, "Select the condensed products of Mg"));
        for (const char* product : {"MgO(cr)", "MgO(L)", "Mg(cr)", "Mg(L)"})
            EXPECT_TRUE(says(text, product)) << product;
        for (const char* never : {"nearest", "20000 K", " K.", "MAX_ITER_EQ", "different pressure or mixture ratio"})
            EXPECT_FALSE(says(text, never)) << never;

        // The advice tried: the gases and the products the box names.
        std::vector<std::string> products = MG_O_GASES;
        for (const std::string& name : unselectedCondensedProducts(*gases, wholeThermoFile().species))
            products.push_back(name);
        flagsSP = 0;
        auto selected = magnesiumOxygen(60.304, 39.696, products);
        ASSERT_TRUE(selected) << at;
        EXPECT_TRUE(solveChamber(*selected, bar * 1e5)) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
    }
}

// A metal share of 0 or 1e-9 is pure liquid oxygen, whose gas holds more energy than the
// liquid at every temperature of the data: the box says the propellant is (next to) one
// reactant, and quotes no temperature.
TEST_F(ChamberAdvice, ADegenerateCompositionIsNamedAsSuch)
{
    std::vector<std::string> all = MG_O_GASES;
    for (const char* c : {"Mg(cr)", "Mg(L)", "MgO(cr)", "MgO(L)"})
        all.push_back(c);
    int refused = 0;
    for (double metal : {0.0, 1e-9}) {
        for (double bar : {10.0, 100.0}) {
            const std::string at = " with " + std::to_string(metal) + " Mg at " + std::to_string(bar) + " bar";
            auto m = magnesiumOxygen(metal, 100.0 - metal, all);
            ASSERT_TRUE(m) << at;
            if (solveChamber(*m, bar * 1e5))
                continue; // a chamber is a result, whatever its composition
            ++refused;
            const std::string text = explanation(*m);
            SCOPED_TRACE(at + ":\n" + text);
            EXPECT_TRUE(says(text, "Mg(cr) makes")) << "the reactant of next to no share is named";
            EXPECT_TRUE(says(text, "O2(L)"));
            EXPECT_FALSE(says(text, " K ")) << "no temperature quoted";
            EXPECT_FALSE(says(text, " K.")) << "no temperature quoted";
            EXPECT_FALSE(says(text, "nearest"));
            std::printf("%s\n", text.c_str());
        }
    }
    EXPECT_GT(refused, 0) << "no degenerate chamber was refused: the case shows nothing";
    // The advice tried: the same products with the metal's share of the mass.
    flagsSP = 0;
    auto burning = magnesiumOxygen(60.304, 39.696, all);
    ASSERT_TRUE(burning);
    EXPECT_TRUE(solveChamber(*burning, 10e5));
}

// The same through the tab's model, on the files as a user stores them: the run ends
// without a converged chamber, and the box's text names the products of the species
// file that the propellant leaves out.
TEST(ChamberAdviceOfARun, TheBoxNamesTheUnselectedProductsOfTheSpeciesFile)
{
    calc_test::resetCalculationGlobals();
    setEngineMessageHandler([](const EngineMessage&) {});
    {
        calc_test::StoredRunData data;
        MessageRecorder messages;
        ASSERT_TRUE(data.importThermo("/import/thermo.inp"));
        ASSERT_TRUE(writeJsonFile(GRAIN, nlohmann::json::object()));
        ASSERT_TRUE(writeJsonFile(KINETICS, nlohmann::json::object()));
        data.app.write("Data/Nozzles.json", R"({"Conical 25": )" + calc_test::startingConicalNozzle(100) + "}");
        PropellantEntry gases;
        gases.composition = {{"Mg(cr)", 60.304}, {"O2(L)", 39.696}};
        gases.elements = {"Mg", "O", "E"};
        gases.species = MG_O_GASES;
        ASSERT_TRUE(writeJsonFile(PROPELLANT, nlohmann::json{{"Mg/O2 gases", toJson(gases)}}));
        CalculationModel model(nullptr, defaultProviders());
        showViewMessages(nullptr, model.selectNozzle("Conical 25").messages);
        showViewMessages(nullptr, model.selectPropellant("Mg/O2 gases", false));
        ASSERT_EQ(flagsL.load(), 0u) << messages.texts().join("|").toStdString();
        TabForm form;
        form.name = "Mg/O2 gases";
        form.propellantIndex = 1;
        form.propellant = "Mg/O2 gases";
        form.nozzleIndex = 1;
        form.nozzle = "Conical 25";
        form.pressure = "1"; // MPa
        form.pressureUnit = 0;
        form.ode = true;
        form.transport = false;
        form.wallTemperature = "300";
        form.ambient = "0";
        std::optional<PreparedRun> prepared = calc_test::shownStart(model, form);
        ASSERT_TRUE(prepared) << messages.texts().join("|").toStdString();
        const CalculationModel::Completion done = calc_test::runToEnd(model, std::move(*prepared), 120000);
        EXPECT_EQ(done.outcome, RunOutcome::NotConverged);
        const std::string text = done.explanation.toStdString();
        for (const char* product : {"MgO(cr)", "MgO(L)", "Mg(cr)", "Mg(L)"})
            EXPECT_TRUE(says(text, product)) << product << " in\n" << text;
        EXPECT_FALSE(says(text, "nearest")) << text;
    }
    setEngineMessageHandler({});
    calc_test::resetCalculationGlobals();
}
