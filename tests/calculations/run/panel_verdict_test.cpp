// The optimisation panel's verdicts on a potassium nitrate / sucrose motor, judged
// against the grain run the calculation tab makes of the nozzle: the panel runs through
// its own model as the nozzle tab starts it (the program's loaders over stored data), and
// its verdict must be what the calculation tab's grain run on that throat shows. The
// throat a pressure target asks for is worked by hand from the grain's reference area
// (the mean burning area over the web), the law's rate at the target and the c* of the
// calculation tab's pressure run there:
//   At = Aref rho r(pt) c* / pt,
// and the motor's pressure where its burning area passes the reference area is read off
// the grain run's series, between the two burn points around the crossing.
#include <algorithm>
#include <cmath>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "../../engine/support/worker_run.h"
#include "../../nozzle/bezier_defaults.h"
#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "engine/engine_messages.h"
#include "grain/grain_provider.h"
#include "knsu_propellant.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/optimisation_model.h"
#include "stored_run_data.h"
#include "support/message_recorder.h"
#include "support/refusal_text.h"

using namespace calc;

namespace {

// The laws (pressures in MPa, a in mm/s): lower, upper, a, n.
struct NamedLaw {
    const char* name;
    std::vector<VielleInterval> intervals;
};
const NamedLaw kLaws[] = {
        // The rate steps up 57 % at 3 MPa.
        {"Step up", {{0.1, 3.0, 7.0, 0.3}, {3.0, 200.0, 11.0, 0.3}}},
        // Down at 2.5 MPa, up at 4.5 MPa.
        {"Step down", {{0.1, 2.5, 9.0, 0.3}, {2.5, 4.5, 6.5, 0.3}, {4.5, 200.0, 10.0, 0.3}}},
        // A plateau (n = 0) above 3 MPa, and one between two laws.
        {"Plateau last", {{0.1, 3.0, 7.0, 0.4}, {3.0, 200.0, 12.0, 0.0}}},
        {"Plateau", {{0.1, 3.0, 7.0, 0.4}, {3.0, 6.0, 10.2, 0.0}, {6.0, 200.0, 8.0, 0.35}}},
        // The published law of this propellant (R. Nakka), five intervals up to 11.2 MPa.
        {"Five intervals",
         {{0.103, 0.779, 10.708, 0.625},
          {0.779, 2.572, 8.763, -0.314},
          {2.572, 5.930, 7.852, -0.013},
          {5.930, 8.502, 3.907, 0.535},
          {8.502, 11.20, 9.653, 0.064}}},
        // One law with a gap from 1 to 2 MPa, and the same law without it.
        {"Gap", {{0.1, 1.0, 8.26, 0.319}, {2.0, 200.0, 8.26, 0.319}}},
        {"No gap", {{0.1, 200.0, 8.26, 0.319}}},
        {"One interval", {{0.1, 200.0, 8.26, 0.319}}},
        {"Steep", {{0.1, 10.0, 8.26, 0.7}}},
};

const std::vector<VielleInterval>& lawOf(const std::string& name)
{
    for (const NamedLaw& l : kLaws)
        if (name == l.name)
            return l.intervals;
    static const std::vector<VielleInterval> none;
    return none;
}

// Burn rate of a law at p [Pa], m/s: the interval that holds p.
std::pair<double, double> rateAndExponent(const std::vector<VielleInterval>& law, double p)
{
    std::size_t k = 0;
    while (k + 1 < law.size() && p >= law[k + 1].lower * 1e6)
        ++k;
    return {law[k].a * 1e-3 * std::pow(p / 1e6, law[k].n), law[k].n};
}

// The grains, as the grain tab stores them (mm): tubes of 60 x 30 x 50 mm, four of them,
// burning on the bore and both ends (regressive); two 50 x 20 x 200 mm BATES charges
// (progressive); four 50 x 20 x 100 mm BATES charges; the same four burning on their ends
// only (neutral); a six-pointed star of 80 mm, 40 and 20 mm across its points and inner
// vertices, 200 mm long, burning on its port (its area rises, then falls); one tube of
// 100 x 20 x 200 mm burning on its bore (progressive, a third of its mean area at first).
const char* const grainJson
        = R"({"Tube regr": {"Comb_type": 0, "Geo_type": 0, "Parameters": [60.0, 30.0, 50.0, 4], "Points": 100, "Units": 0},)"
          R"( "BATES long": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 200.0, 2], "Points": 100, "Units": 0},)"
          R"( "BATES": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 100.0, 4], "Points": 100, "Units": 0},)"
          R"( "Tube base": {"Comb_type": 2, "Geo_type": 0, "Parameters": [50.0, 20.0, 100.0, 4], "Points": 100, "Units": 0},)"
          R"( "Star": {"Comb_type": 1, "Geo_type": 2, "Parameters": [80.0, 40.0, 20.0, 200.0, 1, 6], "Points": 50, "Units": 0},)"
          R"( "Tube 100": {"Comb_type": 1, "Geo_type": 0, "Parameters": [100.0, 20.0, 200.0, 1], "Points": 100, "Units": 0}})";

double diameterMmOf(double area)
{
    return 2000.0 * std::sqrt(area / 3.141592);
}

// The numbers a text gives in the places of `pattern`'s "#" ("settles at # Mpa").
std::vector<double> numbersIn(const QString& text, const QString& pattern)
{
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QStringLiteral("\\#"), QStringLiteral("([0-9]+(?:\\.[0-9]+)?(?:e[+-]?[0-9]+)?)"));
    std::vector<double> out;
    for (auto it = QRegularExpression(expression).globalMatch(text); it.hasNext();)
        out.push_back(it.next().captured(1).toDouble());
    return out;
}

