// The one writer of the numbers the program shows: the general format with a count of
// significant digits, NUM_DIS_PREC by default.
#include <limits>

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "core/preferences.h"
#include "support/qstring_printer.h"
#include "support/scoped_preference.h"

namespace {

TEST(FormatNumber, GeneralFormatWithSignificantDigits)
{
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
            {1234.5678, 6, "1234.57"}, // fixed, rounded to six digits
            {1234.5678, 2, "1.2e+03"}, // the exponent is shorter
            {0.000123456, 3, "0.000123"},
            {0.0000123456, 3, "1.23e-05"}, // below 1e-4 the exponent form
            {1e6, 7, "1000000"},
            {1e6, 4, "1e+06"},
            {2.5, 10, "2.5"}, // no trailing zeros
            {-0.75, 10, "-0.75"},
            {1234.5678, 0, "1e+03"}, // 0 digits count as 1
            {1234.5678, 1, "1e+03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.digits), QString(c.text)) << c.value << " " << c.digits;
}

TEST(FormatNumber, DisplayPrecisionOfThePreferences)
{
    ScopedPreference digits(NUM_DIS_PREC, uint8_t{3});
    EXPECT_EQ(formatNumber(2.0 / 3.0), QString("0.667"));
    digits.set(uint8_t{10});
    EXPECT_EQ(formatNumber(2.0 / 3.0), QString("0.6666666667"));
}

TEST(FormatNumber, ExactDigitsReadBackTheSameDouble)
{
    for (double v : {0.1 + 0.2, 25.000000000000004, 1.0 / 3.0, std::numeric_limits<double>::denorm_min() * 7})
        EXPECT_EQ(readNumber(formatNumber(v, numberDigits::exact)), v) << v;
}

} // namespace
