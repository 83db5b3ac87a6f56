// The c* tools as computations: the pressure and ratio grids, the curve naming, colour
// and read-out rules, the c* curve of a perfect gas against the closed form, the c* of
// the published hydrogen/oxygen case against the published figure, and the best mixture
// ratio against a fine sweep.
#include <cmath>

#include <gtest/gtest.h>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/ode/perfect_gas.h"
#include "engine/test_mixtures.h"
#include "propellant/cstar_tools.h"
#include "support/imported_databases.h"

namespace {

TEST(CStarGrids, DefaultPressuresAndRatios)
{
    const std::vector<double> p = cStarPressureGrid(CS_PLOT_POINTS, MIN_PRES_CS_PLOT, MAX_PRES_CS_PLOT);
    ASSERT_EQ(p.size(), 100u);
    EXPECT_EQ(p.front(), 5e5);
    EXPECT_EQ(p.back(), 1e7); // exactly the maximum
    EXPECT_NEAR(p[1] - p[0], (1e7 - 5e5) / 99.0, 1e-6);
    EXPECT_TRUE(cStarPressureGrid(1, 5e5, 1e7).empty()); // one point has no step

    const std::vector<double> r = mixtureRatioGrid(COMP_OPT_NUM, COMP_OPT_MIN, COMP_OPT_MAX);
    ASSERT_EQ(r.size(), 200u);
    EXPECT_EQ(r.front(), 1.0);
    EXPECT_NEAR(r.back(), 1.0 + 9.0 * 199.0 / 201.0, 1e-12); // 9.91045, below the maximum
    EXPECT_LT(r.back(), 10.0);
    EXPECT_TRUE(mixtureRatioGrid(0, 1, 10).empty());
}

TEST(CStarGrids, AmountsOfTwoReactantsForAMassRatio)
{
    // r = 3: 0.75 kg of the first (10 kg/kmol) and 0.25 kg of the second (20 kg/kmol).
    const RatioAmounts n = amountsForRatio(3.0, 10.0, 20.0);
    EXPECT_DOUBLE_EQ(n.first, 0.075);
    EXPECT_DOUBLE_EQ(n.second, 0.0125);
}

TEST(CStarGraphs, NamesColoursAndReadout)
{
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << uniqueGraphName("X", names);
    EXPECT_EQ(names, (QStringList{"X", "X_1", "X_2"}));
    EXPECT_EQ(uniqueGraphName("X", names), "X_3");
    // The walk restarts from the first graph after each clash.
    EXPECT_EQ(uniqueGraphName("X", {"X_1", "X"}), "X_2");
    EXPECT_EQ(uniqueGraphName("Y", names), "Y");

    const Qt::GlobalColor colours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::black, Qt::magenta, Qt::cyan};
    for (int count = 1; count <= 7; ++count)
        EXPECT_EQ(graphColour(count), colours[count - 1]) << count;
    EXPECT_FALSE(graphColour(8));
    EXPECT_FALSE(graphColour(12));

    EXPECT_EQ(readoutText(true, 2.5, 900.0, 10), "Ratio: 2.5\nC*: 900 m/s");
    EXPECT_EQ(readoutText(false, 2.5e6, 900.0, 10), "Chamber pressure: 2.5 MPa\nC*: 900 m/s");
    EXPECT_EQ(readoutText(false, 1234567.0, 2332.2991, 4), "Chamber pressure: 1.235 MPa\nC*: 2332 m/s");

    EXPECT_EQ(bestIndex({1.0, 3.0, 3.0, 2.0}), 1u); // the first of equal maxima
    EXPECT_EQ(bestIndex({5.0}), 0u);
}

class CStarOfThePublishedCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        setEngineMessageHandler([](const EngineMessage&) {});
        flagsL = 0;
    }
    void TearDown() override
    {
        setEngineMessageHandler({});
        MAX_ITER_EQ = iterations;
    }
    const uint32_t iterations = MAX_ITER_EQ;
};

