#include "nozzle/nozzle_model.h"

#include <array>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "nozzle/contour.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_limits.h"

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A check's refusal: the field's message and, for a number beyond the nozzle limits, the
// limit broken.
Refusal refusal(const char* message, QString rule = QString())
{
    return Refusal{QString::fromUtf8(message), std::move(rule)};
}

// The messages of one side's checks (convergent or divergent).
struct SideMessages {
    const char* invalid;
    const char* incoherentAngle; // angle mode: the two arcs do not fit the radial difference
    const char* incoherentLength; // length mode: no angle fits the length
    const char* throatAngle; // angle mode: the throat fillet alone does not fit (nullptr: no check)
    const char* throatLength;
};

const SideMessages conicalConvergent{
        "Invalid convergent angle/length",
        "Incoherent values: convergent angle or fillet radius need to be reduced",
        "Incoherent values: convergent length is to small for the given fillet radii",
        "Throat fillet radius and/or convergent angle are too large",
        "Throat fillet radius too large and/or convergent length too small",
};
const SideMessages conicalDivergent{
        "Invalid divergent angle/length",
        "Incoherent values: divergent angle or fillet radius need to be reduced",
        "Incoherent values: divergent length is to small for the given fillet radii",
        "Throat fillet radius and/or divergent angle are too large",
        "Throat fillet radius too large and/or divergent length too small",
};
const SideMessages bezierConvergent{
        "Invalid convergent angle/length",
        "Incoherent values: convergent angle or fillet radius need to be reduced",
        "Incoherent values: convergent length is to small for the given fillet radii",
        nullptr,
        nullptr,
};

// One side of the nozzle given by an angle (degrees) or by a length: checks it, writes
// the derived value (length or angle) and the half-angle in radians. `rise` is the
// radial difference between the throat and the side's far end, `l` the sum of the side's
// fillet radii and `throatFillet` the fillet radius at the throat. Nothing when it passes.
std::optional<Refusal> checkSide(double value, bool asLength, double rise, double l, double throatFillet,
                                 const SideMessages& msg, const FormLengths& lengths, int digits,
                                 std::optional<QString>& derivedAngle, std::optional<QString>& derivedLength,
                                 double& theta)
{
    if (!asLength) {
        theta = value * geometry::pi / 180;
        if (!(theta > 0.0 && theta < geometry::halfPi))
            return refusal(msg.invalid);
        if ((1 - std::cos(theta)) * l > rise)
            return refusal(msg.incoherentAngle);
        // A nearly flat side reaches beyond what a run can compute (1e-320 degrees: an
        // infinite length); it is refused before its length is shown.
        const double length = sideLength(rise, theta, l);
        if (!nozzle::sideFits(lengths, length))
            return refusal(msg.invalid, nozzle::sideRule(lengths));
        derivedLength = formatNumber(length, digits);
        if (msg.throatAngle && (1 - std::cos(theta)) * throatFillet > rise)
            return refusal(msg.throatAngle);
        return std::nullopt;
    }
    const double L = value;
    if (!(L > 0.0))
        return refusal(msg.invalid);
    if (!nozzle::sideFits(lengths, L))
        return refusal(msg.invalid, nozzle::sideRule(lengths));
    const double v = rise - l;
    // No angle fits: the arcs need more than the length and radial difference offer.
    if (l * l >= v * v + L * L || v * l >= L * std::sqrt(v * v + L * L - l * l))
        return refusal(msg.incoherentLength);
    theta = sideAngle(rise, L, l);
    derivedAngle = formatNumber(theta * 180 / geometry::pi, digits);
    if (msg.throatLength && (1 - std::cos(theta)) * throatFillet > rise)
        return refusal(msg.throatLength);
    return std::nullopt;
}

