#include "nozzle/optimisation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/curves.h"
#include "core/flags.h"
#include "core/form_lengths.h"
#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/preferences.h"
#include "engine/mixture.h"
#include "engine/ode.h"
#include "engine/rocket_variables.h"
#include "engine/sizing_verdict.h"
#include "nozzle/contour.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_model.h"

QStringList targetUnitItems(int target)
{
    switch (target) {
    case optTarget::ChamberPressure: return {"Mpa", "atm", "bar"};
    case optTarget::Thrust: return {"N", "kN", "kgf"};
    case optTarget::CombustionTime: return {"s", "ms"};
    case optTarget::TotalImpulse: return {"N s", "kN s", "kgf s"};
    case optTarget::SpecificImpulse: return {"m/s", "km/s", "s"};
    default: return {};
    }
}

UnitKind targetUnitKind(int target)
{
    switch (target) {
    case optTarget::ChamberPressure: return unitKind::Pressure;
    case optTarget::Thrust: return unitKind::Force;
    case optTarget::CombustionTime: return unitKind::Time;
    case optTarget::TotalImpulse: return unitKind::Impulse;
    case optTarget::SpecificImpulse: return unitKind::Velocity;
    default: return unitKind::Single;
    }
}

bool isMaximisation(int target)
{
    return target == optTarget::Thrust || target == optTarget::TotalImpulse || target == optTarget::SpecificImpulse;
}

OptimisationProviders& optimisationProviders()
{
    static OptimisationProviders providers = standardOptimisationProviders();
    return providers;
}

double grainReferenceArea(int rule, double initialArea, const std::vector<double>& y, const std::vector<double>& A)
{
    const std::size_t n = std::min(y.size(), A.size());
    if (n == 0)
        return initialArea;
    switch (rule) {
    case 1: return A[n - 1];
    case 2: return *std::min_element(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(n));
    case 3: return *std::max_element(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(n));
    case 4: {
        const double distance = y[n - 1];
        if (!(distance > 0.0) || !std::isfinite(distance))
            return initialArea; // a grain that burns no distance has no mean
        return integrate(A, y, 0.0, distance) / distance;
    }
    default: return initialArea;
    }
}

namespace {

double number(const QString& text)
{
    return readFormNumber(text);
}

} // namespace

PropellantSelection selectOptimisationPropellant(const std::string& name)
{
    PropellantSelection out;
    clearFlag(flagsL, code::propellantLoadCodes);
    out.mixture = optimisationProviders().propellantMixture(name, &out.messages);
    out.critical = flagRaised(flagsL, code::propellantLoadCodes) || !out.mixture;
    if (!out.critical)
        out.mixture->setReactantEnthalpy(OPT_TREAC);
    return out;
}

Reported<GrainSelection> selectOptimisationGrain(const std::string& name, RocketVariables& record)
{
    Reported<GrainSelection> out;
    clearFlag(flagsL, code::L09);
    const double initial
            = optimisationProviders().grainBurnback(name, &record.burnDistance, &record.burnArea, &out.messages);
    out.value = GrainSelection::Deselect;
    if (initial < 0.0)
        return out;
    record.combustionArea = initial;
    record.burnPoints = static_cast<uint32_t>(record.burnDistance.size());
    for (const RocketVariables::Series& series : RocketVariables::burnSeries())
        (record.*series.values).resize(record.burnPoints, 0.0);
    record.isGrain = true;
    out.value = GrainSelection::Critical;
    if (flagRaised(flagsL, code::L09))
        return out;
    record.combustionArea = grainReferenceArea(OPT_AREA, initial, record.burnDistance, record.burnArea);
    out.value = GrainSelection::Loaded;
    return out;
}

