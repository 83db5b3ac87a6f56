#pragma once
// The one reader of numbers typed into the program's fields (the tabs, the database
// editors, the preferences dialog) and of numbers a field was given back from a stored
// value, and the one writer of the numbers the program shows. The reader's rule, the
// same everywhere whatever the desktop's locale:
//   - blanks around the text are ignored (Qt's Unicode white space for a QString);
//   - a real number: an optional sign, digits with at most one "." (".5" and "5." are
//     numbers), an optional exponent "e" or "E" with an optional sign; the whole text;
//   - "nan", "inf", "infinity", hexadecimal, "," as decimal point or group separator,
//     and a value beyond the range of a double (overflow such as "1e309", or a non-zero
//     value that rounds to zero such as "1e-400") are no numbers. Subnormal values such
//     as "5e-324" are numbers: whether they are sensible is the caller's range check.
//   - an unsigned number: an optional "+", decimal digits only, at most 4294967295.
#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>

std::optional<double> readNumber(std::string_view text);
std::optional<double> readNumber(const QString& text);
inline std::optional<double> readNumber(const char* text)
{
    return readNumber(std::string_view(text));
}

// A number field as the reader read it, with the unit chosen beside it (a combo's
// index). The unit is applied by the field's own check, in the order of the checks: an
// unknown unit raises the unit code where it is applied.
struct TypedNumber {
    std::optional<double> value; // nullopt: the text is no number
    int unit = 0;
};

std::optional<uint32_t> readUnsignedNumber(std::string_view text);
std::optional<uint32_t> readUnsignedNumber(const QString& text);
inline std::optional<uint32_t> readUnsignedNumber(const char* text)
{
    return readUnsignedNumber(std::string_view(text));
}

// A pressure typed with the unit chosen beside it (a pressure combo's index), in pascals:
// no value when the text is no number or is negative. A typed number can still exceed
// what pascals hold (1e308 bar is infinite): the caller checks the range of what the
// pressure stands for.
std::optional<double> readPressure(const QString& text, int unitIndex);
// The same for a number already read (nullopt: the text was no number).
std::optional<double> readPressure(std::optional<double> typed, int unitIndex);

// A number as the program writes it in a field, a box, a table or an exported file: the
// general format (fixed or exponent, whichever is shorter, without trailing zeros; "."
// whatever the desktop's locale) with `significantDigits` significant digits (0 counts
// as 1).
QString formatNumber(double value, int significantDigits);
// The same with the display precision of the preferences, NUM_DIS_PREC.
QString formatNumber(double value);

// Significant digits of the texts that need a count of their own.
namespace numberDigits {
// A stored double written into a field, so that the field reads back the same double.
constexpr int exact = 17;
// The limits in a rule's text: 1e-6 m and 1e3 m come out as 0.001 mm and 1000000 mm in
// every unit, without the last digits the rounding of the unit conversion leaves.
constexpr int limits = 12;
// The figures of the optimisation panel's verdicts (pressures, times, rates, diameters):
// enough to tell the motor's figures from the target's, few enough to read in a sentence.
constexpr int verdict = 4;
} // namespace numberDigits
