// The starting data set the build places beside the program: every file parses, every
// entry holds what the start-up checks require and passes the loader the program reads
// it with, and the example configuration, run as the calculation tab runs it, gives the
// published chamber temperature of its propellant.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../../engine/support/worker_run.h"
#include "calculations/calculation_model.h"
#include "calculations/configuration_store.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "core/preference_file.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/chemistry/mixture.h"
#include "grain/grain_provider.h"
#include "nozzle/nozzle_provider.h"
#include "propellant/cstar_tools.h"
#include "propellant/entry_reading.h"
#include "propellant/mixture_loader.h"
#include "shell/data_file_checks.h"
#include "support/message_recorder.h"
#include "support/temp_app_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* const kFiles[] = {"Species.json", "Reactants.json", "Kinetics.json",      "Propellants.json",
                              "Grains.json",  "Nozzles.json",   "Configurations.json"};

// The published figures of the reference propellant, kept in the test data with their source.
std::map<std::string, double> referenceFigures()
{
    std::ifstream in(std::string(KAVRO_TEST_DATA_DIR) + "/starting_data/lox_lh2_reference.txt");
    std::map<std::string, double> figures;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        double value = 0.0;
        if (words >> key >> value)
            figures[key] = value;
    }
    return figures;
}

// null, {} and [] are empty; strings, numbers and booleans never are.
bool empty(const json& entry, const std::string& key)
{
    const auto it = entry.find(key);
    return it == entry.end() || it->is_null() || ((it->is_object() || it->is_array()) && it->empty());
}

// The generated set copied into a throw-away application folder, with every path
// preference pointing at it, so that nothing here can touch the build's own files.
class StartingData : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kFiles) {
            std::error_code ec;
            fs::copy_file(fs::path(KAVRO_STARTING_DATA_DIR) / name, app.dataFile(name), ec);
            ASSERT_FALSE(ec) << name << ": " << ec.message();
        }
        SPECIES = app.dataFile("Species.json");
        REACTANTS = app.dataFile("Reactants.json");
        KINETICS = app.dataFile("Kinetics.json");
        PROPELLANT = app.dataFile("Propellants.json");
        GRAIN = app.dataFile("Grains.json");
        NOZZLE = app.dataFile("Nozzles.json");
        CONFIGURATIONS = app.dataFile("Configurations.json");
        flagsF.store(0);
        flagsL.store(0);
        flagsSP.store(0);
        unitFlag.store(0);
        setEngineMessageHandler([](const EngineMessage&) {});
    }
    void TearDown() override
    {
        for (std::string* path : {&SPECIES, &REACTANTS, &KINETICS, &PROPELLANT, &GRAIN, &NOZZLE, &CONFIGURATIONS,
                                  &PREFERENCES, &PATH_EXPORT})
            path->clear();
        flagsF.store(0);
        flagsL.store(0);
        flagsSP.store(0);
        unitFlag.store(0);
        setEngineMessageHandler({});
    }

    json document(const char* name) const
    {
        JsonReadResult read = readJsonFile(app.dataFile(name));
        EXPECT_EQ(read.status, JsonReadStatus::Ok) << name;
        return read.document;
    }

    TempAppDir app;
    MessageRecorder messages;
};

// What the start-up checks require of every entry of each file; "Pressure" and "Frozen"
// of a configuration only when it has no "Grain" and no "ODK".
struct FileRule {
    const char* file;
    std::vector<std::string> required;
    std::size_t atLeast; // entries
};

