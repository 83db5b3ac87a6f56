// The sound speed and Mach number of the stations on the plateau of an oxide's invariant
// point (the gas with the liquid and the solid oxide, and with a metal-rich mixture the
// liquid metal, at one temperature and pressure). The equilibrium sound speed there is
// nil (the pressure cannot move while the phases trade mass); a station shows the limits
// of the two sides, each weighted as the station's mix of the two ends.
//
// Expected figures: the independent minimisation of metal_oxide_by_hand.h. Each side's
// limit is a one-sided difference of its isentrope, a^2 = (dp/drho)_s, rho = p/(N R T)
// (the condensed phases take no volume), from the plateau's end and two states of the same
// entropy on that side: the liquid oxide's at pressures above the plateau's, the solid's
// below.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "../../kinetics/odk/starting_nozzle.h"
#include "../../support/quiet_engine.h"
#include "core/flags.h"
#include "engine/flow/ode.h"
#include "metal_oxygen.h"

namespace {

using metal_oxygen::beryllium;
using metal_oxygen::magnesium;
using metal_oxygen::MetalOxygen;
using metal_oxygen::MG_STOICHIOMETRIC;

class InvariantPointSound : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override { endQuietEngine(); }
};

double gasDensity(const metal_oxide::State& st)
{
    return st.p / (st.gasMoles * beryllia::R * st.T); // kg/m^3
}

// The limit of the sound speed at the plateau's end `end` from its own side: states of
// entropy s at p (1 + k step), k = 1, 2, between lo and hi K; the second-order one-sided
// difference drho/dp = (-3 rho_0 + 4 rho_1 - rho_2) / (2 step p).
double oneSidedSoundSpeed(const metal_oxide::System& hand, double s, const metal_oxide::State& end, double step,
                          double lo, double hi)
{
    const metal_oxide::State one = hand.ofEntropy(s, end.p * (1.0 + step), lo, hi);
    const metal_oxide::State two = hand.ofEntropy(s, end.p * (1.0 + 2.0 * step), lo, hi);
    EXPECT_TRUE(one.valid && two.valid);
    const double dRhoDp = (-3.0 * gasDensity(end) + 4.0 * gasDensity(one) - gasDensity(two)) / (2.0 * step * end.p);
    return std::sqrt(1.0 / dRhoDp);
}

double stationFraction(const RocketVariables& rv, const std::string& name, unsigned k)
{
    for (std::size_t j = 0; j < rv.speciesNames.size(); ++j)
        if (rv.speciesNames[j] == name)
            return rv.moleFractions[j][k];
    return NAN;
}

} // namespace