// Entrance, throat and exit diameters, in the tab's order of messages.
std::optional<Refusal> checkDiameters(double De, double Dt, double Dx, const FormLengths& lengths)
{
    const struct {
        double value;
        const char* message;
    } diameters[] = {{De, "Invalid entrance diameter"}, {Dt, "Invalid throat diameter"}, {Dx, "Invalid exit diameter"}};
    for (const auto& d : diameters) {
        if (!(d.value > 0.0))
            return refusal(d.message);
        if (!lengths.inRange(d.value))
            return refusal(d.message, nozzle::diameterRule(lengths));
    }
    if (De <= Dt)
        return refusal("Entrance diameter must be greater than throat");
    if (Dx <= Dt)
        return refusal("Exit diameter must be greater than throat");
    return std::nullopt;
}

// A fillet radius: a number, not negative. How small or large a fillet may be is a
// matter of the stations its arc gives, which the contour's own check judges
// (nozzle::stationsRefusal): a fillet of 0.0005 mm is a contour a run computes.
std::optional<Refusal> checkFillet(double radius, const char* message)
{
    if (!(radius >= 0.0) || !std::isfinite(radius))
        return refusal(message);
    return std::nullopt;
}

bool validCount(uint32_t n)
{
    return n >= nozzle::minStations && n <= nozzle::maxStations;
}

const char* const blankMessage = "Blank parameters in nozzle definition";

Refusal pointsRefusal()
{
    return refusal("Invalid number of points for nozzle representation",
                   QStringLiteral("The number of points must lie between %1 and %2")
                           .arg(nozzle::minStations)
                           .arg(nozzle::maxStations));
}

QString exact(double value)
{
    return formatNumber(value, numberDigits::exact);
}

} // namespace

double readFormNumber(const QString& text)
{
    return readNumber(text).value_or(notANumber);
}

uint32_t readFormCount(const QString& text)
{
    return readUnsignedNumber(text).value_or(0u);
}

ContourCheck checkConical(const ConicalForm& f, int digits)
{
    ContourCheck c;
    auto refuse = [&c](Refusal r) {
        c.refusal = std::move(r);
        return c;
    };
    const FormLengths lengths(f.unitIndex);
    const QString& convText = f.convergentAsLength ? f.convergentLength : f.convergentAngle;
    const QString& divText = f.divergentAsLength ? f.divergentLength : f.divergentAngle;
    // The throat fillet field is not part of the blank check: an empty one is refused
    // below as an invalid radius.
    if (convText.isEmpty() || divText.isEmpty() || f.entrance.isEmpty() || f.throat.isEmpty() || f.exit.isEmpty()
        || (f.filletOn && f.fillet.isEmpty()))
        return refuse(refusal(blankMessage));
    c.pointCount = readFormCount(f.points);
    if (!validCount(c.pointCount))
        return refuse(pointsRefusal());
    const double De = readFormNumber(f.entrance), Dt = readFormNumber(f.throat), Dx = readFormNumber(f.exit);
    if (const std::optional<Refusal> r = checkDiameters(De, Dt, Dx, lengths))
        return refuse(*r);
    double Rf = 0.0, Rtf = 0.0;
    if (f.filletOn) {
        Rf = readFormNumber(f.fillet);
        if (const std::optional<Refusal> r = checkFillet(Rf, "Invalid entrance/exit fillet radius"))
            return refuse(*r);
    }
    if (f.throatFilletOn) {
        Rtf = readFormNumber(f.throatFillet);
        if (const std::optional<Refusal> r = checkFillet(Rtf, "Invalid throat fillet radius"))
            return refuse(*r);
    }
    const double l = Rf + Rtf;
    const double conv = readFormNumber(convText);
    double thetaC = 0.0;
    if (const std::optional<Refusal> r
        = checkSide(conv, f.convergentAsLength, (De - Dt) / 2, l, Rtf, conicalConvergent, lengths, digits,
                    c.derived.convergentAngle, c.derived.convergentLength, thetaC))
        return refuse(*r);
    const double div = readFormNumber(divText);
    double thetaD = 0.0;
    if (const std::optional<Refusal> r
        = checkSide(div, f.divergentAsLength, (Dx - Dt) / 2, l, Rtf, conicalDivergent, lengths, digits,
                    c.derived.divergentAngle, c.derived.divergentLength, thetaD))
        return refuse(*r);
    c.parameters = {De, Dt, Dx, conv, div, Rf, Rtf};
    c.options = {f.convergentAsLength, f.divergentAsLength, f.filletOn, f.throatFilletOn};
    return c;
}

