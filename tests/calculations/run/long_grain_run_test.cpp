// Grain runs of many burn-back samples through the calculation tab's run start, in
// vacuum, where a star's chamber follows its burning area down to a few pascals: every
// sample with burning area burns, and the figures hold against their closed forms.
#include <cmath>
#include <string>

#include "panel_fixture.h"
#include "support/hand_balance.h"

using namespace panel_test;

namespace {

const std::vector<NamedLaw> kLaws = {
        // n = 0: 10 mm/s at any pressure.
        {"Flat", {{0.1, 200.0, 10.0, 0.0}}},
        // The starting data's law: 8.26 mm/s at 1 MPa, n = 0.319 up to 2 MPa, 0.25 above.
        {"KNSU", {{0.1, 2.0, 8.26, 0.319}, {2.0, 200.0, 8.26 * std::pow(2.0, 0.319 - 0.25), 0.25}}},
};

// The six-pointed star of 84 mm, 44 and 20 mm across its points and inner vertices, 180 mm
// long, burning on its port, with `points` samples.
std::string star(int points)
{
    return R"({"Star": {"Comb_type": 1, "Geo_type": 2, "Parameters": [84.0, 44.0, 20.0, 180.0, 1, 6], "Points": )"
            + std::to_string(points) + R"(, "Units": 0}})";
}

class LongGrainRun : public PanelFixture {
public:
    void SetUp() override { store(kLaws, "{}"); }
};

} // namespace

// At 10 mm/s whatever the pressure the grain burns each step of its web in dy/a: the time
// at point j is y_j / a, exactly, for every point that burns. In vacuum every sample with
// burning area burns (its chamber lies above the 1 Pa floor: the chamber falls with the
// area, to some 6e-5 of its ignition pressure at the last sample before burnout, a surface
// smaller than 1e-4 of the ignition area and real all the same), so the burn lasts
// y_(n-2) / a and only the burnt-out last sample keeps 0.
TEST_F(LongGrainRun, EverySampleWithBurningAreaBurnsAtTheLawsRate)
{
    const int points = 50000;
    data.app.write("Data/Grains.json", star(points).c_str());
    const std::shared_ptr<RocketVariables> r = tabRun("Flat", "Star", 20.0, 60.0, nullptr, "0");
    ASSERT_TRUE(r) << "V " << flagsV.load() << " ODE " << flagsODE.load();
    ASSERT_EQ(r->burnPoints, static_cast<uint32_t>(points));
    const std::size_t n = r->burnPoints;
    EXPECT_LE(r->burnArea[n - 1], 0.0) << "the stored curve ends at burnout";
    for (std::size_t i = 0; i + 1 < n; ++i) {
        ASSERT_GT(r->burnArea[i], 0.0) << i;
        ASSERT_GT(r->burnChamberPressure[i], 1.0) << i;
        ASSERT_NEAR(r->burnTimes[i], r->burnDistance[i] / 0.010, 1e-9 * (1.0 + r->burnTimes[i])) << i;
    }
    EXPECT_EQ(r->burnChamberPressure[n - 1], 0.0);
    EXPECT_NEAR(r->burnTime / (r->burnDistance[n - 2] / 0.010), 1.0, 1e-9);
}

// The starting data's law on the star in vacuum, 30,000 samples: near 900 Pa a condensed
// phase forms at the throat and its mass flux jumps; every point still balances the gas
// the grain makes, rho a p^n Ab, with the flow of the throat, p At / c*, at the c* the run
// reports there, p = (Kn a rho c*)^(1/(1 - n)), Kn = Ab / At.
TEST_F(LongGrainRun, AVacuumRunOfThirtyThousandSamplesBalancesEveryPoint)
{
    const int points = 30000;
    data.app.write("Data/Grains.json", star(points).c_str());
    calc::RunOutcome outcome = calc::RunOutcome::CriticalError;
    const std::shared_ptr<RocketVariables> r = tabRun("KNSU", "Star", 20.0, 60.0, &outcome, "0");
    ASSERT_TRUE(r) << "outcome " << static_cast<int>(outcome) << ", V " << flagsV.load() << " ODE " << flagsODE.load();
    EXPECT_FALSE(flagRaised(flagsV, code::V02));
    const std::size_t n = r->burnPoints;
    const double At = r->area[r->throatIndex];
    const std::vector<VielleInterval>& knsu = kLaws[1].intervals;
    std::size_t burning = 0, offBalance = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double p = r->burnChamberPressure[i];
        if (!(p > 1.0))
            continue; // at the 1 Pa floor of a chamber: burnt out
        ++burning;
        const VielleInterval& law = knsu[hand_balance::intervalAt(knsu, p)];
        const double byHand = hand_balance::balance(r->burnArea[i] / At, hand_balance::siA(law.a, law.n), law.n, 1800.0,
                                                    r->burnCStar[i]);
        const double miss = std::fabs(p / byHand - 1.0);
        // Where the flux jumps the chamber sits at the jump, between the two fluxes.
        ASSERT_LT(miss, 0.03) << i << " at " << p << " Pa";
        offBalance += miss > 2e-3;
    }
    // Only the last few points (where the chamber sinks towards the 1 Pa floor) may
    // burn out before the end of the curve.
    EXPECT_GE(burning + 5, n - 1);
    EXPECT_LE(offBalance, 3u);
}
