// What the panel says of a finished sizing: why no nozzle was written, or what the motor
// on the written nozzle does.
#include "nozzle/optimisation.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "core/units.h"
#include "engine/flow/sizing_verdict.h"

namespace {

// A number as the panel's messages show it.
QString shown(double value)
{
    // Every figure in the panel's verdict texts passes through here, so the digit count set by
    // numberDigits::verdict applies to all of them alike.
    return formatNumber(value, numberDigits::verdict);
}

// Pressures in a unit of the pressure target's list (combo_opt_target_units).
struct PressureUnit {
    // Always a valid position in the chamber-pressure target's unit list once constructed, so
    // operator() can index that list without checking.
    int index = 0;
    explicit PressureUnit(int unit)
    {
        const int items = static_cast<int>(targetUnitItems(optTarget::ChamberPressure).size());
        // A unit outside the list falls back to its first entry: with three items, an index of 3
        // or of -1 becomes 0.
        index = unit >= 0 && unit < items ? unit : 0;
    }
    QString operator()(double pascals) const
    {
        // Converts from pascals with the stored unit that the list position stands for, then adds
        // that same list entry as the label, so the number and its label always agree.
        return shown(convertFromSI(unitKind::Pressure, pascals, storedUnitIndex(index))) + QLatin1Char(' ')
                + targetUnitItems(optTarget::ChamberPressure)[index];
    }
};

QString percentOfWeb(double share)
{
    // `share` is a fraction of the web, rounded to a whole percent: 0.254 gives "25 % of the web".
    return QString::number(100.0 * share, 'f', 0) + QStringLiteral(" % of the web");
}

// The diameter of a round section of `area` (m²), in millimetres: the panel names every
// throat, exit and entrance by it.
QString diameterText(double area)
{
    // The area is converted to a diameter through geometry::diameterOfArea, which is in metres, so
    // the factor 1000 gives millimetres.
    return shown(geometry::diameterOfArea(area) * 1000.0) + QStringLiteral(" mm");
}

// Why the grain run on a nozzle is no result.
QString runFaultText(const SizingVerdict& v)
{
    using Fault = SizingVerdict::MotorFault;
    // Each motor fault gets one clause, written to follow "with a throat of …" or "gives no
    // result:" in the callers' sentences.
    switch (v.fault) {
    case Fault::ChamberFailed: return QStringLiteral("a chamber equilibrium of the burn failed");
    case Fault::NotOneFlow:
        return QStringLiteral("at %1 its nozzle's stations do not form one flow (ODE10)")
                .arg(percentOfWeb(v.faultFrom));
    case Fault::NoBurn:
        return QStringLiteral("its chamber would balance at or below the ambient pressure at every point of the "
                              "burn: the grain does not burn");
    case Fault::LateIgnition:
        return QStringLiteral("for the first %1 its chamber would balance at or below the ambient pressure: the "
                              "grain does not burn from ignition")
                .arg(percentOfWeb(v.faultTo));
    case Fault::BurnsOutAndAgain:
        return QStringLiteral("its chamber falls to the ambient pressure at %1 and burns again from %2")
                .arg(percentOfWeb(v.faultFrom), percentOfWeb(v.faultTo));
    // The first bound is a bare percentage because the second carries the suffix, so the text
    // reads "from 20 to 45 % of the web".
    case Fault::Unbalanced:
        return QStringLiteral("no chamber pressure balances the grain from %1 to %2 (V02)")
                .arg(QString::number(100.0 * v.faultFrom, 'f', 0), percentOfWeb(v.faultTo));
    case Fault::Figures: return QStringLiteral("some of its figures are not finite or not physical");
    // Fault::None, and any value not listed here, falls through to the generic clause below.
    case Fault::None: break;
    }
    return QStringLiteral("it gives no burn");
}

// The motor's chamber over the burn.
QString motorRangeText(const SizingVerdict& v, const PressureUnit& unit)
{
    QString text = QStringLiteral("Over the burn it runs from %1 to %2")
                           .arg(unit(v.lowestPressure), unit(v.highestPressure));
    // A non-positive ignition pressure means no figure is known at ignition, so the clause is left
    // out.
    if (v.ignitionPressure > 0.0)
        text += QStringLiteral(", %1 at ignition").arg(unit(v.ignitionPressure));
    return text + QLatin1Char('.');
}

// The motor's pressure at each place where its burning area is the reference area.
QString crossingsText(const SizingVerdict& v, const PressureUnit& unit)
{
    // A neutral grain is at its reference area all along: the range says it.
    if (v.crossings.size() > 4) {
        // `lo` takes the first crossing's pressure through `any`, so it is a true minimum; `hi`
        // starts at 0, which is safe only because pressures are not negative.
        double lo = 0.0, hi = 0.0;
        bool any = false;
        for (const SizingVerdict::Crossing& c : v.crossings) {
            lo = any ? std::min(lo, c.pressure) : c.pressure;
            hi = std::max(hi, c.pressure);
            any = true;
        }
        return QStringLiteral("%1 to %2 all along the burn (its burning area stays at the reference area)")
                .arg(unit(lo), unit(hi));
    }
    // With four crossings or fewer, each is named in burn order. A crossing whose pressure is not
    // above 0 is reported as "no burn" at its web share, e.g. "… at 10 % of the web, then no burn
    // at 80 % of the web".
    QStringList parts;
    for (const SizingVerdict::Crossing& c : v.crossings)
        parts << (c.pressure > 0.0 ? QStringLiteral("%1 at %2").arg(unit(c.pressure), percentOfWeb(c.web))
                                   : QStringLiteral("no burn at %1").arg(percentOfWeb(c.web)));
    return parts.join(QStringLiteral(", then "));
}

// The grain's reference area by the rule OPT_AREA chose it with.
QString referenceAreaName(double area)
{
    // The order of these names must match the values of OPT_AREA: 0 initial, 1 final, 2 smallest,
    // 3 largest, 4 average.
    static const char* const rules[]
            = {"its initial combustion area", "its final combustion area", "its smallest combustion area",
               "its largest combustion area", "its average combustion area over the web"};
    // Any OPT_AREA above 4 takes the first name, so the index stays inside the five names.
    const int rule = OPT_AREA <= 4 ? OPT_AREA : 0;
    // The area comes in m², and ×1e6 gives mm² with no decimals: 0.0012 m² reads "1200 mm²".
    return QStringLiteral("%1, %2 mm²").arg(QLatin1String(rules[rule]), QString::number(area * 1e6, 'f', 0));
}

// The figure a maximisation finds, in SI with its unit.
QString optimumText(int target, double value)
{
    // The figure stays in SI. Thrust takes N, total impulse N s, and every other target, i.e.
    // specific impulse, m/s.
    switch (target) {
    case optTarget::Thrust: return shown(value) + QStringLiteral(" N");
    case optTarget::TotalImpulse: return shown(value) + QStringLiteral(" N s");
    default: return shown(value) + QStringLiteral(" m/s");
    }
}

// What rejected the samples of a search's first pass, counted by reason.
QString rejectedSamplesText(const SizingVerdict& v)
{
    // Only reasons with a non-zero count are named, joined by commas. With every count at 0 the
    // result is empty.
    QStringList why;
    if (v.belowAmbient > 0)
        why << QStringLiteral("%1 at or below the ambient pressure").arg(QString::number(v.belowAmbient));
    if (v.throatTooNarrow > 0)
        why << QStringLiteral("%1 with a throat narrower than the \"Min Rt\" of %2 across")
                        .arg(QString::number(v.throatTooNarrow), diameterText(v.minThroat));
    if (v.throatTooWide > 0)
        why << QStringLiteral("%1 with a throat at least as wide as the %2 entrance")
                        .arg(QString::number(v.throatTooWide), diameterText(v.entranceArea));
    if (v.exitTooNarrow > 0)
        why << QStringLiteral("%1 whose adapted exit is below the \"Min Ae/At\"").arg(QString::number(v.exitTooNarrow));
    if (v.noBurn > 0)
        why << QStringLiteral("%1 whose grain run gives no burn").arg(QString::number(v.noBurn));
    if (v.unsolved > 0)
        why << QStringLiteral("%1 whose chamber, throat or exit could not be solved").arg(QString::number(v.unsolved));
    return why.join(QStringLiteral(", "));
}

// A search whose samples leave it nothing to narrow: no sample usable, or the best at an
// end of the range; what rejected the samples, and the throats the range gives.
QString unnarrowedSearchText(const SizingVerdict& v, const QString& range)
{
    using Fault = SizingVerdict::SearchFault;
    // Search ranges are always shown in the first unit of the pressure list, whatever unit the
    // form shows.
    const PressureUnit mpa(0);
    QString text;
    // BestAtTheTop and BestAtTheBottom both mean the best sample sits at an end of the range. The
    // last branch covers BestAtTheBottom and any other fault routed here.
    if (v.searchFault == Fault::NoUsableSample)
        text = QStringLiteral("No chamber pressure %1 gives a nozzle within the restrictions").arg(range);
    else if (v.searchFault == Fault::BestAtTheTop)
        text = QStringLiteral("The figure is highest at the \"Max Pc\" of %1 while the samples in between are "
                              "rejected, so the search cannot narrow its range %2")
                       .arg(mpa(v.rangeTo), range);
    else
        text = QStringLiteral("The figure is highest at the \"Min Pc\" of %1 and next highest at the \"Max Pc\", so "
                              "the search cannot narrow its range %2")
                       .arg(mpa(v.rangeFrom), range);
    // The fault sentence is closed by the sample count and the rejection reasons from the search's
    // first pass.
    text += QStringLiteral(": of its %1 samples, %2.").arg(QString::number(v.samples), rejectedSamplesText(v));
    // The throat figures are added only when the verdict carries a low pressure above 0, i.e. when
    // the search worked out the throats at the ends of its range.
    if (v.lowPressure > 0.0)
        text += QStringLiteral(" The throat the grain's reference area needs is %1 at %2 and %3 at %4.")
                        .arg(diameterText(v.lowThroat), mpa(v.lowPressure), diameterText(v.highThroat),
                             mpa(v.highPressure));
    // The closing advice is the same for all three faults.
    return text
            + QStringLiteral(" Widen the pressure range towards the pressures that give a throat between the \"Min "
                             "Rt\" and the entrance, or ease the restriction that rejects the samples.");
}

// Why a maximisation found no optimum, with the samples of its first pass.
QString searchFaultText(const SizingVerdict& v)
{
    using Fault = SizingVerdict::SearchFault;
    const PressureUnit mpa(0);
    // Built once and shared by the range-based faults below.
    const QString range = QStringLiteral("from %1 to %2").arg(mpa(v.rangeFrom), mpa(v.rangeTo));
    switch (v.searchFault) {
    // Fewer than two samples per pass leaves no interval to narrow, so the advice names the
    // preference to raise.
    case Fault::NoSamples:
        return QStringLiteral("The search takes %1 samples a pass (NUM_POINTS_OPT, Preferences, Nozzle Tab); it needs "
                              "at least 2. Set the number of points to 2 or more (10 by default).")
                .arg(QString::number(v.samples));
    case Fault::NoRange:
        return QStringLiteral("The chamber pressures to search run %1: there is no range to search. Give a \"Max "
                              "Pc\" above the \"Min Pc\".")
                .arg(range);
    case Fault::NoUsableSample:
    case Fault::BestAtTheTop:
    case Fault::BestAtTheBottom: return unnarrowedSearchText(v, range);
    // The search ran out of passes with [lastFrom, lastTo] still wider than the tolerance allows,
    // so the last narrowed bounds are quoted with the full range.
    case Fault::PassesUsedUp:
        return QStringLiteral("The search narrowed the chamber pressure to %1 to %2 in its OPT_MAX_ITER passes without "
                              "reaching OPT_TOL of the range %3. Raise the number of iterations or the tolerance of "
                              "the optimisation (Preferences, Nozzle Tab).")
                .arg(mpa(v.lastFrom), mpa(v.lastTo), range);
    case Fault::None: break;
    }
    // Fault::None, or any unlisted value, gives an empty text.
    return {};
}

// Which throats the combustion-time search looked at and what their motors burnt.
QString burnTimeMissedText(const SizingVerdict& v, double targetValue, const PressureUnit& unit)
{
    // `searchedFrom` and `searchedTo` are areas, shown as diameters; the target time is shown in
    // seconds as typed in SI.
    QString text = QStringLiteral("No throat from %1 to %2 (the entrance) gives a combustion time of %3 s.")
                           .arg(diameterText(v.searchedFrom), diameterText(v.searchedTo), shown(targetValue));
    // Exactly one of three explanations is added. A positive `burningTo` means some throats gave a
    // valid grain run, so their time span is quoted. Otherwise a motor fault is named. Otherwise
    // it is checked whether the chamber reached the law's top.
    if (v.burningTo > 0.0) {
        text += QStringLiteral(" On throats from %1 to %2 the motor's grain run is a result inside the burn law, and "
                               "it burns from %3 s to %4 s; the nearest, %5 s, with a throat of %6")
                        .arg(diameterText(v.burningFrom), diameterText(v.burningTo), shown(v.shortestTime),
                             shown(v.longestTime), shown(v.nearestTime), diameterText(v.nearestThroat));
        text += QLatin1Char('.');
        // A jump in burn time between two neighbouring throats explains why no throat hits the
        // target exactly. `jumpAtLawStep` tells whether the burn law's rate step caused it or the
        // grain's burn-back did.
        if (v.jumps) {
            text += QStringLiteral(" Between two throats of %1 the motor's burn time jumps from %2 s to %3 s")
                            .arg(diameterText(v.jumpThroat), shown(v.jumpFrom), shown(v.jumpTo));
            text += v.jumpAtLawStep
                    ? QStringLiteral(": the burn law's rate steps across the rate the time needs.")
                    : QStringLiteral(", where the burn law does not step: the burn ends at another point of the "
                                     "grain's burn-back.");
        }
        if (v.aboveLawThroat > 0.0)
            text += QStringLiteral(
                            " With a throat of %1 the motor's chamber reaches %2, above the burn law's top limit "
                            "of %3; narrower throats raise it further.")
                            .arg(diameterText(v.aboveLawThroat), unit(v.aboveLawPressure), unit(v.lawTop));
    } else if (v.fault != SizingVerdict::MotorFault::None) {
        text += QStringLiteral(" No throat gives a grain run that is a result: with a throat of %1 %2.")
                        .arg(diameterText(v.faultThroat), runFaultText(v));
    } else if (std::isfinite(v.lawTop) && v.lawTop > 0.0 && v.highestPressure >= v.lawTop) {
        text += QStringLiteral(" On every throat whose grain burns the chamber reaches the burn law's top limit of %1 "
                               "(%2 with a throat of %3).")
                        .arg(unit(v.lawTop), unit(v.highestPressure), diameterText(v.faultThroat));
    }
    // Every branch above ends with the same advice.
    return text + QStringLiteral(" Change the grain, the burn law or the target.");
}

} // namespace

