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

#include "../../nozzle/bezier_defaults.h"
#include "engine/flow/sizing_verdict.h"
#include "panel_fixture.h"

using namespace calc;
using namespace panel_test;

namespace {

// The laws (pressures in MPa, a in mm/s): lower, upper, a, n.
const std::vector<NamedLaw> kLaws = {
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
        // [2, 3) inside [1, 10), and the same law written out as it runs.
        {"Nested", {{1.0, 10.0, 8.26, 0.319}, {2.0, 3.0, 20.0, 0.319}}},
        {"Nested as run", {{1.0, 2.0, 8.26, 0.319}, {2.0, 3.0, 20.0, 0.319}, {3.0, 10.0, 8.26, 0.319}}},
};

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

class PanelVerdict : public PanelFixture {
public:
    void SetUp() override { store(kLaws, grainJson); }

    // The panel's form for a target and its value (MPa or s), the exit adapted.
    static PanelForm targetForm(int target, double value)
    {
        PanelForm form;
        form.target = target;
        form.value = value;
        return form;
    }
};

// A pressure in MPa as the panel's texts show it (four digits).
QString mpa(double pascals)
{
    return QString::number(pascals / 1e6, 'g', 4) + " Mpa";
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
        const OptimisationCompletion done
                = panel(row.law, row.grain, targetForm(optTarget::ChamberPressure, row.target));
        ASSERT_EQ(done.outcome == OptimisationOutcome::Succeeded, row.met) << done.reason.toStdString();
        ASSERT_TRUE(done.verdict) << "the run started and judged its motor";
        const SizingVerdict& v = *done.verdict;

        // The grain run on that throat (the adapted exit where it was written).
        const double exit = row.met ? *done.writeBack.exitDiameter : 3.0 * throat;
        const std::shared_ptr<RocketVariables> r = tabRun(row.law, row.grain, throat, exit);
        ASSERT_TRUE(r);
        const double Aref = curveOf(row.grain).mean;
        const std::vector<std::pair<double, double>> brackets = crossingBrackets(*r, Aref);
        ASSERT_FALSE(brackets.empty());
        const double n = lawOf(row.law)[hand_balance::intervalAt(lawOf(row.law), pt)].n;
        // The balance is found to 2 PRES_TOL/(1 - n) in pressure; the trapezoid mean and
        // the throat rounded to the written diameter add less than 1e-3.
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
            EXPECT_EQ(v.outcome, SizingVerdict::Outcome::Met);
            EXPECT_NEAR(done.writeBack.throatDiameter / throat, 1.0, 1e-4);
            for (const auto& b : brackets)
                EXPECT_TRUE(holds(b, pt)) << "crossing between " << b.first << " and " << b.second;
            EXPECT_TRUE(text.contains("Chamber pressure target met")) << text.toStdString();
        } else {
            // The pressure the motor settles at misses the target, and the refusal names it.
            ASSERT_EQ(v.outcome, SizingVerdict::Outcome::PressureMissed);
            ASSERT_LT(v.missedCrossing, v.crossings.size());
            const double settles = v.crossings[v.missedCrossing].pressure;
            EXPECT_GT(std::fabs(settles / pt - 1.0), tolerance);
            EXPECT_TRUE(text.contains("settles at " + mpa(settles))) << text.toStdString();
            EXPECT_TRUE(text.contains("No nozzle was written")) << text.toStdString();
        }
        // The motor's pressure at every crossing of the reference area lies between the
        // burn points of the grain run around it, in their order.
        ASSERT_EQ(v.crossings.size(), brackets.size()) << text.toStdString();
        for (std::size_t k = 0; k < brackets.size(); ++k)
            EXPECT_TRUE(holds(brackets[k], v.crossings[k].pressure))
                    << v.crossings[k].pressure << " Pa lies at no crossing of the grain run";
        // The motor's range over the burn, as the text names it, and the reference area by
        // its preference.
        EXPECT_NEAR(v.lowestPressure / lowest, 1.0, 1e-3);
        EXPECT_NEAR(v.highestPressure / highest, 1.0, 1e-3);
        EXPECT_TRUE(text.contains("from " + mpa(v.lowestPressure) + " to " + mpa(v.highestPressure)))
                << text.toStdString();
        EXPECT_NEAR(v.referenceArea / Aref, 1.0, 1e-9);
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
    const OptimisationCompletion done
            = panel("Plateau last", "BATES long", targetForm(optTarget::CombustionTime, target));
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
        const OptimisationCompletion done
                = panel("Plateau", "Tube base", targetForm(optTarget::CombustionTime, target));
        ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
        ASSERT_TRUE(done.verdict);
        const SizingVerdict& v = *done.verdict;
        EXPECT_EQ(v.outcome, SizingVerdict::Outcome::BurnTimeMissed);
        ASSERT_TRUE(v.jumps) << done.reason.toStdString();
        const double throat = diameterMmOf(v.jumpThroat), narrowTime = v.jumpFrom, wideTime = v.jumpTo;
        EXPECT_TRUE(
                done.reason.contains(QString("two throats of %1 mm the motor's burn time jumps from %2 s to %3 s")
                                             .arg(QString::number(throat, 'g', 4), QString::number(narrowTime, 'g', 4),
                                                  QString::number(wideTime, 'g', 4))))
                << done.reason.toStdString();
        EXPECT_NEAR(wideTime / (50.0 / 10.2), 1.0, 1e-3) << "the plateau's time";
        const std::shared_ptr<RocketVariables> narrow = tabRun("Plateau", "Tube base", throat * 0.999, 80.0);
        const std::shared_ptr<RocketVariables> wide = tabRun("Plateau", "Tube base", throat * 1.001, 80.0);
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
    const OptimisationCompletion done
            = panel("Five intervals", "BATES long", targetForm(optTarget::CombustionTime, 1.0));
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    EXPECT_TRUE(done.reason.contains("above the burn law's top limit of 11.2 Mpa")) << done.reason.toStdString();
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    // The search names the widest throat whose motor leaves the law, and its chamber.
    EXPECT_EQ(v.outcome, SizingVerdict::Outcome::BurnTimeMissed);
    EXPECT_DOUBLE_EQ(v.lawTop, 11.2e6);
    EXPECT_GT(v.aboveLawThroat, 0.0);
    EXPECT_GT(v.aboveLawPressure, v.lawTop);
    EXPECT_TRUE(done.reason.contains("reaches " + mpa(v.aboveLawPressure) + ", above")) << done.reason.toStdString();
}

