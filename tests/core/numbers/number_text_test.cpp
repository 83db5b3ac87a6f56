// The one reader of the program's number fields: what is a number and what is not, the
// same through std::string_view, QString and a C string, and under a desktop locale with
// a decimal comma.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

#include "core/number_text.h"

namespace {

struct RealCase {
    const char* text;
    std::optional<double> value;
};

const RealCase realCases[] = {
        {"2.5", 2.5},
        {" 2.5 ", 2.5},
        {"\t7\n", 7.0},
        {"-3", -3.0},
        {"+3", 3.0},
        {"0", 0.0},
        {"-0", -0.0},
        {"1e2", 100.0},
        {"1E-2", 0.01},
        {"1e+308", 1e308},
        {".5", 0.5},
        {"5.", 5.0},
        // Subnormal: a number; whether it is a sensible length or pressure is the field's check.
        {"5e-324", 4.9406564584124654e-324},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1.5x", std::nullopt},
        {"1 2", std::nullopt},
        {"1,5", std::nullopt},
        {"1,000", std::nullopt},
        {"2O", std::nullopt},
        {"abc", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"0x10", std::nullopt},
        // Not numbers a field can mean, in any spelling.
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"-nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"+inf", std::nullopt},
        {"infinity", std::nullopt},
        {"Infinity", std::nullopt},
        // Beyond a double: overflow, and a non-zero value that would read as zero.
        {"1e309", std::nullopt},
        {"-1e309", std::nullopt},
        {"1e999", std::nullopt},
        {"1e-400", std::nullopt},
};

void expectSame(std::optional<double> got, std::optional<double> want, const std::string& where)
{
    ASSERT_EQ(got.has_value(), want.has_value()) << where;
    if (want) {
        EXPECT_EQ(*got, *want) << where;
        EXPECT_EQ(std::signbit(*got), std::signbit(*want)) << where;
    }
}

} // namespace

TEST(NumberText, RealNumbers)
{
    for (const RealCase& c : realCases) {
        expectSame(readNumber(std::string_view(c.text)), c.value, std::string("view '") + c.text + "'");
        expectSame(readNumber(QString::fromLatin1(c.text)), c.value, std::string("QString '") + c.text + "'");
        expectSame(readNumber(c.text), c.value, std::string("char* '") + c.text + "'");
    }
    // Unicode white space around a field's text (a no-break space pasted in) is white space.
    EXPECT_EQ(readNumber(QString::fromUtf8("\u00a02.5\u2003")), 2.5);
    // Digits of other scripts are no decimal digits.
    EXPECT_EQ(readNumber(QString::fromUtf8("\u0663")), std::nullopt);
}

TEST(NumberText, UnsignedNumbers)
{
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
            {"0", 0u},
            {"100", 100u},
            {" 5 ", 5u},
            {"+5", 5u},
            {"05", 5u},
            {"4294967295", 4294967295u},
            {"4294967296", std::nullopt},
            {"99999999999999999999", std::nullopt},
            {"-0", std::nullopt},
            {"-5", std::nullopt},
            {"5.0", std::nullopt},
            {"1e3", std::nullopt},
            {"", std::nullopt},
            {"+", std::nullopt},
            {"++5", std::nullopt},
            {"1,000", std::nullopt},
            {"nan", std::nullopt},
            {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readUnsignedNumber(std::string_view(c.text)), c.value);
        EXPECT_EQ(readUnsignedNumber(QString::fromLatin1(c.text)), c.value);
    }
}

TEST(NumberText, IgnoresTheDesktopLocale)
{
    // A desktop locale with a decimal comma must not change how fields are read; the Qt
    // default locale neither. scripts/test generates such a locale and names it in
    // KAVRO_REQUIRE_DECIMAL_COMMA_LOCALE: there the test fails instead of skipping when
    // it cannot be set.
    struct Restore {
        std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
        QLocale qt;
        ~Restore()
        {
            std::setlocale(LC_NUMERIC, numeric.c_str());
            QLocale::setDefault(qt);
        }
    } restore;
    const char* required = std::getenv("KAVRO_REQUIRE_DECIMAL_COMMA_LOCALE");
    const bool requiredSet = required && *required;
    const std::vector<std::string> candidates
            = requiredSet ? std::vector<std::string>{required} : std::vector<std::string>{"de_DE.UTF-8", "fr_FR.UTF-8"};
    bool set = false;
    for (const std::string& name : candidates)
        set = set || std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    if (!set) {
        if (requiredSet)
            FAIL() << "the locale " << required << " cannot be set";
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    // the locale is in force: the C library now writes a decimal comma
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 2.5);
    ASSERT_STREQ(written, "2,5");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    EXPECT_EQ(readNumber(QStringLiteral("2.5")), 2.5);
    EXPECT_EQ(readNumber(QStringLiteral("2,5")), std::nullopt);
    EXPECT_EQ(readNumber(std::string_view("1.5e3")), 1500.0);
    EXPECT_EQ(readNumber("2,5"), std::nullopt);
    EXPECT_EQ(readUnsignedNumber(QStringLiteral("1.000")), std::nullopt);
}
