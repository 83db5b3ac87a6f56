// Pressure targets next to a limit of the burn law, as the optimisation panel meets them and
// as the calculation tab's grain run on the nozzle it writes confirms: a target within the
// balance's tolerance of a limit is met wherever some throat puts the motor's chamber there,
// also when the chamber sits on the limit itself.
#include <cmath>
#include <string>

#include "engine/flow/sizing_verdict.h"
#include "panel_fixture.h"

using namespace panel_test;

namespace {

// Pressures in MPa, a in mm/s.
const std::vector<NamedLaw> kLaws = {
        // Six intervals, the second nested in the first. Across 0.3111 MPa the rate steps
        // down from 6.0 to 2.65 mm/s, across 2.2442 MPa from 20.6 to 6.37 mm/s: a chamber
        // rising through either limit can sit on it.
        {"Nested",
         {{0.2434, 1.2707, 10.511, 0.48},
          {0.3111, 0.777, 3.389, 0.209},
          {1.2707, 2.2442, 10.556, 0.825},
          {2.2442, 9.8545, 7.264, -0.162},
          {9.8545, 15.1144, 4.109, 0.0},
          {15.1144, 73.4698, 10.66, 0.0}}},
        // The rate doubles across 3 MPa (6 to 12 mm/s at 1 MPa): a throat that passes the
        // upper interval's gas just above 3 MPa is too wide for the chamber to rise to 3 MPa
        // on the lower one (it settles near 1.1 MPa), while the lower interval's throat just
        // under 3 MPa holds the chamber there.
        {"Step up", {{0.1, 3.0, 6.0, 0.3}, {3.0, 200.0, 12.0, 0.3}}},
};

// Four 94.85 x 50.74 x 37.77 mm charges burning on their ports (progressive), and the
// BATES charges of the other panel tests.
const char* const kGrains
        = R"({"Four cylinders": {"Comb_type": 1, "Geo_type": 0, "Parameters": [94.85, 50.74, 37.77, 4],)"
          R"( "Points": 100, "Units": 0},)"
          R"( "BATES long": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 200.0, 2], "Points": 100,)"
          R"( "Units": 0}})";

class PanelLimits : public PanelFixture {
public:
    void SetUp() override
    {
        store(kLaws, kGrains);
        // The nested law's propellant is denser: 1.891 g/cm^3.
        nlohmann::json propellants = nlohmann::json::object();
        for (const NamedLaw& law : kLaws)
            propellants[law.name] = toJson(knsu::entry(law.intervals));
        propellants["Nested"]["Density"] = 1.891;
        ASSERT_TRUE(writeJsonFile(PROPELLANT, propellants));
    }

    // The panel's pressure target `mpa`, and the tab's grain run on what it writes: every
    // place where the burning area passes the reference area lies at the target within
    // `tolerance` (relative).
    void expectMetAndConfirmed(const std::string& law, const std::string& grain, double mpa, double tolerance)
    {
        SCOPED_TRACE(law + " at " + std::to_string(mpa) + " MPa");
        PanelForm form;
        form.target = optTarget::ChamberPressure;
        form.value = mpa;
        const OptimisationCompletion done = panel(law, grain, form);
        ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
        const std::shared_ptr<RocketVariables> r
                = tabRun(law, grain, done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
        ASSERT_TRUE(r);
        const std::vector<std::pair<double, double>> crossings = crossingBrackets(*r, curveOf(grain).mean);
        ASSERT_FALSE(crossings.empty());
        for (const auto& [lo, hi] : crossings) {
            EXPECT_GE(mpa * 1e6, lo * (1.0 - tolerance)) << lo << " to " << hi << " Pa";
            EXPECT_LE(mpa * 1e6, hi * (1.0 + tolerance)) << lo << " to " << hi << " Pa";
        }
    }
};

} // namespace

// Targets on both sides of the limit at 2.2442 MPa. Below it the law's exponent is 0.825,
// so the balance (found to PRES_TOL = 4e-4 in the gas surplus) places the chamber within
// 2 PRES_TOL/(1 - 0.825) = 0.46 % of a target; 2.235 MPa lies 0.41 % under the limit.
// The throat that passes the gas of 2.239 MPa by the lower interval's law leaves the
// chamber on the limit at 0.3111 MPa, far below; throats that hold it on 2.2442 MPa meet
// every one of these targets.
TEST_F(PanelLimits, TargetsJustUnderALimitWhereTheChamberSitsAreMet)
{
    const double below = 2.0 * PRES_TOL / (1.0 - 0.825);
    for (const double mpa : {2.235, 2.239, 2.241, 2.243})
        expectMetAndConfirmed("Nested", "Four cylinders", mpa, below + 1e-3);
    // At and above the limit the exponent is -0.162.
    for (const double mpa : {2.2442, 2.245})
        expectMetAndConfirmed("Nested", "Four cylinders", mpa, 2.0 * PRES_TOL / 1.162 + 1e-3);
}

// A target 0.067 % above a limit across which the rate doubles: within the tolerance,
// 2 PRES_TOL/(1 - 0.3) = 0.114 %, of a chamber held just under the limit by the lower law.
TEST_F(PanelLimits, ATargetJustAboveAStepUpIsMetUnderTheLimit)
{
    expectMetAndConfirmed("Step up", "BATES long", 3.002, 2.0 * PRES_TOL / 0.7 + 1e-3);
}

// Further from the limit than the tolerance, the same target is refused, and the refusal
// still names the pressure the motor settles at.
TEST_F(PanelLimits, ATargetBeyondTheToleranceIsRefusedNamingWhereTheMotorSettles)
{
    PanelForm form;
    form.target = optTarget::ChamberPressure;
    form.value = 3.03;
    const OptimisationCompletion done = panel("Step up", "BATES long", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    ASSERT_EQ(v.outcome, SizingVerdict::Outcome::PressureMissed) << done.reason.toStdString();
    ASSERT_LT(v.missedCrossing, v.crossings.size());
    const double settles = v.crossings[v.missedCrossing].pressure;
    // 12 (p/MPa)^0.3 mm/s sizes the throat at 3.03 MPa; on the lower interval's half rate
    // the chamber balances where p^0.7 is halved: 3.03 / 2^(1/0.7) = 1.13 MPa.
    EXPECT_NEAR(settles / 1e6, 3.03 / std::pow(2.0, 1.0 / 0.7), 0.1);
    EXPECT_TRUE(done.reason.contains(QString("settles at %1 Mpa").arg(QString::number(settles / 1e6, 'g', 4))))
            << done.reason.toStdString();
}
