// Runs on nozzles as the nozzle tab makes them: the fields typed into the conical or
// Bezier form, the contour built by the tab's model (the "Current" nozzle), and the run
// started on the calculation tab with the liquid hydrogen / liquid oxygen propellant of
// the published rocket case (the products the hydrogen/oxygen mechanism knows, with its
// reactions). Each ordinary nozzle the tab accepts gets a kinetic and a frozen flow where
// equilibrium gets one: a result whose stations carry the throat's mass flow, or a
// refusal at the run start that names the points a run needs.
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "../../engine/kinetics/odk/finite_rate_reference.h"
#include "../../engine/support/kinetic_abort.h"
#include "../../engine/support/worker_run.h"
#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "calculations/calculation_providers.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "databases/import_mechanism.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/kinetics/odk.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_limits.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/nozzle_provider.h"
#include "propellant/propellant_entry.h"
#include "stored_run_data.h"
#include "support/h2o2_mechanism.h"
#include "support/message_recorder.h"

using namespace calc;

namespace {

enum class Model { Equilibrium, Kinetic, FrozenAtEntrance };

// The tab's form of one nozzle: a conical one (entrance, throat, exit diameters in mm,
// convergent and divergent half-angles in degrees, no fillets) or a Bezier one (its ten
// fields in the form's order, the convergent as an angle).
struct TabNozzle {
    const char* name;
    std::optional<ConicalForm> conical;
    std::optional<BezierForm> bezier;
};

ConicalForm cone(const char* points, const char* entrance, const char* throat, const char* exit, const char* conv,
                 const char* div)
{
    ConicalForm c;
    c.points = points;
    c.entrance = entrance;
    c.throat = throat;
    c.exit = exit;
    c.convergentAngle = conv;
    c.divergentAngle = div;
    return c;
}

// How the Bezier form's fourth field gives the convergent part.
enum class Convergent { AsAngle, AsLength };

// The Bezier form's fields in the tab's order (diameters and lengths in mm, angles in
// degrees), the convergent as an angle unless said otherwise.
BezierForm bezier(const char* points, const std::vector<const char*>& fields,
                  Convergent convergent = Convergent::AsAngle)
{
    BezierForm b;
    b.points = points;
    b.convergentAsLength = convergent == Convergent::AsLength;
    QString* order[] = {&b.entrance,
                        &b.throat,
                        &b.exit,
                        b.convergentAsLength ? &b.convergentLength : &b.convergentAngle,
                        &b.divergentLength,
                        &b.entranceFillet,
                        &b.convergentFillet,
                        &b.divergentFillet,
                        &b.initialAngle,
                        &b.finalAngle};
    for (std::size_t i = 0; i < fields.size() && i < std::size(order); ++i)
        *order[i] = fields[i];
    return b;
}

struct Outcome {
    bool started = false;
    QString refusal; // the start's box and its informative text, when refused
    RunOutcome outcome = RunOutcome::CriticalError;
    QString explanation;
    uint32_t odk = 0, ode = 0, sp = 0;
    double seconds = 0.0;
    std::shared_ptr<RocketVariables> record;
};

class TabNozzleRun : public ::testing::Test {
public:
    void SetUp() override
    {
        calc_test::resetCalculationGlobals();
        setEngineMessageHandler([](const EngineMessage&) {});
        ASSERT_TRUE(data.importThermo("/import/thermo.inp"));
        ImportCallbacks quiet;
        ASSERT_TRUE(importMechanismFile(hydrogenOxygenMechanismFile(), quiet, KINETICS).ok);
        ASSERT_TRUE(writeJsonFile(GRAIN, nlohmann::json::object()));
        PropellantEntry loxLh2;
        loxLh2.composition = {{"H2(L)", 1.0}, {"O2(L)", 5.55157}};
        loxLh2.elements = {"H", "O", "E"};
        loxLh2.species = {"H", "H2", "H2O", "H2O2", "HO2", "O", "O2", "OH"};
        const JsonReadResult kinetics = readJsonFile(KINETICS);
        ASSERT_EQ(kinetics.status, JsonReadStatus::Ok);
        for (auto it = kinetics.document.begin(); it != kinetics.document.end(); ++it)
            loxLh2.reactions.push_back(it.key());
        ASSERT_TRUE(writeJsonFile(PROPELLANT, nlohmann::json{{"LOX/LH2", toJson(loxLh2)}}));
        data.app.write("Data/Nozzles.json", "{}");
        model = std::make_unique<CalculationModel>(nullptr, defaultProviders());
        showViewMessages(nullptr, model->selectPropellant("LOX/LH2", false));
        ASSERT_EQ(flagsL.load(), 0u);
    }
    void TearDown() override
    {
        model.reset();
        currentNozzle = CurrentNozzle{};
        setEngineMessageHandler({});
        calc_test::resetCalculationGlobals();
    }

