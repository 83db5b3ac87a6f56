/*
 * Turns the grain tab's field texts into a GrainEntry, judges it by the stored-grain rules
 * (grainEntryFault and the other fault helpers) and, once it passes, computes its burn-back curve
 * and six summary figures. Each GrainModel::calculate* call clears parameters_ first and refills
 * it, with sampleCount_ and combustionType_, only after every check passed, so readers of
 * parameters() see either the last accepted grain or nothing. sweepNeutralLength reuses the
 * cylinder's reading and checks, then evaluates the radial-and-base area itself, in single
 * precision, for each candidate length. grainPicture lays out scene shapes from a parameter list
 * whose size selects the geometry, and drawingNoteText words the plot's note when refused fields
 * still show an older curve.
 */
#include "grain/grain_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "grain/grain_limits.h"

namespace grain {

namespace {

// Decimal fields: a number above 0.
bool readPositive(const QString& text, double& value)
{
    // An unreadable text leaves value at 0 and returns false; NaN also fails the "> 0" test, so
    // only a finite-or-infinite positive number passes.
    const std::optional<double> v = readNumber(text);
    value = v.value_or(0.0);
    return v && value > 0.0;
}

bool anyEmpty(std::initializer_list<const QString*> texts)
{
    return std::any_of(texts.begin(), texts.end(), [](const QString* t) { return t->isEmpty(); });
}

// A field left empty: the tab ends silently, a run on "Current" is told this.
GrainCalculation blank()
{
    // Status stays Empty, so the tab stays silent while the message still reaches a run on
    // "Current".
    GrainCalculation result;
    result.refusal.message = QStringLiteral("Blank parameters in grain definition");
    return result;
}

// Samples of the fine look at the rounded-point model: enough that a dip below 0 between
// the points the tab shows is seen (the phases are linear in y or nearly so over a
// 4096th of the burn), cheap enough for every star the tab computes.
constexpr uint32_t kFineStarSamples = 4097;

bool curveNonNegative(const FloatCurve& curve)
{
    // A NaN or infinite area counts as a failure, so a curve whose formulas broke down is treated
    // like one that dips below 0.
    return std::all_of(curve.area.begin(), curve.area.end(), [](float a) { return std::isfinite(a) && a >= 0.0f; });
}

bool roundedStarDescribes(double Dext, double Din, double Dpoint, uint32_t nStar)
{
    // Length and charges only scale the area: a unit grain shows every sign change.
    return curveNonNegative(starCurve(Dext, Din, Dpoint, 1.0, 1, nStar, kFineStarSamples, Radial));
}

Refusal thinStarRefusal(double Dext, double Din, double Dpoint, uint32_t nStar)
{
    // The most star points from 2 up that the model describes with these diameters. Two
    // points always: their inner vertex angle stays below 90 degrees, where the flanks
    // lengthen as they burn instead of burning away.
    uint32_t most = 2;
    // Counts up from 3 and stops at the first count the model cannot describe or at nStar - 1, so
    // the number reported is always below nStar; e.g. nStar 8 with 3 to 5 points described but not
    // 6 gives 5.
    while (most + 1 < nStar && roundedStarDescribes(Dext, Din, Dpoint, most + 1))
        ++most;
    return Refusal{
            QStringLiteral("Incoherent values: star points burn past each other before reaching the exterior "
                           "diameter"),
            QStringLiteral("With %1 star points the flanks between the inner diameter (%2) and the star point "
                           "diameter (%3) burn away before the points reach the exterior diameter (%4), and the "
                           "tab's rounded-point model then gives burning areas below 0. With these diameters at most "
                           "%5 star points can be calculated.")
                    .arg(nStar)
                    .arg(formatNumber(Din), formatNumber(Dpoint), formatNumber(Dext))
                    .arg(most)};
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

GrainCalculation refused(const Refusal& refusal)
{
    GrainCalculation result;
    // Invalid makes the tab show the refusal, unlike blank(), which leaves the status Empty.
    result.status = CalculationStatus::Invalid;
    result.refusal = refusal;
    return result;
}

GrainCalculation accepted(const GrainEntry& entry)
{
    GrainCalculation result;
    result.status = CalculationStatus::Done;
    result.entry = entry;
    return result;
}

QString percent(double value)
{
    // A grain without area has no spread: never show "nan%".
    return formatNumber(std::isfinite(value) ? value : 0.0) + QStringLiteral("%");
}

// Largest and smallest area, and the figures every non-frontal grain shows.
GrainFigures spreadFigures(const FloatCurve& curve, double n)
{
    GrainFigures f;
    // Deviation is the spread as a share of the mean: highest 120, lowest 80 and average 100 give
    // 40%.
    const auto [lowest, highest] = std::minmax_element(curve.area.begin(), curve.area.end());
    const double average = curve.areaSum / n;
    f.maximumArea = formatNumber(*highest);
    f.minimumArea = formatNumber(*lowest);
    f.averageArea = formatNumber(average);
    f.deviation = percent(average != 0.0 ? (*highest - *lowest) * 100.0 / average : 0.0);
    return f;
}

} // namespace

GrainEntry grainEntryFromFields(int geometry, int units, int combustion, const QString& samples,
                                const CylindricalInputs& cylindrical, const FrontalInputs& frontal,
                                const StarInputs& star)
{
    GrainEntry entry;
    entry.geometry = geometry;
    entry.units = units;
    entry.combustion = combustion;
    // A sample count that is not an unsigned number becomes 0, which grainEntryFault then refuses.
    entry.points = readUnsignedNumber(samples).value_or(0u);
    auto decimal = [](const QString& t) { return readNumber(t).value_or(notANumber); };
    auto count = [](const QString& t) {
        const std::optional<uint32_t> v = readUnsignedNumber(t);
        return v ? static_cast<double>(*v) : notANumber;
    };
    switch (geometry) {
    case Cylindrical:
        entry.parameters = {decimal(cylindrical.exteriorDiameter), decimal(cylindrical.interiorDiameter),
                            decimal(cylindrical.length), count(cylindrical.charges)};
        break;
    case Frontal: entry.parameters = {decimal(frontal.length), decimal(frontal.diameter)}; break;
    case Star:
        entry.parameters = {decimal(star.exteriorDiameter), decimal(star.pointDiameter), decimal(star.innerDiameter),
                            decimal(star.length),           count(star.charges),         count(star.starPoints)};
        break;
    // An unknown geometry leaves parameters empty.
    default: break;
    }
    return entry;
}

GrainCalculation GrainModel::calculateCylindrical(const CylindricalInputs& in, const QString& samples, int combustion,
                                                  int units)
{
    // Cleared before any check, so a refused or blank form leaves nothing to draw or export.
    parameters_.clear();
    if (anyEmpty({&in.exteriorDiameter, &in.interiorDiameter, &in.length, &in.charges, &samples}))
        return blank();
    // A default GrainCalculation: status Empty with no refusal message at all.
    if (combustion < RadialAndBase || combustion > Base)
        return {}; // no combustion type chosen
    const GrainEntry e = grainEntryFromFields(Cylindrical, units, combustion, samples, in, {}, {});
    if (const std::optional<Refusal> f = grainEntryFault(e))
        return refused(*f);
    const std::vector<double>& p = e.parameters;
    const double Dext = p[0], Di = p[1], L = p[2];
    // These casts rely on grainEntryFault having refused NaN and non-integer counts in e.
    const auto N = static_cast<uint32_t>(p[3]);
    const auto n = static_cast<uint32_t>(e.points);

    // Stored only now, after every check, keeping the model's state tied to an accepted grain.
    sampleCount_ = n;
    combustionType_ = static_cast<uint8_t>(combustion);
    parameters_ = p;

    GrainCalculation result = accepted(e);
    result.curve = cylindricalCurve(Dext, Di, L, N, n, combustion);
    result.figures = spreadFigures(result.curve, n);
    const double R = Dext / 2.0, r = Di / 2.0;
    // The share of the outer disc that is propellant: Dext 50 and Di 20 give 1 - 100/625 = 84%.
    result.figures.fill = percent((1.0 - r * r / (R * R)) * 100.0);
    // Volume of N hollow cylinders: N L pi (R² - r²).
    result.figures.volume = formatNumber(N * L * geometry::pi * (R * R - r * r));
    return result;
}

GrainCalculation GrainModel::calculateFrontal(const FrontalInputs& in, const QString& samples, int units)
{
    parameters_.clear();
    if (anyEmpty({&in.diameter, &in.length, &samples}))
        return blank();
    // A frontal grain burns on one face only.
    const GrainEntry e = grainEntryFromFields(Frontal, units, Base, samples, {}, in, {});
    if (const std::optional<Refusal> f = grainEntryFault(e))
        return refused(*f);
    // A stored frontal grain is two samples; the tab draws as many as it is asked for.
    if (const std::optional<Refusal> f = sampleCountFault(e.points))
        return refused(*f);
    const double L = e.parameters[0], D = e.parameters[1];
    const auto n = static_cast<uint32_t>(e.points);

    sampleCount_ = n;
    combustionType_ = Base;
    // Stored as {D, L}, the reverse of the entry's {L, D}; grainPicture reads this order.
    parameters_ = {D, L};

    GrainCalculation result = accepted(e);
    result.curve = frontalCurve(D, L, n);
    const double face = geometry::pi * (D / 2.0) * (D / 2.0);
    const QString constant = QStringLiteral("constant area");
    // In GrainFigures order: maximum, minimum, average, deviation, fill, volume; a frontal grain
    // always fills 100% of its disc.
    result.figures = {constant, constant, formatNumber(face), constant, QStringLiteral("100%"), formatNumber(L * face)};
    return result;
}

GrainCalculation GrainModel::calculateStar(const StarInputs& in, const QString& samples, int combustion, int units)
{
    parameters_.clear();
    if (anyEmpty({&in.exteriorDiameter, &in.innerDiameter, &in.pointDiameter, &in.starPoints, &in.length, &in.charges,
                  &samples}))
        return blank();
    if (combustion < RadialAndBase || combustion > Base)
        return {};
    const GrainEntry e = grainEntryFromFields(Star, units, combustion, samples, {}, {}, in);
    if (const std::optional<Refusal> f = grainEntryFault(e))
        return refused(*f);
    // The rounded-point model has no curve for a star burning on its bore and both ends.
    if (combustion == RadialAndBase)
        return refused(Refusal{QStringLiteral("Radial & base combustion cannot be calculated for star charges"), {}});
    const std::vector<double>& p = e.parameters; // Dext, Dpoint, Din, L, N, nStar
    const double Dext = p[0], Dpoint = p[1], Din = p[2], L = p[3];
    const auto N = static_cast<uint32_t>(p[4]), nStar = static_cast<uint32_t>(p[5]);
    const auto n = static_cast<uint32_t>(e.points);
    // Computed before the fine check because the curve shown must itself hold no area below 0.
    FloatCurve curve = starCurve(Dext, Din, Dpoint, L, N, nStar, n, combustion);
    // Only radial burning is judged here; base burning reaches the figures unchecked.
    if (combustion == Radial && (!roundedStarDescribes(Dext, Din, Dpoint, nStar) || !curveNonNegative(curve)))
        return refused(thinStarRefusal(Dext, Din, Dpoint, nStar));

    sampleCount_ = n;
    combustionType_ = static_cast<uint8_t>(combustion);
    // Din comes before Dpoint here, unlike the entry's Dext, Dpoint, Din order.
    parameters_ = {Dext, Din, Dpoint, L, static_cast<double>(N), static_cast<double>(nStar)};

    GrainCalculation result = accepted(e);
    result.curve = std::move(curve);
    result.figures = spreadFigures(result.curve, n);
    const double R = Dext / 2.0;
    // The port is the star-shaped bore's cross-section, so fill is the share of the outer disc
    // left as propellant.
    const double port = starShape(Din / 2.0, Dpoint / 2.0, nStar).portArea;
    result.figures.fill = percent((1.0 - port / (geometry::pi * R * R)) * 100.0);
    result.figures.volume = formatNumber(N * L * (geometry::pi * R * R - port));
    return result;
}

// ---- Length sweep -------------------------------------------------------------------

double sweepCandidateCount(double minimum, double maximum, double step)
{
    // Example: minimum 5, maximum 12.9 and step 2 give trunc(7.9) = 7, 7/2 + 1 = 4.5, so 4
    // candidates: 5, 7, 9, 11.
    return std::trunc(std::trunc(maximum - minimum) / step + 1.0);
}

SweepOutcome sweepNeutralLength(const SweepInputs& in)
{
    SweepOutcome out;
    if (anyEmpty({&in.exteriorDiameter, &in.interiorDiameter, &in.charges, &in.samples, &in.maximum, &in.minimum,
                  &in.step})) {
        out.refusal.message = QStringLiteral("Missing data for optimization");
        return out;
    }
    // Set after the empty check, so every refusal below reports Invalid while a blank field
    // reports Missing.
    out.status = SweepOutcome::Invalid;
    auto refuse = [&out](const char* message) {
        out.refusal.message = QString::fromUtf8(message);
        return out;
    };
    auto refuseFor = [&out](const Refusal& refusal) {
        out.refusal = refusal;
        return out;
    };
    // The cylinder's fields as a calculation reads them; its length is the sweep's own.
    const GrainEntry cylinder = grainEntryFromFields(
            Cylindrical, in.units, RadialAndBase, in.samples,
            CylindricalInputs{in.exteriorDiameter, in.interiorDiameter, QString(), in.charges}, {}, {});
    const std::vector<double>& p = cylinder.parameters;
    // Checks are applied in turn and the first failure is returned, so only one refusal is ever
    // reported.
    if (auto f = boreFault(p[0], p[1], in.units))
        return refuseFor(*f);
    if (auto f = chargesFault(p[3]))
        return refuseFor(*f);
    if (auto f = sampleCountFault(cylinder.points))
        return refuseFor(*f);
    const double Dext = p[0], Di = p[1];
    const auto N = static_cast<uint32_t>(p[3]);
    const auto n = static_cast<uint32_t>(cylinder.points);
    double Lmin, Lmax, step;
    // Every candidate lies from the minimum to the maximum, so both are judged as the
    // length field judges a length: a sweep never writes a length that field refuses (a
    // minimum of 1e-320 mm would otherwise round to a length of 0 in single precision).
    if (!readPositive(in.minimum, Lmin))
        return refuse("Invalid minimum length for optimization");
    if (auto f = lengthFault(Lmin, in.units, "Invalid minimum length for optimization"))
        return refuseFor(*f);
    // A maximum below the minimum gives no candidate at all.
    if (!readPositive(in.maximum, Lmax) || Lmax < Lmin)
        return refuse("Invalid maximum length for optimization");
    if (auto f = lengthFault(Lmax, in.units, "Invalid maximum length for optimization"))
        return refuseFor(*f);
    if (!readPositive(in.step, step))
        return refuse("Invalid length step for optimization");
    const double count = sweepCandidateCount(Lmin, Lmax, step);
    // A step so fine that the sweep would hold the window for minutes.
    if (!(count >= 1.0) || count * n > kMaxSweepEvaluations)
        return refuse("Invalid length step for optimization");
    // Combustion is checked last, so a field fault is reported before an unsuitable combustion
    // type.
    if (in.combustion != RadialAndBase)
        return refuse("Optimization only viable for frontal & base combustion");

    out.status = SweepOutcome::Done;
    out.candidates = static_cast<uint32_t>(count);
    const double R = Dext / 2.0, r = Di / 2.0;
    // n samples span the burn in n - 1 equal steps of burnt distance, from y = 0 to yMax.
    const float intervals = static_cast<float>(n - 1);
    bool first = true;
    for (uint32_t k = 0; k < out.candidates; ++k) {
        const float L = static_cast<float>(Lmin + k * step);
        // The burn ends when the ends meet (L/2) or the bore reaches the case ((Dext - Di)/2),
        // whichever comes first: Dext 50, Di 20 and L 20 give 30 > 20, so yMax = 10.
        const float yMax = Dext - Di > L ? L / 2.0f : static_cast<float>((Dext - Di) / 2.0);
        const float spacing = yMax / intervals;
        float lowest = 0.0f, highest = 0.0f;
        double sum = 0.0;
        for (uint32_t j = 0; j < n; ++j) {
            const float y = spacing * static_cast<float>(j);
            // Bore surface 2π(r + y)(L - 2y) plus both receding end faces 2π(R² - (r + y)²), times
            // N charges.
            const float A = static_cast<float>(
                    N * (geometry::twoPi * (r + y) * (L - 2.0 * y) + geometry::twoPi * (R * R - (r + y) * (r + y))));
            lowest = j == 0 ? A : std::min(lowest, A);
            highest = j == 0 ? A : std::max(highest, A);
            sum += A;
        }
        // (max - min) n / sum is the spread over the mean area as a fraction, not a percentage.
        const float deviation = static_cast<float>((highest - lowest) * static_cast<double>(n) / sum);
        // A strict "<" keeps the first, shortest candidate on a tie.
        if (first || deviation < out.deviation) {
            first = false;
            out.deviation = deviation;
            out.winner = k;
            // The candidate as typed, not its single-precision rounding, which can fall
            // just below the smallest length the length field takes.
            out.length = Lmin + k * step;
        }
    }
    return out;
}

// ---- Grain picture ------------------------------------------------------------------

GrainPicture grainPicture(const std::vector<double>& parameters, uint8_t combustion, uint8_t views, double burnt,
                          double area)
{
    GrainPicture pic;
    const std::size_t count = parameters.size();
    // Only 2, 4 or 6 parameters name a geometry; any other count, including none, yields the empty
    // picture.
    if (count != 2 && count != 4 && count != 6)
        return pic;
    const bool frontal = count == 2, cylindrical = count == 4;
    // views 0 sets both flags, 1 only the radial view and 2 only the axial view.
    const bool radialView = views != 2, axialView = views != 1;
    const double P0 = parameters[0];
    // The length's index follows the model's layouts: frontal {D, L}, cylinder {Dext, Di, L, N},
    // star {Dext, Din, Dpoint, L, ...}.
    const double Lp = frontal ? parameters[1] : cylindrical ? parameters[2] : parameters[3];

    // Width in length units: a half-diameter margin, 1.5 diameters for the cross-section and half
    // a diameter plus the length for the side view.
    double W0 = P0 / 2.0;
    if (radialView)
        W0 += 1.5 * P0;
    if (axialView)
        W0 += P0 / 2.0 + Lp;
    // Scales so that the height, 100 scene units, spans two diameters: P0 50, length 100 and both
    // views give k = 1 and width 225.
    const double k = 100.0 / (2.0 * P0);
    pic.scale = k;
    pic.width = W0 * k;
    pic.height = 100.0;
    const double W = pic.width, H = pic.height;
    pic.sceneRect = QRectF(-W / 2.0, -H / 2.0, W, H);

    const double d = P0 * k, l = Lp * k, b = burnt * k;
    auto shape = [&pic](PictureShape::Kind kind, const QRectF& rect, PictureColour pen, PictureColour brush) {
        PictureShape s;
        s.kind = kind;
        s.rect = rect;
        s.pen = pen;
        s.brush = brush;
        pic.shapes.push_back(s);
    };
    auto burningLine = [&pic](double x, double half) {
        PictureShape s;
        s.kind = PictureShape::Line;
        s.line = QLineF(x, -half, x, half);
        s.pen = PictureColour::Burning;
        s.brush = PictureColour::Burning;
        pic.shapes.push_back(s);
    };
    using C = PictureColour;

    if (radialView) {
        shape(PictureShape::Ellipse, QRectF(-W / 2.0 + d / 2.0, -d / 2.0, d, d), C::Grain, C::Grain);
        if (cylindrical) {
            const double di = parameters[1] * k;
            // Centres the bore in the outer circle, whose centre lies at -W/2 + d.
            const double left = -W / 2.0 + d - di / 2.0;
            shape(PictureShape::Ellipse, QRectF(left, -di / 2.0, di, di), C::Background, C::Background);
            // The burning front is the bore grown by b on every side, drawn after the bore with a
            // background fill so it clears the burnt propellant.
            if (combustion != Base)
                shape(PictureShape::Ellipse, QRectF(left - b, -di / 2.0 - b, di + 2.0 * b, di + 2.0 * b), C::Burning,
                      C::Background);
        }
    }
    if (axialView) {
        // Places the side view so that it ends half a diameter from the right edge of the scene.
        const double x0 = W / 2.0 - d / 2.0 - l;
        const QRectF charge(x0, -d / 2.0, l, d);
        if (frontal) {
            shape(PictureShape::Rectangle, charge, C::Grain, C::Grain);
            // The burnt slice at the left end is painted over in the background colour, and the
            // burning front is drawn where it ends.
            shape(PictureShape::Rectangle, QRectF(x0, -d / 2.0, b, d), C::Background, C::Background);
            burningLine(x0 + b, d / 2.0);
        } else if (combustion == Radial) {
            shape(PictureShape::Rectangle, charge, C::Grain, C::Grain);
        } else {
            // Both end faces recede by the burnt distance.
            shape(PictureShape::Rectangle, charge, C::Background, C::Background);
            // Drawn after the background rectangle, so only the unburnt middle, shortened by b at
            // each end, shows as grain.
            shape(PictureShape::Rectangle, QRectF(x0 + b, -d / 2.0, l - 2.0 * b, d), C::Grain, C::Grain);
            burningLine(x0 + b, d / 2.0);
            burningLine(x0 + l - b, d / 2.0);
        }
    }
    pic.textPosition = QPointF(-W / 2.0, -H / 2.0);
    pic.text = QStringLiteral("Current combustion area: ") + formatNumber(area);
    return pic;
}

} // namespace grain

std::optional<QString> grain::drawingNoteText(const GrainBurnback& current)
{
    // A note only while the fields are refused and a curve is still shown.
    if (!current.refusal || current.y.empty())
        return std::nullopt;
    return "The fields are refused (" + current.refusal->message
            + "): the drawing shows the last grain computed, which no run takes as \"Current\"";
}
