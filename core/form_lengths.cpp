/*
 * Converts lengths typed in a form's unit to metres, checks them against the physical length
 * range, and words metre values back in that unit. The unit index is stored once at construction:
 * metres and inRange use it inward, and number and shown use it outward, through the SI conversion
 * helpers.
 */
#include "core/form_lengths.h"

#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/units.h"

namespace {

constexpr int16_t lengthUnitCount = 4;

} // namespace

QString lengthUnitName(int64_t unitIndex)
{
    static const char* const names[lengthUnitCount] = {"mm", "cm", "dm", "m"};
    // Index -1 or 7 falls outside the four names and gives "m".
    return QLatin1String(unitIndex >= 0 && unitIndex < lengthUnitCount ? names[unitIndex] : "m");
}

FormLengths::FormLengths(int64_t unitIndex, UnknownLengthUnit unknown)
    : unit_(storedUnitIndex(unitIndex)), unknown_(unknown)
{ }

bool FormLengths::knownUnit() const
{
    return unit_ >= 0 && unit_ < lengthUnitCount;
}

double FormLengths::metres(double value) const
{
    // The conversion keeps the value of a unit it does not know, raising U.
    if (!knownUnit() && unknown_ == UnknownLengthUnit::Quiet)
        return value;
    return convertToSI(unitKind::Length, value, unit_);
}

bool FormLengths::inRange(double value) const
{
    return physical::lengthInRange(metres(value));
}

QString FormLengths::number(double metresValue, int significantDigits) const
{
    // An unknown unit formats the metres unconverted, matching the "m" its name gives.
    return formatNumber(knownUnit() ? convertFromSI(unitKind::Length, metresValue, unit_) : metresValue,
                        significantDigits);
}

QString FormLengths::shown(double metresValue, int significantDigits) const
{
    return number(metresValue, significantDigits) + QLatin1Char(' ') + unitName();
}

QString FormLengths::unitName() const
{
    return lengthUnitName(unit_);
}