    // The nozzle built by the tab's model; false when the tab refuses it.
    static bool showInTab(const TabNozzle& n)
    {
        NozzleModel tab;
        const ContourCheck check = n.conical ? tab.computeConical(*n.conical, 0) : tab.computeBezier(*n.bezier, 0);
        EXPECT_TRUE(check.accepted()) << n.name << ": " << (check.refusal ? check.refusal->message.toStdString() : "");
        return check.accepted();
    }

    Outcome run(const TabNozzle& n, Model m, const char* bar, const char* ambientAtm)
    {
        Outcome o;
        if (!showInTab(n))
            return o;
        flagsODE.store(0);
        flagsODK.store(0);
        flagsSP.store(0);
        const NozzleSelection selection = model->selectNozzle("Current");
        showViewMessages(nullptr, selection.messages);
        TabForm form;
        form.name = n.name;
        form.propellantIndex = 0;
        form.propellant = "LOX/LH2";
        form.nozzleIndex = 0;
        form.nozzle = "Current";
        form.pressure = bar;
        form.pressureUnit = 2; // bar
        form.ode = m != Model::Kinetic;
        form.frozen = m == Model::FrozenAtEntrance;
        if (form.frozen) {
            // The first station's x, in mm as the form shows it.
            form.frozenPosition = QString::number(currentNozzle.x.front(), 'g', 17);
            form.lengthUnit = 0;
        }
        form.transport = false;
        form.wallTemperature = "300";
        form.ambient = ambientAtm;
        form.ambientUnit = 1; // atm
        messages.clear();
        RunStart start = model->prepareRun(form, {});
        if (!start.run) {
            for (const ViewMessage& v : start.messages)
                o.refusal += v.box.text + QLatin1Char(' ') + v.box.informativeText;
            return o;
        }
        showViewMessages(nullptr, start.messages);
        o.started = true;
        const auto began = std::chrono::steady_clock::now();
        const CalculationModel::Completion done = calc_test::runToEnd(*model, std::move(*start.run), 600000);
        o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        o.outcome = done.outcome;
        o.explanation = done.explanation;
        o.odk = flagsODK.load();
        o.ode = flagsODE.load();
        o.sp = flagsSP.load();
        if (done.outcome == RunOutcome::Succeeded)
            o.record = model->results[done.runIndex];
        return o;
    }

    // The independent integration of the finite-rate flow through the record's stations.
    finite_rate::Flow reference(const RocketVariables& rv) const
    {
        std::shared_ptr<Mixture> m = copyMixtureForRun(*model->mixture);
        const finite_rate::Chamber chamber{rv.chamberT, rv.chamberPressure, rv.chamberMoleFractions};
        return finite_rate::integrate(*m, finite_rate::stationContour(rv.x, rv.area, 0.0), chamber);
    }

    // Whether a kinetic result is one flow (every station within 1e-3 of the throat's mass
    // flow) and the flow the independent integration finds through its stations (vacuum
    // Isp within 3e-4); the integration's flow into `flow`.
    testing::AssertionResult isTheIntegratedFlow(const RocketVariables& r, finite_rate::Flow& flow) const;

