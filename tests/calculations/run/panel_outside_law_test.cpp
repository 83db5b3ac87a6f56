// What the optimisation panel says of a motor that burns outside its burn law, checked
// against the calculation tab's grain run on the nozzle it writes: the share of the burn
// below the law's first limit, plainly that this is the only way to meet the target, and
// never a throat wider than the nozzle's entrance or a chamber below the ambient pressure
// as the reason for a choice.
#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "core/number_text.h"
#include "engine/flow/sizing_verdict.h"
#include "panel_fixture.h"

using namespace panel_test;

namespace {

// Pressures in MPa, a in mm/s.
const std::vector<NamedLaw> kLaws = {
        // One interval from 0.779 to 2.57 MPa: a 3 s burn of the 15 mm web of the BATES
        // charges below needs 5 mm/s, which 8.26 (p/MPa)^0.319 gives at 0.21 MPa, far
        // under the first limit.
        {"High floor", {{0.779, 2.57, 8.26, 0.319}}},
        // n = 0 from 1 kPa to 5 MPa: every chamber in the law burns 10 mm/s, and the middle
        // of the law (its inversion for n = 0), sqrt(0.001 x 5) = 0.071 MPa, lies below the
        // 1 atm ambient pressure.
        {"Flat low", {{0.001, 5.0, 10.0, 0.0}}},
        // n = 0 from 0.5 to 5 MPa: its middle, sqrt(0.5 x 5) = 1.581 MPa, is a chamber the
        // nozzle reaches.
        {"Flat high", {{0.5, 5.0, 10.0, 0.0}}},
        // n = 0 from 1 kPa to 0.11 MPa at 5 mm/s: a 3 s burn of the 15 mm web needs every
        // chamber of the burn between the 1 atm ambient and 0.11 MPa, which the BATES
        // charges' burning area, changing by more than that, never gives. The middle of the
        // law, sqrt(0.001 x 0.11) = 0.0105 MPa, sizes a throat far wider than the entrance.
        {"Flat below", {{0.001, 0.11, 5.0, 0.0}}},
        // 12 (p/MPa)^0.3 from 0.5 to 1 MPa (9.75 to 12 mm/s), then 8 mm/s from 1 to 5 MPa.
        // A 1.875 s burn of the 15 mm web needs 8 mm/s: the first interval's inversion,
        // (8/12)^(1/0.3) = 0.2588 MPa, lies below the law, where its extension burns it,
        // and every chamber from 1 to 5 MPa burns it inside the law.
        {"Step down", {{0.5, 1.0, 12.0, 0.3}, {1.0, 5.0, 8.0, 0.0}}},
};

// Four 50 x 20 x 100 mm BATES charges (15 mm of web, burning on the port and both ends).
const char* const kGrains = R"({"BATES": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 100.0, 4],)"
                            R"( "Points": 100, "Units": 0}})";

class PanelOutsideLaw : public PanelFixture {
public:
    void SetUp() override { store(kLaws, kGrains); }
};

} // namespace