QString referenceAreaText(double area)
{
    // Wraps referenceAreaName in the sentence that names the preference choosing the area.
    // pressureMissedText appends it to explain which burning area the throat was sized for.
    return QStringLiteral("The reference area is the grain's burning area the throat is sized for: %1, as the "
                          "preference \"Area to be used for thrust, total and specific impulse optimization\" "
                          "(OPT_AREA, Preferences, Nozzle Tab) chooses it.")
            .arg(referenceAreaName(area));
}

QString zeroReferenceAreaText(double area)
{
    // The same preference, phrased for a reference area the grain burns down to no surface. It
    // advises one of the rules that gives a non-zero area.
    return QStringLiteral("The preference \"Area to be used for thrust, total and specific impulse optimization\" "
                          "(OPT_AREA, Preferences, Nozzle Tab) chooses the grain's reference area, the burning area "
                          "every target sizes the throat for: here %1, as this grain burns out to no surface. Choose "
                          "the initial, largest or average combustion area.")
            .arg(referenceAreaName(area));
}

namespace {

// Where the target lies in a gap of the burn law: the chamber crosses it with the law of
// the interval it comes from. Empty otherwise.
QString gapText(const SizingVerdict& v, const PressureUnit& unit)
{
    // The negated comparison also returns empty when either bound is NaN, not only when the gap is
    // empty.
    if (!(v.gapUpper > v.gapLower))
        return QString();
    // Starts with a space so callers can append it directly after a sentence.
    return QStringLiteral(" The target lies in the gap of the burn law from %1 to %2, which the chamber crosses "
                          "with the law of the interval it comes from: the throat was sized for either "
                          "interval's law.")
            .arg(unit(v.gapLower), unit(v.gapUpper));
}

QString notSizedText(const SizingVerdict& v, const PressureUnit& unit)
{
    // A positive `unsolvedPressure` records where an equilibrium failed. Without one, the refusal
    // is put down to the inputs giving no motor at all.
    if (v.unsolvedPressure > 0.0)
        return QStringLiteral("The chamber or the throat at %1 could not be solved: an equilibrium failed (the "
                              "Warnings list names its codes). Check the propellant's species, or try another "
                              "target.")
                .arg(unit(v.unsolvedPressure));
    return QStringLiteral("The nozzle, grain and burn law give no motor to size: the grain needs two burn-back "
                          "points or more and the law a rate above 0 in every interval (V02 in the Warnings "
                          "list says the law makes no gas).");
}

QString exitNotAdaptedText(const SizingVerdict& v, const PressureUnit& unit)
{
    // Two causes share the advice to size the throat without adapting the exit: the expansion
    // equilibrium failing, or a mean chamber pressure not above ambient.
    if (v.exitEquilibriumFailed)
        return QStringLiteral("The throat meets the target, but no exit could be adapted: the expansion from the "
                              "motor's mean chamber pressure of %1 to the ambient %2 could not be solved. Size the "
                              "throat without adapting the exit.")
                .arg(unit(v.exitChamberPressure), unit(v.exitAmbientPressure));
    return QStringLiteral("The throat meets the target, but no exit could be adapted: the motor's mean chamber "
                          "pressure of %1 does not lie above the ambient %2. Size the throat without adapting the "
                          "exit.")
            .arg(unit(v.exitChamberPressure), unit(v.exitAmbientPressure));
}

// Where the motor on the sized nozzle misses the target pressure: the crossing it misses
// it at names the refusal, with the motor's range and the reference area.
QString pressureMissedText(const SizingVerdict& v, double targetValue, const PressureUnit& unit)
{
    // `missedCrossing` is bounds-checked against the crossings, so an index past the end gives no
    // crossing rather than a read outside the vector.
    const SizingVerdict::Crossing* missed
            = v.missedCrossing < v.crossings.size() ? &v.crossings[v.missedCrossing] : nullptr;
    QString text;
    // A missed crossing with a positive pressure reads "settles at X, not at the target". A missed
    // crossing without one reads "does not burn there", with its web position when a crossing is
    // known.
    if (missed && missed->pressure > 0.0)
        text = QStringLiteral("From ignition the motor settles at %1 where its burning area is the reference "
                              "area (at %2), not at the target of %3.")
                       .arg(unit(missed->pressure), percentOfWeb(missed->web), unit(targetValue));
    else
        text = QStringLiteral("From ignition the motor does not reach the target of %1 where its burning area "
                              "is the reference area: its chamber does not burn there%2.")
                       .arg(unit(targetValue),
                            missed ? QStringLiteral(" (at %1)").arg(percentOfWeb(missed->web)) : QString());
    // The full list of crossings is added only when there is more than one; with a single
    // crossing, the sentence above has already named it.
    if (v.crossings.size() > 1)
        text += QStringLiteral(" Where its burning area is the reference area it is at %1.")
                        .arg(crossingsText(v, unit));
    // Built in order: the miss, then the law-gap note (empty outside a gap), the motor's range
    // over the burn, and the reference-area explanation.
    return text + gapText(v, unit) + QLatin1Char(' ') + motorRangeText(v, unit) + QLatin1Char(' ')
            + referenceAreaText(v.referenceArea);
}

// A chamber above the burn law's top limit, with the "Max Pc" that keeps a maximisation's
// motor inside the law.
QString aboveLawText(const SizingVerdict& v, int target, const PressureUnit& unit)
{
    QString text = QStringLiteral("On the sized nozzle the motor's chamber reaches %1, above the burn law's top "
                                  "limit of %2: the law gives no burn rate there (V01).")
                           .arg(unit(v.highestPressure), unit(v.lawTop));
    // Only maximisations get "Max Pc" advice. A `insideMaxPressure` worked out by the search is
    // preferred; otherwise an estimate is scaled from the best pressure.
    if (isMaximisation(target) && v.insideMaxPressure > 0.0)
        text += QStringLiteral(" With a \"Max Pc\" of %1 the optimum, %2, keeps the motor inside the law.")
                        .arg(PressureUnit(0)(v.insideMaxPressure), optimumText(target, v.insideBest));
    else if (isMaximisation(target) && v.bestPressure > 0.0) {
        // Scales the best sizing pressure by how far the peak exceeds the law. With a best of 8
        // MPa, a law top of 10 MPa and a peak of 12.5 MPa, the advised limit is 8 × 10 / 12.5 =
        // 6.4 MPa.
        const double advised = v.bestPressure * v.lawTop / v.highestPressure;
        text += QStringLiteral(" The optimum lies at %1").arg(PressureUnit(0)(v.bestPressure));
        // Advice the user's own "Min Pc" rules out is no advice.
        if (advised > v.rangeFrom)
            text += QStringLiteral("; a \"Max Pc\" below %1 keeps the motor's chamber lower.")
                            .arg(PressureUnit(0)(advised));
        else
            text += QStringLiteral("; a \"Max Pc\" low enough to keep the motor inside the law, below %1, lies "
                                   "below the \"Min Pc\" of %2: lower both.")
                            .arg(PressureUnit(0)(advised), PressureUnit(0)(v.rangeFrom));
    }
    return text + gapText(v, unit);
}

QString burnRateUnreachableText(const SizingVerdict& v)
{
    // Rates are stored in m/s; ×1000 shows them in mm/s, matching the unit named in the text.
    return QStringLiteral("The combustion time needs a mean burn rate of %1 mm/s, which the burn law gives at "
                          "no chamber pressure: from the ambient pressure up its rates lie between %2 and %3 "
                          "mm/s, whatever the throat.")
            .arg(shown(v.requiredRate * 1000.0), shown(v.lowestRate * 1000.0), shown(v.highestRate * 1000.0));
}

// A maximisation's optimum: its figure is that of the sizing point, the chamber at the
// best pressure with the reference area burning, which "Min Pc" and "Max Pc" bound; the
// motor's own figures over the burn differ from it as its burning area does.
QString optimumMetText(const SizingVerdict& v, int target, double bestValue)
{
    // The sizing pressure is in the first pressure unit, as with the maximisation texts above.
    const PressureUnit mpaUnit(0);
    QString text
            = QStringLiteral("Optimum found at the sizing point: %1 with the chamber at %2 and the grain "
                             "burning its reference area (OPT_AREA: %3). \"Min Pc\" and \"Max Pc\" bound "
                             "this sizing pressure, not the motor's peak. ")
                      .arg(optimumText(target, bestValue), mpaUnit(v.bestPressure), referenceAreaName(v.referenceArea));
    double overTheBurn = 0.0;
    QString what;
    // Picks the motor's over-the-burn counterpart of the maximised figure: mean thrust, total
    // impulse, or for any other target mean specific impulse.
    switch (target) {
    case optTarget::Thrust:
        overTheBurn = v.meanThrust;
        what = QStringLiteral("a mean thrust");
        break;
    case optTarget::TotalImpulse:
        overTheBurn = v.totalImpulse;
        what = QStringLiteral("a total impulse");
        break;
    default:
        overTheBurn = v.meanSpecificImpulse;
        what = QStringLiteral("a mean specific impulse");
        break;
    }
    // A figure not above 0 is left out, and only the burn time is quoted.
    if (overTheBurn > 0.0)
        text += QStringLiteral("On this nozzle the motor burns %1 s with %2 of %3 over the burn. ")
                        .arg(shown(v.burnTime), what, optimumText(target, overTheBurn));
    else
        text += QStringLiteral("On this nozzle the motor burns %1 s. ").arg(shown(v.burnTime));
    return text;
}

} // namespace