OptimisationStart prepareOptimisation(const OptimisationForm& form, const OptimisationSteps& steps,
                                      const CurrentNozzle& nozzle, RocketVariables& run)
{
    OptimisationStart s;
    auto refuse = [&s](const QString& text, const QString& informative = QString()) {
        s.refusal = Refusal{text, informative};
        return s;
    };
    const QString checkFlags = "Please check active flags for further detail";
    if (form.propellantIndex < 0)
        return refuse("A propellant must be selected");
    if (flagRaised(flagsL, code::propellantLoadCodes))
        return refuse("A critical error occured in propellant definition", checkFlags);
    if (form.grainIndex < 0)
        return refuse("A grain must be selected");
    if (flagRaised(flagsL, code::L09))
        return refuse("A critical error occured in grain definition", checkFlags);
    if (!steps.loadBurnLaw(run, &s.messages)) {
        s.silent = true; // the loader's boxes say why
        return s;
    }
    if (!steps.rebuildNozzle())
        return refuse("A full nozzle definition is requiered for optimization");

    // The nozzle in SI. Its throat is the station nearest x = 0, the smallest area.
    const auto unit = storedUnitIndex(nozzle.unitIndex);
    s.lengthUnit = nozzle.unitIndex;
    run.stationCount = static_cast<uint32_t>(nozzle.x.size());
    run.resizeStations();
    run.x.resize(run.stationCount);
    run.area.resize(run.stationCount);
    uint32_t throat = 0;
    for (uint32_t j = 0; j < run.stationCount; ++j) {
        run.x[j] = convertToSI(unitKind::Length, nozzle.x[j], unit);
        run.area[j] = convertToSI(unitKind::Area, nozzle.A[j], unit);
        if (std::fabs(nozzle.x[j]) < std::fabs(nozzle.x[throat]))
            throat = j;
    }
    run.throatIndex = throat;
    run.frozenIndex = run.stationCount;
    run.throatDiameter = convertToSI(unitKind::Length, nozzle.throatDiameter, unit);
    run.throatCurvatureRadius = convertToSI(unitKind::Length, nozzle.throatCurvatureRadius, unit);

    // Each value is checked in SI against the range of what it stands for, the ranges of
    // a run of the calculation tab: a number is not yet a pressure (1e6 MPa is 1e12 Pa).
    const std::optional<double> ambient = readPressure(form.ambient, form.ambientUnit);
    if (!ambient || !physical::ambientPressureInRange(*ambient))
        return refuse("Invalid ambient pressure");
    // The maximisations always adapt the exit, the other targets when asked to.
    if (!(*ambient > 0.0) && (isMaximisation(form.target) || form.adaptExit))
        return refuse("Invalid ambient pressure",
                      "An adapted exit expands the gas to the ambient pressure: to 0 (vacuum) no exit is wide "
                      "enough. Give the ambient pressure the nozzle is for, or size the throat without adapting "
                      "the exit.");
    run.ambientPressure = *ambient;

    if (!isMaximisation(form.target)) {
        const bool pressure = form.target == optTarget::ChamberPressure;
        const std::optional<double> typed = readNumber(form.targetValue);
        if (!typed || !(*typed > 0.0))
            return refuse("Invalid optimization target");
        s.targetValue = convertToSI(targetUnitKind(form.target), *typed, storedUnitIndex(form.targetUnit));
        if (pressure ? !physical::chamberPressureInRange(s.targetValue) : !physical::burnTimeInRange(s.targetValue))
            return refuse("Invalid optimization target");
        // A chamber at or below the ambient pressure blows no gas out of the nozzle.
        if (pressure && !physical::chamberAboveAmbient(s.targetValue, run.ambientPressure))
            return refuse("Invalid optimization target");
        s.member = pressure ? OptimisationMember::Pressure : OptimisationMember::BurnTime;
        if (pressure)
            run.targetPressure = s.targetValue;
        else
            run.targetBurnTime = s.targetValue;
        run.adaptExit = form.adaptExit;
    } else {
        // A lower limit of 0 leaves the range open downwards; any other is a chamber.
        const std::optional<double> pMin = readPressure(form.minPressure, form.minPressureUnit);
        if (!pMin || (*pMin != 0.0 && !physical::chamberPressureInRange(*pMin)))
            return refuse("Invalid optimization restriction for minimum chamber pressure");
        s.minChamberPressure = *pMin;
        const std::optional<double> pMax = readPressure(form.maxPressure, form.maxPressureUnit);
        if (!pMax || !physical::chamberPressureInRange(*pMax))
            return refuse("Invalid optimization restriction for maximum chamber pressure");
        s.maxChamberPressure = *pMax;
        if (s.minChamberPressure > s.maxChamberPressure)
            return refuse("Maximum allowable chamber pressure needs to be greater than minimum");
        const double rMin = number(form.minThroatRadius);
        if (!(rMin >= 0.0))
            return refuse("Invalid optimization restriction for minimum throat radius");
        s.minThroatRadius = convertToSI(unitKind::Length, rMin, storedUnitIndex(form.minThroatRadiusUnit));
        if (run.area.empty() || s.minThroatRadius * s.minThroatRadius * geometry::pi >= run.area[0])
            return refuse("Minimum throat radius must be smaller than nozzle's entrance radius");
        const double ratio = number(form.minAreaRatio);
        if (!(ratio >= 1.0))
            return refuse("Invalid optimization restriction for exit and throat area relation");
        s.minAreaRatio = ratio;
        s.member = OptimisationMember::Performance;
        run.optMinPressure = s.minChamberPressure;
        run.optMaxPressure = s.maxChamberPressure;
        run.optMinThroatRadius = s.minThroatRadius;
        run.optMinAreaRatio = s.minAreaRatio;
        run.optTarget = static_cast<uint8_t>(form.target - 1); // 0 thrust, 2 total impulse, 3 specific impulse
    }
    if (flagsL.load() != 0 || unitFlag.load() != 0) {
        s.reportFlags = true;
        return refuse("Critical errors prior to calculations, process aborted");
    }
    return s;
}