// A combustion time no chamber inside the law burns: the panel meets it below the law and
// says so, with the share of the burn there, which the tab's grain run on the written
// nozzle confirms (every point of its burn below 0.779 MPa).
TEST_F(PanelOutsideLaw, AMotorBelowTheLawIsMetSayingSoWithItsShare)
{
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 3.0;
    const OptimisationCompletion done = panel("High floor", "BATES", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    const std::shared_ptr<RocketVariables> r
            = tabRun("High floor", "BATES", done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    EXPECT_LT(std::fabs(r->burnTime - 3.0) / 3.0, OPT_TOL);
    for (std::size_t i = 0; i < r->burnPoints; ++i) {
        if (r->burnChamberPressure[i] > 0.0) {
            EXPECT_LT(r->burnChamberPressure[i], 0.779e6) << i;
        }
    }
    EXPECT_TRUE(done.summary.contains("The motor burns below the burn law's first limit of 0.779 Mpa for 100 % of "
                                      "the burn time: the law was not measured there and is extended from its first "
                                      "interval (V00)."))
            << done.summary.toStdString();
    EXPECT_TRUE(done.summary.contains("No throat that burns this time keeps the motor inside the law: it meets the "
                                      "target only below the law."))
            << done.summary.toStdString();
}

// A pressure target below the law's first limit: met, and said to lie below the law.
TEST_F(PanelOutsideLaw, APressureTargetBelowTheLawIsMetOnlyBelowIt)
{
    PanelForm form;
    form.target = optTarget::ChamberPressure;
    form.value = 0.5;
    const OptimisationCompletion done = panel("High floor", "BATES", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    EXPECT_TRUE(done.summary.contains("The motor burns below the burn law's first limit of 0.779 Mpa for"))
            << done.summary.toStdString();
    EXPECT_TRUE(done.summary.contains("The target lies below that limit: the motor meets it only below the law."))
            << done.summary.toStdString();
}

// A motor inside its law says nothing of it.
TEST_F(PanelOutsideLaw, AMotorInsideTheLawSaysNothingOfIt)
{
    PanelForm form;
    form.target = optTarget::ChamberPressure;
    form.value = 1.5;
    const OptimisationCompletion done = panel("High floor", "BATES", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    EXPECT_FALSE(done.summary.contains("burn law's first limit")) << done.summary.toStdString();
    EXPECT_FALSE(done.summary.contains("only below the law")) << done.summary.toStdString();
}

// With n = 0 every throat whose chamber lies in the law burns the time (15 mm at 10 mm/s:
// 1.5 s), and the law's inversion sits below the ambient pressure, at a throat no nozzle of
// the 80 mm entrance has. The reason for the choice names neither that throat nor that
// pressure: it says where they lie.
TEST_F(PanelOutsideLaw, TheChoiceNeverQuotesAThroatBeyondTheEntranceOrAChamberBelowTheAmbient)
{
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 1.5;
    const OptimisationCompletion done = panel("Flat low", "BATES", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    ASSERT_GT(v.inversionThroat, 0.0);
    EXPECT_LT(v.inversionPressure, 101325.0);
    const QString inversionDiameter
            = formatNumber(geometry::diameterOfArea(v.inversionThroat) * 1000.0, numberDigits::verdict) + " mm";
    const QString inversionPressure = formatNumber(v.inversionPressure / 1e6, numberDigits::verdict) + " Mpa";
    EXPECT_FALSE(done.summary.contains(inversionDiameter)) << done.summary.toStdString();
    EXPECT_FALSE(done.summary.contains(inversionPressure)) << done.summary.toStdString();
    // Every chamber of the law burns the mean rate: the reason names the interval whose
    // middle ranks the throats, not one pressure at which the law would burn it.
    if (v.throatsMeeting >= 2) {
        EXPECT_TRUE(done.summary.contains("it lies nearest the throat that puts the chamber at the middle of the burn "
                                          "law's interval from 0.001 Mpa to 5 Mpa, where the rate does not change "
                                          "with the pressure (n = 0) and every chamber pressure gives the mean rate "
                                          "the time needs; that throat lies"))
                << done.summary.toStdString();
        EXPECT_TRUE(done.summary.contains(", which no motor on this nozzle reaches.")) << done.summary.toStdString();
        EXPECT_FALSE(done.summary.contains("the throat at which the burn law burns the mean rate"))
                << done.summary.toStdString();
    }
    const std::shared_ptr<RocketVariables> r
            = tabRun("Flat low", "BATES", done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    EXPECT_LT(std::fabs(r->burnTime - 1.5) / 1.5, OPT_TOL);
}

// With n = 0 from 0.5 to 5 MPa every throat whose chamber lies in the law burns the time;
// the one written puts the chamber at the middle of the interval, 1.581 MPa, and the reason
// says so. For n = 0 the chamber pressure is proportional to the burning area, whose mean
// over the burn is the reference area (the average over the web, OPT_AREA 4, the web
// burning at one rate): the tab's grain run on the written nozzle averages that middle.
TEST_F(PanelOutsideLaw, AFlatLawsChoiceNamesTheMiddleOfItsInterval)
{
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 1.5;
    const OptimisationCompletion done = panel("Flat high", "BATES", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    ASSERT_TRUE(done.verdict);
    ASSERT_GE(done.verdict->throatsMeeting, 2) << done.summary.toStdString();
    EXPECT_TRUE(done.summary.contains("that puts the chamber at 1.581 Mpa, the middle of the burn law's interval from "
                                      "0.5 Mpa to 5 Mpa, where the rate does not change with the pressure (n = 0) "
                                      "and every chamber pressure gives the mean rate the time needs."))
            << done.summary.toStdString();
    const std::shared_ptr<RocketVariables> r
            = tabRun("Flat high", "BATES", done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    EXPECT_LT(std::fabs(r->burnTime - 1.5) / 1.5, OPT_TOL);
    EXPECT_NEAR(r->injectorPressure / std::sqrt(0.5e6 * 5e6), 1.0, 0.03) << r->injectorPressure;
}

// A refusal where no throat gives a grain run that is a result names the motor on a throat
// the nozzle has: the entrance's where the law's inversion sizes one wider, never that
// one. Every diameter it quotes is at most the 80 mm entrance.
TEST_F(PanelOutsideLaw, ARefusalNamesNoThroatWiderThanTheEntrance)
{
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 3.0;
    const OptimisationCompletion done = panel("Flat below", "BATES", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed) << done.summary.toStdString();
    ASSERT_TRUE(done.verdict);
    EXPECT_GT(done.verdict->inversionThroat, geometry::pi * 0.25 * 0.08 * 0.08);
    EXPECT_TRUE(done.reason.contains("No throat gives a grain run that is a result: with a throat of 80 mm"))
            << done.reason.toStdString();
    const QRegularExpression diameter(QStringLiteral("([0-9.]+) mm"));
    for (QRegularExpressionMatchIterator it = diameter.globalMatch(done.reason); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_LE(m.captured(1).toDouble(), 80.0) << done.reason.toStdString();
    }
    // The tab's grain run on that nozzle (a throat a hair inside the entrance) keeps no result.
    calc::RunOutcome outcome{};
    EXPECT_FALSE(tabRun("Flat below", "BATES", 79.99, 80.0, &outcome));
}

// Throats that burn the time below the law, around its inversion, and throats that burn it
// inside the law: the panel takes one whose motor stays inside the law, though the
// inversion lies nearer the others, and says why. The tab's grain run on the written
// nozzle burns the time with every point of its burn inside the law.
TEST_F(PanelOutsideLaw, OfTheThroatsThatMeetTheTimeOneInsideTheLawIsTaken)
{
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 1.875;
    const OptimisationCompletion done = panel("Step down", "BATES", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    ASSERT_TRUE(done.verdict);
    EXPECT_NEAR(done.verdict->inversionPressure / (std::pow(8.0 / 12.0, 1.0 / 0.3) * 1e6), 1.0, 1e-6);
    EXPECT_TRUE(done.summary.contains("this one was taken as its motor stays inside the burn law (0.5 Mpa to 5 Mpa)"))
            << done.summary.toStdString();
    EXPECT_FALSE(done.summary.contains("below the burn law's first limit")) << done.summary.toStdString();
    const std::shared_ptr<RocketVariables> r
            = tabRun("Step down", "BATES", done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    EXPECT_LT(std::fabs(r->burnTime - 1.875) / 1.875, OPT_TOL);
    double lowest = 0.0, highest = 0.0;
    for (std::size_t i = 0; i < r->burnPoints; ++i) {
        const double p = r->burnChamberPressure[i];
        if (p > 0.0) {
            lowest = lowest > 0.0 ? std::min(lowest, p) : p;
            highest = std::max(highest, p);
        }
    }
    EXPECT_GE(lowest, 1.0e6);
    EXPECT_LT(highest, 5.0e6);
}