QString verdictRefusalText(const SizingVerdict& v, int target, double targetValue, int pressureUnit)
{
    using Outcome = SizingVerdict::Outcome;
    // Only the chamber-pressure target uses the form's pressure unit; every other target's
    // pressures are shown in the list's first unit.
    const PressureUnit unit(target == optTarget::ChamberPressure ? pressureUnit : 0);
    const QString noNozzle = QStringLiteral(" No nozzle was written.");
    // Met and Aborted write nothing. Every other outcome gives its own explanation ending in " No
    // nozzle was written.", which finishRun reports as the reason for a failure.
    switch (v.outcome) {
    case Outcome::Met:
    case Outcome::Aborted: return {};
    case Outcome::NotSized: return notSizedText(v, unit) + noNozzle;
    case Outcome::TargetInLawGap:
        return QStringLiteral("The target pressure lies between two intervals of the burn law, which gives no burn "
                              "rate there to size the throat for.")
                + noNozzle;
    case Outcome::ExitUnbounded:
        return QStringLiteral("An exit adapted to this ambient pressure would be wider than any nozzle: the nearer "
                              "the ambient pressure is to 0, the wider the exit that expands the gas to it.")
                + noNozzle;
    case Outcome::ExitBeyondData:
        // The `%2` slot holds either "to T K, " with its trailing space, or nothing. That is why
        // the template reads "%2below": both forms give a grammatical sentence.
        return QStringLiteral("An exit adapted to an ambient pressure of %1 expands the gas %2below the %3 K where "
                              "the species data start: nothing in the data describes that gas, and the exit it "
                              "would size (the nearer the ambient pressure is to 0, the colder the gas and the "
                              "wider the exit) rests on no data. Give the ambient pressure the nozzle is for, or "
                              "size the throat without adapting the exit.")
                       .arg(unit(v.exitAmbientPressure),
                            v.exitTemperature > 0.0 ? QStringLiteral("to %1 K, ").arg(shown(v.exitTemperature))
                                                    : QString(),
                            shown(physical::lowestSpeciesDataTemperature))
                + noNozzle;
    case Outcome::ExitNotAdapted: return exitNotAdaptedText(v, unit) + noNozzle;
    case Outcome::OutsideNozzleLimits:
        return QStringLiteral("The sized throat or exit lies beyond the diameters of a nozzle.") + noNozzle;
    case Outcome::PressureMissed: return pressureMissedText(v, targetValue, unit) + noNozzle;
    case Outcome::AboveLaw: return aboveLawText(v, target, unit) + noNozzle;
    // The grain run's fault clause follows the colon, and the law-gap note, if any, comes before
    // the closing sentence.
    case Outcome::NoResult:
        return QStringLiteral("The grain run on the sized nozzle gives no result: %1.").arg(runFaultText(v))
                + gapText(v, unit) + noNozzle;
    case Outcome::BurnRateUnreachable: return burnRateUnreachableText(v) + noNozzle;
    case Outcome::BurnTimeMissed: return burnTimeMissedText(v, targetValue, unit) + noNozzle;
    case Outcome::PerformanceNotFound: return searchFaultText(v) + noNozzle;
    }
    // Reached only for an outcome value outside the listed cases.
    return {};
}