TEST_F(StartingData, EveryFileParsesAndEveryEntryHoldsWhatTheChecksRequire)
{
    const FileRule rules[] = {
            {"Species.json", {"Intervals", "Phase", "Enthalpy", "MolecWeight", "Composition", "isActive"}, 1000},
            {"Reactants.json", {"Phase", "Enthalpy", "MolecWeight", "Composition", "isActive"}, 1000},
            {"Kinetics.json", {"Reactants", "Products", "Forward", "Ea", "A", "b", "isActive"}, 27},
            {"Propellants.json", {"Composition", "ELEMENTS", "Species"}, 1},
            {"Grains.json", {"Geo_type", "Units", "Comb_type", "Points", "Parameters"}, 1},
            {"Nozzles.json", {"Units", "Type", "Points", "Options", "Parameters"}, 1},
            {"Configurations.json",
             {"Propellant", "Nozzle", "FAC", "Calculate transport", "Ambient Pressure", "Uniform reactant T"},
             1},
    };
    for (const FileRule& rule : rules) {
        const json doc = document(rule.file);
        ASSERT_TRUE(doc.is_object()) << rule.file;
        EXPECT_GE(doc.size(), rule.atLeast) << rule.file;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            ASSERT_TRUE(it.value().is_object()) << rule.file << " " << it.key();
            for (const std::string& key : rule.required)
                EXPECT_FALSE(empty(it.value(), key)) << rule.file << " " << it.key() << " lacks " << key;
            if (std::string(rule.file) == "Configurations.json") {
                EXPECT_FALSE(empty(it.value(), "Grain") && empty(it.value(), "Pressure")) << it.key();
                EXPECT_FALSE(empty(it.value(), "ODK") && empty(it.value(), "Frozen")) << it.key();
            }
        }
    }
}

// The preferences file of the set: the 113 preferences but the nine that depend on where
// the program runs (the eight "Files" paths and PATH_EXPORT), each at its published
// default; a load takes it without a repair code and forms the nine from the folder.
TEST_F(StartingData, ThePreferencesFileHoldsTheDefaultsAndLoadsWithoutACode)
{
    const JsonReadResult read = readJsonFile((fs::path(KAVRO_STARTING_DATA_DIR) / "Preferences.json").string());
    ASSERT_EQ(read.status, JsonReadStatus::Ok);
    const json& prefs = read.document;
    std::size_t values = 0;
    for (auto section : prefs.items())
        values += section.value().size();
    EXPECT_EQ(values, 113u - 9u);
    EXPECT_FALSE(prefs.contains("Files"));
    EXPECT_FALSE(prefs["General"].contains("PATH_EXPORT"));
    // A few defaults, as published for the program: the separator ";" as its code, ln 1e-8.
    EXPECT_EQ(prefs["General"]["LIST_SEPARATOR"], 59);
    EXPECT_EQ(prefs["General"]["hideSolid"], true);
    EXPECT_EQ(prefs["Equilibrium"]["MAX_ITER_EQ"], 8000);
    EXPECT_EQ(prefs["Equilibrium"]["MIN_SP_LOG_N"], -18.420681);
    EXPECT_EQ(prefs["PropTab"]["COMP_OPT_MAX"], 10.0);
    EXPECT_EQ(prefs["Nozzletab"]["OPT_MAX_ITER"], 200.0);
    EXPECT_TRUE(prefs["Nozzletab"]["OPT_MAX_ITER"].is_number_float());

    std::error_code ec;
    fs::copy_file(fs::path(KAVRO_STARTING_DATA_DIR) / "Preferences.json", app.dataFile("Preferences.json"), ec);
    ASSERT_FALSE(ec) << ec.message();
    const Reported<bool> loaded = loadPreferences();
    ASSERT_TRUE(loaded.value);
    EXPECT_TRUE(loaded.messages.empty());
    EXPECT_EQ(flagsF.load(), 0u);
    EXPECT_EQ(PREFERENCES, app.dataFile("Preferences.json"));
    EXPECT_EQ(CONFIGURATIONS, app.dataFile("Configurations.json"));
    EXPECT_EQ(PATH_EXPORT, app.path() + "/Exports");
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();
}

// The program's own start-up checks find nothing to ask about, raise no code and leave
// every file as it was.
TEST_F(StartingData, TheStartUpChecksFindNothingToRepair)
{
    std::map<std::string, json> before;
    for (const char* name : kFiles)
        before[name] = document(name);
    for (const Reported<bool>& checked :
         {checkSpeciesFile(SPECIES), checkReactantsFile(REACTANTS), checkKineticsFile(KINETICS),
          checkPropellantsFile(PROPELLANT), checkGrainsFile(GRAIN), checkNozzlesFile(NOZZLE),
          checkConfigurationsFile(CONFIGURATIONS)}) {
        EXPECT_TRUE(checked.value);
        EXPECT_TRUE(checked.messages.empty()) << checked.messages.front().box.text.toStdString();
    }
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(flagsF.load(), 0u);
    for (const char* name : kFiles)
        EXPECT_EQ(document(name), before[name]) << name;
}