// A law with a gap the chamber crosses: it keeps the law it holds until the next interval
// starts. On BATES with a 14 mm throat every balance lies above 2 MPa, so the run is the
// run of the law without the gap, point by point; and a 3 MPa target on it is met with
// the same throat.
TEST_F(PanelVerdict, ALawWithAGapRunsAsTheChamberCrossesIt)
{
    RunOutcome gapOutcome = RunOutcome::Succeeded;
    const std::shared_ptr<RocketVariables> gap = tabRun("Gap", "BATES", 14.0, 40.0, &gapOutcome);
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

    const OptimisationCompletion withGap = panel("Gap", "BATES long", targetForm(optTarget::ChamberPressure, 3.0));
    ASSERT_EQ(withGap.outcome, OptimisationOutcome::Succeeded) << withGap.reason.toStdString();
    const OptimisationCompletion without = panel("No gap", "BATES long", targetForm(optTarget::ChamberPressure, 3.0));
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
    const OptimisationCompletion done = panel("Steep", "Tube 100", targetForm(optTarget::ChamberPressure, 0.5));
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    EXPECT_TRUE(done.reason.contains("does not burn from ignition")) << done.reason.toStdString();
    RunOutcome outcome = RunOutcome::Succeeded;
    EXPECT_FALSE(tabRun("Steep", "Tube 100", throat, 3.0 * throat, &outcome));
    EXPECT_EQ(outcome, RunOutcome::CriticalError);
    EXPECT_TRUE(flagRaised(flagsODE, code::ODE07));
    // The first point whose balance lies above the ambient pressure, by hand (c* taken
    // as the same at every point: within two points of the web).
    const Curve c = curveOf("Tube 100");
    std::size_t first = 0;
    while (first < c.A.size() && pt * std::pow(c.A[first] / c.mean, 1.0 / 0.3) <= 101325.0)
        ++first;
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    EXPECT_EQ(v.outcome, SizingVerdict::Outcome::NoResult);
    EXPECT_EQ(v.fault, SizingVerdict::MotorFault::LateIgnition);
    EXPECT_NEAR(100.0 * v.faultTo, 100.0 * c.y[first] / c.y.back(), 2.5);
    EXPECT_TRUE(done.reason.contains("first " + QString::number(100.0 * v.faultTo, 'f', 0) + " % of the web"))
            << done.reason.toStdString();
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
    PanelForm form = targetForm(optTarget::ChamberPressure, 9.0);
    form.bezier = bezierDefaults();
    form.forms = NozzleForms{};
    form.forms->bezier = bezierDefaults();
    const OptimisationCompletion done = panel("Five intervals", "BATES", form);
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

// A law with an interval nested in another: its top is the outer interval's 10 MPa, and
// a 5 MPa target, which the outer law holds, is met with the throat of the law written
// out as it runs, worked by hand with the rate there (8.26 mm/s at 1 MPa, not the inner
// interval's 20).
TEST_F(PanelVerdict, ANestedLawIsSizedAsItRuns)
{
    const double pt = 5e6;
    const double throat = throatByHand("Nested as run", "Tube base", pt);
    const OptimisationCompletion nested = panel("Nested", "Tube base", targetForm(optTarget::ChamberPressure, 5.0));
    ASSERT_EQ(nested.outcome, OptimisationOutcome::Succeeded) << nested.reason.toStdString();
    const OptimisationCompletion asRun
            = panel("Nested as run", "Tube base", targetForm(optTarget::ChamberPressure, 5.0));
    ASSERT_EQ(asRun.outcome, OptimisationOutcome::Succeeded) << asRun.reason.toStdString();
    EXPECT_DOUBLE_EQ(nested.writeBack.throatDiameter, asRun.writeBack.throatDiameter);
    // The inner law would need a throat sqrt(20/8.26) = 1.56 times wider.
    EXPECT_NEAR(nested.writeBack.throatDiameter / throat, 1.0, 5e-3);
}

// An exit adapted to an ambient pressure near vacuum (1e-7 atm, 0.01 Pa): the expansion
// from 5 MPa would cool the gas below the 200 K where the species data start, and the
// exit sized there (some 35 m across for this motor) rests on no data: refused, the exit
// named, nothing written. A hundredth of an atmosphere keeps the gas inside the data and
// is met; vacuum itself sizes a throat alone.
TEST_F(PanelVerdict, AnExitAdaptedToNearlyNoAmbientPressureIsRefusedWithWhy)
{
    PanelForm form = targetForm(optTarget::ChamberPressure, 5.0);
    form.ambientAtm = "1e-7";
    const OptimisationCompletion nearVacuum = panel("One interval", "Tube base", form);
    ASSERT_EQ(nearVacuum.outcome, OptimisationOutcome::Failed);
    EXPECT_TRUE(nearVacuum.reason.contains("below the 200 K where the species data start"))
            << nearVacuum.reason.toStdString();
    EXPECT_TRUE(nearVacuum.reason.contains("No nozzle was written.")) << nearVacuum.reason.toStdString();
    ASSERT_TRUE(nearVacuum.verdict);
    EXPECT_LT(nearVacuum.verdict->exitTemperature, 200.0);

    form.ambientAtm = "0.01";
    const OptimisationCompletion thin = panel("One interval", "Tube base", form);
    EXPECT_EQ(thin.outcome, OptimisationOutcome::Succeeded) << thin.reason.toStdString();

    form.ambientAtm = "0";
    form.adaptExit = false;
    const OptimisationCompletion vacuum = panel("One interval", "Tube base", form);
    EXPECT_EQ(vacuum.outcome, OptimisationOutcome::Succeeded) << vacuum.reason.toStdString();
    EXPECT_FALSE(vacuum.writeBack.exitDiameter);
}