namespace {

// Why the written throat, where several burn the combustion time: the rule that ordered
// them (burn_time_search.cpp).
QString throatChoiceText(const SizingVerdict& v, const PressureUnit& unit)
{
    // Nothing to explain unless at least two throats meet the time over a range of non-zero width.
    if (v.throatsMeeting < 2 || !(v.meetingTo > v.meetingFrom))
        return {};
    QString text = QStringLiteral(" Throats from %1 to %2 burn this time; this one was taken as ")
                           .arg(diameterText(v.meetingFrom), diameterText(v.meetingTo));
    // Added in front of whichever ranking rule applies below, naming the law's bounds in the
    // chosen unit.
    const QString inside = v.choseInsideLaw ? QStringLiteral("its motor stays inside the burn law (%1 to %2) and ")
                                                      .arg(unit(v.lawBottom), unit(v.lawTop))
                                            : QString();
    // A positive `inversionThroat` means the throats were ranked by their distance from the throat
    // at which the law burns the needed mean rate. Without one, the widest throat is taken.
    if (v.inversionThroat > 0.0) {
        // An interval with n = 0 burns the mean rate at every pressure of it: the throats
        // are ranked by the one that puts the chamber at its middle, and no single throat
        // is "the" one at which the law burns that rate.
        const bool flat = v.inversionFlatTo > v.inversionFlatFrom;
        // An infinite upper bound means the flat interval is the law's last one, open upwards, so
        // it reads "from X up".
        const QString flatInterval = !flat ? QString()
                : std::isfinite(v.inversionFlatTo)
                ? QStringLiteral("from %1 to %2").arg(unit(v.inversionFlatFrom), unit(v.inversionFlatTo))
                : QStringLiteral("from %1 up").arg(unit(v.inversionFlatFrom));
        // A throat no nozzle of this entrance has, or a chamber that blows nothing out,
        // is no figure to quote: say where it lies instead.
        const bool beyondEntrance = v.entranceArea > 0.0 && v.inversionThroat >= v.entranceArea;
        // A chamber at or below ambient blows no gas out, so such an inversion throat is described
        // by where it lies rather than quoted as a diameter.
        const bool belowAmbient = v.inversionPressure <= v.ambientPressure;
        if (beyondEntrance || belowAmbient) {
            QStringList where;
            if (beyondEntrance)
                where << QStringLiteral("wider than the %1 entrance").arg(diameterText(v.entranceArea));
            if (belowAmbient)
                where << QStringLiteral("at a chamber pressure below the ambient %1").arg(unit(v.ambientPressure));
            // The flat interval and the single inversion pressure each have their own wording, in
            // both the unreachable and the reachable cases.
            if (flat)
                return text + inside
                        + QStringLiteral("it lies nearest the throat that puts the chamber at the middle of the burn "
                                         "law's interval %1, where the rate does not change with the pressure (n = "
                                         "0) and every chamber pressure gives the mean rate the time needs; that "
                                         "throat lies %2, which no motor on this nozzle reaches.")
                                  .arg(flatInterval, where.join(QStringLiteral(", ")));
            return text + inside
                    + QStringLiteral("it lies nearest the throat at which the burn law burns the mean rate the time "
                                     "needs, which no motor on this nozzle reaches: that throat lies %1.")
                              .arg(where.join(QStringLiteral(", ")));
        }
        if (flat)
            return text + inside
                    + QStringLiteral("it lies nearest the throat of %1 that puts the chamber at %2, the middle of the "
                                     "burn law's interval %3, where the rate does not change with the pressure (n = "
                                     "0) and every chamber pressure gives the mean rate the time needs.")
                              .arg(diameterText(v.inversionThroat), unit(v.inversionPressure), flatInterval);
        return text + inside
                + QStringLiteral("it lies nearest the throat of %1 that the burn law sizes at %2, the chamber "
                                 "pressure at which it burns the mean rate the time needs.")
                          .arg(diameterText(v.inversionThroat), unit(v.inversionPressure));
    }
    // No inversion throat: the widest throat, which gives the lowest chamber pressure, is the one
    // written.
    return text + inside + QStringLiteral("it is the widest, the lowest chamber pressure.");
}

QString shareOfBurn(double share)
{
    // `share` is a fraction of the burn time: 0.125 gives "13 % of the burn time" after rounding
    // to whole percent.
    return QString::number(100.0 * share, 'f', 0) + QStringLiteral(" % of the burn time");
}

// Where the written motor burns outside its law, and whether that is the only way to meet
// the target. Empty for a motor inside the law.
QString outsideLawText(const SizingVerdict& v, int target, const PressureUnit& unit)
{
    // Negated comparisons: a share that is 0 or NaN counts as no time outside the law.
    if (!(v.belowLawShare > 0.0) && !(v.aboveLawShare > 0.0))
        return {};
    QString text;
    if (v.belowLawShare > 0.0)
        text += QStringLiteral(" The motor burns below the burn law's first limit of %1 for %2: the law was not "
                               "measured there and is extended from its first interval (V00).")
                        .arg(unit(v.lawFloor), shareOfBurn(v.belowLawShare));
    if (v.aboveLawShare > 0.0)
        text += QStringLiteral(" The motor burns at or above the burn law's top limit for %1 (V01).")
                        .arg(shareOfBurn(v.aboveLawShare));
    // "Only outside the law" is stated only together with time spent below the law's first limit,
    // never for time above its top limit alone.
    if (v.onlyOutsideLaw && v.belowLawShare > 0.0)
        text += target == optTarget::ChamberPressure
                ? QStringLiteral(" The target lies below that limit: the motor meets it only below the law.")
                : QStringLiteral(" No throat that burns this time keeps the motor inside the law: it meets the "
                                 "target only below the law.");
    return text;
}

} // namespace

QString verdictMetText(const SizingVerdict& v, int target, int pressureUnit, double bestValue)
{
    const PressureUnit unit(target == optTarget::ChamberPressure ? pressureUnit : 0);
    // No motor ran on the written nozzle, so there are no figures to quote and the caller gets an
    // empty text.
    if (!v.motorRan)
        return {};
    const QString range = motorRangeText(v, unit);
    const QString outside = outsideLawText(v, target, unit);
    // Each target opens with its own "met" sentence. All then add the motor's range and any time
    // outside the law; the combustion-time target also adds why its throat was chosen.
    switch (target) {
    case optTarget::ChamberPressure:
        return QStringLiteral("Chamber pressure target met: from ignition the motor is at %1 where its burning area "
                              "is the reference area (OPT_AREA: %2). ")
                       .arg(crossingsText(v, unit), referenceAreaName(v.referenceArea))
                + range + outside;
    case optTarget::CombustionTime:
        return QStringLiteral("Combustion time target met: the motor burns %1 s. ").arg(shown(v.burnTime)) + range
                + outside + throatChoiceText(v, unit);
    default: return optimumMetText(v, target, bestValue) + range + outside;
    }
}