class PanelVerdict : public ::testing::Test {
public:
    void SetUp() override
    {
        calc_test::resetCalculationGlobals();
        OPT_AREA = 4;
        setEngineMessageHandler([](const EngineMessage&) {});
        ASSERT_TRUE(data.importThermo("/calculations/knsu_thermo.inp"));
        ASSERT_TRUE(writeJsonFile(KINETICS, nlohmann::json::object()));
        nlohmann::json propellants = nlohmann::json::object();
        for (const NamedLaw& law : kLaws)
            propellants[law.name] = toJson(knsu::entry(law.intervals));
        ASSERT_TRUE(writeJsonFile(PROPELLANT, propellants));
        data.app.write("Data/Grains.json", grainJson);
        data.app.write("Data/Nozzles.json", "{}");
    }
    void TearDown() override
    {
        currentNozzle = CurrentNozzle{};
        setEngineMessageHandler({});
        calc_test::resetCalculationGlobals();
    }

    // The panel's run as the nozzle tab starts it, 1 atm ambient, the exit adapted: on
    // a cone of 80 mm entrance (nozzle type 1), or on the form's default Bezier nozzle
    // (type 0) with `forms` handed back as the tab's fields at the completion.
    OptimisationCompletion panel(const char* law, const char* grain, int target, double value, int nozzleType = 1,
                                 std::optional<NozzleForms> forms = std::nullopt)
    {
        OptimisationModel model;
        EXPECT_FALSE(model.selectPropellant(law).value);
        EXPECT_EQ(model.selectGrain(grain).value, GrainSelection::Loaded);
        NozzleModel nozzle;
        if (nozzleType == 1)
            EXPECT_TRUE(nozzle.computeConical(cone(25.0, 80.0), 0).accepted());
        else
            EXPECT_TRUE(nozzle.computeBezier(bezierDefaults(), 0).accepted());
        OptimisationForm f;
        f.propellantIndex = 0;
        f.propellant = law;
        f.grainIndex = 1;
        f.ambient = "1";
        f.ambientUnit = 1; // atm
        f.target = target;
        f.targetValue = QString::number(value, 'g', 17);
        f.targetUnit = 0; // MPa, or s
        f.adaptExit = true;
        f.nozzleType = nozzleType;
        PreparedOptimisation p = model.prepareRun(
                f, [] { return true; }, currentNozzle);
        EXPECT_TRUE(p.ready()) << messageOf(p.start.refusal).toStdString();
        QObject context;
        bool reported = false, result = false;
        QPointer<QThread> thread = model.startRun(std::move(p), &context, [&](bool success) {
            reported = true;
            result = success;
        });
        EXPECT_TRUE(worker_run::waitFor([&] { return reported && thread.isNull(); }, 600000));
        return model.finishRun(result, {target, 0, true, forms});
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

    // The calculation tab's run on a stored cone of the given throat and exit (mm): a
    // grain run, or a run at chamber pressure `pressureMPa`. Null when the tab does not
    // keep it; `outcome` says why.
    std::shared_ptr<RocketVariables> tabRun(const char* law, const char* grain, double throatMm, double exitMm,
                                            std::optional<double> pressureMPa = std::nullopt,
                                            RunOutcome* outcome = nullptr)
    {
        const nlohmann::json nozzle = {{"Written",
                                        {{"Options", {false, false, false, false}},
                                         {"Parameters", {80.0, throatMm, exitMm, 45.0, 15.0, 0.0, 0.0}},
                                         {"Points", 100},
                                         {"Type", 1},
                                         {"Units", 0}}}};
        EXPECT_TRUE(writeJsonFile(NOZZLE, nozzle));
        CalculationModel model(nullptr, defaultProviders());
        showViewMessages(nullptr, model.selectPropellant(law, false));
        const NozzleSelection selected = model.selectNozzle("Written");
        showViewMessages(nullptr, selected.messages);
        EXPECT_TRUE(selected.loaded) << messages.texts().join("|").toStdString();
        TabForm form;
        form.name = "Check";
        form.propellantIndex = 0;
        form.propellant = law;
        form.nozzleIndex = 1;
        form.nozzle = "Written";
        form.wallTemperature = "300";
        form.ambient = "0.101325";
        form.frozenPosition = "0";
        if (pressureMPa) {
            form.pressure = QString::number(*pressureMPa, 'g', 17);
        } else {
            EXPECT_TRUE(showReported(nullptr, model.selectGrain(grain)));
            form.grainMode = true;
            form.grainIndex = 1;
            form.grain = grain;
        }
        std::optional<PreparedRun> run = calc_test::shownStart(model, form);
        EXPECT_TRUE(run) << messages.texts().join("|").toStdString();
        if (!run)
            return nullptr;
        const CalculationModel::Completion done = calc_test::runToEnd(model, std::move(*run), 600000);
        if (outcome)
            *outcome = done.outcome;
        if (done.outcome != RunOutcome::Succeeded)
            return nullptr;
        return model.results[done.runIndex];
    }

    // The grain's curve and its mean burning area over the web, by the trapezoid rule.
    struct Curve {
        std::vector<double> y, A;
        double mean = 0.0;
    };
    static Curve curveOf(const char* grain)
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

    // The throat (mm) that passes the gas of the grain's reference area at pt [Pa], with
    // the c* of the tab's pressure run at pt.
    double throatByHand(const char* law, const char* grain, double pt)
    {
        const std::shared_ptr<RocketVariables> pressureRun = tabRun(law, grain, 25.0, 80.0, pt / 1e6);
        EXPECT_TRUE(pressureRun);
        const double cStar = pressureRun ? pressureRun->cStar : 0.0;
        const double rate = rateAndExponent(lawOf(law), pt).first;
        return diameterMmOf(curveOf(grain).mean * 1800.0 * rate * cStar / pt);
    }

    calc_test::StoredRunData data;
    MessageRecorder messages;
};

// The motor's pressure between the two burn points around each place where the burning
// area passes `Aref`: the lower and higher of the two.
std::vector<std::pair<double, double>> crossingBrackets(const RocketVariables& r, double Aref)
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

} // namespace