ContourCheck checkBezier(const BezierForm& f, int digits)
{
    ContourCheck c;
    auto refuse = [&c](Refusal r) {
        c.refusal = std::move(r);
        return c;
    };
    const FormLengths lengths(f.unitIndex);
    const QString& convText = f.convergentAsLength ? f.convergentLength : f.convergentAngle;
    for (const QString* text : {&convText, &f.entrance, &f.throat, &f.exit, &f.divergentLength, &f.entranceFillet,
                                &f.convergentFillet, &f.divergentFillet, &f.initialAngle, &f.finalAngle}) {
        if (text->isEmpty())
            return refuse(refusal(blankMessage));
    }
    const double De = readFormNumber(f.entrance), Dt = readFormNumber(f.throat), Dx = readFormNumber(f.exit);
    if (const std::optional<Refusal> r = checkDiameters(De, Dt, Dx, lengths))
        return refuse(*r);
    const double Rt = Dt / 2, Rx = Dx / 2;
    const double Rfe = readFormNumber(f.entranceFillet);
    if (const std::optional<Refusal> r = checkFillet(Rfe, "Invalid fillet radius for entrance"))
        return refuse(*r);
    const double Rfc = readFormNumber(f.convergentFillet);
    if (const std::optional<Refusal> r = checkFillet(Rfc, "Invalid fillet radius for convergent throat"))
        return refuse(*r);
    const double Rfd = readFormNumber(f.divergentFillet);
    if (const std::optional<Refusal> r = checkFillet(Rfd, "Invalid fillet radius for divergent throat"))
        return refuse(*r);
    const double initialAngle = readFormNumber(f.initialAngle);
    const double thetaI = initialAngle * geometry::pi / 180;
    if (!(thetaI >= 0.0 && thetaI < geometry::halfPi))
        return refuse(refusal("Invalid initial parabola angle"));
    const double finalAngle = readFormNumber(f.finalAngle);
    const double thetaF = finalAngle * geometry::pi / 180;
    if (!(thetaF >= 0.0 && thetaF < geometry::halfPi))
        return refuse(refusal("Invalid final parabola angle"));
    if (thetaI <= thetaF)
        return refuse(refusal("Final parabola angle must be smaller than initial"));
    c.pointCount = readFormCount(f.points);
    if (!validCount(c.pointCount))
        return refuse(pointsRefusal());
    const double Ld = readFormNumber(f.divergentLength);
    if (!(Ld > 0.0))
        return refuse(refusal("Invalid divergent length"));
    if (!nozzle::sideFits(lengths, Ld))
        return refuse(refusal("Invalid divergent length", nozzle::sideRule(lengths)));

    const double H = (De - Dt) / 2, Hd = (Dx - Dt) / 2;
    const double conv = readFormNumber(convText);
    double thetaC = 0.0;
    if (const std::optional<Refusal> r
        = checkSide(conv, f.convergentAsLength, H, Rfe + Rfc, 0.0, bezierConvergent, lengths, digits,
                    c.derived.convergentAngle, c.derived.convergentLength, thetaC))
        return refuse(*r);

    // The parabola from the end of the divergent throat fillet P0 to the exit, with the
    // control point where the tangents at both ends meet: it must lie between them.
    const double xa = Rfd * std::sin(thetaI);
    const double Ra = Rt + Rfd * (1 - std::cos(thetaI));
    if (xa >= Ld)
        return refuse(refusal("Incoherent values: insufficient divergent length"));
    const double ti = std::tan(thetaI), tf = std::tan(thetaF);
    const double Cx = (Rx - Ra + xa * ti - Ld * tf) / (ti - tf);
    const double CR = ((Rx - Ld * tf) * ti - (Ra - xa * ti) * tf) / (ti - tf);
    // The control point must lie ahead of P0 (not merely ahead of the throat): one
    // behind it makes the wall run backwards out of the fillet before it turns.
    if (Cx <= xa || Ra >= CR)
        return refuse(refusal("Incoherent values: Parabola final angle too big"));
    if (Cx >= Ld || CR >= Rx)
        return refuse(refusal("Incoherent values: Parabola initial angle too small"));
    if ((1 - std::cos(thetaI)) * Rfd > Hd)
        return refuse(refusal("Incoherent values: Parabola initial angle and/or divergent fillent radius too large"));
    if ((1 - std::cos(thetaC)) * Rfc > H)
        return refuse(refusal(
                f.convergentAsLength
                        ? "Incoherent values: Convergent length too small and/or convergent fillet radius too large"
                        : "Incoherent values: Convergent angle and/or convergent fillent radius too large"));
    c.parameters = {De, Dt, Dx, conv, Ld, Rfe, Rfc, Rfd, initialAngle, finalAngle};
    c.options = {f.convergentAsLength};
    return c;
}