TEST_F(StartingData, TheDatabasesHoldThePublishedData)
{
    const json species = document("Species.json");
    const json reactants = document("Reactants.json");
    const json kinetics = document("Kinetics.json");
    // Water from the thermodynamic file (molar mass 18.01528 g/mol, heat of formation
    // -241826 J/mol), with the viscosity and conductivity fits of the transport file.
    ASSERT_TRUE(species.contains("H2O"));
    EXPECT_NEAR(species["H2O"]["MolecWeight"][0].get<double>(), 18.01528, 1e-6);
    EXPECT_NEAR(species["H2O"]["Enthalpy"][0].get<double>(), -241826.0, 1e-6);
    EXPECT_FALSE(empty(species["H2O"], "Viscosity"));
    EXPECT_FALSE(empty(species["H2O"], "Conductivity"));
    // The reference propellant's reactants, each at its one temperature.
    ASSERT_TRUE(reactants.contains("H2(L)") && reactants.contains("O2(L)"));
    EXPECT_EQ(reactants["H2(L)"]["Enthalpy"], json::array({-9012.0, 1, 20.27}));
    EXPECT_EQ(reactants["O2(L)"]["Enthalpy"], json::array({-12979.0, 1, 90.17}));
    // 27 reactions in the mechanism, the duplicates kept.
    EXPECT_EQ(kinetics.size(), 27u);
}

TEST_F(StartingData, EverySpeciesAndReactantEntryBecomesARecord)
{
    struct Case {
        const char* file;
        SubstanceKind kind;
    };
    for (const Case& c :
         {Case{"Species.json", SubstanceKind::Species}, Case{"Reactants.json", SubstanceKind::Reactant}}) {
        const json doc = document(c.file);
        int refused = 0;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (!speciesRecord(it.key(), it.value(), c.kind)) {
                ++refused;
                ADD_FAILURE() << c.file << ": no record for " << it.key();
            }
        EXPECT_EQ(refused, 0) << c.file;
    }
}

TEST_F(StartingData, EveryStoredItemLoadsAsARunTakesIt)
{
    const json propellants = document("Propellants.json");
    const json nozzles = document("Nozzles.json");
    const json grains = document("Grains.json");
    const json configurations = document("Configurations.json");
    // The loaders' boxes are shown through the seam, as a view shows them.
    ViewMessages handed;
    for (auto it : propellants.items()) {
        flagsL.store(0);
        std::vector<std::string> products;
        std::shared_ptr<Mixture> mixture = loadPropellantMixture(it.key(), &handed, &products);
        showViewMessages(nullptr, std::exchange(handed, {}));
        EXPECT_EQ(flagsL.load(), 0u) << it.key();
        ASSERT_TRUE(mixture) << it.key();
        EXPECT_GT(mixture->nSpecies, 0u) << it.key();
        EXPECT_EQ(mixture->nReactants, 2u) << it.key();
        // Every reaction the propellant names (all of the mechanism for the hydrogen/oxygen
        // case, none for the solid one) is among its species, so all of them are kept.
        EXPECT_EQ(mixture->nReactions, it.value().value("Reactions", json::array()).size()) << it.key();
    }
    for (auto it : grains.items()) {
        std::vector<double> y, area;
        EXPECT_GT(loadGrainBurnback(it.key(), &y, &area, &handed), 0.0) << it.key();
        showViewMessages(nullptr, std::exchange(handed, {}));
        EXPECT_FALSE(y.empty()) << it.key();
    }
    // Throat and exit diameters [mm] of each nozzle: 100 and 500 (area ratio 25), 20.8 and 44.
    const std::map<std::string, std::pair<double, double>> diameters
            = {{"Conical 25", {100.0, 500.0}}, {"Conical 20.8 mm throat", {20.8, 44.0}}};
    EXPECT_EQ(nozzles.size(), diameters.size());
    for (auto it : nozzles.items()) {
        std::vector<double> x, area;
        double throat = 0.0, curvature = 0.0;
        const bool loaded = loadNozzle(it.key(), x, area, throat, curvature, &handed);
        showViewMessages(nullptr, std::exchange(handed, {}));
        ASSERT_TRUE(loaded) << it.key();
        ASSERT_EQ(diameters.count(it.key()), 1u) << it.key();
        const auto [dt, de] = diameters.at(it.key());
        EXPECT_NEAR(throat, dt * 1e-3, 1e-12) << it.key();
        EXPECT_NEAR(area.back() / (3.141592 * 0.25 * de * de * 1e-6), 1.0, 1e-9) << it.key();
    }
    for (auto it : configurations.items()) {
        std::string error;
        const std::optional<calc::Configuration> c = calc::parseConfiguration(it.value(), &error);
        ASSERT_TRUE(c) << it.key() << ": " << error;
        EXPECT_TRUE(propellants.contains(c->propellant)) << it.key();
        EXPECT_TRUE(nozzles.contains(c->nozzle)) << it.key();
        if (c->grainMode) {
            EXPECT_TRUE(grains.contains(c->grain)) << it.key();
        }
    }
    EXPECT_EQ(flagsF.load(), 0u);
    EXPECT_EQ(unitFlag.load(), 0u);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();
}

