// The published hydrogen/oxygen rocket case (53.3172 bar chamber, expansion to
// pc/p = 10, 100, 1000) against the printed reference figures.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "../../equilibrium_checks.h"
#include "../../test_mixtures.h"
#include "core/flags.h"
#include "engine/chemistry/engine_messages.h"

namespace {

// expectColumn looks up every name in moleFractions and asserts it exists, so a listed species
// missing from the mixture fails the check; species not in the map are not checked.
struct ReferenceColumn {
    const char* label;
    double pressureRatio; // pc/p
    double T, M, cp, gammaS, soundSpeed; // K, kg/kmol, kJ/(kg K), -, m/s
    double dlnVdlnP, dlnVdlnT, density, enthalpy; // -, -, kg/m3, kJ/kg
    std::map<std::string, double> moleFractions; // as printed, 5 decimals
};

// Chamber pressure in Pa; each column is solved at PC / pressureRatio, e.g. pc/p 10 gives
// 5.33172e5 Pa.
const double PC = 53.3172e5;

// Index 0 is the chamber, solved first; the first test then walks indices 1 to 3 in order, each
// solve starting from the previous station's composition and temperature.
const ReferenceColumn COLUMNS[] = {
        {"chamber",
         1.0,
         3383.84,
         12.716,
         8.3253,
         1.1447,
         1591.5,
         -1.02010,
         1.3658,
         2.4097,
         -1026.05,
         {{"H", 0.03350},
          {"HO2", 0.00001},
          {"H2", 0.29479},
          {"H2O", 0.63456},
          {"H2O2", 0.00001},
          {"O", 0.00207},
          {"OH", 0.03334},
          {"O2", 0.00172},
          {"O3", 0.0},
          {"H2O(L)", 0.0},
          {"H2O(cr)", 0.0}}},
        {"pc/p 10",
         10.0,
         2567.34,
         13.123,
         4.8799,
         1.1725,
         1381.0,
         -1.00325,
         1.0761,
         3.2778e-1,
         -5428.75,
         {{"H", 0.00793},
          {"HO2", 0.00000},
          {"H2", 0.29711},
          {"H2O", 0.69030},
          {"H2O2", 0.00000},
          {"O", 0.00007},
          {"OH", 0.00452},
          {"O2", 0.00007},
          {"O3", 0.0}}},
        {"pc/p 100",
         100.0,
         1759.89,
         13.206,
         3.4348,
         1.2253,
         1165.2,
         -1.00006,
         1.0018,
         4.8118e-2,
         -8561.51,
         {{"H", 0.00019},
          {"HO2", 0.00000},
          {"H2", 0.30040},
          {"H2O", 0.69937},
          {"H2O2", 0.00000},
          {"O", 0.00000},
          {"OH", 0.00003},
          {"O2", 0.00000},
          {"O3", 0.0}}},
        {"pc/p 1000",
         1000.0,
         1115.87,
         13.207,
         2.9626,
         1.2698,
         944.5,
         -1.00000,
         1.0000,
         7.5898e-3,
         -10621.8,
         {{"H", 0.00000},
          {"HO2", 0.00000},
          {"H2", 0.30052},
          {"H2O", 0.69948},
          {"H2O2", 0.00000},
          {"O", 0.00000},
          {"OH", 0.00000},
          {"O2", 0.00000},
          {"O3", 0.0},
          {"H2O(L)", 0.0},
          {"H2O(cr)", 0.0}}},
};

// The supersonic columns of area ratio 25 and 50, reached by pressure (the nozzle area is
// the flow solver's business).
const ReferenceColumn SUPERSONIC[] = {
        {"Ae/At 25",
         260.19,
         1468.16,
         13.207,
         3.2234,
         1.2428,
         1071.8,
         -1.00000,
         1.0001,
         2.2170e-2,
         -9531.45,
         {{"H", 0.00001},
          {"HO2", 0.00000},
          {"H2", 0.30051},
          {"H2O", 0.69948},
          {"H2O2", 0.00000},
          {"O", 0.00000},
          {"OH", 0.00000},
          {"O2", 0.00000},
          {"O3", 0.0}}},
        {"Ae/At 50",
         654.48,
         1219.61,
         13.207,
         3.0420,
         1.2610,
         984.0,
         -1.00000,
         1.0000,
         1.0610e-2,
         -10310.3,
         {{"H", 0.00000},
          {"HO2", 0.00000},
          {"H2", 0.30052},
          {"H2O", 0.69948},
          {"H2O2", 0.00000},
          {"O", 0.00000},
          {"OH", 0.00000},
          {"O2", 0.00000},
          {"O3", 0.0},
          {"H2O(L)", 0.0},
          {"H2O(cr)", 0.0}}},
};

class ReferenceCase : public QuietEngineTest {
protected:
    // Relative check |value/reference - 1| <= tolerance, e.g. T 3383.84 K with 1e-4 allows about
    // 0.34 K either way; a zero reference gives an infinite or NaN ratio and so fails.
    static void expectRelative(double value, double reference, double tolerance, const std::string& what)
    {
        EXPECT_LE(std::fabs(value / reference - 1.0), tolerance) << what << ": " << value << " against " << reference;
    }