// A pressure target is met when the motor on the sized throat is at the target where its
// burning area passes the reference area, arriving there from ignition as the grain run
// does; otherwise the panel names the pressures the motor is at there, and writes
// nothing. Each row's verdict is the grain run's on that throat.
TEST_F(PanelVerdict, PressureTargetsAreJudgedByTheMotorOnTheSizedThroat)
{
    struct Row {
        const char* what;
        const char* law;
        const char* grain;
        double target; // MPa
        bool met;
    };
    const Row rows[] = {
            // Regressive tubes reach the reference area from a larger area: on the upper
            // branch of the step-up law for 2.5 MPa, at the target for 5 MPa.
            {"step up, regressive, 2.5 MPa", "Step up", "Tube regr", 2.5, false},
            {"step up, regressive, 5 MPa", "Step up", "Tube regr", 5.0, true},
            {"step down, regressive, 3.5 MPa", "Step down", "Tube regr", 3.5, false},
            // The star passes its reference area on the rise and on the fall of its area.
            {"five intervals, star, 6 MPa", "Five intervals", "Star", 6.0, false},
            // Controls whose verdicts were right: progressive grains and one interval.
            {"five intervals, BATES, 9 MPa", "Five intervals", "BATES", 9.0, true},
            {"step up, long BATES, 5 MPa", "Step up", "BATES long", 5.0, false},
            {"one interval, regressive, 5 MPa", "One interval", "Tube regr", 5.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const double pt = row.target * 1e6;
        const double throat = throatByHand(row.law, row.grain, pt);
        const OptimisationCompletion done = panel(row.law, row.grain, optTarget::ChamberPressure, row.target);
        ASSERT_EQ(done.outcome == OptimisationOutcome::Succeeded, row.met) << done.reason.toStdString();

        // The grain run on that throat (the adapted exit where it was written).
        const double exit = row.met ? *done.writeBack.exitDiameter : 3.0 * throat;
        const std::shared_ptr<RocketVariables> r = tabRun(row.law, row.grain, throat, exit);
        ASSERT_TRUE(r);
        const double Aref = curveOf(row.grain).mean;
        const std::vector<std::pair<double, double>> brackets = crossingBrackets(*r, Aref);
        ASSERT_FALSE(brackets.empty());
        const double n = rateAndExponent(lawOf(row.law), pt).second;
        // The balance is found to 2 PRES_TOL/(1 - n) in pressure; the trapezoid mean and
        // the rounding of the texts (4 digits) add less than 1e-3.
        const double tolerance = 2.0 * PRES_TOL / (1.0 - n) + 1e-3;
        auto holds = [&](const std::pair<double, double>& b, double p) {
            return p >= b.first * (1.0 - tolerance) && p <= b.second * (1.0 + tolerance);
        };
        // Over the points that burn (the burnout keeps 0).
        double lowest = 1e300, highest = 0.0;
        for (std::size_t i = 0; i < r->burnPoints; ++i) {
            if (r->burnChamberPressure[i] > 0.0) {
                lowest = std::min(lowest, r->burnChamberPressure[i]);
                highest = std::max(highest, r->burnChamberPressure[i]);
            }
        }
        const QString text = row.met ? done.summary : done.reason;
        if (row.met) {
            EXPECT_NEAR(done.writeBack.throatDiameter / throat, 1.0, 1e-4);
            for (const auto& b : brackets)
                EXPECT_TRUE(holds(b, pt)) << "crossing between " << b.first << " and " << b.second;
            EXPECT_TRUE(text.contains("Chamber pressure target met")) << text.toStdString();
        } else {
            // The pressure the motor settles at misses the target; every pressure the text
            // names at a crossing lies between the burn points around it, in their order.
            const std::vector<double> settles = numbersIn(text, "settles at # Mpa");
            ASSERT_EQ(settles.size(), 1u) << text.toStdString();
            EXPECT_GT(std::fabs(settles[0] * 1e6 / pt - 1.0), tolerance);
            std::vector<double> named = numbersIn(text, "# Mpa at");
            if (named.size() <= 1 && brackets.size() == 1)
                named = settles;
            named.erase(std::remove_if(named.begin(), named.end(),
                                       [&](double p) {
                                           return text.contains(QString::number(p, 'g', 4) + " Mpa at ignition");
                                       }),
                        named.end());
            EXPECT_EQ(named.size(), brackets.size()) << text.toStdString();
            std::size_t at = 0;
            for (double p : named) {
                while (at < brackets.size() && !holds(brackets[at], p * 1e6))
                    ++at;
                EXPECT_LT(at, brackets.size()) << p << " MPa lies at no crossing of the grain run";
                ++at;
            }
            EXPECT_TRUE(text.contains("No nozzle was written")) << text.toStdString();
        }
        // The motor's range over the burn, and the reference area by its preference.
        const std::vector<double> from = numbersIn(text, "from # Mpa to"), to = numbersIn(text, "Mpa to # Mpa");
        ASSERT_EQ(from.size(), 1u) << text.toStdString();
        ASSERT_EQ(to.size(), 1u) << text.toStdString();
        EXPECT_NEAR(from[0] * 1e6 / lowest, 1.0, 1e-3);
        EXPECT_NEAR(to[0] * 1e6 / highest, 1.0, 1e-3);
        EXPECT_TRUE(text.contains("OPT_AREA")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(Aref * 1e6, 'f', 0) + " mm²")) << text.toStdString();
    }
}