ContourCheck NozzleModel::computeConical(const ConicalForm& form, int unitIndex)
{
    ConicalForm judged = form;
    judged.unitIndex = unitIndex;
    return finish(checkConical(judged, NUM_DIS_PREC), true, unitIndex);
}

ContourCheck NozzleModel::computeBezier(const BezierForm& form, int unitIndex)
{
    BezierForm judged = form;
    judged.unitIndex = unitIndex;
    return finish(checkBezier(judged, NUM_DIS_PREC), false, unitIndex);
}

std::optional<CurrentNozzle> buildContour(ContourCheck& check, bool conical, int unitIndex)
{
    if (!check.accepted())
        return std::nullopt;
    CurrentNozzle built;
    if (conical) {
        ConicalParameters p{};
        std::copy(check.parameters.begin(), check.parameters.end(), p.begin());
        const ConicalOptions o{check.options[0], check.options[1], check.options[2], check.options[3]};
        built.R = conicalContour(built.x, built.A, built.throatDiameter, built.throatCurvatureRadius, check.pointCount,
                                 p, o);
    } else {
        BezierParameters p{};
        std::copy(check.parameters.begin(), check.parameters.end(), p.begin());
        built.R = bezierContour(built.x, built.A, built.throatDiameter, built.throatCurvatureRadius, check.pointCount,
                                p, check.options[0]);
    }
    built.unitIndex = unitIndex;
    // The last guard of the rule a run applies: stations it cannot use are never drawn,
    // saved or handed on.
    check.refusal = nozzle::stationsRefusal(
            nozzle::stationsInSI(built.x, built.A, built.throatDiameter, built.throatCurvatureRadius, unitIndex));
    if (check.accepted())
        return built;
    check.parameters.clear();
    check.options.clear();
    return std::nullopt;
}

ContourCheck NozzleModel::finish(ContourCheck check, bool conical, int unitIndex)
{
    nozzleParameters.clear();
    nozzleOptions.clear();
    pointCount = check.pointCount;
    contourPending = false;
    if (std::optional<CurrentNozzle> built = buildContour(check, conical, unitIndex)) {
        nozzleParameters = check.parameters;
        nozzleOptions = check.options;
        currentNozzle = std::move(*built);
        contourPending = true;
        return check;
    }
    // The stations of the last accepted nozzle stay for the drawing, marked as no longer
    // the nozzle of the fields: "Current" is refused with the tab's own reason.
    currentNozzle.refusal = check.refusal;
    return check;
}