    // Properties are recomputed at T before any comparison, so cp, gamma, sound speed, density and
    // the volume derivatives all come from the state the last solve left.
    static void expectColumn(Mixture& m, double T, const ReferenceColumn& col)
    {
        m.equilibriumProperties(T);
        // Measured/reference pairs are printed to the log before the checks run.
        std::printf("%-10s T %.3f/%.2f  M %.5f/%.3f  Cp %.5f/%.4f  gs %.5f/%.4f  a %.2f/%.1f  H2O %.6f\n", col.label, T,
                    col.T, 1.0 / m.totalMoles, col.M, m.cp / 1000.0, col.cp, m.gamma, col.gammaS, m.soundSpeed,
                    col.soundSpeed, findSpecies(m, "H2O")->moleFraction);
        const std::string at = std::string(" at ") + col.label;
        expectRelative(T, col.T, 1e-4, "T" + at);
        expectRelative(1.0 / m.totalMoles, col.M, 1e-4, "M" + at);
        expectRelative(m.cp / 1000.0, col.cp, 1e-4, "Cp" + at);
        expectRelative(m.gamma, col.gammaS, 1e-4, "gamma_s" + at);
        expectRelative(m.soundSpeed, col.soundSpeed, 1e-4, "sound speed" + at);
        // Printed to 5 decimals, 4 decimals, 5 digits and 6 digits.
        EXPECT_NEAR(m.dlnVdlnP, col.dlnVdlnP, 0.5e-5 + 1e-6) << at;
        EXPECT_NEAR(m.dlnVdlnT, col.dlnVdlnT, 0.5e-4 + 1e-5) << at;
        expectRelative(m.density, col.density, 1e-4, "density" + at);
        const double entropy = m.entropy;
        // enthalpyEntropy overwrites m.entropy; the value saved just before is put back below, so
        // the check leaves that field as the solve left it.
        m.enthalpyEntropy(T);
        // Tolerance scales with the magnitude, e.g. -1026.05 kJ/kg allows about 0.10 kJ/kg.
        EXPECT_NEAR(m.enthalpy / 1000.0, col.enthalpy, 1e-4 * std::fabs(col.enthalpy)) << at;
        // The isentrope: every column has the chamber's 18.6586 kJ/(kg K).
        EXPECT_NEAR(m.entropy / 1000.0, 18.6586, 0.5e-4 + 1e-5) << at;
        m.entropy = entropy;
        for (const auto& [name, printed] : col.moleFractions) {
            const Species* s = findSpecies(m, name);
            ASSERT_NE(s, nullptr) << name;
            // Printed with five decimals: the value must round to the printed figure.
            EXPECT_LE(std::fabs(s->moleFraction - printed), 0.5e-5 + 1e-9) << name << at;
        }
    }
};

TEST_F(ReferenceCase, ChamberAndExpansionMatchThePublishedFigures)
{
    auto m = hydrogenOxygenRocket();
    ASSERT_EQ(flagsL.load(), 0u);
    m->setReactantEnthalpy(298.15);
    m->reset();
    double T = 3800.0;
    // T is a seed and comes back as the chamber temperature; the third argument is true for this
    // chamber solve and false for every expansion below.
    ASSERT_TRUE(m->solveEquilibrium(T, PC, true));
    expectColumn(*m, T, COLUMNS[0]);
    // The chamber entropy, 18.6586 kJ/(kg K) in the reference.
    expectRelative(m->entropy / 1000.0, 18.6586, 2e-5, "chamber entropy");
    expectRelative(m->enthalpy / 1000.0, -1026.05, 2e-4, "chamber enthalpy");

    for (int k = 1; k < 4; ++k) {
        const ReferenceColumn& col = COLUMNS[k];
        // Called before each station so an electron row dropped during the previous solve is back
        // in place before solving.
        m->enableIons();
        ASSERT_TRUE(m->solveEquilibrium(T, PC / col.pressureRatio, false)) << col.label;
        expectColumn(*m, T, col);
    }
    // Checked once after all stations, so it covers every solve in the march.
    EXPECT_FALSE(flagRaised(flagsSP, code::SP10));
}

// A nozzle run solves its stations in small pressure steps; a fine one converges in a
// single Newton step. The heat capacity and gamma_s must then come from the converged
// state: with the matrix from before that step, Cp at area ratio 25 comes out about
// 0.5 % high.
TEST_F(ReferenceCase, StationsMarchedInSmallStepsMatchTheSupersonicColumns)
{
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    m->reset();
    double T = 3800.0;
    ASSERT_TRUE(m->solveEquilibrium(T, PC, true));
    double ratio = 1.0;
    for (const ReferenceColumn& col : SUPERSONIC) {
        // The march stops one step short: 1 % pressure steps while they stay below target/1.0003,
        // then a 0.03 % step to the target, the single fine step the test is about; for Ae/At 25,
        // 260.19/1.0003 is about 260.11.
        const double lastButOne = col.pressureRatio / 1.0003;
        while (ratio * 1.01 < lastButOne) {
            ratio *= 1.01;
            m->enableIons();
            ASSERT_TRUE(m->solveEquilibrium(T, PC / ratio, false)) << ratio;
        }
        // Two solves: one at lastButOne, then one at the exact printed ratio, so the compared
        // state comes from a converged fine step.
        for (double r : {lastButOne, col.pressureRatio}) {
            m->enableIons();
            ASSERT_TRUE(m->solveEquilibrium(T, PC / r, false)) << col.label;
        }
        // Reset to the exact target so the march toward Ae/At 50 (654.48) continues from the
        // pressure just solved, not from the last 1 % step.
        ratio = col.pressureRatio;
        // The column is checked only after the final fine step, with cp and gamma_s recomputed
        // from that converged state inside expectColumn.
        expectColumn(*m, T, col);
    }
    // Same flag check as the first test, here across the whole small-step march.
    EXPECT_FALSE(flagRaised(flagsSP, code::SP10));
}

} // namespace
