#include "grain/grain_limits.h"

#include "core/form_lengths.h"
#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/preferences.h"

namespace grain {

namespace {

// A grain's lengths in its unit. A stored grain's unit the conversion does not know
// raises "U" when its lengths are judged, as their conversion for a run would.
FormLengths lengthsOf(int units)
{
    return FormLengths(units, UnknownLengthUnit::RaiseUnitCode);
}

// The distance the burn advances from the port to the case, half the difference of the
// two diameters (none or negative when the port is not inside the case).
bool webInRange(const FormLengths& lengths, double outer, double inner)
{
    return (lengths.metres(outer) - lengths.metres(inner)) / 2.0 >= physical::minLength;
}

// The limits as the user reads them: in the grain's unit, metres for a unit the
// conversion does not know.
QString lengthRule(const FormLengths& lengths)
{
    return QStringLiteral("Diameters and lengths must lie between %1 and %2")
            .arg(lengths.shown(physical::minLength, NUM_DIS_PREC), lengths.shown(physical::maxLength, NUM_DIS_PREC));
}

QString webRule(const FormLengths& lengths)
{
    return QStringLiteral("The web between the port and the case (half the difference of the two diameters) "
                          "must be at least %1")
            .arg(lengths.shown(physical::minLength, NUM_DIS_PREC));
}

Refusal fault(const char* message, const QString& rule = QString())
{
    return Refusal{QString::fromUtf8(message), rule};
}

// A count from `lowest` to `highest`, or the field's refusal with that range.
std::optional<Refusal> countFault(double count, double lowest, double highest, const char* message, const char* what)
{
    if (count >= lowest && count <= highest) // false for NaN
        return std::nullopt;
    return fault(message,
                 QStringLiteral("The number of %1 must lie between %2 and %3")
                         .arg(QLatin1String(what), formatNumber(lowest), formatNumber(highest)));
}

std::optional<Refusal> combustionFault(const GrainEntry& e)
{
    if (e.combustion < RadialAndBase || e.combustion > Base)
        return fault("Invalid combustion type");
    return std::nullopt;
}

std::optional<Refusal> cylindricalFault(const GrainEntry& e)
{
    const std::vector<double>& p = e.parameters;
    const double L = p[2];
    const FormLengths lengths = lengthsOf(e.units);
    if (auto f = boreFault(p[0], p[1], e.units))
        return f;
    if (!lengths.inRange(L))
        return fault("Invalid length", lengthRule(lengths));
    if (auto f = chargesFault(p[3]))
        return f;
    if (auto f = sampleCountFault(e.points))
        return f;
    return combustionFault(e);
}

// A stored frontal grain is two samples of its whole face, whatever its "Points" and
// "Comb_type" (always base burning): only its two lengths count.
std::optional<Refusal> frontalFault(const GrainEntry& e)
{
    const std::vector<double>& p = e.parameters;
    const double L = p[0], D = p[1];
    const FormLengths lengths = lengthsOf(e.units);
    if (!lengths.inRange(D))
        return fault("Invalid exterior diameter", lengthRule(lengths));
    if (!lengths.inRange(L))
        return fault("Invalid length", lengthRule(lengths));
    return std::nullopt;
}

std::optional<Refusal> starFault(const GrainEntry& e)
{
    const std::vector<double>& p = e.parameters;
    const double Dext = p[0], Dpoint = p[1], Din = p[2], L = p[3];
    const FormLengths lengths = lengthsOf(e.units);
    if (!lengths.inRange(Dext))
        return fault("Invalid exterior diameter", lengthRule(lengths));
    if (!lengths.inRange(Din))
        return fault("Invalid inner diameter", lengthRule(lengths));
    if (!lengths.inRange(Dpoint))
        return fault("Invalid star point diameter", lengthRule(lengths));
    if (!webInRange(lengths, Dext, Din))
        return fault("Exterior diameter must be greater than inner diameter", webRule(lengths));
    if (Dpoint > Dext)
        return fault("Exterior diameter must be greater than star point diameter");
    if (Din > Dpoint)
        return fault("Star point diameter must be greater than inner diameter");
    if (!lengths.inRange(L))
        return fault("Invalid length", lengthRule(lengths));
    if (auto f = chargesFault(p[4]))
        return f;
    if (auto f = countFault(p[5], 2.0, physical::maxStarPoints, "Invalid number of star points", "star points"))
        return f;
    if (auto f = sampleCountFault(e.points))
        return f;
    return combustionFault(e);
}

} // namespace

std::optional<Refusal> boreFault(double Dext, double Di, int units)
{
    const FormLengths lengths = lengthsOf(units);
    if (!lengths.inRange(Dext))
        return fault("Invalid exterior diameter", lengthRule(lengths));
    if (!lengths.inRange(Di))
        return fault("Invalid interior diameter", lengthRule(lengths));
    if (!webInRange(lengths, Dext, Di))
        return fault("Exterior diameter must be greater than interior", webRule(lengths));
    return std::nullopt;
}

std::optional<Refusal> lengthFault(double length, int units, const char* message)
{
    const FormLengths lengths = lengthsOf(units);
    if (!lengths.inRange(length))
        return fault(message, lengthRule(lengths));
    return std::nullopt;
}

std::optional<Refusal> chargesFault(double charges)
{
    return countFault(charges, 1.0, physical::maxCharges, "Invalid number of charges", "charges");
}

std::optional<Refusal> sampleCountFault(int64_t points)
{
    return countFault(static_cast<double>(points), 2.0, kMaxSamples, "Invalid number of points", "points");
}

std::optional<Refusal> grainEntryFault(const GrainEntry& entry)
{
    if (entry.parameters.size() < parameterCount(entry.geometry))
        return fault("Invalid parameters");
    switch (entry.geometry) {
    case Cylindrical: return cylindricalFault(entry);
    case Frontal: return frontalFault(entry);
    case Star: return starFault(entry);
    default: return fault("Invalid geometry");
    }
}

} // namespace grain