ConicalForm conicalFormFor(uint32_t points, const std::vector<double>& p, const std::vector<bool>& o)
{
    ConicalForm f;
    f.points = QString::number(points);
    if (p.size() < 7 || o.size() < 4)
        return f; // blank: refused
    f.entrance = exact(p[0]);
    f.throat = exact(p[1]);
    f.exit = exact(p[2]);
    f.convergentAsLength = o[0];
    (o[0] ? f.convergentLength : f.convergentAngle) = exact(p[3]);
    f.divergentAsLength = o[1];
    (o[1] ? f.divergentLength : f.divergentAngle) = exact(p[4]);
    f.filletOn = o[2];
    f.fillet = exact(p[5]);
    f.throatFilletOn = o[3];
    f.throatFillet = exact(p[6]);
    return f;
}

BezierForm bezierFormFor(uint32_t points, const std::vector<double>& p, bool convergentAsLength)
{
    BezierForm f;
    f.points = QString::number(points);
    if (p.size() < 10)
        return f;
    f.entrance = exact(p[0]);
    f.throat = exact(p[1]);
    f.exit = exact(p[2]);
    f.convergentAsLength = convergentAsLength;
    (convergentAsLength ? f.convergentLength : f.convergentAngle) = exact(p[3]);
    f.divergentLength = exact(p[4]);
    f.entranceFillet = exact(p[5]);
    f.convergentFillet = exact(p[6]);
    f.divergentFillet = exact(p[7]);
    f.initialAngle = exact(p[8]);
    f.finalAngle = exact(p[9]);
    return f;
}

NozzleEntry NozzleModel::storedEntry(int unitIndex, int type) const
{
    NozzleEntry entry;
    entry.units = unitIndex;
    entry.type = type;
    entry.points = pointCount;
    entry.options = nozzleOptions;
    entry.parameters = nozzleParameters;
    return entry;
}

std::vector<ContourLine> contourLines(const CurrentNozzle& nozzle, double throatRadius, int display, bool endLines)
{
    const double x0 = nozzle.x.front(), xN = nozzle.x.back();
    const double R0 = nozzle.R.front(), RN = nozzle.R.back();
    const double Rt = throatRadius;
    std::vector<ContourLine> lines{{nozzle.x, nozzle.R, true}};
    if (display == 1) {
        lines.push_back({{x0, xN}, {0.0, 0.0}});
    } else if (display == 2) {
        std::vector<double> mirrored(nozzle.R);
        for (double& r : mirrored)
            r = -r;
        lines.push_back({nozzle.x, mirrored, true});
    }
    if (!endLines)
        return lines;
    if (display == 1) {
        lines.push_back({{x0, x0}, {0.0, R0}});
        lines.push_back({{xN, xN}, {0.0, RN}});
        lines.push_back({{0.0, 0.0}, {0.0, Rt}});
    } else if (display == 2) {
        lines.push_back({{x0, x0}, {-R0, R0}});
        lines.push_back({{xN, xN}, {-RN, RN}});
        lines.push_back({{0.0, 0.0}, {-Rt, Rt}});
    } else {
        lines.push_back({{x0, x0}, {Rt, R0}});
        lines.push_back({{xN, xN}, {Rt, RN}});
        lines.push_back({});
    }
    return lines;
}

std::optional<double> screenViewFloor(const std::vector<double>& parameters, int display)
{
    if (parameters.size() > 1 && display == 0)
        return parameters[1] / 2;
    if (display == 1)
        return 0.0;
    return std::nullopt;
}

std::optional<QString> fieldsNoteText(const CurrentNozzle& nozzle, bool contourPending)
{
    if (nozzle.refusal)
        return "The fields are refused (" + nozzle.refusal->message
                + "): the drawing shows the last nozzle accepted, which no run takes as \"Current\"";
    if (contourPending)
        return QStringLiteral("The fields describe a nozzle not drawn yet: press Display Nozzle");
    return std::nullopt;
}
