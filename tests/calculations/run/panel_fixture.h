#pragma once
// The optimisation panel and the calculation tab side by side on a potassium nitrate /
// sucrose motor, each through its own model over the program's loaders and stored data:
// the panel runs as the nozzle tab starts it, and the tab's grain run on a stored cone
// is the motor the panel's verdict must match. The laws and grains are the test's own.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include "../../engine/support/worker_run.h"
#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "core/json_file.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "grain/grain_provider.h"
#include "knsu_propellant.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/optimisation_model.h"
#include "stored_run_data.h"
#include "support/hand_balance.h"
#include "support/message_recorder.h"
#include "support/refusal_text.h"

namespace panel_test {

// A burn law by name (pressures in MPa, a in mm/s): lower, upper, a, n.
struct NamedLaw {
    std::string name;
    std::vector<VielleInterval> intervals;
};

// The panel's form for a target: 1 atm ambient, the unit of the target's first item.
struct PanelForm {
    int target = 0;
    double value = 0.0; // MPa or s; ignored by the maximisations
    bool adaptExit = true;
    const char* ambientAtm = "1";
    double minPressure = 1.0, maxPressure = 8.0; // MPa
    double minThroatRadius = 1.0; // mm
    double minAreaRatio = 1.2;
    // The nozzle tab's Bezier form to run on instead of the cone, and the tab's fields
    // handed back at the completion.
    std::optional<BezierForm> bezier;
    std::optional<NozzleForms> forms;
};

// A throat or exit diameter (mm) of an area (m^2).
inline double diameterMmOf(double area)
{
    return 1000.0 * geometry::diameterOfArea(area);
}

// The grain's curve in SI, as the runs load it, and its mean burning area over the web by
// the trapezoid rule (m^2).
struct Curve {
    std::vector<double> y, A;
    double mean = 0.0;
};

class PanelFixture : public ::testing::Test {
public:
    // Stores the propellant under each law's name and the grains (the grain tab's JSON).
    void store(const std::vector<NamedLaw>& laws, const char* grainsJson)
    {
        calc_test::resetCalculationGlobals();
        OPT_AREA = 4;
        storedLaws = laws;
        setEngineMessageHandler([](const EngineMessage&) {});
        ASSERT_TRUE(data.importThermo("/calculations/knsu_thermo.inp"));
        ASSERT_TRUE(writeJsonFile(KINETICS, nlohmann::json::object()));
        nlohmann::json propellants = nlohmann::json::object();
        for (const NamedLaw& law : laws)
            propellants[law.name] = toJson(knsu::entry(law.intervals));
        ASSERT_TRUE(writeJsonFile(PROPELLANT, propellants));
        data.app.write("Data/Grains.json", grainsJson);
        data.app.write("Data/Nozzles.json", "{}");
    }
    void TearDown() override
    {
        currentNozzle = CurrentNozzle{};
        setEngineMessageHandler({});
        calc_test::resetCalculationGlobals();
        OPT_AREA = 4;
    }

