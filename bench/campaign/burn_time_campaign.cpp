// A campaign of combustion-time targets for the optimisation panel, run by hand (not by
// CI): over burn laws, grains, reference-area rules and exit choices, how many targets the
// panel refuses while some throat's grain run burns them within OPT_TOL. For each law and
// grain a sweep of grain runs over throats (1.5 % apart, on the panel's own cone) gives
// the times a throat can burn; the targets are drawn from those times (on a sampled time,
// within OPT_TOL of it on either side, beyond the ends of the range), so a target is
// known to be met by some throat when a swept throat burns it within OPT_TOL.
// Output: one line per refused target that a throat meets, and the counts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench/knsu_grain_run.h"
#include "bench/star_cone.h"
#include "calculations/performance_summary.h"
#include "calculations/run_judgement.h"
#include "core/flags.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/ode.h"
#include "engine/flow/sizing_verdict.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/optimisation.h"

namespace {

// A burn law under the name it is stored by; store writes each one as a propellant of that name,
// and the panel then finds it by that name. Each interval's first two numbers bound the pressure
// in MPa, and its upper bound may be left open.
struct Law {
    const char* name;
    std::vector<VielleInterval> intervals; // MPa, mm/s
};

// Seven laws: a rate that steps down and then up, a negative exponent, two flat rates, a gap with
// no interval from 1 to 2 MPa, five intervals, and a small step at 3 MPa.
const std::vector<Law> laws = {
        {"Step down", {{0.1, 2.2, 9.5, 0.3}, {2.2, 4.8, 6.8, 0.3}, {4.8, 200.0, 10.4, 0.3}}},
        {"Negative", {{0.1, 200.0, 8.26, -0.3}}},
        {"Flat", {{0.1, 200.0, 10.0, 0.0}}},
        {"Flat 3.972", {{0.1438, 175.9, 3.972, 0.0}}},
        {"Gap", {{0.1, 1.0, 8.26, 0.319}, {2.0, 200.0, 8.26, 0.319}}},
        {"Five intervals",
         {{0.103, 0.779, 10.708, 0.625},
          {0.779, 2.572, 8.763, -0.314},
          {2.572, 5.930, 7.852, -0.013},
          {5.930, 8.502, 3.907, 0.535},
          {8.502, 11.20, 9.653, 0.064}}},
        {"Small step", {{0.1, 3.0, 5.0, 0.6}, {3.0, 200.0, 5.09, 0.6}}},
};

// Four grains, keyed by name; grainNames must name these keys, since each grain is selected by its
// name.
const char* const grains
        = R"({"Star": {"Comb_type": 1, "Geo_type": 2, "Parameters": [84.0, 44.0, 20.0, 180.0, 1, 6], "Points": 100,)"
          R"( "Units": 0},)"
          R"( "BATES long": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 200.0, 2], "Points": 100,)"
          R"( "Units": 0},)"
          R"( "BATES big": {"Comb_type": 0, "Geo_type": 0, "Parameters": [82.68, 53.96, 222.87, 2], "Points": 100,)"
          R"( "Units": 0},)"
          R"( "Tube": {"Comb_type": 1, "Geo_type": 0, "Parameters": [60.0, 20.0, 100.0, 1], "Points": 100,)"
          R"( "Units": 0}})";
const char* const grainNames[] = {"Star", "BATES long", "BATES big", "Tube"};

// Every law is written with the same 65/35 KNO3 and sucrose entry and knsu_grain's burn data, and
// only the intervals are replaced. It returns false when either file is not written, and main then
// stops at step 1.
bool store()
{
    nlohmann::json propellants = nlohmann::json::object();
    for (const Law& law : laws) {
        PropellantEntry e;
        e.composition = {{"KNO3(a)", 65.0}, {"C12H22O11(cr)", 35.0}};
        e.elements = {"K", "N", "O", "C", "H", "E"};
        e.species = knsu_grain::products;
        SolidPropellantData solid = knsu_grain::burnLaw();
        solid.intervals = law.intervals;
        e.solid = solid;
        propellants[law.name] = toJson(e);
    }
    return writeJsonFile(PROPELLANT, propellants) && writeJsonFile(GRAIN, nlohmann::json::parse(grains));
}

OptimisationForm formFor(const std::string& law, double target, bool adapt)
{
    OptimisationForm f;
    f.propellantIndex = 0;
    f.propellant = law;
    f.grainIndex = 1;
    f.ambient = "1";
    f.ambientUnit = 1;
    f.target = optTarget::CombustionTime;
    // Seventeen significant digits give the panel the drawn target exactly; targetUnit 0 here
    // takes the value in seconds, since main passes seconds.
    f.targetValue = QString::number(target, 'g', 17);
    f.targetUnit = 0;
    f.adaptExit = adapt;
    f.nozzleType = 1;
    return f;
}

// The panel's record for a law and grain, started as the panel starts it.
std::shared_ptr<RocketVariables> started(const std::string& law, const RocketVariables& grain, double target,
                                         bool adapt)
{
    OptimisationSteps steps;
    // The law is captured by value, so the step outlives the caller's string.
    steps.loadBurnLaw = [law](RocketVariables& r, ViewMessages* refusals) {
        return optimisationProviders().burnLaw(law, r.propellantDensity, r.vieilleLimits, r.vieilleA, r.vieilleN,
                                               refusals);
    };
    // The nozzle step succeeds without rebuilding anything, so the start uses currentNozzle as it
    // stands.
    steps.rebuildNozzle = [] { return true; };
    auto record = std::make_shared<RocketVariables>(grain);
    flagsL = 0; // codes of loads outside the campaign's runs
    const OptimisationStart start = prepareOptimisation(formFor(law, target, adapt), steps, currentNozzle, *record);
    // A refused start is reported on stderr and gives nullptr; main stops on it for the base
    // record (step 5) and for --target (step 9), but skips it for a drawn target.
    if (!start.started()) {
        std::fprintf(stderr, "start refused: %s\n", start.refusal ? qPrintable(start.refusal->message) : "silently");
        return nullptr;
    }
    return record;
}

// The grain run on the panel's nozzle with a throat of `area`: its burn time when it is
// a result inside the law (as the calculation tab keeps a run), else 0.
double burnTimeOn(const std::shared_ptr<Mixture>& mixture, const RocketVariables& base, double area, double top)
{
    // Each throat runs on a fresh copy of the base record, so no run sees another's results; only
    // the throat station's area changes.
    auto r = std::make_shared<RocketVariables>(base);
    r->area[r->throatIndex] = area;
    // The flags are cleared before the run, so the checks below see only this run's codes.
    flagsODE = 0;
    flagsV = 0;
    flagsSP = 0;
    ODE ode(mixture, r, false, false);
    ode.calculateIACGrain();
    if ((flagsODE.load() & code::criticalFlowCodes) != 0 || flagRaised(flagsV, code::V02)
        || flagRaised(flagsV, code::V01))
        return 0.0;
    calc::computeSummary(*r, r->ambientPressure);
    if (calc::judgeRunFigures(*r) != calc::RunFault::None)
        return 0.0;
    // A run whose chamber pressure reaches the law's top bound at any burn point is dropped,
    // because its pressure lies outside the law.
    for (std::size_t i = 0; i < r->burnPoints; ++i)
        if (r->burnChamberPressure[i] >= top)
            return 0.0;
    return r->burnTime;
}

// Prints which step stopped the campaign and gives main's exit status of 1.
int fail(int where)
{
    std::fprintf(stderr, "stopped at step %d\n", where);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    setEngineMessageHandler([](const EngineMessage&) {});
    // The run data goes under this temporary directory, which QTemporaryDir removes when main
    // returns.
    QTemporaryDir dir;
    if (!knsu_grain::storeRunData(dir.path()) || !store()) {
        std::fprintf(stderr, "run data not stored\n");
        return fail(1);
    }
    NozzleModel nozzle;
    if (!nozzle.computeConical(panel_run::starCone(), 0).accepted())
        return fail(2);
    // --impulse: the time each total-impulse maximisation takes over the laws and grains.
    if (argc == 2 && std::string(argv[1]) == "--impulse") {
        for (const Law& law : laws) {
            std::shared_ptr<Mixture> mixture = selectOptimisationPropellant(law.name).mixture;
            for (const char* grainName : grainNames) {
                for (const char* maxPc : {"8", "11", "20"}) {
                    RocketVariables grain;
                    // OPT_AREA is set before each grain is selected, as in the sweep below.
                    OPT_AREA = 4;
                    if (!mixture || selectOptimisationGrain(grainName, grain).value != GrainSelection::Loaded)
                        return fail(7);
                    OptimisationForm f = formFor(law.name, 1.0, true);
                    f.target = optTarget::TotalImpulse;
                    f.minPressure = "1";
                    f.maxPressure = maxPc;
                    f.minPressureUnit = f.maxPressureUnit = 0;
                    f.minThroatRadius = "1";
                    f.minAreaRatio = "1.2";
                    OptimisationSteps steps;
                    const std::string name = law.name;
                    steps.loadBurnLaw = [name](RocketVariables& r, ViewMessages* refusals) {
                        return optimisationProviders().burnLaw(name, r.propellantDensity, r.vieilleLimits, r.vieilleA,
                                                               r.vieilleN, refusals);
                    };
                    steps.rebuildNozzle = [] { return true; };
                    auto record = std::make_shared<RocketVariables>(grain);
                    flagsL = 0;
                    // A start the panel refuses gives no timing line and is skipped.
                    if (!prepareOptimisation(f, steps, currentNozzle, *record).started())
                        continue;
                    // std::clock counts the process's CPU time, not wall time; ticks times 1000
                    // over CLOCKS_PER_SEC gives ms.
                    const std::clock_t started = std::clock();
                    ODE ode(mixture, record, false, false);
                    const SizingVerdict v = ode.sizeForPerformance();
                    std::printf("%s, %s, 1 to %s MPa: %lld ms of CPU, outcome %d\n", law.name, grainName, maxPc,
                                static_cast<long long>((std::clock() - started) * 1000 / CLOCKS_PER_SEC),
                                static_cast<int>(v.outcome));
                    std::fflush(stdout);
                }
            }
        }
        return 0;
    }
    // --target LAW GRAIN SECONDS: the panel's verdict on one combustion time.
    if (argc == 5 && std::string(argv[1]) == "--target") {
        std::shared_ptr<Mixture> mixture = selectOptimisationPropellant(argv[2]).mixture;
        RocketVariables grain;
        if (!mixture || selectOptimisationGrain(argv[3], grain).value != GrainSelection::Loaded)
            return fail(8);
        // atof gives 0 for a number it cannot read, and that 0 goes to the panel as the target.
        const std::shared_ptr<RocketVariables> record = started(argv[2], grain, std::atof(argv[4]), true);
        if (!record)
            return fail(9);
        ODE ode(mixture, record, false, false);
        const SizingVerdict v = ode.sizeForBurnTime();
        // The diameter in mm is 2000 sqrt(A / pi) for A in m^2: an area of 1.2566e-3 m^2 gives
        // 2000 times 0.02, that is 40 mm.
        std::printf("outcome %d, throat %.6g mm, nearest %.6g s on %.6g mm\n", static_cast<int>(v.outcome),
                    2000.0 * std::sqrt(record->throatArea / M_PI), v.nearestTime,
                    2000.0 * std::sqrt(v.nearestThroat / M_PI));
        return 0;
    }
    // --sweep LAW GRAIN: the times over the throats of one law and grain, and nothing else.
    const bool sweepOnly = argc == 4 && std::string(argv[1]) == "--sweep";
    // targets counts the targets the panel started on; meetable counts those a swept throat burns
    // within OPT_TOL; met counts those the panel met; refusedMeetable counts the meetable ones it
    // refused.
    int targets = 0, meetable = 0, met = 0, refusedMeetable = 0;
    // The rule is indexed by caseIndex % 4 and the exit choice by caseIndex % 2, so rules 0 and 4
    // are always paired with an adapted exit and rules 3 and 1 with the contour's.
    const int areaRules[] = {0, 3, 4, 1};
    int caseIndex = 0;
    for (const Law& law : laws) {
        std::shared_ptr<Mixture> mixture = selectOptimisationPropellant(law.name).mixture;
        if (!mixture)
            return fail(3);
        // The top of the last interval, from MPa to Pa; an open upper bound counts as 1000 MPa.
        // For "Step down", 200 MPa gives 2e8 Pa.
        const double top = law.intervals.back().upper.value_or(1e3) * 1e6;
        if (sweepOnly && law.name != std::string(argv[2]))
            continue;
        for (const char* grainName : grainNames) {
            if (sweepOnly && grainName != std::string(argv[3]))
                continue;
            RocketVariables grain;
            OPT_AREA = 4;
            if (selectOptimisationGrain(grainName, grain).value != GrainSelection::Loaded)
                return fail(4);
            // The base record is started with a 1 s target and the contour's exit; the sweep uses
            // only its nozzle and grain.
            const std::shared_ptr<RocketVariables> base = started(law.name, grain, 1.0, false);
            if (!base)
                return fail(5);
            // The sweep of throats, 8 to 78 mm across.
            std::vector<std::pair<double, double>> times; // throat area, time
            // The diameters are geometric: at 1.015 a step, 8 to 78 mm gives 153 throats (k up to
            // 152, as ln 9.75 / ln 1.015 is about 152.9); at 1.003 for --sweep it gives 761.
            for (double d = 8.0; d <= 78.0; d *= sweepOnly ? 1.003 : 1.015) {
                // A quarter of pi d^2, with d in mm, times 1e-6 gives m^2; 8 mm gives about
                // 5.03e-5 m^2.
                const double area = 0.25 * M_PI * d * d * 1e-6;
                const double tb = burnTimeOn(mixture, *base, area, top);
                // Only the throats whose run is kept enter times, so targets are drawn only from
                // times that a run counted as a result burns.
                if (tb > 0.0)
                    times.emplace_back(area, tb);
            }
            if (sweepOnly) {
                for (const auto& [area, tb] : times)
                    std::printf("%.5g mm %.6g s\n", 2000.0 * std::sqrt(area / M_PI), tb);
                continue;
            }
            // A law and grain with no kept throat draws no targets and starts no cases.
            if (times.empty())
                continue;
            double shortest = times[0].second, longest = shortest;
            for (const auto& t : times) {
                shortest = std::min(shortest, t.second);
                longest = std::max(longest, t.second);
            }
            // Four targets lie past the ends of the range by 0.6 and 0.95 of OPT_TOL; each is
            // still within OPT_TOL of the shortest or longest time, so a swept throat meets it.
            std::vector<double> wanted = {shortest * (1.0 - 0.6 * OPT_TOL), longest * (1.0 + 0.6 * OPT_TOL),
                                          shortest * (1.0 - 0.95 * OPT_TOL), longest * (1.0 + 0.95 * OPT_TOL)};
            // Sixteen picks are spread over times by index: k (n - 1) / 15 in integer division
            // gives index 0 for k = 0 and n - 1 for k = 15, and 6 for k = 1 when n = 100. Each
            // pick is moved by shares[k % 8] of OPT_TOL, so every share is used twice. With one
            // time, all picks fall on it.
            const double shares[] = {0.0, 0.5, -0.5, 0.9, -0.9, 0.3, -0.3, 0.7};
            const std::size_t picks = 16;
            for (std::size_t k = 0; k < picks; ++k) {
                const std::size_t i = k * (times.size() - 1) / (picks - 1);
                wanted.push_back(times[i].second * (1.0 + shares[k % 8] * OPT_TOL));
            }
            for (const double target : wanted) {
                // A target counts as meetable when some swept time lies strictly within OPT_TOL of
                // it, relative to the target.
                bool someThroat = false;
                for (const auto& t : times)
                    someThroat = someThroat || std::fabs(t.second - target) < OPT_TOL * target;
                const bool adapt = (caseIndex % 2) == 0;
                OPT_AREA = areaRules[caseIndex % 4];
                // The Star is never run under rule 1; it takes rule 0 in that case.
                if (OPT_AREA == 1 && std::string(grainName) == "Star")
                    OPT_AREA = 0;
                ++caseIndex;
                // The grain is selected afresh for every target, after that case's OPT_AREA is
                // set.
                RocketVariables chosen;
                if (selectOptimisationGrain(grainName, chosen).value != GrainSelection::Loaded)
                    return fail(6);
                const std::shared_ptr<RocketVariables> record = started(law.name, chosen, target, adapt);
                // A target whose start is refused is left out of every count.
                if (!record)
                    continue;
                // The flags are cleared so that the sizing starts with no codes from the sweep's
                // runs.
                flagsODE = 0;
                flagsV = 0;
                flagsSP = 0;
                ODE ode(mixture, record, false, false);
                const SizingVerdict v = ode.sizeForBurnTime();
                ++targets;
                meetable += someThroat ? 1 : 0;
                met += v.met() ? 1 : 0;
                // Only the targets that a swept throat meets and the panel refuses are listed,
                // each with the panel's nearest time.
                if (someThroat && !v.met()) {
                    ++refusedMeetable;
                    std::printf("refused, a throat meets it: %s, %s, OPT_AREA %d, %s, %.6g s (outcome %d, nearest "
                                "%.6g s)\n",
                                law.name, grainName, static_cast<int>(OPT_AREA), adapt ? "adapted" : "contour", target,
                                static_cast<int>(v.outcome), v.nearestTime);
                    std::fflush(stdout);
                }
            }
        }
    }
    // The totals over every law, grain and target.
    std::printf("targets %d, met by a swept throat %d, met by the panel %d, refused while a throat meets them %d\n",
                targets, meetable, met, refusedMeetable);
    return 0;
}