    calc_test::StoredRunData data;
    MessageRecorder messages;
    std::unique_ptr<CalculationModel> model;
};

// Vacuum specific impulse of the exit station: thrust per mass flow, m/s.
double vacuumIsp(const RocketVariables& r)
{
    const unsigned e = r.stationCount - 1;
    return r.u[e] + r.p[e] / (r.rho[e] * r.u[e]);
}

// The largest miss of the throat's mass flow over the stations.
double worstMassFlowMiss(const RocketVariables& r)
{
    const unsigned t = r.throatIndex;
    const double mdot = r.rho[t] * r.u[t] * r.area[t];
    double worst = 0.0;
    for (unsigned k = 0; k < r.stationCount; ++k)
        worst = std::max(worst, std::fabs(r.rho[k] * r.u[k] * r.area[k] / mdot - 1.0));
    return worst;
}

testing::AssertionResult TabNozzleRun::isTheIntegratedFlow(const RocketVariables& r, finite_rate::Flow& flow) const
{
    const double miss = worstMassFlowMiss(r);
    if (!(miss < 1e-3))
        return testing::AssertionFailure() << "a station misses the throat's mass flow by " << miss;
    flow = reference(r);
    if (!flow.found)
        return testing::AssertionFailure() << "the integration finds no flow through the stations";
    if (!(std::fabs(vacuumIsp(r) / flow.vacuumIsp - 1.0) < 3e-4))
        return testing::AssertionFailure() << "vacuum Isp " << vacuumIsp(r) << " against " << flow.vacuumIsp;
    return testing::AssertionSuccess();
}

std::string describe(const Outcome& o)
{
    if (!o.started)
        return "refused: " + o.refusal.toStdString();
    return "outcome " + std::to_string(static_cast<int>(o.outcome)) + " ODK " + std::to_string(o.odk) + " ODE "
            + std::to_string(o.ode) + " SP " + std::to_string(o.sp) + " in " + std::to_string(o.seconds)
            + " s: " + o.explanation.toStdString();
}

} // namespace

// The kinetic run of a nozzle whose divergent part the tab draws with a handful of stations
// (a contraction of 25 or 16 over a 10 degree cone, an exit area ratio of 2 after a short
// cone): fewer stations after the station where the integration takes the area again than
// its curve windows span. The run integrates to the exit there, and its flow is the one
// the independent integration finds through the same stations.
TEST_F(TabNozzleRun, AShortDivergentPartGivesAKineticFlow)
{
    struct Case {
        TabNozzle nozzle;
        const char* bar;
    };
    const std::vector<Case> cases{
            // 100 points: the throat is station 96, three stations after it.
            {{"contraction 25, exit 2, 100 points", cone("100", "40", "8", "11.3137085", "10", "20"), {}}, "20"},
            // 50 points (the tab's fewest), a 15 degree divergent cone.
            {{"contraction 16, exit 2, 50 points", cone("50", "32", "8", "11.3137085", "10", "15"), {}}, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nozzle.name);
        const Outcome equilibrium = run(c.nozzle, Model::Equilibrium, c.bar, "0");
        ASSERT_TRUE(equilibrium.record) << describe(equilibrium);
        const Outcome kinetic = run(c.nozzle, Model::Kinetic, c.bar, "0");
        ASSERT_TRUE(kinetic.record) << describe(kinetic);
        const RocketVariables& r = *kinetic.record;
        // Few stations after the throat, and the last of them past the switch station.
        ASSERT_LT(r.stationCount - 1 - r.divergentSwitchIndex, 3u);
        EXPECT_FALSE(flagRaised(flagsODK, code::ODK00 | code::ODK01 | code::ODK02)) << describe(kinetic);
        finite_rate::Flow flow;
        ASSERT_TRUE(isTheIntegratedFlow(r, flow));
        // A flow that reacts on its way lies between the frozen and the equilibrium one:
        // below the equilibrium's impulse.
        EXPECT_LT(vacuumIsp(r), vacuumIsp(*equilibrium.record));
    }
}

