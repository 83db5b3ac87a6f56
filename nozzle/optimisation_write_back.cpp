// What a successful run writes into the form, whether the sized nozzle may be written,
// and whether the tab can draw it with its other fields.
#include "nozzle/optimisation.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/form_lengths.h"
#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "core/units.h"
#include "engine/flow/rocket_variables.h"
#include "nozzle/contour.h"
#include "nozzle/nozzle_model.h"

OptimisationWriteBack optimisationWriteBack(int target, const RocketVariables& result, int lengthUnit, int targetUnit,
                                            bool adaptExitNow)
{
    OptimisationWriteBack w;
    const auto unit = storedUnitIndex(lengthUnit);
    auto diameter
            = [unit](double area) { return convertFromSI(unitKind::Length, geometry::diameterOfArea(area), unit); };
    const bool maximisation = isMaximisation(target);
    if (maximisation)
        w.targetValue = convertFromSI(targetUnitKind(target), result.optBestValue, storedUnitIndex(targetUnit));
    w.throatDiameter = diameter(result.throatArea);
    if (maximisation || adaptExitNow)
        w.exitDiameter = diameter(result.exitArea);
    return w;
}

QString writeBackRefusal(const RocketVariables& result, bool exitWritten)
{
    const double throat = geometry::diameterOfArea(result.throatArea); // m
    const double exit = geometry::diameterOfArea(result.exitArea);
    const FormLengths millimetres(millimetreUnit);
    auto mm = [&millimetres](double metres) { return millimetres.number(metres, 4); };
    const QString range = QStringLiteral("a nozzle's diameters lie between %1 and %2 mm")
                                  .arg(mm(physical::minLength), mm(physical::maxLength));
    if (!physical::lengthInRange(throat))
        return QStringLiteral("The sized throat would be %1 mm across; %2. No nozzle was written.")
                .arg(mm(throat), range);
    if (!exitWritten)
        return {};
    if (!physical::lengthInRange(exit))
        return QStringLiteral("The adapted exit would be %1 mm across; %2: the nearer the ambient pressure is to 0, "
                              "the wider the exit that expands the gas to it. No nozzle was written.")
                .arg(mm(exit), range);
    if (!(exit > throat))
        return QStringLiteral("The adapted exit would be %1 mm across, not wider than the %2 mm throat: the ambient "
                              "pressure lies above the throat's. No nozzle was written.")
                .arg(mm(exit), mm(throat));
    return {};
}