TEST_F(CStarOfThePublishedCase, ChamberCStarMatchesTheClosedFormAndThePublishedRun)
{
    // A perfect gas, two inert gases of Cp/R = 6 (gamma 1.2) whose reactants carry cp Tc:
    // the chamber is at Tc = 3000 K at every pressure of the curve, and
    //   c* = sqrt(R n Tc) / (sqrt(g) (2/(g + 1))^((g + 1)/(2 (g - 1))))
    //      = sqrt(8314.51 x (0.6/28 + 0.4/44) x 3000) / (sqrt(1.2) (1/1.1)^5.5)
    //      = 872.50 / 0.6485312 = 1345.35 m/s.
    using perfect_gas::gas;
    using perfect_gas::reactant;
    Mixture inert(2, 2, 3, 0, {gas("A", "He", 28.0, 6.0), gas("B", "Ne", 44.0, 6.0)},
                  {reactant("A0", "He", 28.0, 6.0, 0.6), reactant("B0", "Ne", 44.0, 6.0, 0.4)}, {"He", "Ne", "E"},
                  nullptr);
    inert.setReactantEnthalpy(298.15);
    const CStarCurve flat = cStarOverPressures(inert, {5e5, 53.3172e5, 1e7}, T_SEED);
    ASSERT_TRUE(flat.converged);
    ASSERT_EQ(flat.values.size(), 3u);
    const double byHand = std::sqrt(8314.51 * (0.6 / 28.0 + 0.4 / 44.0) * 3000.0) / 0.6485312;
    for (double value : flat.values)
        EXPECT_NEAR(value / byHand, 1.0, 2e-7); // the denominator is rounded to 7 digits

    auto m = propellantMixture({"H", "HO2", "H2", "H2O", "H2O2", "O", "OH", "O2", "O3", "H2O(L)", "H2O(cr)"},
                               {{"H2(L)", 0.15263517}, {"O2(L)", 0.84736483}}, {"H", "O", "E"});
    ASSERT_EQ(flagsL.load(), 0u);
    const CStarCurve curve = cStarOverPressures(*m, {53.3172e5}, T_SEED);
    ASSERT_TRUE(curve.converged);
    ASSERT_EQ(curve.values.size(), 1u);
    // Published: CSTAR 2332.3 m/s.
    EXPECT_NEAR(curve.values[0], 2332.3, 2332.3 * 0.01);
    std::printf("c* at 53.3172 bar: %.1f m/s (published 2332.3)\n", curve.values[0]);
}

TEST_F(CStarOfThePublishedCase, BestRatioIsWhereCStarPeaks)
{
    // Oxidiser first: the ratio is O/F, whose c* peak lies inside the default range.
    auto sweep = [](const std::vector<double>& ratios) {
        auto m = propellantMixture({"H", "HO2", "H2", "H2O", "H2O2", "O", "OH", "O2", "O3"},
                                   {{"O2(L)", 0.8}, {"H2(L)", 0.2}}, {"H", "O", "E"});
        return cStarOverRatios(*m, ratios, COMP_OPT_PRES, T_SEED);
    };
    const std::vector<double> grid = mixtureRatioGrid(COMP_OPT_NUM, COMP_OPT_MIN, COMP_OPT_MAX);
    const CStarCurve coarse = sweep(grid);
    ASSERT_TRUE(coarse.converged);
    const std::size_t k = bestIndex(coarse.values);
    ASSERT_GT(k, 0u);
    ASSERT_LT(k + 1, grid.size());
    // A sweep ten times finer around it peaks within one coarse step of it.
    const double step = grid[1] - grid[0];
    std::vector<double> fine;
    for (int j = -20; j <= 20; ++j)
        fine.push_back(grid[k] + step * j / 10.0);
    const CStarCurve detailed = sweep(fine);
    ASSERT_TRUE(detailed.converged);
    const double peak = fine[bestIndex(detailed.values)];
    EXPECT_LE(std::fabs(peak - grid[k]), step);
    EXPECT_GE(coarse.values[k], coarse.values[k - 1]);
    EXPECT_GE(coarse.values[k], coarse.values[k + 1]);
    std::printf("best O/F %.4f, c* %.1f m/s; fine peak at %.4f\n", grid[k], coarse.values[k], peak);
}

TEST_F(CStarOfThePublishedCase, ANonConvergingPointEndsTheCurve)
{
    auto m = propellantMixture({"H", "H2", "H2O", "O", "OH", "O2"}, {{"H2(L)", 0.15}, {"O2(L)", 0.85}},
                               {"H", "O", "E"});
    MAX_ITER_EQ = 1;
    const CStarCurve curve = cStarOverPressures(*m, {1e6, 2e6, 3e6}, T_SEED);
    EXPECT_FALSE(curve.converged);
    EXPECT_LT(curve.values.size(), 3u);
}

// O2(L) stored at 6.3e8 J/mol puts the chamber near 4e6 K, far above the 20000 K the
// species data reach: no c* is drawn for it, and the critical code says why.
TEST_F(CStarOfThePublishedCase, AChamberFarBeyondTheSpeciesDataEndsTheCurve)
{
    flagsODE = 0;
    auto m = hydrogenOxygenRocketWith("O2(L)", 6.3e8);
    ASSERT_TRUE(m);
    const CStarCurve curve = cStarOverPressures(*m, {53.3172e5, 6e6}, T_SEED);
    EXPECT_FALSE(curve.converged);
    EXPECT_TRUE(curve.values.empty());
    EXPECT_TRUE(flagRaised(flagsODE, code::ODE08));
    flagsODE = 0;
}

} // namespace