    // The panel's run as the nozzle tab starts it, on a cone of 80 mm entrance, 25 mm
    // throat and 80 mm exit, 45 and 15 degrees. A refused start comes back as a failure
    // with the refusal's text as its reason.
    OptimisationCompletion panel(const std::string& law, const std::string& grain, const PanelForm& form)
    {
        OptimisationModel model;
        EXPECT_FALSE(model.selectPropellant(law).value);
        EXPECT_EQ(model.selectGrain(grain).value, GrainSelection::Loaded);
        NozzleModel nozzle;
        if (form.bezier)
            EXPECT_TRUE(nozzle.computeBezier(*form.bezier, 0).accepted());
        else
            EXPECT_TRUE(nozzle.computeConical(cone(25.0, 80.0), 0).accepted());
        OptimisationForm f;
        f.propellantIndex = 0;
        f.propellant = law;
        f.grainIndex = 1;
        f.ambient = form.ambientAtm;
        f.ambientUnit = 1; // atm
        f.target = form.target;
        f.targetValue = QString::number(form.value, 'g', 17);
        f.targetUnit = 0; // MPa, or s
        f.adaptExit = form.adaptExit;
        f.minPressure = QString::number(form.minPressure, 'g', 17);
        f.maxPressure = QString::number(form.maxPressure, 'g', 17);
        f.minPressureUnit = f.maxPressureUnit = 0; // MPa
        f.minThroatRadius = QString::number(form.minThroatRadius, 'g', 17);
        f.minThroatRadiusUnit = 0; // mm
        f.minAreaRatio = QString::number(form.minAreaRatio, 'g', 17);
        f.nozzleType = form.bezier ? 0 : 1;
        PreparedOptimisation p = model.prepareRun(
                f, [] { return true; }, currentNozzle);
        if (!p.ready()) {
            OptimisationCompletion refused;
            refused.outcome = OptimisationOutcome::Failed;
            refused.reason = messageOf(p.start.refusal) + QLatin1Char(' ')
                    + (p.start.refusal ? p.start.refusal->rule : QString());
            return refused;
        }
        QObject context;
        bool reported = false, result = false;
        QPointer<QThread> thread = model.startRun(std::move(p), &context, [&](bool success) {
            reported = true;
            result = success;
        });
        EXPECT_TRUE(worker_run::waitFor([&] { return reported && thread.isNull(); }, 600000));
        return model.finishRun(result, {form.target, 0, form.adaptExit, form.forms});
    }

    static ConicalForm cone(double throatMm, double exitMm)
    {
        ConicalForm c;
        c.points = "100";
        c.entrance = "80";
        c.throat = QString::number(throatMm, 'g', 17);
        c.exit = QString::number(exitMm, 'g', 17);
        c.convergentAngle = "45";
        c.divergentAngle = "15";
        return c;
    }

    // The calculation tab's grain run on a stored cone of that throat and exit (mm), 1
    // atm ambient unless given (MPa). Null when the tab does not keep it; `outcome` says
    // why.
    std::shared_ptr<RocketVariables> tabRun(const std::string& law, const std::string& grain, double throatMm,
                                            double exitMm, calc::RunOutcome* outcome = nullptr,
                                            const char* ambientMPa = "0.101325")
    {
        return tabRunOn(law, &grain, 0.0, throatMm, exitMm, outcome, ambientMPa);
    }

    // The calculation tab's run at chamber pressure `pascals` on the cone of 25 mm throat
    // and 80 mm exit; null when the tab does not keep it.
    std::shared_ptr<RocketVariables> tabPressureRun(const std::string& law, double pascals)
    {
        return tabRunOn(law, nullptr, pascals, 25.0, 80.0, nullptr, "0.101325");
    }

    // The burn time of the tab's grain run on that throat (the exit three times as wide),
    // or nothing when the tab keeps no run.
    std::optional<double> tabBurnTime(const std::string& law, const std::string& grain, double throatMm)
    {
        const std::shared_ptr<RocketVariables> r = tabRun(law, grain, throatMm, std::min(3.0 * throatMm, 79.0));
        if (!r)
            return std::nullopt;
        return r->burnTime;
    }

    static Curve curveOf(const std::string& grain)
    {
        Curve c;
        ViewMessages ignored;
        EXPECT_GT(loadGrainBurnback(grain, &c.y, &c.A, &ignored), 0.0);
        double integral = 0.0;
        for (std::size_t i = 0; i + 1 < c.y.size(); ++i)
            integral += (c.y[i + 1] - c.y[i]) * (c.A[i] + c.A[i + 1]) / 2.0;
        c.mean = integral / c.y.back();
        return c;
    }