// The equilibrium flow frozen from the first station of the same short-divergent nozzles:
// a frozen flow whose first station barely moves (Mach 0.02 at a contraction of 25), so
// that its mass flux answers a hundred times as strongly to its pressure, and its
// velocity to its enthalpy, as a station near the throat.
TEST_F(TabNozzleRun, FrozenFromTheFirstStationIsAResult)
{
    struct Case {
        TabNozzle nozzle;
        const char* bar;
    };
    const std::vector<Case> cases{
            {{"contraction 25, 100 points, 20 bar", cone("100", "40", "8", "11.3137085", "10", "20"), {}}, "20"},
            {{"contraction 25, 50 points, 20 bar", cone("50", "40", "8", "11.3137085", "10", "20"), {}}, "20"},
            {{"contraction 25, 400 points, 53.3172 bar", cone("400", "40", "8", "11.3137085", "10", "20"), {}},
             "53.3172"},
            {{"contraction 16, 100 points, 20 bar", cone("100", "32", "8", "11.3137085", "10", "20"), {}}, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nozzle.name);
        const Outcome equilibrium = run(c.nozzle, Model::Equilibrium, c.bar, "0");
        ASSERT_TRUE(equilibrium.record) << describe(equilibrium);
        const Outcome frozen = run(c.nozzle, Model::FrozenAtEntrance, c.bar, "0");
        ASSERT_TRUE(frozen.record) << describe(frozen);
        const RocketVariables& r = *frozen.record;
        EXPECT_EQ(r.frozenIndex, 0u);
        std::printf("%s: worst %g, Isp %.4f\n", c.nozzle.name, worstMassFlowMiss(r), vacuumIsp(r));
        EXPECT_LT(worstMassFlowMiss(r), 1e-3);
        // No recombination after the chamber: less impulse than the equilibrium flow.
        EXPECT_LT(vacuumIsp(r), vacuumIsp(*equilibrium.record));
    }
}

namespace {
// A Bezier nozzle of near-sharp throat fillets (0.003 and 0.018 mm on a 4.5 mm throat).
const std::vector<const char*> sharpThroat{"15.6078806", "4.47622113",    "19.7813512",   "26.0912655", "15.2738683",
                                           "1.35843856", "0.00264984806", "0.0179663189", "30.1824478", "12.4376048"};
// A large Bezier nozzle (173.6 mm throat, area ratio 115) drawn with few stations.
const std::vector<const char*> largeCoarse{"483.692242", "173.603805",  "1857.89648", "19.4692237", "1704.91563",
                                           "1.32243228", "0.462000805", "6.27617721", "53.3237288", "15.5913212"};
// A Bezier nozzle (88 points, 10.5 mm throat) whose throat fillets are near sharp too
// (0.008 mm before it), at 2.7 bar into 1 atm.
const std::vector<const char*> sharpThroatAtOneAtm{"27.529197",  "10.5017175",  "50.6581443",    "19.7262844",
                                                   "58.8626119", "0.331626317", "0.00761994631", "0.859114593",
                                                   "39.99914",   "9.68188914"};
} // namespace

