// Lengths typed in a form's unit: the conversion to metres, the range of a grain's or a
// nozzle's lengths, the limits worded in the unit, and what a unit the lists lack does.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/flags.h"
#include "core/form_lengths.h"
#include "core/number_text.h"
#include "core/units.h"
#include "support/qstring_printer.h"

namespace {

TEST(FormLengths, UnitsOfTheListsAndTheirNames)
{
    // 25 of each unit in metres: 25 mm = 0.025 m, 25 cm = 0.25 m, 25 dm = 2.5 m.
    const struct {
        int64_t unit;
        const char* name;
        double metresOf25;
    } units[] = {{0, "mm", 0.025}, {1, "cm", 0.25}, {2, "dm", 2.5}, {3, "m", 25.0}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.name);
        const FormLengths lengths(u.unit);
        EXPECT_EQ(lengthUnitName(u.unit), QString(u.name));
        EXPECT_EQ(lengths.unitName(), QString(u.name));
        EXPECT_DOUBLE_EQ(lengths.metres(25.0), u.metresOf25);
        // 0.5 m written back in the unit, with the unit's name.
        EXPECT_DOUBLE_EQ(lengths.number(0.5, 12).toDouble() * u.metresOf25 / 25.0, 0.5);
        EXPECT_EQ(lengths.shown(0.5, 12), lengths.number(0.5, 12) + " " + u.name);
    }
    EXPECT_EQ(FormLengths(millimetreUnit).unitName(), QString("mm"));
}

TEST(FormLengths, TheRangeOfAGrainOrNozzleLength)
{
    // 1 micrometre to 1 km, ends included: 0.001 mm and 1000000 mm.
    const FormLengths mm(0);
    EXPECT_TRUE(mm.inRange(0.001));
    EXPECT_TRUE(mm.inRange(1e6));
    EXPECT_FALSE(mm.inRange(0.0009));
    EXPECT_FALSE(mm.inRange(1.0001e6));
    EXPECT_FALSE(mm.inRange(-5.0));
    EXPECT_FALSE(mm.inRange(std::numeric_limits<double>::quiet_NaN()));
    const FormLengths m(3);
    EXPECT_TRUE(m.inRange(1000.0));
    EXPECT_FALSE(m.inRange(1000.5));
}

TEST(FormLengths, TheLimitsAsARuleWordsThem)
{
    // With 12 significant digits the ends come out as written in every unit; with 4 the
    // larger one needs an exponent.
    EXPECT_EQ(FormLengths(0).shown(1e-6, 12), QString("0.001 mm"));
    EXPECT_EQ(FormLengths(0).shown(1e3, 12), QString("1000000 mm"));
    EXPECT_EQ(FormLengths(1).shown(1e3, 12), QString("100000 cm"));
    EXPECT_EQ(FormLengths(2).shown(1e-6, 12), QString("1e-05 dm"));
    EXPECT_EQ(FormLengths(3).shown(1e-6, 12), QString("1e-06 m"));
    EXPECT_EQ(FormLengths(0).number(1e3, 4), QString("1e+06"));
}

class FormLengthsUnitCode : public ::testing::Test {
protected:
    void SetUp() override { unitFlag = 0; }
    void TearDown() override { unitFlag = 0; }
};

// A unit the lists lack (a hand-edited stored grain or nozzle) takes the numbers as
// metres and words the limits in metres; a huge index does not wrap onto a unit. Only
// the judging that asks for it raises the unit code.
TEST_F(FormLengthsUnitCode, AUnitTheListsLack)
{
    for (const int64_t unit : {int64_t(-1), int64_t(4), int64_t(65536), int64_t(65536 + 2)}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(lengthUnitName(unit), QString("m"));
        unitFlag = 0;
        const FormLengths quiet(unit);
        EXPECT_DOUBLE_EQ(quiet.metres(0.5), 0.5);
        EXPECT_TRUE(quiet.inRange(0.5));
        EXPECT_EQ(quiet.shown(1e3, 12), QString("1000 m"));
        EXPECT_EQ(unitFlag.load(), 0);
        const FormLengths raising(unit, UnknownLengthUnit::RaiseUnitCode);
        EXPECT_EQ(raising.shown(1e3, 12), QString("1000 m")); // wording raises nothing
        EXPECT_EQ(unitFlag.load(), 0);
        EXPECT_DOUBLE_EQ(raising.metres(0.5), 0.5);
        EXPECT_EQ(unitFlag.load(), 1);
    }
    // A known unit raises nothing either way.
    unitFlag = 0;
    EXPECT_DOUBLE_EQ(FormLengths(0, UnknownLengthUnit::RaiseUnitCode).metres(5.0), 0.005);
    EXPECT_EQ(unitFlag.load(), 0);
}

TEST(StoredUnitIndex, OutsideInt16IsNoUnit)
{
    EXPECT_EQ(storedUnitIndex(2), 2);
    EXPECT_EQ(storedUnitIndex(-5), -5);
    EXPECT_EQ(storedUnitIndex(INT16_MAX), INT16_MAX);
    EXPECT_EQ(storedUnitIndex(INT16_MIN), INT16_MIN);
    // 65536 + 2 would wrap onto 2 (dm) in int16.
    EXPECT_EQ(storedUnitIndex(65536 + 2), -1);
    EXPECT_EQ(storedUnitIndex(int64_t(INT16_MAX) + 1), -1);
    EXPECT_EQ(storedUnitIndex(int64_t(INT16_MIN) - 1), -1);
}

} // namespace