    // The stored law of that name.
    const std::vector<VielleInterval>& lawOf(const std::string& name) const
    {
        for (const NamedLaw& l : storedLaws)
            if (l.name == name)
                return l.intervals;
        static const std::vector<VielleInterval> none;
        return none;
    }

    // The throat (mm) that passes the gas of the grain's reference area (its mean burning
    // area) at pt [Pa] with the law's rate there and the c* of the tab's pressure run at
    // pt: At = Aref rho r(pt) c* / pt.
    double throatByHand(const std::string& law, const std::string& grain, double pt)
    {
        const std::shared_ptr<RocketVariables> pressureRun = tabPressureRun(law, pt);
        EXPECT_TRUE(pressureRun);
        const double cStar = pressureRun ? pressureRun->cStar : 0.0;
        return diameterMmOf(curveOf(grain).mean * 1800.0 * hand_balance::rateAt(lawOf(law), pt) * cStar / pt);
    }

    calc_test::StoredRunData data;
    MessageRecorder messages;

private:
    // The tab's run on a stored cone of that throat and exit (mm): a grain run of `grain`,
    // or without one a run at chamber pressure `pascals`.
    std::shared_ptr<RocketVariables> tabRunOn(const std::string& law, const std::string* grain, double pascals,
                                              double throatMm, double exitMm, calc::RunOutcome* outcome,
                                              const char* ambientMPa)
    {
        const nlohmann::json nozzle = {{"Written",
                                        {{"Options", {false, false, false, false}},
                                         {"Parameters", {80.0, throatMm, exitMm, 45.0, 15.0, 0.0, 0.0}},
                                         {"Points", 100},
                                         {"Type", 1},
                                         {"Units", 0}}}};
        EXPECT_TRUE(writeJsonFile(NOZZLE, nozzle));
        calc::CalculationModel model(nullptr, defaultProviders());
        showViewMessages(nullptr, model.selectPropellant(law, false));
        const calc::NozzleSelection selected = model.selectNozzle("Written");
        showViewMessages(nullptr, selected.messages);
        EXPECT_TRUE(selected.loaded) << messages.texts().join("|").toStdString();
        calc::TabForm form;
        form.name = "Check";
        form.propellantIndex = 0;
        form.propellant = QString::fromStdString(law);
        form.nozzleIndex = 1;
        form.nozzle = "Written";
        form.wallTemperature = "300";
        form.ambient = ambientMPa;
        form.frozenPosition = "0";
        if (grain) {
            EXPECT_TRUE(showReported(nullptr, model.selectGrain(*grain)));
            form.grainMode = true;
            form.grainIndex = 1;
            form.grain = QString::fromStdString(*grain);
        } else {
            form.pressure = QString::number(pascals / 1e6, 'g', 17);
        }
        std::optional<calc::PreparedRun> run = calc_test::shownStart(model, form);
        EXPECT_TRUE(run) << messages.texts().join("|").toStdString();
        if (!run)
            return nullptr;
        const calc::CalculationModel::Completion done = calc_test::runToEnd(model, std::move(*run), 600000);
        if (outcome)
            *outcome = done.outcome;
        if (done.outcome != calc::RunOutcome::Succeeded)
            return nullptr;
        return model.results[done.runIndex];
    }

    std::vector<NamedLaw> storedLaws;
};

// The motor's pressure between the two burn points around each place where the burning
// area passes `Aref`: the lower and higher of the two, in the order of the burn.
inline std::vector<std::pair<double, double>> crossingBrackets(const RocketVariables& r, double Aref)
{
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i + 1 < r.burnPoints; ++i) {
        const double d0 = r.burnArea[i] - Aref, d1 = r.burnArea[i + 1] - Aref;
        if ((d0 < 0.0) != (d1 < 0.0))
            out.emplace_back(std::min(r.burnChamberPressure[i], r.burnChamberPressure[i + 1]),
                             std::max(r.burnChamberPressure[i], r.burnChamberPressure[i + 1]));
    }
    return out;
}

} // namespace panel_test
