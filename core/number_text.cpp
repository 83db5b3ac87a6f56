/*
 * Turns typed text into doubles and unsigned integers, and doubles into shown text. Each QString
 * overload trims with Qt, converts to UTF-8 and passes the bytes to its string_view twin. That
 * twin trims ASCII blanks, screens the characters and lets std::from_chars convert without the
 * locale, refusing any text it does not consume whole. readPressure reads through readNumber and
 * converts with core/units.h.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>

#include "core/preferences.h"
#include "core/units.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without the blanks around it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Every character may belong to a decimal number: this keeps out "nan", "inf" and
// hexadecimal, which the conversion below would otherwise take.
bool decimalCharacters(std::string_view text)
{
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return false;
    }
    return true;
}

} // namespace

std::optional<double> readNumber(std::string_view text)
{
    text = trimmed(text);
    // The conversion takes a leading "-" but no "+"; a "+" may not be followed by a sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    if (text.empty() || !decimalCharacters(text))
        return std::nullopt;
    double value = 0.0;
    // Locale-independent; an out-of-range value (overflow, or underflow to zero) is an error.
    const auto [end, error]
            = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The character screen still lets through texts like "1.2.3" or "5e"; from_chars stops short
    // of their end, and the end check refuses them.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> readNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    return readNumber(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::optional<uint32_t> readUnsignedNumber(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Only digits may follow: a "-" or an inner "+" is refused here rather than left to
    // from_chars.
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // A value above 4294967295, such as "4294967296", makes from_chars report result_out_of_range
    // and is refused rather than wrapped.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<uint32_t> readUnsignedNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    return readUnsignedNumber(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::optional<double> readPressure(const QString& text, int unitIndex)
{
    return readPressure(readNumber(text), unitIndex);
}

std::optional<double> readPressure(std::optional<double> typed, int unitIndex)
{
    // Only strictly negative values are refused: "-0" compares equal to 0.0 and is converted like
    // zero.
    if (!typed || *typed < 0.0)
        return std::nullopt;
    return convertToSI(unitKind::Pressure, *typed, storedUnitIndex(unitIndex));
}

QString formatNumber(double value, int significantDigits)
{
    return QString::number(value, 'g', significantDigits);
}

QString formatNumber(double value)
{
    return formatNumber(value, NUM_DIS_PREC);
}