// A combustion time met by a motor that burns in both intervals of a law whose upper one
// is a plateau (n = 0): the law's inversion only chooses where the passes start, and the
// grain run on the written nozzle burns the target's time.
TEST_F(PanelVerdict, ACombustionTimeAcrossAPlateauIsMet)
{
    const double target = 1.30435; // s: a mean rate of 11.5 mm/s over the 15 mm web
    const OptimisationCompletion done = panel("Plateau last", "BATES long", optTarget::CombustionTime, target);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    const std::shared_ptr<RocketVariables> r
            = tabRun("Plateau last", "BATES long", done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    EXPECT_LT(std::fabs(r->burnTime - target) / target, OPT_TOL);
    bool lower = false, plateau = false;
    for (std::size_t i = 0; i < r->burnPoints; ++i) {
        lower = lower || r->burnChamberPressure[i] < 3e6;
        plateau = plateau || r->burnChamberPressure[i] >= 3e6;
    }
    EXPECT_TRUE(lower && plateau) << "the motor burns in both intervals";
    EXPECT_TRUE(done.summary.contains("Combustion time target met")) << done.summary.toStdString();
}

// Combustion times that no throat gives: the neutral grain burns on the plateau (10.2
// mm/s, 50 mm of web in 50/10.2 = 4.902 s) until its chamber passes 6 MPa, where it jumps
// to the law above (near 18.5 mm/s). The refusal names the jump; grain runs on throats a
// thousandth narrower and wider than the one it names burn on either side of the target.
TEST_F(PanelVerdict, CombustionTimesNoThroatGivesAreRefusedWithTheTimesTheMotorGave)
{
    for (const double target : {4.16667, 4.34783}) {
        SCOPED_TRACE(target);
        const OptimisationCompletion done = panel("Plateau", "Tube base", optTarget::CombustionTime, target);
        ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
        const std::vector<double> throats = numbersIn(done.reason, "two throats of # mm");
        const std::vector<double> narrowTimes = numbersIn(done.reason, "jumps from # s");
        const std::vector<double> wideTimes = numbersIn(done.reason, "s to # s: the burn law");
        ASSERT_EQ(throats.size(), 1u) << done.reason.toStdString();
        ASSERT_EQ(narrowTimes.size(), 1u) << done.reason.toStdString();
        ASSERT_EQ(wideTimes.size(), 1u) << done.reason.toStdString();
        const double narrowTime = narrowTimes[0], wideTime = wideTimes[0];
        EXPECT_NEAR(wideTime / (50.0 / 10.2), 1.0, 1e-3) << "the plateau's time";
        const std::shared_ptr<RocketVariables> narrow = tabRun("Plateau", "Tube base", throats[0] * 0.999, 80.0);
        const std::shared_ptr<RocketVariables> wide = tabRun("Plateau", "Tube base", throats[0] * 1.001, 80.0);
        ASSERT_TRUE(narrow && wide);
        EXPECT_LT(narrow->burnTime, target);
        EXPECT_GT(wide->burnTime, target);
        EXPECT_NEAR(narrow->burnTime / narrowTime, 1.0, 2e-3);
        EXPECT_NEAR(wide->burnTime / wideTime, 1.0, 2e-3);
        EXPECT_TRUE(done.reason.contains("No nozzle was written"));
    }
}

// The five-interval law on BATES in 1.0 s: the passes meet the time with a throat whose
// chamber rises far above the law's top limit (11.2 MPa), where the law says nothing.
TEST_F(PanelVerdict, AMotorAboveTheBurnLawsTopLimitMeetsNoTarget)
{
    const OptimisationCompletion done = panel("Five intervals", "BATES long", optTarget::CombustionTime, 1.0);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    EXPECT_TRUE(done.reason.contains("above the burn law's top limit of 11.2 Mpa")) << done.reason.toStdString();
    const std::vector<double> reached = numbersIn(done.reason, "reaches # Mpa, above");
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_GT(reached[0], 11.2);
}

// A law with a gap the chamber crosses: it keeps the law it holds until the next interval
// starts. On BATES with a 14 mm throat every balance lies above 2 MPa, so the run is the
// run of the law without the gap, point by point; and a 3 MPa target on it is met with
// the same throat.
TEST_F(PanelVerdict, ALawWithAGapRunsAsTheChamberCrossesIt)
{
    RunOutcome gapOutcome = RunOutcome::Succeeded;
    const std::shared_ptr<RocketVariables> gap = tabRun("Gap", "BATES", 14.0, 40.0, std::nullopt, &gapOutcome);
    ASSERT_TRUE(gap) << "outcome " << static_cast<int>(gapOutcome) << ", V " << flagsV.load();
    EXPECT_FALSE(flagRaised(flagsV, code::V02));
    const std::shared_ptr<RocketVariables> plain = tabRun("No gap", "BATES", 14.0, 40.0);
    ASSERT_TRUE(plain);
    for (std::size_t i = 0; i < plain->burnPoints; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(plain->burnChamberPressure[i], 2e6);
        EXPECT_NEAR(gap->burnChamberPressure[i] / plain->burnChamberPressure[i], 1.0, 2.0 * PRES_TOL / (1.0 - 0.319));
    }
    EXPECT_NEAR(gap->burnTime / plain->burnTime, 1.0, 2.0 * PRES_TOL / (1.0 - 0.319));

    const OptimisationCompletion withGap = panel("Gap", "BATES long", optTarget::ChamberPressure, 3.0);
    ASSERT_EQ(withGap.outcome, OptimisationOutcome::Succeeded) << withGap.reason.toStdString();
    const OptimisationCompletion without = panel("No gap", "BATES long", optTarget::ChamberPressure, 3.0);
    ASSERT_EQ(without.outcome, OptimisationOutcome::Succeeded);
    EXPECT_DOUBLE_EQ(withGap.writeBack.throatDiameter, without.writeBack.throatDiameter);
}

// One interval (n = 0.7) on a tube whose initial area is a third of its mean: the throat
// for 0.5 MPa at the mean area holds the chamber below the ambient pressure for the first
// part of the burn, p = pt (A/Aref)^(1/(1 - n)). The grain run on that throat is no result
// (the calculation tab's own judgement), and the panel says where the grain does not burn.
TEST_F(PanelVerdict, AOneIntervalTargetWhoseGrainRunIsNoResultIsRefused)
{
    const double pt = 0.5e6;
    const double throat = throatByHand("Steep", "Tube 100", pt);
    const OptimisationCompletion done = panel("Steep", "Tube 100", optTarget::ChamberPressure, 0.5);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    EXPECT_TRUE(done.reason.contains("does not burn from ignition")) << done.reason.toStdString();
    RunOutcome outcome = RunOutcome::Succeeded;
    EXPECT_FALSE(tabRun("Steep", "Tube 100", throat, 3.0 * throat, std::nullopt, &outcome));
    EXPECT_EQ(outcome, RunOutcome::CriticalError);
    EXPECT_TRUE(flagRaised(flagsODE, code::ODE07));
    // The first point whose balance lies above the ambient pressure, by hand (c* taken
    // as the same at every point: within two points of the web).
    const Curve c = curveOf("Tube 100");
    std::size_t first = 0;
    while (first < c.A.size() && pt * std::pow(c.A[first] / c.mean, 1.0 / 0.3) <= 101325.0)
        ++first;
    const std::vector<double> share = numbersIn(done.reason, "first # % of the web");
    ASSERT_EQ(share.size(), 1u) << done.reason.toStdString();
    EXPECT_NEAR(share[0], 100.0 * c.y[first] / c.y.back(), 2.5);
}

// A target met on nozzle diameters that the form's other fields cannot draw: 9 MPa on
// BATES with the five-interval law writes a throat and an exit whose parabola the default
// Bezier form (125 mm divergent length, final angle 5 degrees) cannot draw. One message
// says the target was met and which length would draw: the parabola's control point, where
// the tangents at the end of the throat fillet and at the exit meet, lies ahead of the
// fillet's end only while the divergent length is below
//   Rfd sin(ti) + (Rx - Rt - Rfd (1 - cos(ti))) / tan(tf).
TEST_F(PanelVerdict, AMetTargetTheFormCannotDrawSaysWhichFieldWouldDrawIt)
{
    NozzleForms forms;
    forms.bezier = bezierDefaults();
    const OptimisationCompletion done = panel("Five intervals", "BATES", optTarget::ChamberPressure, 9.0, 0, forms);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    ASSERT_TRUE(done.writeBack.exitDiameter);
    EXPECT_EQ(messageOf(done.drawing.refusal), "Incoherent values: Parabola final angle too big");
    EXPECT_EQ(done.drawing.field, "Divergent length");
    EXPECT_TRUE(done.drawing.atMost);
    const double deg = 3.141592653589793 / 180.0;
    const double Rt = done.writeBack.throatDiameter / 2.0, Rx = *done.writeBack.exitDiameter / 2.0;
    const double longest
            = 9.55 * std::sin(60 * deg) + (Rx - Rt - 9.55 * (1.0 - std::cos(60 * deg))) / std::tan(5 * deg);
    const double value = done.drawing.value.section(' ', 0, 0).toDouble();
    EXPECT_LE(value, longest);
    EXPECT_GT(value, longest * (1.0 - 1e-3));
    EXPECT_TRUE(done.drawingText.contains("target met")) << done.drawingText.toStdString();
    for (const char* part : {"Chamber pressure target met", "Divergent length", "at most", "Throat diameter"})
        EXPECT_TRUE(done.drawingInformative.contains(part)) << part << ": " << done.drawingInformative.toStdString();
    // The written diameters with that length draw.
    BezierForm drawn = bezierDefaults();
    drawn.throat = QString::number(done.writeBack.throatDiameter, 'g', NUM_DIS_PREC);
    drawn.exit = QString::number(*done.writeBack.exitDiameter, 'g', NUM_DIS_PREC);
    drawn.divergentLength = done.drawing.value.section(' ', 0, 0);
    EXPECT_TRUE(checkBezier(drawn, NUM_DIS_PREC).accepted());
}
