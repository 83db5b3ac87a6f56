// The warning for condensed products that crowd the gas (SP18), judged close to its
// limit of 300 kg per cubic metre of gas, and the figure its line names.
//
// Expected figures by hand: stoichiometric beryllium with liquid oxygen, whose chamber is
// liquid beryllia and gas, from the independent equilibrium of beryllia_by_hand.h. Per
// kilogram of products the liquid is n_L M_BeO kilograms and the gas N moles, which
// fill N R T / p cubic metres as an ideal gas; the condensed mass per volume of gas is
// n_L M_BeO p / (N R T). The chamber pressures are found by bisection on that figure.
#include <cmath>
#include <memory>
#include <string>

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include "../../kinetics/odk/starting_nozzle.h"
#include "../../support/quiet_engine.h"
#include "beryllia_by_hand.h"
#include "core/flag_codes.h"
#include "core/flags.h"
#include "engine/flow/ode.h"
#include "oxide_propellants.h"

namespace {

// Be(a) 36.036 / O2(L) 63.964 by mass: one oxygen atom per beryllium atom.
const std::vector<std::pair<std::string, double>> BERYLLIUM = {{"Be(a)", 36.036}, {"O2(L)", 63.964}};

struct Beryllia {
    beryllia::System system;
    double h0 = 0.0; // J/kg

    static std::string file() { return std::string(KAVRO_TEST_DATA_DIR) + "/import/thermo.inp"; }
    static double bBe() { return 360.36 / 9.012182; } // mol/kg
    static double bO() { return 2.0 * 639.64 / 31.9988; }

    Beryllia() : system(file(), {"Be", "Be2", "BeO", "Be2O", "Be2O2", "Be3O3", "Be4O4", "O", "O2", "O3"}, bBe(), bO())
    {
        const auto records = beryllia::readRecords(file(), {"Be(a)", "O2(L)"});
        double cp, h, s;
        records.at("Be(a)").evaluate(298.15, cp, h, s);
        h0 = bBe() * h * beryllia::R * 298.15 + 0.5 * bO() * records.at("O2(L)").formationEnthalpy;
    }

    // kg of liquid beryllia per m^3 of gas in the chamber at p [Pa].
    double condensedPerGasVolume(double p) const
    {
        const double molarMassBeO = (9.012182 + 15.9994) * 1e-3; // kg/mol
        const beryllia::State st = system.ofEnthalpy(h0, p, 3000.0, 9000.0);
        return st.liquid ? st.liquidMoles * molarMassBeO * p / (st.gasMoles * beryllia::R * st.T) : 0.0;
    }

    // The chamber pressure [Pa] whose figure is `kgPerCubicMetre`: the figure grows with
    // the pressure (more of the oxide stays liquid, the gas is denser).
    double pressureFor(double kgPerCubicMetre) const
    {
        double low = 300e5, high = 520e5;
        for (int k = 0; k < 50; ++k) {
            const double mid = 0.5 * (low + high);
            (condensedPerGasVolume(mid) < kgPerCubicMetre ? low : high) = mid;
        }
        return 0.5 * (low + high);
    }
};

class CondensedVolumeLimit : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override { endQuietEngine(); }
};

} // namespace

// Chambers 2 % under and 3 % over the limit: the run warns of the second only, and the
// warning's line names the run's own figure and the limit.
TEST_F(CondensedVolumeLimit, TheRunWarnsJustOverTheLimitNotJustUnderAndNamesItsFigure)
{
    const Beryllia hand;
    const FlagCode& sp18 = *findFlagCode("SP18");
    ASSERT_GT(hand.condensedPerGasVolume(520e5), 330.0); // the bisection brackets both figures
    ASSERT_LT(hand.condensedPerGasVolume(300e5), 290.0);
    struct Case {
        double byHand; // kg/m^3
        bool warned;
    };
    for (const Case c : {Case{294.0, false}, Case{309.0, true}}) {
        const double p = hand.pressureFor(c.byHand);
        const std::string at = " at " + std::to_string(p / 1e5) + " bar (" + std::to_string(c.byHand) + " kg/m^3)";
        clearRunFlags();
        auto rv = odk_test::startingConicalNozzle(200);
        rv->chamberPressure = p;
        ODE ode(oxidePropellant(BERYLLIUM, {"Be", "O"}), rv, false, false);
        ode.calculateIAC();
        ASSERT_FALSE(ode.failed) << at;
        EXPECT_EQ(flagRaised(flagsSP, code::SP18), c.warned) << at;
        const QString line = flagLine(sp18);
        if (!c.warned) {
            EXPECT_TRUE(std::isnan(condensedVolumeFigure())) << at;
            continue;
        }
        // "SP18 - Condensed products made 309.0 kg per cubic metre of gas in the chamber,
        // above the limit of 300 kg/m^3: ..."
        const QRegularExpressionMatch figure
                = QRegularExpression("^SP18 - Condensed products made ([0-9.]+) kg per cubic metre of gas in the "
                                     "chamber, above the limit of 300 kg/m\\^3: ")
                          .match(line);
        ASSERT_TRUE(figure.hasMatch()) << line.toStdString();
        EXPECT_NEAR(figure.captured(1).toDouble() / c.byHand, 1.0, 1e-3) << at << ": " << line.toStdString();
    }
    // Clearing the warnings forgets the figure with the code.
    clearWarnings();
    EXPECT_EQ(flagLine(sp18).toStdString(), std::string(sp18.line));
}

// A grain run judges the chamber of every burn point: the line names the largest.
TEST(CondensedVolumeFigure, TheLineNamesTheLargestFigureSinceTheCodeWasClear)
{
    const FlagCode& sp18 = *findFlagCode("SP18");
    clearRunFlags();
    EXPECT_EQ(flagLine(sp18).toStdString(), std::string(sp18.line));
    raiseCondensedVolume(412.5);
    raiseCondensedVolume(1250.0);
    raiseCondensedVolume(640.0);
    EXPECT_NE(flagLine(sp18).indexOf("made 1250 kg per cubic metre"), -1) << flagLine(sp18).toStdString();
    // A new run starts clear: its own figure, not the last run's largest.
    clearRunFlags();
    raiseCondensedVolume(318.26);
    EXPECT_NE(flagLine(sp18).indexOf("made 318.3 kg per cubic metre"), -1) << flagLine(sp18).toStdString();
    clearRunFlags();
}