// Bezier nozzles the tab accepts whose stations lie too far apart around the throat for
// the kinetic solver's ways (its integration stops between two stations, whichever way it
// passes the throat), while the independent integration finds a flow through the same
// wall. The run takes the flow on finer stations drawn on the same wall and shows it at
// the stations given: a result, one flow, the integration's, with no code of the ways
// that failed.
TEST_F(TabNozzleRun, ABezierNozzleOnStationsTooFarApartGetsItsFlow)
{
    struct Case {
        TabNozzle nozzle;
        const char* bar;
        const char* ambientAtm;
    };
    const std::vector<Case> cases{
            {{"near-sharp throat fillets, 90 points", {}, bezier("90", sharpThroat)}, "24.0516", "0"},
            {{"large nozzle, 50 points", {}, bezier("50", largeCoarse)}, "8.47186", "1"},
            {{"near-sharp throat fillets, 88 points, 1 atm",
              {},
              bezier("88", sharpThroatAtOneAtm, Convergent::AsLength)},
             "2.66809809",
             "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nozzle.name);
        const Outcome kinetic = run(c.nozzle, Model::Kinetic, c.bar, c.ambientAtm);
        ASSERT_TRUE(kinetic.record) << describe(kinetic);
        const RocketVariables& r = *kinetic.record;
        EXPECT_EQ(r.odkWay, OdkWay::FinerStations);
        // The stations shown are the tab's, those an equilibrium run shows.
        const Outcome equilibrium = run(c.nozzle, Model::Equilibrium, c.bar, c.ambientAtm);
        ASSERT_TRUE(equilibrium.record) << describe(equilibrium);
        EXPECT_EQ(r.x, equilibrium.record->x);
        EXPECT_EQ(r.stationCount, equilibrium.record->stationCount);
        EXPECT_FALSE(flagRaised(kinetic.odk, code::criticalKineticCodes)) << describe(kinetic);
        EXPECT_FALSE(kinetic.sp & code::SP10) << describe(kinetic);
        finite_rate::Flow flow;
        ASSERT_TRUE(isTheIntegratedFlow(r, flow));
        const unsigned t = r.throatIndex;
        EXPECT_NEAR(r.rho[t] * r.u[t] * r.area[t] / flow.massFlow, 1.0, 5e-4);
        // Subsonic before the throat, supersonic from just after it to the exit.
        for (unsigned k = 0; k < t; ++k)
            ASSERT_LT(r.mach[k], 1.0) << "station " << k;
        for (unsigned k = t + 1; k < r.stationCount; ++k)
            ASSERT_GT(r.mach[k], 1.0) << "station " << k;
    }

    // The same wall drawn by the tab with ten times the points takes a way on its own
    // stations, and gives the same flow.
    const TabNozzle finer{"near-sharp throat fillets, 900 points", {}, bezier("900", sharpThroat)};
    const Outcome kinetic = run(finer, Model::Kinetic, "24.0516", "0");
    ASSERT_TRUE(kinetic.record) << describe(kinetic);
    const RocketVariables& r = *kinetic.record;
    EXPECT_NE(r.odkWay, OdkWay::FinerStations);
    finite_rate::Flow flow;
    EXPECT_TRUE(isTheIntegratedFlow(r, flow));
}

// The user's abort while the run goes on finer stations (the large nozzle on 50 points,
// whose ways all stop on the stations given), at moments counted from an unaborted run
// in this process: just after the finer run begins, halfway through it, and at its
// last pass. The run stops soon after, raises no critical code and gives no result. The
// time it takes is printed and bounded only generously (a loaded machine must not fail
// the test).
TEST_F(TabNozzleRun, AnAbortWhileTheRunGoesOnFinerStationsStopsIt)
{
    ASSERT_TRUE(showInTab({"large nozzle, 50 points", {}, bezier("50", largeCoarse)}));
    auto record = [] {
        auto rv = std::make_shared<RocketVariables>();
        ViewMessages refusals;
        EXPECT_TRUE(loadNozzle("Current", rv->x, rv->area, rv->throatDiameter, rv->throatCurvatureRadius, &refusals));
        rv->stationCount = static_cast<uint32_t>(rv->x.size());
        rv->throatIndex = nozzle::throatStation(rv->x);
        rv->frozenIndex = rv->stationCount;
        rv->chamberPressure = 8.47186e5;
        rv->ambientPressure = 101325.0;
        rv->resizeStations();
        return rv;
    };
    auto passes = [&](ODK::FinerStations finer) {
        ODK odk(copyMixtureForRun(*model->mixture), record(), false, false);
        odk.settings.finerStations = finer;
        odk.calculateIAC();
        return std::make_pair(odk.passesDone.load(), odk.failed);
    };
    const auto [onStationsGiven, failedThere] = passes(ODK::FinerStations::NotTried);
    const auto [whole, failedWhole] = passes(ODK::FinerStations::TriedLast);
    ASSERT_TRUE(failedThere);
    ASSERT_FALSE(failedWhole);
    ASSERT_GT(whole, onStationsGiven + 2);
    for (const uint32_t moment : {onStationsGiven + 1, (onStationsGiven + whole) / 2, whole - 1}) {
        SCOPED_TRACE(std::to_string(moment) + " passes of " + std::to_string(whole));
        flagsODK.store(0);
        flagsODE.store(0);
        flagsSP.store(0);
        auto rv = record();
        ODK odk(copyMixtureForRun(*model->mixture), rv, false, false);
        const kinetic_abort::AbortedRun aborted = kinetic_abort::abortAfter(odk, moment);
        ASSERT_TRUE(aborted.reached);
        ASSERT_FALSE(aborted.endedBefore) << "the run ended by itself before the moment";
        std::printf("abort after %u of %u passes: stopped %.3f s later\n", moment, whole, aborted.latency);
        EXPECT_TRUE(aborted.stopped);
        EXPECT_LT(aborted.latency, 30.0);
        EXPECT_FALSE(odk.failed);
        EXPECT_EQ(rv->odkWay, OdkWay::None);
        EXPECT_EQ(flagsODK.load() & code::criticalKineticCodes, 0u);
        EXPECT_EQ(flagsODE.load() & code::criticalFlowCodes, 0u);
        EXPECT_EQ(flagsSP.load() & code::SP10, 0u);
    }
}

// A wide Bezier throat (75 mm, a divergent fillet of 11 mm) at 6.5 bar: the flow
// recombines on its way through the throat, and the heat it releases raises its sonic
// area, so it turns sonic about 0.6 mm past the narrowest station (the independent
// integration's sonic point), where the wall's growth matches what the heat asks for.
// The stations between carry a subsonic flow, those past it a supersonic one. Taken as
// sonic at the throat, the run held a station past it on the subsonic branch at the
// throat's pressure (99.86 % of the mass flow) at every count of points; the flow the
// integration finds is there, and the run finds it too.
TEST_F(TabNozzleRun, AFlowThatTurnsSonicPastTheThroatIsAResult)
{
    const std::vector<const char*> fields{"159.238329",  "75.4492047",  "116.971887", "60.6051711", "92.5852668",
                                          "0.153730793", "0.182232327", "11.1575879", "30.6121854", "6.55609746"};
    for (const char* points : {"105", "1000"}) {
        const TabNozzle nozzle{points, std::nullopt, bezier(points, fields)};
        SCOPED_TRACE(std::string(points) + " points");
        const Outcome equilibrium = run(nozzle, Model::Equilibrium, "6.45814", "0");
        ASSERT_TRUE(equilibrium.record) << describe(equilibrium);
        const Outcome kinetic = run(nozzle, Model::Kinetic, "6.45814", "0");
        ASSERT_TRUE(kinetic.record) << describe(kinetic);
        const RocketVariables& r = *kinetic.record;
        finite_rate::Flow flow;
        ASSERT_TRUE(isTheIntegratedFlow(r, flow));
        const unsigned t = r.throatIndex;
        const double mdot = r.rho[t] * r.u[t] * r.area[t];
        EXPECT_NEAR(mdot / flow.massFlow, 1.0, 5e-4) << mdot << " against " << flow.massFlow;
        EXPECT_LT(vacuumIsp(r), vacuumIsp(*equilibrium.record));
        EXPECT_EQ(r.odkWay, OdkWay::ChokingPoint);
        // Subsonic at the narrowest station, and past it subsonic up to one place and
        // supersonic from there to the exit: no station left on the other branch.
        EXPECT_LT(r.mach[t], 1.0);
        unsigned firstSupersonic = t + 1;
        while (firstSupersonic < r.stationCount && r.mach[firstSupersonic] < 1.0)
            ++firstSupersonic;
        for (unsigned k = firstSupersonic; k < r.stationCount; ++k)
            ASSERT_GT(r.mach[k], 1.0) << "station " << k << " of " << r.stationCount;
        EXPECT_LT(firstSupersonic, r.stationCount);
    }
}