std::function<bool(ODE&)> optimisationMember(OptimisationMember member, std::shared_ptr<SizingVerdict> verdict)
{
    SizingVerdict (ODE::*sizing)() = &ODE::sizeForPerformance;
    switch (member) {
    case OptimisationMember::Pressure: sizing = &ODE::sizeForPressure; break;
    case OptimisationMember::BurnTime: sizing = &ODE::sizeForBurnTime; break;
    case OptimisationMember::Performance: break;
    }
    return [sizing, verdict](ODE& ode) {
        SizingVerdict v = (ode.*sizing)();
        const bool met = v.met();
        if (verdict)
            *verdict = std::move(v);
        return met;
    };
}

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

namespace {

// A number as the panel's messages show it.
QString shown(double value)
{
    return formatNumber(value, numberDigits::verdict);
}

// Pressures in a unit of the pressure target's list (combo_opt_target_units).
struct PressureUnit {
    int index = 0;
    explicit PressureUnit(int unit)
    {
        const int items = static_cast<int>(targetUnitItems(optTarget::ChamberPressure).size());
        index = unit >= 0 && unit < items ? unit : 0;
    }
    QString operator()(double pascals) const
    {
        return shown(convertFromSI(unitKind::Pressure, pascals, storedUnitIndex(index))) + QLatin1Char(' ')
                + targetUnitItems(optTarget::ChamberPressure)[index];
    }
};

QString percentOfWeb(double share)
{
    return QString::number(100.0 * share, 'f', 0) + QStringLiteral(" % of the web");
}

QString millimetres(double metres)
{
    return shown(metres * 1000.0) + QStringLiteral(" mm");
}

// Why the grain run on a nozzle is no result.
QString runFaultText(const SizingVerdict& v)
{
    using Fault = SizingVerdict::MotorFault;
    switch (v.fault) {
    case Fault::ChamberFailed: return QStringLiteral("a chamber equilibrium of the burn failed");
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
    case Fault::Unbalanced:
        return QStringLiteral("no chamber pressure balances the grain from %1 to %2 (V02)")
                .arg(QString::number(100.0 * v.faultFrom, 'f', 0), percentOfWeb(v.faultTo));
    case Fault::Figures: return QStringLiteral("some of its figures are not finite or not physical");
    case Fault::None: break;
    }
    return QStringLiteral("it gives no burn");
}

// The motor's chamber over the burn.
QString motorRangeText(const SizingVerdict& v, const PressureUnit& unit)
{
    QString text = QStringLiteral("Over the burn it runs from %1 to %2")
                           .arg(unit(v.lowestPressure), unit(v.highestPressure));
    if (v.ignitionPressure > 0.0)
        text += QStringLiteral(", %1 at ignition").arg(unit(v.ignitionPressure));
    return text + QLatin1Char('.');
}

// The motor's pressure at each place where its burning area is the reference area.
QString crossingsText(const SizingVerdict& v, const PressureUnit& unit)
{
    // A neutral grain is at its reference area all along: the range says it.
    if (v.crossings.size() > 4) {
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
    QStringList parts;
    for (const SizingVerdict::Crossing& c : v.crossings)
        parts << (c.pressure > 0.0 ? QStringLiteral("%1 at %2").arg(unit(c.pressure), percentOfWeb(c.web))
                                   : QStringLiteral("no burn at %1").arg(percentOfWeb(c.web)));
    return parts.join(QStringLiteral(", then "));
}

} // namespace

namespace {

// The grain's reference area by the rule OPT_AREA chose it with.
QString referenceAreaName(double area)
{
    static const char* const rules[]
            = {"its initial combustion area", "its final combustion area", "its smallest combustion area",
               "its largest combustion area", "its average combustion area over the web"};
    const int rule = OPT_AREA <= 4 ? OPT_AREA : 0;
    return QStringLiteral("%1, %2 mm²").arg(QLatin1String(rules[rule]), QString::number(area * 1e6, 'f', 0));
}

} // namespace

QString referenceAreaText(double area)
{
    return QStringLiteral("The reference area is the grain's burning area the throat is sized for: %1, as the "
                          "preference \"Area to be used for thrust, total and specific impulse optimization\" "
                          "(OPT_AREA, Preferences, Nozzle Tab) chooses it.")
            .arg(referenceAreaName(area));
}

namespace {

// The figure a maximisation finds, in SI with its unit.
QString optimumText(int target, double value)
{
    switch (target) {
    case optTarget::Thrust: return shown(value) + QStringLiteral(" N");
    case optTarget::TotalImpulse: return shown(value) + QStringLiteral(" N s");
    default: return shown(value) + QStringLiteral(" m/s");
    }
}

// Why a maximisation found no optimum, with the samples of its first pass.
QString searchFaultText(const SizingVerdict& v)
{
    using Fault = SizingVerdict::SearchFault;
    const PressureUnit mpa(0);
    const QString range = QStringLiteral("from %1 to %2").arg(mpa(v.rangeFrom), mpa(v.rangeTo));
    switch (v.searchFault) {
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
    case Fault::BestAtTheBottom: {
        QStringList why;
        if (v.belowAmbient > 0)
            why << QStringLiteral("%1 at or below the ambient pressure").arg(QString::number(v.belowAmbient));
        if (v.throatTooNarrow > 0)
            why << QStringLiteral("%1 with a throat narrower than the \"Min Rt\" of %2 across")
                            .arg(QString::number(v.throatTooNarrow),
                                 millimetres(geometry::diameterOfArea(v.minThroat)));
        if (v.throatTooWide > 0)
            why << QStringLiteral("%1 with a throat at least as wide as the %2 entrance")
                            .arg(QString::number(v.throatTooWide),
                                 millimetres(geometry::diameterOfArea(v.entranceArea)));
        if (v.exitTooNarrow > 0)
            why << QStringLiteral("%1 whose adapted exit is below the \"Min Ae/At\"")
                            .arg(QString::number(v.exitTooNarrow));
        if (v.noBurn > 0)
            why << QStringLiteral("%1 whose grain run gives no burn").arg(QString::number(v.noBurn));
        if (v.unsolved > 0)
            why << QStringLiteral("%1 whose chamber, throat or exit could not be solved")
                            .arg(QString::number(v.unsolved));
        QString text;
        if (v.searchFault == Fault::NoUsableSample)
            text = QStringLiteral("No chamber pressure %1 gives a nozzle within the restrictions").arg(range);
        else if (v.searchFault == Fault::BestAtTheTop)
            text = QStringLiteral("The figure is highest at the \"Max Pc\" of %1 while the samples in between are "
                                  "rejected, so the search cannot narrow its range %2")
                           .arg(mpa(v.rangeTo), range);
        else
            text = QStringLiteral(
                           "The figure is highest at the \"Min Pc\" of %1 and next highest at the \"Max Pc\", so "
                           "the search cannot narrow its range %2")
                           .arg(mpa(v.rangeFrom), range);
        text += QStringLiteral(": of its %1 samples, %2.")
                        .arg(QString::number(v.samples), why.join(QStringLiteral(", ")));
        if (v.lowPressure > 0.0)
            text += QStringLiteral(" The throat the grain's reference area needs is %1 at %2 and %3 at %4.")
                            .arg(millimetres(geometry::diameterOfArea(v.lowThroat)), mpa(v.lowPressure),
                                 millimetres(geometry::diameterOfArea(v.highThroat)), mpa(v.highPressure));
        text += QStringLiteral(" Widen the pressure range towards the pressures that give a throat between the \"Min "
                               "Rt\" and the entrance, or ease the restriction that rejects the samples.");
        return text;
    }
    case Fault::PassesUsedUp:
        return QStringLiteral("The search narrowed the chamber pressure to %1 to %2 in its OPT_MAX_ITER passes without "
                              "reaching OPT_TOL of the range %3. Raise the number of iterations or the tolerance of "
                              "the optimisation (Preferences, Nozzle Tab).")
                .arg(mpa(v.lastFrom), mpa(v.lastTo), range);
    case Fault::None: break;
    }
    return {};
}

// Which throats the combustion-time search looked at and what their motors burnt.
QString burnTimeMissedText(const SizingVerdict& v, double targetValue, const PressureUnit& unit)
{
    QString text = QStringLiteral("No throat from %1 to %2 (the entrance) gives a combustion time of %3 s.")
                           .arg(millimetres(geometry::diameterOfArea(v.searchedFrom)),
                                millimetres(geometry::diameterOfArea(v.searchedTo)), shown(targetValue));
    if (v.burningTo > 0.0) {
        text += QStringLiteral(" On throats from %1 to %2 the motor's grain run is a result inside the burn law, and "
                               "it burns from %3 s to %4 s; the nearest, %5 s, with a throat of %6")
                        .arg(millimetres(geometry::diameterOfArea(v.burningFrom)),
                             millimetres(geometry::diameterOfArea(v.burningTo)), shown(v.shortestTime),
                             shown(v.longestTime), shown(v.nearestTime),
                             millimetres(geometry::diameterOfArea(v.nearestThroat)));
        text += QLatin1Char('.');
        if (v.jumps)
            text += QStringLiteral(" Between two throats of %1 the motor's burn time jumps from %2 s to %3 s: the "
                                   "burn law's rate steps across the rate the time needs.")
                            .arg(millimetres(geometry::diameterOfArea(v.jumpThroat)), shown(v.jumpFrom),
                                 shown(v.jumpTo));
        if (v.aboveLawThroat > 0.0)
            text += QStringLiteral(
                            " With a throat of %1 the motor's chamber reaches %2, above the burn law's top limit "
                            "of %3; narrower throats raise it further.")
                            .arg(millimetres(geometry::diameterOfArea(v.aboveLawThroat)), unit(v.aboveLawPressure),
                                 unit(v.lawTop));
    } else if (v.fault != SizingVerdict::MotorFault::None) {
        text += QStringLiteral(" No throat gives a grain run that is a result: with a throat of %1 %2.")
                        .arg(millimetres(geometry::diameterOfArea(v.faultThroat)), runFaultText(v));
    } else if (std::isfinite(v.lawTop) && v.lawTop > 0.0 && v.highestPressure >= v.lawTop) {
        text += QStringLiteral(" On every throat whose grain burns the chamber reaches the burn law's top limit of %1 "
                               "(%2 with a throat of %3).")
                        .arg(unit(v.lawTop), unit(v.highestPressure),
                             millimetres(geometry::diameterOfArea(v.faultThroat)));
    }
    return text + QStringLiteral(" Change the grain, the burn law or the target.");
}

} // namespace

QString zeroReferenceAreaText(double area)
{
    return QStringLiteral("The preference \"Area to be used for thrust, total and specific impulse optimization\" "
                          "(OPT_AREA, Preferences, Nozzle Tab) chooses the grain's reference area, the burning area "
                          "every target sizes the throat for: here %1, as this grain burns out to no surface. Choose "
                          "the initial, largest or average combustion area.")
            .arg(referenceAreaName(area));
}

QString verdictRefusalText(const SizingVerdict& v, int target, double targetValue, int pressureUnit)
{
    using Outcome = SizingVerdict::Outcome;
    const PressureUnit unit(target == optTarget::ChamberPressure ? pressureUnit : 0);
    const QString noNozzle = QStringLiteral(" No nozzle was written.");
    auto gapText = [&] {
        if (!(v.gapUpper > v.gapLower))
            return QString();
        return QStringLiteral(" The target lies in the gap of the burn law from %1 to %2, which the chamber crosses "
                              "with the law of the interval it comes from: the throat was sized for either "
                              "interval's law.")
                .arg(unit(v.gapLower), unit(v.gapUpper));
    };
    switch (v.outcome) {
    case Outcome::Met:
    case Outcome::Aborted: return {};
    case Outcome::NotSized:
        if (v.unsolvedPressure > 0.0)
            return QStringLiteral("The chamber or the throat at %1 could not be solved: an equilibrium failed (the "
                                  "Warnings list names its codes). Check the propellant's species, or try another "
                                  "target.")
                           .arg(unit(v.unsolvedPressure))
                    + noNozzle;
        return QStringLiteral("The nozzle, grain and burn law give no motor to size: the grain needs two burn-back "
                              "points or more and the law a rate above 0 in every interval (V02 in the Warnings "
                              "list says the law makes no gas).")
                + noNozzle;
    case Outcome::TargetInLawGap:
        return QStringLiteral("The target pressure lies between two intervals of the burn law, which gives no burn "
                              "rate there to size the throat for.")
                + noNozzle;
    case Outcome::ExitUnbounded:
        return QStringLiteral("An exit adapted to this ambient pressure would be wider than any nozzle: the nearer "
                              "the ambient pressure is to 0, the wider the exit that expands the gas to it.")
                + noNozzle;
    case Outcome::ExitNotAdapted:
        if (v.exitEquilibriumFailed)
            return QStringLiteral("The throat meets the target, but no exit could be adapted: the expansion from the "
                                  "motor's mean chamber pressure of %1 to the ambient %2 could not be solved. Size the "
                                  "throat without adapting the exit.")
                           .arg(unit(v.exitChamberPressure), unit(v.exitAmbientPressure))
                    + noNozzle;
        return QStringLiteral("The throat meets the target, but no exit could be adapted: the motor's mean chamber "
                              "pressure of %1 does not lie above the ambient %2. Size the throat without adapting the "
                              "exit.")
                       .arg(unit(v.exitChamberPressure), unit(v.exitAmbientPressure))
                + noNozzle;
    case Outcome::OutsideNozzleLimits:
        return QStringLiteral("The sized throat or exit lies beyond the diameters of a nozzle.") + noNozzle;
    case Outcome::PressureMissed: {
        // The crossing the motor misses the target at names the refusal.
        const SizingVerdict::Crossing* missed
                = v.missedCrossing < v.crossings.size() ? &v.crossings[v.missedCrossing] : nullptr;
        QString text;
        if (missed && missed->pressure > 0.0)
            text = QStringLiteral("From ignition the motor settles at %1 where its burning area is the reference "
                                  "area (at %2), not at the target of %3.")
                           .arg(unit(missed->pressure), percentOfWeb(missed->web), unit(targetValue));
        else
            text = QStringLiteral("From ignition the motor does not reach the target of %1 where its burning area "
                                  "is the reference area: its chamber does not burn there%2.")
                           .arg(unit(targetValue),
                                missed ? QStringLiteral(" (at %1)").arg(percentOfWeb(missed->web)) : QString());
        if (v.crossings.size() > 1)
            text += QStringLiteral(" Where its burning area is the reference area it is at %1.")
                            .arg(crossingsText(v, unit));
        return text + gapText() + QLatin1Char(' ') + motorRangeText(v, unit) + QLatin1Char(' ')
                + referenceAreaText(v.referenceArea) + noNozzle;
    }
    case Outcome::AboveLaw: {
        QString text = QStringLiteral("On the sized nozzle the motor's chamber reaches %1, above the burn law's top "
                                      "limit of %2: the law gives no burn rate there (V01).")
                               .arg(unit(v.highestPressure), unit(v.lawTop));
        if (isMaximisation(target) && v.insideMaxPressure > 0.0)
            text += QStringLiteral(" With a \"Max Pc\" of %1 the optimum, %2, keeps the motor inside the law.")
                            .arg(PressureUnit(0)(v.insideMaxPressure), optimumText(target, v.insideBest));
        else if (isMaximisation(target) && v.bestPressure > 0.0)
            text += QStringLiteral(" The optimum lies at %1; a \"Max Pc\" below %2 keeps the motor's chamber lower.")
                            .arg(PressureUnit(0)(v.bestPressure),
                                 PressureUnit(0)(v.bestPressure * v.lawTop / v.highestPressure));
        return text + gapText() + noNozzle;
    }
    case Outcome::NoResult:
        return QStringLiteral("The grain run on the sized nozzle gives no result: %1.").arg(runFaultText(v)) + gapText()
                + noNozzle;
    case Outcome::BurnRateUnreachable:
        return QStringLiteral("The combustion time needs a mean burn rate of %1 mm/s, which the burn law gives at "
                              "no chamber pressure: from the ambient pressure up its rates lie between %2 and %3 "
                              "mm/s, whatever the throat.")
                       .arg(shown(v.requiredRate * 1000.0), shown(v.lowestRate * 1000.0), shown(v.highestRate * 1000.0))
                + noNozzle;
    case Outcome::BurnTimeMissed: return burnTimeMissedText(v, targetValue, unit) + noNozzle;
    case Outcome::PerformanceNotFound: return searchFaultText(v) + noNozzle;
    }
    return {};
}

QString verdictMetText(const SizingVerdict& v, int target, int pressureUnit)
{
    const PressureUnit unit(target == optTarget::ChamberPressure ? pressureUnit : 0);
    if (!v.motorRan)
        return {};
    const QString range = motorRangeText(v, unit);
    switch (target) {
    case optTarget::ChamberPressure:
        return QStringLiteral("Chamber pressure target met: from ignition the motor is at %1 where its burning area "
                              "is the reference area (OPT_AREA: %2). ")
                       .arg(crossingsText(v, unit), referenceAreaName(v.referenceArea))
                + range;
    case optTarget::CombustionTime:
        return QStringLiteral("Combustion time target met: the motor burns %1 s. ").arg(shown(v.burnTime)) + range;
    default:
        return QStringLiteral("Optimum found: on this nozzle the motor burns %1 s. ").arg(shown(v.burnTime)) + range;
    }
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
    block.refusal = check.refusal->message;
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
    QString text = QStringLiteral("The tab cannot draw them with its other fields: \"%1\".").arg(block.refusal);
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