// On the starting data's cone ("Conical 25"), ambient 0. Before, the ends' exponents came
// from differences straddling the point, where the volume jumps at one pressure: the
// plateau stations showed 26-28 m/s and Mach 72-68 (Mg/O2), 15-18 m/s and Mach 94-81
// (Be/O2 60/40), 20-23 m/s and Mach 69-61 (Be/O2 55/45), against Mach 1.6-2.8 either side.
TEST_F(InvariantPointSound, PlateauStationsSoundAsTheLimitsOfEitherSide)
{
    struct Row {
        const char* what;
        MetalOxygen propellant;
        double bar;
        const char *solid, *liquid, *metalPhase;
    };
    const Row rows[] = {{"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 10.0, "MgO(cr)", "MgO(L)", ""},
                        {"Be/O2 60/40", beryllium(60.0), 30.0, "BeO(b)", "BeO(L)", "Be(L)"},
                        {"Be/O2 55/45", beryllium(55.0), 10.0, "BeO(b)", "BeO(L)", "Be(L)"}};
    // Relative pressure step of the hand differences: a truncation error of some
    // step^2 = 1e-6, and the hand states' scatter (some 1e-9) over the step as much.
    constexpr double STEP = 1e-3;
    // The program's limits are first-order differences over 1e-4 of the pressure: an
    // error of up to about 1e-4 in the exponent, half that in the sound speed; relative,
    // ten times that.
    constexpr double SOUND_TOLERANCE = 5e-4;
    for (const Row& row : rows) {
        const std::string at = std::string(row.what) + " at " + std::to_string(static_cast<int>(row.bar)) + " bar";
        double h0 = 0.0;
        const metal_oxide::System hand = row.propellant.hand(h0);
        const double pc = row.bar * 1e5;
        const metal_oxide::State chamber = hand.ofEnthalpy(h0, pc, 300.0, 6000.0);
        ASSERT_TRUE(chamber.valid) << at;
        const auto plateau = hand.invariantPlateau(chamber.s, row.solid, row.liquid, row.metalPhase);
        ASSERT_TRUE(plateau.liquid.valid && plateau.solid.valid) << at;
        // The hand's scan goes down from its upper bound in steps of 5 K and closes in on
        // a three-phase state from a state of at most one condensed phase above it (as the
        // chamber's) to one below it: the liquid side's bounds hold both.
        const double aLiquid
                = oneSidedSoundSpeed(hand, chamber.s, plateau.liquid, STEP, plateau.T - 10.0, chamber.T + 1.0);
        const double aSolid
                = oneSidedSoundSpeed(hand, chamber.s, plateau.solid, -STEP, plateau.T - 1000.0, plateau.T - 0.01);

        flagsSP = 0;
        flagsODE = 0;
        auto rv = odk_test::startingConicalNozzle(200);
        rv->chamberPressure = pc;
        ODE ode(row.propellant.mixture(), rv, false, false);
        ode.calculateIAC();
        ASSERT_FALSE(ode.failed) << at;
        const unsigned t = rv->throatIndex, e = rv->stationCount - 1;
        const double mdot = rv->rho[t] * rv->u[t] * rv->area[t];
        unsigned first = 0, last = 0;
        for (unsigned k = t + 1; k <= e; ++k) {
            if (stationFraction(*rv, row.liquid, k) > 0.0 && stationFraction(*rv, row.solid, k) > 0.0) {
                first = first == 0 ? k : first;
                last = k;
            }
        }
        ASSERT_GT(first, t + 1) << at;
        ASSERT_LT(last, e) << at;
        const double machBefore = rv->u[first - 1] / rv->soundSpeed[first - 1];
        const double machAfter = rv->u[last + 1] / rv->soundSpeed[last + 1];
        std::printf("%s: hand limits %.3f m/s (liquid side), %.3f m/s (solid side); station %u before %.3f m/s "
                    "Mach %.4f, station %u after %.3f m/s Mach %.4f\n",
                    at.c_str(), aLiquid, aSolid, first - 1, rv->soundSpeed[first - 1], machBefore, last + 1,
                    rv->soundSpeed[last + 1], machAfter);

        // The station's mix: V = u A / mdot, linear in the solid end's share w.
        const double vLiquid = 1.0 / gasDensity(plateau.liquid), vSolid = 1.0 / gasDensity(plateau.solid);
        for (unsigned k = first; k <= last; ++k) {
            const std::string station = "station " + std::to_string(k) + ", " + at;
            const double w = (rv->u[k] * rv->area[k] / mdot - vLiquid) / (vSolid - vLiquid);
            const double expected = (1.0 - w) * aLiquid + w * aSolid;
            const double mach = rv->u[k] / rv->soundSpeed[k];
            std::printf("  station %u: %.3f m/s (by hand %.3f), Mach %.4f\n", k, rv->soundSpeed[k], expected, mach);
            EXPECT_NEAR(rv->soundSpeed[k], expected, SOUND_TOLERANCE * expected) << station;
            EXPECT_GE(rv->soundSpeed[k], (1.0 - SOUND_TOLERANCE) * std::min(aLiquid, aSolid)) << station;
            EXPECT_LE(rv->soundSpeed[k], (1.0 + SOUND_TOLERANCE) * std::max(aLiquid, aSolid)) << station;
            // Continuous with the flow either side: within a tenth of the neighbours' band.
            ASSERT_TRUE(std::isfinite(mach)) << station;
            EXPECT_GT(mach, 0.9 * std::min(machBefore, machAfter)) << station;
            EXPECT_LT(mach, 1.1 * std::max(machBefore, machAfter)) << station;
        }
    }
}