// The example configuration as the calculation tab runs it: the propellant, the nozzle
// and the pressure chosen through the tab's model, the run on its worker thread.
TEST_F(StartingData, TheExampleRunGivesThePublishedChamberTemperature)
{
    const std::map<std::string, double> published = referenceFigures();
    ASSERT_EQ(published.count("chamber_temperature_K"), 1u);
    const json configurations = document("Configurations.json");
    const std::string name = "LOX/LH2 at 53.3172 bar";
    ASSERT_TRUE(configurations.contains(name));
    std::string error;
    const std::optional<calc::Configuration> c = calc::parseConfiguration(configurations[name], &error);
    ASSERT_TRUE(c) << error;
    ASSERT_FALSE(c->grainMode);
    EXPECT_EQ(c->pressureUnit, 2); // bar
    EXPECT_DOUBLE_EQ(c->pressure, published.at("chamber_pressure_bar"));

    QObject context;
    calc::CalculationModel model(&context);
    showViewMessages(nullptr, model.selectPropellant(c->propellant, c->uniformTemperature));
    ASSERT_TRUE(model.mixture);
    const calc::NozzleSelection nozzle = model.selectNozzle(c->nozzle);
    showViewMessages(nullptr, nozzle.messages);
    ASSERT_TRUE(nozzle.loaded);

    calc::TabForm form;
    form.name = QString::fromStdString(name);
    form.propellant = QString::fromStdString(c->propellant);
    form.propellantIndex = 0;
    form.nozzle = QString::fromStdString(c->nozzle);
    form.nozzleIndex = 1; // a stored nozzle (0 would be "Current")
    form.pressure = QString::number(c->pressure, 'g', 17);
    form.pressureUnit = c->pressureUnit;
    form.ode = c->ode;
    form.frozen = c->frozen;
    form.fac = c->fac;
    form.transport = c->transport;
    form.ambient = QString::number(c->ambient, 'g', 17);
    form.ambientUnit = c->ambientUnit;
    form.wallTemperature = QStringLiteral("0");
    // The frozen point as the loaded form shows it: the stored station's x, in metres.
    ASSERT_LT(c->frozenStation, model.edited().x.size());
    form.frozenPosition = QString::number(model.edited().x[c->frozenStation], 'g', 17);
    form.lengthUnit = 3; // m

    calc::RunStart start = model.prepareRun(form, calc::FormActions());
    showViewMessages(nullptr, start.messages);
    std::optional<calc::PreparedRun> run = std::move(start.run);
    ASSERT_TRUE(run) << messages.texts().join("|").toStdString();
    bool done = false;
    bool result = false;
    model.startRun(std::move(*run), &context, [&](bool r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(worker_run::waitFor([&] { return done; }, 120000));
    const calc::CalculationModel::Completion completion = model.finishRun(result);
    ASSERT_EQ(completion.outcome, calc::RunOutcome::Succeeded) << messages.texts().join("|").toStdString();
    ASSERT_EQ(model.finishedRuns().size(), 1u);
    const RocketVariables& rv = *model.finishedRuns().front();
    EXPECT_NEAR(rv.chamberT / published.at("chamber_temperature_K"), 1.0, 0.002) << rv.chamberT;
    EXPECT_NEAR(rv.chamberPressure, 53.3172e5, 1.0);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();
}

// The README's first solid motor, as written: the solid potassium nitrate and the sucrose
// of the set, the propellant made of them, its c*, and the stored configuration's grain
// run, which finishes with the burn that the grain, the nozzle and the burn law give.
TEST_F(StartingData, TheReadmesFirstSolidMotorRunsOnTheStartingData)
{
    const json reactants = document("Reactants.json");
    // Sucrose, C12H22O11: 12 x 12.011 + 22 x 1.008 + 11 x 15.999 = 342.297 g/mol (IUPAC
    // standard atomic weights), solid, -2226.1 kJ/mol at 298.15 K (NIST Chemistry WebBook).
    ASSERT_TRUE(reactants.contains("C12H22O11(cr)"));
    const json& sucrose = reactants["C12H22O11(cr)"];
    EXPECT_EQ(sucrose["Composition"], json::parse(R"([[12.0, "C"], [22.0, "H"], [11.0, "O"]])"));
    EXPECT_NEAR(sucrose["MolecWeight"][0].get<double>(), 342.297, 0.01);
    EXPECT_EQ(sucrose["MolecWeight"][1], 0); // g/mol
    EXPECT_EQ(sucrose["Enthalpy"], json::array({-2226100.0, 1, 298.15})); // J/mol at 298.15 K
    EXPECT_NE(sucrose["Phase"], 0); // condensed
    // The solid potassium nitrate, -494.0 kJ/mol, beside the gas of the same formula at
    // -315.8 kJ/mol, which a propellant must not take.
    ASSERT_TRUE(reactants.contains("KNO3(a)") && reactants.contains("KNO3"));
    EXPECT_NE(reactants["KNO3(a)"]["Phase"], 0);
    EXPECT_NEAR(reactants["KNO3(a)"]["Enthalpy"][0].get<double>(), -494000.0, 1.0);
    EXPECT_EQ(reactants["KNO3"]["Phase"], 0);

    const json propellants = document("Propellants.json");
    ASSERT_TRUE(propellants.contains("KNO3/sucrose 65/35"));
    EXPECT_EQ(propellants["KNO3/sucrose 65/35"]["Composition"],
              json::parse(R"j([["KNO3(a)", 65.0], ["C12H22O11(cr)", 35.0]])j"));
    ViewMessages handed;
    std::shared_ptr<Mixture> knsu = loadPropellantMixture("KNO3/sucrose 65/35", &handed);
    showViewMessages(nullptr, std::exchange(handed, {}));
    ASSERT_TRUE(knsu);
    ASSERT_EQ(flagsL.load(), 0u);
    // Its c* curve at 6.895 MPa (1000 psi) converges, on the chamber of the published
    // theoretical figures of KNSU, 1720 K (R. Nakka, Richard Nakka's Experimental
    // Rocketry, "KNSU" performance), within 4 %.
    const CStarCurve curve = cStarOverPressures(*knsu, {6.895e6}, T_SEED);
    ASSERT_TRUE(curve.converged);
    ASSERT_EQ(curve.values.size(), 1u);
    EXPECT_NEAR(knsu->temperature / 1720.0, 1.0, 0.04) << knsu->temperature;
    std::printf("KNSU at 6.895 MPa: %.1f K, c* %.1f m/s\n", knsu->temperature, curve.values[0]);

    // The configuration "KNSU BATES motor", run as the calculation tab runs it.
    const json configurations = document("Configurations.json");
    ASSERT_TRUE(configurations.contains("KNSU BATES motor"));
    std::string error;
    const std::optional<calc::Configuration> c = calc::parseConfiguration(configurations["KNSU BATES motor"], &error);
    ASSERT_TRUE(c) << error;
    ASSERT_TRUE(c->grainMode);
    QObject context;
    calc::CalculationModel model(&context);
    showViewMessages(nullptr, model.selectPropellant(c->propellant, c->uniformTemperature));
    const calc::NozzleSelection nozzle = model.selectNozzle(c->nozzle);
    showViewMessages(nullptr, nozzle.messages);
    ASSERT_TRUE(nozzle.loaded);
    ASSERT_TRUE(showReported(nullptr, model.selectGrain(c->grain)));
    calc::TabForm form;
    form.name = "KNSU BATES motor";
    form.propellant = QString::fromStdString(c->propellant);
    form.propellantIndex = 0;
    form.nozzle = QString::fromStdString(c->nozzle);
    form.nozzleIndex = 1;
    form.grainMode = true;
    form.grain = QString::fromStdString(c->grain);
    form.grainIndex = 1;
    form.ode = c->ode;
    form.fac = c->fac;
    form.transport = c->transport;
    form.ambient = QString::number(c->ambient, 'g', 17);
    form.ambientUnit = c->ambientUnit;
    form.wallTemperature = QStringLiteral("300");
    form.frozenPosition = QStringLiteral("0");
    calc::RunStart start = model.prepareRun(form, calc::FormActions());
    showViewMessages(nullptr, start.messages);
    ASSERT_TRUE(start.run) << messages.texts().join("|").toStdString();
    bool done = false;
    bool result = false;
    model.startRun(std::move(*start.run), &context, [&](bool r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(worker_run::waitFor([&] { return done; }, 300000));
    const calc::CalculationModel::Completion completion = model.finishRun(result);
    ASSERT_EQ(completion.outcome, calc::RunOutcome::Succeeded)
            << "ODE " << flagsODE.load() << " V " << flagsV.load() << " SP " << flagsSP.load();
    const RocketVariables& r = *model.finishedRuns().front();
    // At ignition the four tubes burn 4 [2 pi 10 x 100 + 2 pi (25^2 - 10^2)] = 38327 mm^2
    // against a throat of pi 20.8^2 / 4 = 339.8 mm^2 (Kn 112.8). The chamber balances the
    // gas made, rho a p^n Ab, with the flow of the throat, p At / c*:
    //   p = (Kn a rho c*)^(1 / (1 - n)),  a = 8.26 mm/s at 1 MPa = 8.26e-3 x 1e-6^0.319 SI,
    // rho = 1800 kg/m^3, n = 0.319, with the c* of that point (1 %).
    ASSERT_GT(r.burnPoints, 2u);
    const double a = 8.26e-3 * std::pow(1e-6, 0.319);
    EXPECT_NEAR(r.burnArea[0], 38327e-6, 1e-6);
    const double byHand = std::pow(38327.0 / 339.79 * a * 1800.0 * r.burnCStar[0], 1.0 / 0.681);
    EXPECT_NEAR(r.burnChamberPressure[0] / byHand, 1.0, 0.01);
    // The web of 15 mm burns at about 8.26 x 2^0.319 = 10.3 mm/s near 2 MPa: some 1.45 s.
    EXPECT_NEAR(r.burnTime, 15.0 / (8.26 * std::pow(r.injectorPressure / 1e6, 0.319)), 0.15);
    EXPECT_GT(r.thrust, 0.0);
    EXPECT_FALSE(flagRaised(flagsODE, code::ODE09));
    std::printf("KNSU BATES motor: burn %.3f s, mean chamber %.3f MPa, thrust %.1f N, Isp %.1f m/s, c* %.1f m/s\n",
                r.burnTime, r.injectorPressure / 1e6, r.thrust, r.specificImpulse, r.cStar);
}

} // namespace