namespace {

// A numeric field of a nozzle form that a write-back may have to change to draw: its
// label in the form, its text, and the unit of its value.
struct FieldRef {
    const char* label;
    QString* text;
    bool angle; // degrees; otherwise a length in the form's unit
};

// The fields of each form in the order they are tried, the parabola and the sides before
// the fillets and the diameters; only the mode of a side that the form reads.
std::vector<FieldRef> candidateFields(BezierForm& f, bool exitWritten)
{
    std::vector<FieldRef> fields{{"Divergent length", &f.divergentLength, false},
                                 {"Parabola final angle", &f.finalAngle, true},
                                 {"Parabola initial angle", &f.initialAngle, true},
                                 {"Fillet radius at divergent throat", &f.divergentFillet, false}};
    if (f.convergentAsLength)
        fields.push_back({"Convergent length", &f.convergentLength, false});
    else
        fields.push_back({"Convergent angle", &f.convergentAngle, true});
    fields.push_back({"Fillet radius at convergent throat", &f.convergentFillet, false});
    fields.push_back({"Fillet radius at entrance", &f.entranceFillet, false});
    fields.push_back({"Entrance diameter", &f.entrance, false});
    if (!exitWritten)
        fields.push_back({"Exit diameter", &f.exit, false});
    return fields;
}

std::vector<FieldRef> candidateFields(ConicalForm& f, bool exitWritten)
{
    std::vector<FieldRef> fields;
    if (f.divergentAsLength)
        fields.push_back({"Divergent length", &f.divergentLength, false});
    else
        fields.push_back({"Divergent angle", &f.divergentAngle, true});
    if (f.convergentAsLength)
        fields.push_back({"Convergent length", &f.convergentLength, false});
    else
        fields.push_back({"Convergent angle", &f.convergentAngle, true});
    if (f.throatFilletOn)
        fields.push_back({"Throat fillet radius", &f.throatFillet, false});
    if (f.filletOn)
        fields.push_back({"Entrance/exit fillet radius", &f.fillet, false});
    fields.push_back({"Entrance diameter", &f.entrance, false});
    if (!exitWritten)
        fields.push_back({"Exit diameter", &f.exit, false});
    return fields;
}

ContourCheck checked(const BezierForm& f)
{
    return checkBezier(f, NUM_DIS_PREC);
}
ContourCheck checked(const ConicalForm& f)
{
    return checkConical(f, NUM_DIS_PREC);
}

QString exactText(double value)
{
    return formatNumber(value, numberDigits::exact);
}

// The value of one field nearest its own that passes `passes` (the form draws, or the
// check that refuses it now passes), found by stepping away from it by 2 % both ways (up
// to a factor 1000) and narrowing the last step by halves; then the shortest decimal of
// it that still passes. Nothing when no such value exists.
template <class Form, class Passes>
std::optional<std::pair<double, bool>> drawingValue(Form& form, QString& text, const Passes& passes)
{
    const QString own = text;
    const double start = readFormNumber(own);
    auto draws = [&](double value) {
        text = exactText(value);
        const bool accepted = passes(checked(form));
        text = own;
        return accepted;
    };
    if (!(start > 0.0) || !std::isfinite(start))
        return std::nullopt;
    constexpr double step = 1.02;
    for (double factor = step; factor < 1000.0; factor *= step) {
        for (const bool down : {true, false}) {
            const double value = down ? start / factor : start * factor;
            if (!draws(value))
                continue;
            // Between the last value that did not draw and this one.
            double inside = value, outside = down ? value * step : value / step;
            for (int halving = 0; halving < 60; ++halving) {
                const double middle = 0.5 * (inside + outside);
                (draws(middle) ? inside : outside) = middle;
            }
            // The fewest significant digits that still draw, rounded away from the edge.
            for (int digits = 4; digits <= 17; ++digits) {
                const double scale = std::pow(10.0, digits - 1 - std::floor(std::log10(std::fabs(inside))));
                const double rounded = down ? std::floor(inside * scale) / scale : std::ceil(inside * scale) / scale;
                if (draws(rounded))
                    return std::pair{rounded, down};
            }
            return std::pair{inside, down};
        }
    }
    return std::nullopt;
}

template <class Form>
DrawingBlock blockOf(Form form, const OptimisationWriteBack& written)
{
    DrawingBlock block;
    const QString digits = formatNumber(written.throatDiameter);
    form.throat = digits;
    if (written.exitDiameter)
        form.exit = formatNumber(*written.exitDiameter);
    const ContourCheck check = checked(form);
    if (check.accepted())
        return block;
    block.refusal = check.refusal;
    const QString unit = lengthUnitName(form.unitIndex);
    // The one field whose change draws the form; failing that, the one whose change lets
    // the check that refuses it now pass (more fields must change then).
    const std::vector<FieldRef> fields = candidateFields(form, written.exitDiameter.has_value());
    auto draws = [](const ContourCheck& c) { return c.accepted(); };
    auto clears
            = [&check](const ContourCheck& c) { return !c.refusal || c.refusal->message != check.refusal->message; };
    for (const bool whole : {true, false}) {
        for (const FieldRef& field : fields) {
            const std::optional<std::pair<double, bool>> value
                    = whole ? drawingValue(form, *field.text, draws) : drawingValue(form, *field.text, clears);
            if (!value)
                continue;
            block.field = QLatin1String(field.label);
            block.value
                    = formatNumber(value->first) + (field.angle ? QStringLiteral(" degrees") : QLatin1Char(' ') + unit);
            block.atMost = value->second;
            block.fieldAlone = whole;
            return block;
        }
    }
    return block;
}

} // namespace

DrawingBlock drawingBlock(int nozzleType, const NozzleForms& forms, const OptimisationWriteBack& written)
{
    return nozzleType == 1 ? blockOf(forms.conical, written) : blockOf(forms.bezier, written);
}

QString drawingBlockText(const DrawingBlock& block)
{
    if (block.draws())
        return {};
    QString text
            = QStringLiteral("The tab cannot draw them with its other fields: \"%1\".").arg(block.refusal->message);
    const QString bound = block.atMost ? QStringLiteral("most") : QStringLiteral("least");
    if (block.field.isEmpty())
        text += QStringLiteral(" No change of one field lets this check pass.");
    else if (block.fieldAlone)
        text += QStringLiteral(" With \"%1\" at %2 %3 they draw.").arg(block.field, bound, block.value);
    else
        text += QStringLiteral(" With \"%1\" at %2 %3 this check passes; other fields must change too.")
                        .arg(block.field, bound, block.value);
    return text + QStringLiteral(" The contour shown is still the previous one.");
}

QString writtenText(const OptimisationWriteBack& written, int lengthUnit)
{
    const QString unit = lengthUnitName(lengthUnit);
    auto length = [&](double value) { return formatNumber(value) + QLatin1Char(' ') + unit; };
    if (written.exitDiameter)
        return QStringLiteral("Throat diameter %1 and exit diameter %2 written.")
                .arg(length(written.throatDiameter), length(*written.exitDiameter));
    return QStringLiteral("Throat diameter %1 written.").arg(length(written.throatDiameter));
}
