/*
 * Decides whether a finished run's figures can be shown, and explains a failed run in words.
 * judgeRunFigures checks a pressure run's stations and chamber values, or a grain run's burn
 * series and summary, for finite, in-range values, and faultCode turns the verdict into a flag
 * code. failedRunExplanation reads the mixture's last equilibrium failure and the raised flags. It
 * picks the most specific explanation: non-convergence, species data exceeded, a flow fault, a
 * station above chamber conditions, and finally the first critical flag's advice. The explanation
 * helpers share the wording functions place, kelvin and bar.
 */
#include "calculations/run_judgement.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QStringList>
#include <nlohmann/json.hpp>

#include "core/flag_codes.h"
#include "core/flags.h"
#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/preferences.h"
#include "databases/compatible_lists.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/rocket_variables.h"
#include "engine/flow/station_flow.h"
#include "engine/motor/burn_judgement.h"

namespace calc {

namespace {

// Rejects NaN and infinities; positive also rejects zero.
bool finite(double v)
{
    return std::isfinite(v);
}

bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// Strictly above the physical minimum; NaN fails.
bool chamberTemperature(double T)
{
    return std::isfinite(T) && T > physical::minChamberTemperature;
}

// The summary figures both kinds of run show.
bool summaryPhysical(const RocketVariables& run)
{
    return physical::chamberPressureInRange(run.injectorPressure) && chamberTemperature(run.chamberT)
            && positive(run.runMassFlow) && positive(run.cStar) && finite(run.thrust) && finite(run.specificImpulse)
            && finite(run.CE);
}

// The first `count` entries of every vector are finite (and above 0 where asked).
bool allFinite(const std::vector<double>& v, std::size_t count)
{
    // A vector shorter than count fails, so a missing station value counts as out of range rather
    // than being read past the end.
    return v.size() >= count && std::all_of(v.begin(), v.begin() + count, finite);
}
bool allPositive(const std::vector<double>& v, std::size_t count)
{
    return v.size() >= count && std::all_of(v.begin(), v.begin() + count, positive);
}

RunFault judgePressureRun(const RocketVariables& run)
{
    const std::size_t n = run.stationCount;
    // Checked first, because the later loops read n entries of x, area and the state vectors.
    // Fewer than two stations, or a throat index past the end, means there is no flow to judge.
    if (n < 2 || run.throatIndex >= n || run.x.size() < n || run.area.size() < n)
        return RunFault::NoResult;
    if (!physical::chamberPressureInRange(run.chamberPressure) || !summaryPhysical(run))
        return RunFault::FiguresOutOfRange;
    for (const std::vector<double>* v : {&run.p, &run.T, &run.rho})
        if (!allPositive(*v, n))
            return RunFault::FiguresOutOfRange;
    // A state above chamber pressure or temperature after the throat is judged out of range even
    // when every figure is finite.
    if (stationAboveChamber(run) >= 0)
        return RunFault::FiguresOutOfRange;
    for (const std::vector<double>* v : {&run.h, &run.s, &run.molecularWeight, &run.gamma, &run.cp, &run.cv,
                                         &run.soundSpeed, &run.u, &run.mach, &run.massFlow})
        if (!allFinite(*v, n))
            return RunFault::FiguresOutOfRange;
    // Transport and wall-heat vectors are checked only when the run computed them, because they
    // may otherwise be empty.
    if (run.calcTransport)
        for (const std::vector<double>* v : {&run.viscosity, &run.conductivity, &run.prandtl})
            if (!allFinite(*v, n))
                return RunFault::FiguresOutOfRange;
    if (run.calcHeatTransfer && !allFinite(run.bartzH, n))
        return RunFault::FiguresOutOfRange;
    for (const std::vector<double>& fractions : run.moleFractions)
        if (!allFinite(fractions, n))
            return RunFault::FiguresOutOfRange;
    // Checked over their own length, which need not equal the station count.
    if (!allFinite(run.chamberMoleFractions, run.chamberMoleFractions.size()))
        return RunFault::FiguresOutOfRange;
    for (double v : {run.chamberRho, run.chamberH, run.chamberS, run.chamberMW, run.chamberGamma, run.chamberCp,
                     run.chamberCv, run.chamberSoundSpeed})
        if (!finite(v))
            return RunFault::FiguresOutOfRange;
    if (run.calcTransport
        && !(finite(run.chamberViscosity) && finite(run.chamberConductivity) && finite(run.chamberPrandtl)))
        return RunFault::FiguresOutOfRange;
    if (run.calcHeatTransfer && !finite(run.chamberBartzH))
        return RunFault::FiguresOutOfRange;
    return RunFault::None;
}

RunFault judgeGrainRun(const RocketVariables& run)
{
    // The burn series by the engine's rule (the optimisation panel judges its motors by it
    // too), then the summary made of them.
    switch (judgeBurnSeries(run)) {
    // Maps each burn verdict one to one. Only a clean burn series goes on to the summary check.
    case BurnFault::NoResult: return RunFault::NoResult;
    case BurnFault::Unbalanced: return RunFault::UnbalancedBurnPoint;
    case BurnFault::FiguresOutOfRange: return RunFault::FiguresOutOfRange;
    case BurnFault::None: break;
    }
    if (!positive(run.burnTime) || !summaryPhysical(run))
        return RunFault::FiguresOutOfRange;
    return RunFault::None;
}

} // namespace

RunFault judgeRunFigures(const RocketVariables& run)
{
    return run.isGrain ? judgeGrainRun(run) : judgePressureRun(run);
}

bool negativeThrust(const RocketVariables& run)
{
    if (run.thrust < 0.0)
        return true;
    if (!run.isGrain)
        return false;
    // Only the first burnPoints samples are real, limited to the vector's size so a short vector
    // is never overrun.
    const std::size_t n = std::min<std::size_t>(run.burnPoints, run.burnThrust.size());
    return std::any_of(run.burnThrust.begin(), run.burnThrust.begin() + static_cast<std::ptrdiff_t>(n),
                       [](double f) { return f < 0.0; });
}

// Returns the first station after the throat whose pressure or temperature exceeds the chamber's,
// or -1. Grain runs are never checked. Stations beyond the shortest of the count, p and T are not
// examined.
int stationAboveChamber(const RocketVariables& run)
{
    if (run.isGrain)
        return -1;
    const std::size_t n = std::min<std::size_t>({run.stationCount, run.p.size(), run.T.size()});
    for (std::size_t k = run.throatIndex + 1; k < n; ++k)
        if (run.p[k] > run.chamberPressure || run.T[k] > run.chamberT)
            return static_cast<int>(k);
    return -1;
}

namespace {

QString kelvin(double T)
{
    // Rounded to whole kelvin, so 3412.6 K reads "3413 K".
    return QString::number(std::lround(T)) + " K";
}
QString bar(double pascals)
{
    // Pascals to bar at 4 significant digits; for example, 2.5e6 Pa gives 25 bar.
    return formatNumber(pascals / 1e5, 4) + " bar";
}

// Where the failed equilibrium was: the chamber or a nozzle station, and its pressure.
QString place(const Mixture::EquilibriumFailure& f)
{
    return (f.chamber ? QStringLiteral("The chamber equilibrium at ")
                      : QStringLiteral("The equilibrium of a nozzle station at "))
            + bar(f.pressure);
}

// What the solve held while looking for the state: the nearest equilibrium at the
// pressure it found (a state, unlike the last iterate of an iteration that did not
// converge), or that it found none.
QString whatItHeld(const Mixture::EquilibriumFailure& f)
{
    // A held temperature that is not above 0, NaN included, means no state was held at all.
    if (!(f.heldTemperature > 0.0))
        return QStringLiteral("no equilibrium at this pressure came near the propellant's enthalpy");
    // The bound lies between the coolest state held and the first rung without one, a
    // bracket the solve does not narrow to a figure worth quoting.
    if (f.gasVanishesBelow)
        return QStringLiteral("it found no equilibrium with a gas at this pressure below the coolest state it held "
                              "(the products condense wholly there), while that state holds more energy than the "
                              "propellant brings");
    return "the nearest equilibrium it held at this pressure was at " + kelvin(f.heldTemperature);
}

// The elements of the propellant that no selected condensed product contains.
QStringList elementsWithoutCondensedProducts(const Mixture& m)
{
    QStringList out;
    for (std::size_t i = 0; i < m.elementSymbols.size() && i < m.elementMatrix.size(); ++i) {
        // Skips the symbol "E" and any element the propellant does not supply (target not above
        // 0).
        if (m.elementSymbols[i] == "E" || i >= m.elementTargets.size() || !(m.elementTargets[i] > 0.0))
            continue;
        bool held = false;
        // Columns nGas up to nSpecies are the condensed species; one nonzero coefficient in them
        // is enough to hold the element.
        for (uint16_t j = m.nGas; j < m.nSpecies && j < m.elementMatrix[i].size(); ++j)
            held = held || m.elementMatrix[i][j] != 0.0;
        if (!held)
            out << QString::fromStdString(m.elementSymbols[i]);
    }
    return out;
}

// SP10 is raised for every equilibrium that did not converge, whatever ended it.
QString sp10Note()
{
    return QStringLiteral(" (The code SP10 listed with this run is that of every equilibrium that did not "
                          "converge; the iteration limit was not what ended this one.)");
}

// The reactant of (next to) no share of the propellant's mass, which leaves the
// propellant (next to) one reactant: nullptr when every reactant has a real share.
constexpr double NEGLIGIBLE_SHARE = 1e-6; // of the propellant's mass
// With fewer than two reactants nothing is named. The test !(share > 1e-6) also catches a NaN
// share, so a reactant at 5e-7 of the mass counts as negligible.
const Species* negligibleReactant(const Mixture& m)
{
    if (m.reactants.size() < 2)
        return nullptr;
    for (const auto& r : m.reactants)
        if (r && !(r->moles * r->molarMass > NEGLIGIBLE_SHARE))
            return r.get();
    return nullptr;
}

QString degenerateComposition(const Mixture::EquilibriumFailure& f, const Mixture& m, const Species& none)
{
    QStringList others;
    for (const auto& r : m.reactants)
        if (r && r.get() != &none && r->moles * r->molarMass > NEGLIGIBLE_SHARE)
            others << QString::fromStdString(r->name);
    const QString name = QString::fromStdString(none.name);
    // The share is clamped at 0 for display. "all but" is added only when a non-zero trace
    // remains, otherwise the other reactants are said to be the propellant alone.
    const double percent = 100.0 * std::max(0.0, none.moles * none.molarMass);
    return place(f) + " has no state the products can reach: " + name + " makes " + formatNumber(percent, 3)
            + " % of the propellant's mass, so the propellant is " + (percent > 0.0 ? "all but " : "")
            + others.join(" and ") + " alone, which no combustion heats. Give " + name
            + " its share of the propellant's mass (the reactants in the ratio in which they burn), then run again.";
}

// Where the elements need a condensed product that is not selected: says so and names
// the products of the species database that would carry them. Empty otherwise.
QString missingCondensedProducts(const Mixture::EquilibriumFailure& f, const Mixture* m,
                                 const std::vector<std::string>& unselected)
{
    const QStringList bare = m ? elementsWithoutCondensedProducts(*m) : QStringList();
    // Nothing is said when every supplied element has a condensed carrier, or when the solve did
    // hold a state, since missing products cannot then be blamed.
    if (bare.isEmpty() || f.heldTemperature > 0.0)
        return QString();
    QString text = "No selected product is a condensed phase of " + bare.join(", ")
            + ", and the gaseous products alone reach no chamber state. ";
    if (unselected.empty())
        return text + "The species database holds no condensed product of " + bare.join(", ")
                + ": import the liquid and solid phases of the oxides and of the metal, select them among the "
                  "propellant's species, then run again.";
    QStringList names;
    for (const std::string& n : unselected)
        names << QString::fromStdString(n);
    return text + "Select the condensed products of " + bare.join(", ") + " that the species database holds ("
            + names.join(", ") + ") among the propellant's species, then run again.";
}

QString iterationLimit(const Mixture::EquilibriumFailure& f, const Mixture* m,
                       const std::vector<std::string>& unselected)
{
    // A longer attempt that ran, did not converge, and did not halve the correction counts as no
    // closer. Example: closest 4, longer 2.5, and 2.5 is not below 2, so this branch applies. With
    // longer 1.5 the "came closer" text is used instead.
    const bool noCloser
            = f.longerIterations > 0 && !f.longerConverged && !(f.longerCorrection < 0.5 * f.closestCorrection);
    if (noCloser) {
        // The limit ended the solve, but more iterations would not have settled it: it
        // is not named as the cause.
        QString text = place(f) + " could not settle: its iteration went round without converging, and allowed "
                + QString::number(f.longerIterations) + " iterations it came no closer (its largest correction "
                + "stayed at " + formatNumber(f.longerCorrection, 3)
                + " times its tolerance), so more iterations would not help; " + whatItHeld(f) + ". ";
        const QString missing = missingCondensedProducts(f, m, unselected);
        if (!missing.isEmpty())
            text += missing;
        else if (f.gasVanishesBelow)
            text += "Try a lower chamber pressure, or a mixture ratio that leaves more gas.";
        return text + sp10Note();
    }
    QString text = place(f) + " did not converge within " + QString::number(f.iterations)
            + " iterations ('Maximum iterations' of the equilibrium, MAX_ITER_EQ); " + whatItHeld(f) + ". ";
    // No longer attempt was made, so only the limit itself can be reported.
    if (f.longerIterations == 0)
        return text;
    const QString allowed = "The same solve allowed " + QString::number(f.longerIterations) + " iterations ";
    if (f.longerConverged)
        return text + allowed + "converged at " + kelvin(f.longerTemperature)
                + ": raise MAX_ITER_EQ on the Chemical equilibrium page of the Preferences to at least that many, "
                  "then run again.";
    return text + allowed + "came closer without converging: its largest correction fell from "
            + formatNumber(f.closestCorrection, 3) + " to " + formatNumber(f.longerCorrection, 3)
            + " times its tolerance. Raising MAX_ITER_EQ further may help.";
}

QString notConverged(const Mixture::EquilibriumFailure& f, const Mixture* m, const std::vector<std::string>& unselected)
{
    using Reason = Mixture::EquilibriumFailure::Reason;
    // A propellant of (next to) one reactant: what failed is the composition, whatever
    // states the solve went through.
    if (m && f.chamber && f.reason != Reason::NoProblem)
        if (const Species* none = negligibleReactant(*m))
            return degenerateComposition(f, *m, *none);
    switch (f.reason) {
    case Reason::PhasesUnsettled: {
        const QString species = QString::fromStdString(f.species);
        QString text = place(f) + " could not settle: " + species + " kept entering the condensed products (last at "
                + kelvin(f.temperature) + ")";
        // The data-range notes are exclusive: above the data top wins, and below the data start is
        // only mentioned for a species that did leave.
        const bool aboveData = f.leftAt > f.dataTop;
        if (f.leftAt > 0.0)
            text += " and leaving them (last at " + kelvin(f.leftAt) + ")";
        if (aboveData)
            text += ", above the " + kelvin(f.dataTop) + " end of its data";
        else if (f.leftAt > 0.0 && f.leftAt < f.dataLow)
            text += ", below the " + kelvin(f.dataLow) + " start of its data";
        text += ". ";
        if (aboveData && !f.higherPhase.empty()) {
            const QString next = QString::fromStdString(f.higherPhase);
            text += "The database continues " + species + " above " + kelvin(f.dataTop) + " with " + next
                    + ", which is not among the propellant's species: add " + next
                    + " to the propellant's species, then run again.";
        } else {
            text += "Add the phases of that substance that cover these temperatures to the propellant's species (or "
                    "leave "
                    + species + " out), then run again.";
        }
        return text;
    }
    case Reason::NoCarrier:
        return place(f) + " has no product that can carry the element " + QString::fromStdString(f.element) + " at "
                + kelvin(f.temperature)
                + ". Select a gaseous species containing it, or a condensed one whose temperature range covers the "
                  "calculation, then run again.";
    case Reason::NoProblem:
        // A pressure that is not positive or not finite stopped the start. Otherwise the reactant
        // amounts or temperature did.
        if (!(f.pressure > 0.0) || !std::isfinite(f.pressure)) {
            if (f.chamber)
                return QStringLiteral("No equilibrium could be started: the chamber pressure is not a positive "
                                      "number. Check the chamber pressure.");
            return QStringLiteral("The equilibrium of a nozzle station could not be started: the flow before it "
                                  "gave the station a pressure that is not a positive number (an isentropic "
                                  "exponent or sound speed of the flow was no number). Try the frozen model, or a "
                                  "somewhat different pressure or mixture ratio.");
        }
        return QStringLiteral("No equilibrium could be started: the propellant's reactant amounts or its reactant "
                              "temperature are not usable numbers. Check the propellant's composition and the "
                              "reactant temperature.");
    case Reason::IterationLimit: return iterationLimit(f, m, unselected);
    case Reason::NoGas:
        return place(f)
                + " has no state with a gas: the only state it found holds the propellant's enthalpy "
                  "with the products all but wholly condensed (at "
                + kelvin(f.temperature) + ", the gas made " + formatNumber(f.gasShare, 2)
                + " of their moles, below the " + formatNumber(TOL_N, 3)
                + " the equilibrium resolves, TOL_N), and no nozzle flow leaves a chamber without a gas. Try a "
                  "lower chamber pressure, or a mixture ratio that leaves more gas."
                + sp10Note();
    case Reason::Stalled: {
        QString text = place(f)
                + " could not settle: its iteration went round without converging, a new start went "
                  "round too, and "
                + whatItHeld(f) + ". ";
        const QString missing = missingCondensedProducts(f, m, unselected);
        if (!missing.isEmpty())
            text += missing;
        else if (f.gasVanishesBelow)
            text += "Try a lower chamber pressure, or a mixture ratio that leaves more gas.";
        else
            text += "Try a somewhat different pressure or mixture ratio.";
        return text + sp10Note();
    }
    // Reasons with no text here, such as None, give an empty string, and the caller then adds the
    // flag code's own advice.
    default: return QString();
    }
}

// The reactant that brings the most energy: the largest n h of the propellant.
const Species* mostEnergeticReactant(const Mixture& m)
{
    const Species* best = nullptr;
    double most = 0.0;
    // Only positive, finite contributions count, so a propellant whose reactants all have zero or
    // negative n h gives nullptr.
    for (const auto& r : m.reactants) {
        if (!r)
            continue;
        const double h = r->moles * r->enthalpy; // J per kg of propellant
        if (std::isfinite(h) && h > most) {
            most = h;
            best = r.get();
        }
    }
    return best;
}

QString beyondData(const Mixture::EquilibriumFailure& f, const Mixture* m)
{
    QString text = (f.chamber ? QStringLiteral("The chamber equilibrium lay at ")
                              : QStringLiteral("The equilibrium of a nozzle station lay at "))
            + formatNumber(f.temperature, 4) + " K, more than " + formatNumber(physical::maxSpeciesDataExtrapolation, 6)
            + " times the " + kelvin(f.dataTop) + " top of the species data, where they support no result. ";
    const Species* r = m ? mostEnergeticReactant(*m) : nullptr;
    if (r) {
        const QString name = QString::fromStdString(r->name);
        // The stored heat of formation is divided by 1000 for the J/mol figure and by a further
        // 1000 for kJ/mol, with both shown so a unit slip is visible.
        const double jPerMol = r->formationEnthalpy / 1000.0;
        text += name + " brings most of the propellant's energy: its heat of formation is stored as "
                + formatNumber(jPerMol, 4) + " J/mol (" + formatNumber(jPerMol / 1000.0, 4)
                + " kJ/mol). A heat of formation stored in the wrong unit is the usual cause: check " + name
                + " in the database browser, then run again.";
    } else {
        text += "Check the heats of formation of the propellant's reactants in the database browser.";
    }
    return text;
}

// Station k of n as the box names it: its number, x, area ratio and side of the throat.
QString stationPlace(const StationFlowFault& f)
{
    const QString side = f.station < f.throatIndex ? QStringLiteral("before the throat")
            : f.station > f.throatIndex            ? QStringLiteral("after the throat")
                                                   : QStringLiteral("the throat");
    // Stations are numbered from 1 in the text, so index 0 reads as station 1.
    return "station " + QString::number(f.station + 1) + " of " + QString::number(f.stationCount)
            + " (x = " + formatNumber(f.x, 4) + " m, area ratio " + formatNumber(f.areaRatio, 5) + ", " + side + ")";
}

// The condensed species that makes up the largest share of the chamber's moles, and that share.
std::pair<QString, double> largestCondensed(const RocketVariables& run, const Mixture* m)
{
    std::pair<QString, double> out{QString(), 0.0};
    if (!m)
        return out;
    // Only indices from nGas on, the condensed species, are compared. With no mixture or no
    // condensed mole fraction above 0, the result is an empty name with share 0.
    for (std::size_t i = m->nGas; i < run.chamberMoleFractions.size() && i < run.speciesNames.size(); ++i) {
        if (run.chamberMoleFractions[i] > out.second)
            out = {QString::fromStdString(run.speciesNames[i]), run.chamberMoleFractions[i]};
    }
    return out;
}

// The widest station between the throat and the fault's station when the area narrows
// from it to the fault's station (a station after the throat); -1 otherwise.
int widerStationBefore(const RocketVariables& run, const StationFlowFault& f)
{
    const std::size_t k = f.station;
    const std::size_t t = f.throatIndex;
    // Example: throat 10, fault station 15. Areas 11 to 14 are searched, and their largest is
    // returned if it exceeds area[15]. For a fault at 11 or before, no station lies in between, so
    // the result is -1.
    if (k <= t + 1 || k >= std::min(run.area.size(), run.x.size()))
        return -1;
    const auto widest = std::max_element(run.area.begin() + static_cast<std::ptrdiff_t>(t) + 1,
                                         run.area.begin() + static_cast<std::ptrdiff_t>(k));
    return *widest > run.area[k] ? static_cast<int>(widest - run.area.begin()) : -1;
}

QString flowFaultExplanation(const RocketVariables& run, const Mixture* m)
{
    const StationFlowFault& f = run.flowFault;
    using Figure = StationFlowFault::Figure;
    QString text;
    if (f.burnPoint >= 0)
        text = "At burn point " + QString::number(f.burnPoint + 1) + " of the grain (chamber pressure "
                + bar(f.chamberPressure) + "), ";
    QString place = stationPlace(f);
    // The station phrase opens the sentence only when no burn-point prefix came before it.
    if (text.isEmpty())
        place[0] = place[0].toUpper();
    text += place;
    switch (f.figure) {
    case Figure::MassFlow:
        if (f.equilibriumFailed) {
            text += " has no state: its chemical equilibrium at " + bar(f.failedPressure)
                    + " did not converge (its last iterate at " + kelvin(f.failedTemperature);
            if (!f.failedCondensed.empty()) {
                QStringList names;
                for (const std::string& name : f.failedCondensed)
                    names << QString::fromStdString(name);
                text += " with " + names.join(", ");
            }
            text += "), so it carries no mass flow that is a number";
        } else if (std::isfinite(f.value) && f.value > 0.0) {
            text += " carries " + formatNumber(100.0 * f.value, 5) + " % of the throat's mass flow";
        } else {
            text += " carries no mass flow that is a number";
        }
        text += ", where every station must carry it within " + formatNumber(100.0 * flow::massFlowTolerance, 3) + " %";
        break;
    case Figure::ThroatMach:
        text += " is not sonic: its Mach number on the flow's own sound speed is " + formatNumber(f.value, 5)
                + ", where it must be 1 within " + formatNumber(flow::throatMachTolerance, 3);
        break;
    case Figure::Entropy:
        text += " has an entropy of " + formatNumber(f.value, 6) + " J/(kg K) against the chamber's "
                + formatNumber(f.expected, 6) + ": its state is not on the chamber's isentrope";
        break;
    case Figure::TotalEnthalpy:
        text += " has a total enthalpy h + u^2/2 of " + formatNumber(f.value, 6) + " J/kg against the chamber's "
                + formatNumber(f.expected, 6);
        break;
    case Figure::None: break;
    }
    if (f.failingStations > 1)
        text += " (" + QString::number(f.failingStations) + " stations break a rule of the flow)";
    text += ". The stations do not form one flow of this nozzle, so the run is no result";
    // Only the stations of a run at a given pressure in equilibrium or frozen flow are
    // solved again; a grain point and a finite-rate flow are judged as solved.
    if (!f.kinetic && f.burnPoint < 0)
        text += " (solving its stations again by bracketing did not mend it)";
    text += ". ";
    // The advice order matters: a finite-rate flow first, then a chamber over 99 % condensed, then
    // a failed frozen-station equilibrium, then generic advice.
    const auto [condensed, share] = largestCondensed(run, m);
    if (f.kinetic) {
        text += "The finite-rate solver's iteration ended on stations that do not carry one mass flow; this is "
                "where its iteration stopped on this contour, not proof that no finite-rate flow passes it. ";
        const int wider = widerStationBefore(run, f);
        if (wider >= 0) {
            // A flow that has left the throat's entropy (a finite-rate one as it reacts, a
            // frozen one frozen past the throat) needs more area than the throat to pass a
            // narrowing; only the flows that keep it pass any station as wide as the throat.
            const std::size_t w = static_cast<std::size_t>(wider);
            text += "The station lies where the area narrows again after the throat (from area ratio "
                    + formatNumber(run.area[w] / run.area[f.throatIndex], 5) + " at x = " + formatNumber(run.x[w], 4)
                    + " m): a supersonic flow slows where its area narrows, and one whose entropy has grown since "
                      "the throat, as a reacting flow's does, needs more than the throat's area to pass. A flow in "
                      "equilibrium, or frozen at or before the throat, keeps the throat's entropy and passes every "
                      "station at least as wide as the throat: run the equilibrium model, or the frozen one with its "
                      "freezing station at or before the throat, or use a contour whose area keeps growing after "
                      "the throat.";
        } else {
            text += "The equilibrium and frozen models solve the flow through the same stations by another method: "
                    "run one of them for a flow of this contour.";
        }
    } else if (share > 0.99) {
        text += "The chamber is almost wholly condensed (" + formatNumber(100.0 * share, 4) + " % of its moles are "
                + condensed
                + "), so next to no gas expands through the nozzle: try a lower chamber pressure, a mixture ratio "
                  "that leaves more gas, or the frozen model.";
    } else if (f.equilibriumFailed) {
        // Frozen stations take the composition of their freezing station and solve no
        // equilibrium of their own.
        text += "The frozen model solves no equilibrium at the stations after its freezing station: run it with "
                "the freezing station before this one for a flow of this contour.";
    } else {
        text += "Try a contour whose area changes smoothly, or the other flow model.";
    }
    return text;
}

QString aboveChamber(const RocketVariables& run, int k)
{
    const std::size_t s = static_cast<std::size_t>(k);
    // The precondition is that k is a valid index, which stationAboveChamber guarantees by
    // returning only stations below the station count.
    return "At x = " + formatNumber(run.x[s], 4) + " m, after the throat, the flow reached " + formatNumber(run.p[s], 5)
            + " Pa and " + kelvin(run.T[s]) + ", above the chamber's " + formatNumber(run.chamberPressure, 5)
            + " Pa and " + kelvin(run.chamberT)
            + ": no flow from this chamber is there. A supersonic flow cannot pass a narrowing after the throat; "
              "use a contour whose area grows from the throat to the exit, then run again.";
}

} // namespace

QString failedRunExplanation(const FailedRun& run)
{
    // With no mixture there is no failure record, and only flag-based explanations remain.
    const Mixture::EquilibriumFailure* f = run.mixture ? &run.mixture->lastFailure : nullptr;
    using Reason = Mixture::EquilibriumFailure::Reason;
    if (!run.converged) {
        QString text = f ? notConverged(*f, run.mixture, run.unselectedCondensed) : QString();
        // The code's own advice only where the solve said nothing more particular.
        if (!f || f->reason == Reason::None || (f->reason == Reason::IterationLimit && f->longerIterations == 0))
            text += QString::fromUtf8(findFlagCode("SP10")->explanation);
        return text;
    }
    // The checks run from the most specific to the most general. Each needs both its flag and the
    // evidence in the failure record or run record before it speaks.
    if (flagRaised(flagsODE, code::ODE08) && f && f->reason == Reason::BeyondSpeciesData)
        return beyondData(*f, run.mixture);
    if (run.record && flagRaised(flagsODE, code::ODE10) && run.record->flowFault.any())
        return flowFaultExplanation(*run.record, run.mixture);
    if (run.record && (flagRaised(flagsODK, code::ODK01) || flagRaised(flagsODE, code::ODE06))) {
        // The flag alone is not enough; a station must actually exceed the chamber, or the search
        // goes on to the generic codes.
        const int k = stationAboveChamber(*run.record);
        if (k >= 0)
            return aboveChamber(*run.record, k);
    }
    // Otherwise the advice of the first critical code raised (menu order).
    for (const FlagCode* c : raisedFlagCodes())
        if (c->severity == Severity::Critical)
            return QString::fromUtf8(c->explanation);
    return QString();
}

std::vector<std::string> unselectedCondensedProducts(const Mixture& m, const nlohmann::json& speciesDoc)
{
    std::vector<std::string> out;
    if (!speciesDoc.is_object())
        return out;
    for (const std::string& name : collectCompatibleSpecies(m.elementSymbols, speciesDoc)) {
        const auto entry = speciesDoc.find(name);
        if (entry == speciesDoc.end() || !entry->is_object())
            continue;
        const auto phase = entry->find("Phase");
        // A species counts as condensed only when its Phase is a nonzero integer. Gases and
        // entries without a usable phase are skipped.
        if (phase == entry->end() || !phase->is_number_integer() || phase->get<int>() == 0)
            continue; // a gas, or no phase to go by
        // Species already among the mixture's selected species are left out, so only products the
        // user could still add are listed.
        if (std::find(m.speciesNames.begin(), m.speciesNames.end(), name) == m.speciesNames.end())
            out.push_back(name);
    }
    return out;
}

uint32_t faultCode(RunFault fault)
{
    switch (fault) {
    case RunFault::None: return 0;
    case RunFault::NoResult: return code::ODE05;
    case RunFault::FiguresOutOfRange: return code::ODE06;
    case RunFault::UnbalancedBurnPoint: return code::ODE07;
    }
    // Reached only for a value outside the listed enumerators, which is then reported as no
    // result.
    return code::ODE05;
}

} // namespace calc
