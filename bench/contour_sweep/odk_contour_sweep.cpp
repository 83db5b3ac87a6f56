// Kinetic runs on contours, for measuring which contours the finite-rate model takes and
// how long it takes (not run by the tests). A contour file holds one contour, a line per
// station: x in m and A/At ('#' starts a comment line); the throat is the station at
// x = 0, of 100 mm diameter. The propellant is the liquid hydrogen/oxygen of the
// published rocket case with its H2/O2 mechanism at 53.3172 bar, ambient 0, transport off.
//
// usage: kavro_contour_sweep [--cap SECONDS] CONTOUR...
//   CONTOUR is a file, or
//     starting:N          the starting set's conical nozzle on N stations
//     random:SEED:I       random measured-like contour I of SEED (measured_like_contour.h:
//                         a rippled bell on 30 to 300 unevenly spaced stations)
//     random:SEED:I..J    contours I to J of SEED
//   A run still going after the cap (600 s unless given) is aborted and counted as
//   "capped", with the time it took to stop after the abort.
// One line per contour (a random one's drawn shape on a "contour" line before it): its
// name, the outcome as the calculation tab judges it (result, capped, NotConverged, or
// the critical codes), the vacuum specific impulse, the largest miss of a station's mass
// flow against the throat's, the kinetic warning codes, the named station of a failed
// judgement, the time taken, and the iteration passes, ways of running and
// right-hand-side evaluations of the whole run, and the way that gave the result (its
// OdkWay number, 0 for none). With SWEEP_REFERENCE set, also the
// independent integration through the same stations (finite_rate_reference.h): whether it
// finds a flow, its vacuum specific impulse, and how far its vacuum specific impulse and
// mass flow lie from the run's ("rel", "massrel": the integration's over the run's,
// less 1), and its time.
//
//        kavro_contour_sweep --summary FILE...
//   the outcomes by code, the runs by the number of ways of running tried, the warnings
//   raised, the results' agreement with the integration, their mass-flow misses and the
//   time distribution of the runs listed in the files.
//
// The 80 measured-like contours of seed 1, on two cores, then their summary (from the
// worktree's root, after building kavro_contour_sweep in build/rel):
//   export SWEEP_REFERENCE=1
//   build/rel/bench/kavro_contour_sweep random:1:0..39 > contours0.txt 2> /dev/null &
//   build/rel/bench/kavro_contour_sweep random:1:40..79 > contours1.txt 2> /dev/null &
//   wait
//   build/rel/bench/kavro_contour_sweep --summary contours0.txt contours1.txt
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/contour_sweep/measured_like_contour.h"
#include "bench/sweep_figures.h"
#include "core/flags.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/station_flow.h"
#include "engine/kinetics/odk.h"
#include "tests/engine/kinetics/odk/finite_rate_reference.h"
#include "tests/engine/kinetics/odk/kinetic_cases.h"
#include "tests/engine/kinetics/odk/starting_nozzle.h"

namespace {

using Stations = std::vector<std::array<double, 2>>; // x in m, A/At

// How close a kinetic result's vacuum specific impulse must lie to the independent
// integration's through the same stations, as the kinetic tests ask of it.
constexpr double agreementBound = 3e-4;

std::shared_ptr<RocketVariables> record(const Stations& stations)
{
    auto rv = std::make_shared<RocketVariables>();
    const double throatArea = M_PI * 0.05 * 0.05;
    unsigned throat = 0;
    for (const auto& [x, ratio] : stations) {
        if (x == 0.0)
            throat = static_cast<unsigned>(rv->x.size());
        rv->x.push_back(x);
        rv->area.push_back(ratio * throatArea);
    }
    rv->stationCount = static_cast<uint32_t>(rv->x.size());
    rv->throatIndex = throat;
    rv->frozenIndex = rv->stationCount;
    rv->throatDiameter = 0.1;
    rv->throatCurvatureRadius = 0.05;
    rv->chamberPressure = 53.3172e5;
    rv->resizeStations();
    return rv;
}

bool readContour(const std::string& path, Stations& stations)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        double x = 0.0, ratio = 0.0;
        if (!(s >> x >> ratio))
            return false;
        stations.push_back({x, ratio});
    }
    return !stations.empty();
}

void printShape(const std::string& name, const measured_like::Contour& c)
{
    const measured_like::Shape& f = c.shape;
    std::printf("contour %s stations %zu convergent %u contraction %.4f length %.4f %s divergent %u exit %.4f "
                "length %.4f bell %.3f ripple %.4f waves %u\n",
                name.c_str(), c.stations.size(), f.convergentStations, f.contraction, f.convergentLength,
                f.smoothstepConvergent ? "smoothstep" : "square", f.divergentStations, f.exitRatio, f.divergentLength,
                f.bellSlope, f.ripple, f.waves);
}

void run(const std::string& name, const std::shared_ptr<RocketVariables>& rv, double cap)
{
    sweep_figures::clearFlags();
    flagsL = 0;
    auto m = odk_test::hydrogenOxygenKinetic(1.0, true);
    const sweep_figures::Clock::time_point start = sweep_figures::Clock::now();
    ODK odk(m, rv, false, false);
    const sweep_figures::KineticRun kinetic = sweep_figures::runKinetic(odk, cap);
    const double seconds = sweep_figures::seconds(start);
    const std::string outcome = sweep_figures::judge(kinetic.result, kinetic.capped, *rv);
    double worst = 0.0;
    const unsigned t = rv->throatIndex;
    const double throatFlow = rv->rho[t] * rv->u[t] * rv->area[t];
    for (unsigned k = 0; k < rv->stationCount; ++k)
        worst = std::max(worst, std::fabs(rv->rho[k] * rv->u[k] * rv->area[k] / throatFlow - 1.0));
    std::string warnings;
    for (unsigned c = 3; c <= 8; ++c)
        if (flagRaised(flagsODK, 1u << c))
            warnings += " ODK0" + std::to_string(c);
    const StationFlowFault& f = rv->flowFault;
    std::printf("%s %s isp %.9f mass %.3e n %u%s", name.c_str(), outcome.c_str(), odk_test::vacuumIsp(*rv), worst,
                rv->stationCount, warnings.c_str());
    if (f.any())
        std::printf(" fault station %u x %.5g ratio %.6g share %.6g", f.station, f.x, f.areaRatio, f.value);
    std::printf(" time %.3f passes %u attempts %u rhs %llu way %d", seconds, odk.passesDone.load(), odk.attemptsMade,
                static_cast<unsigned long long>(odk.rhsEvaluations), static_cast<int>(rv->odkWay));
    if (kinetic.capped)
        std::printf(" stopped_after_abort %.3f", kinetic.stopSeconds);
    if (std::getenv("SWEEP_REFERENCE")) {
        // The independent integration through the same stations, from the run's chamber.
        auto ref = odk_test::hydrogenOxygenKinetic(1.0, true);
        const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
        const auto contour = finite_rate::stationContour(rv->x, rv->area, rv->x[rv->throatIndex]);
        const sweep_figures::Clock::time_point r0 = sweep_figures::Clock::now();
        const finite_rate::Flow flow = finite_rate::integrate(*ref, contour, chamber);
        std::printf(" reference %s isp %.6f rel %.2e massrel %.2e time %.2f", flow.found ? "found" : "none",
                    flow.vacuumIsp, flow.vacuumIsp / odk_test::vacuumIsp(*rv) - 1.0, flow.massFlow / throatFlow - 1.0,
                    sweep_figures::seconds(r0));
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Runs the contour or contours `arg` names; false when it names none that can be read.
bool runArgument(const std::string& arg, double cap)
{
    if (arg.rfind("starting:", 0) == 0) {
        run(arg, odk_test::startingConicalNozzle(static_cast<uint32_t>(std::stoul(arg.substr(9)))), cap);
        return true;
    }
    if (arg.rfind("random:", 0) == 0) {
        const std::size_t colon = arg.find(':', 7);
        if (colon == std::string::npos)
            return false;
        const std::string seed = arg.substr(7, colon - 7), range = arg.substr(colon + 1);
        const std::size_t dots = range.find("..");
        const uint64_t first = std::strtoull(range.c_str(), nullptr, 10);
        const uint64_t last = dots == std::string::npos ? first : std::strtoull(range.c_str() + dots + 2, nullptr, 10);
        for (uint64_t i = first; i <= last; ++i) {
            const std::string name = "random:" + seed + ":" + std::to_string(i);
            const measured_like::Contour c
                    = measured_like::measuredLikeContour(std::strtoull(seed.c_str(), nullptr, 10), i);
            printShape(name, c);
            run(name, record(c.stations), cap);
        }
        return true;
    }
    Stations stations;
    if (!readContour(arg, stations))
        return false;
    run(arg, record(stations), cap);
    return true;
}

// A run's line as `run` writes it.
struct Listed {
    sweep_figures::TimedRun timed;
    std::string outcome;
    double massMiss = 0.0; // largest station miss of the throat's mass flow
    bool compared = false, found = false;
    double rel = 0.0, massRel = 0.0; // the integration's over the run's, less 1
    std::vector<std::string> warnings; // kinetic warning codes
    unsigned ways = 0; // ways of running tried
};

Listed parseRun(const std::string& line)
{
    std::istringstream s(line);
    Listed r;
    s >> r.timed.name >> r.outcome;
    bool reference = false;
    std::string w;
    while (s >> w) {
        if (w == "reference") {
            reference = r.compared = true;
            s >> w;
            r.found = w == "found";
        } else if (reference) {
            if (w == "rel")
                s >> r.rel;
            else if (w == "massrel")
                s >> r.massRel;
        } else if (w == "mass")
            s >> r.massMiss;
        else if (w == "n")
            s >> r.timed.stations;
        else if (w == "time")
            s >> r.timed.seconds;
        else if (w == "stopped_after_abort")
            s >> r.timed.stopSeconds;
        else if (w == "attempts")
            s >> r.ways;
        else if (w.rfind("ODK", 0) == 0)
            r.warnings.push_back(w);
    }
    return r;
}

// The worst and the median of `value` over `runs`, with the worst run's name.
template <class Value>
void printSpread(const char* what, const std::vector<const Listed*>& runs, Value value)
{
    std::vector<double> v;
    const Listed* worst = nullptr;
    for (const Listed* r : runs) {
        v.push_back(value(*r));
        if (!worst || value(*r) > value(*worst))
            worst = r;
    }
    if (!worst)
        return;
    std::printf("  %s: worst %.2e (%s), median %.2e\n", what, value(*worst), worst->timed.name.c_str(),
                sweep_figures::percentile(v, 0.5));
}

int summary(int argc, char** argv, int from)
{
    std::vector<Listed> runs;
    std::map<std::string, unsigned> outcomes, warnings, ways;
    for (int a = from; a < argc; ++a) {
        std::ifstream in(argv[a]);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("contour ", 0) == 0 || line.find(" time ") == std::string::npos)
                continue;
            runs.push_back(parseRun(line));
            const Listed& r = runs.back();
            ++outcomes[r.outcome];
            ++ways[std::to_string(r.ways)];
            for (const std::string& w : r.warnings)
                ++warnings[w];
        }
    }
    sweep_figures::printOutcomes("kinetic", outcomes);
    sweep_figures::printOutcomes("ways of running tried", ways);
    std::printf("warnings (runs raising each):");
    for (const auto& [code, count] : warnings)
        std::printf(" %s %u", code.c_str(), count);
    std::printf("\n");

    std::vector<const Listed*> results, compared, unfound;
    unsigned failures = 0, failuresWithFlow = 0, overBound = 0, overTolerance = 0;
    for (const Listed& r : runs) {
        if (r.outcome != "result") {
            ++failures;
            failuresWithFlow += (r.compared && r.found) ? 1u : 0u;
            continue;
        }
        results.push_back(&r);
        overTolerance += r.massMiss > flow::massFlowTolerance ? 1u : 0u;
        if (!r.compared)
            continue;
        if (!r.found) {
            unfound.push_back(&r);
            continue;
        }
        compared.push_back(&r);
        overBound += std::fabs(r.rel) > agreementBound ? 1u : 0u;
    }
    std::printf("results against the integration: %zu compared, %u beyond %.0e in vacuum Isp, %zu where it finds no "
                "flow",
                compared.size(), overBound, agreementBound, unfound.size());
    for (const Listed* r : unfound)
        std::printf(" %s", r->timed.name.c_str());
    std::printf("\n");
    printSpread("|rel| of vacuum Isp", compared, [](const Listed& r) { return std::fabs(r.rel); });
    printSpread("|rel| of mass flow", compared, [](const Listed& r) { return std::fabs(r.massRel); });
    std::printf("results' mass-flow misses (largest station against the throat): %u beyond %.0e\n", overTolerance,
                flow::massFlowTolerance);
    printSpread("miss", results, [](const Listed& r) { return r.massMiss; });
    if (failures > 0)
        std::printf("failures where the integration finds a flow: %u of %u\n", failuresWithFlow, failures);

    std::vector<sweep_figures::TimedRun> times;
    for (const Listed& r : runs)
        times.push_back(r.timed);
    sweep_figures::printTimes("kinetic", times);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    if (argc > 1 && std::string(argv[1]) == "--summary")
        return summary(argc, argv, 2);
    double cap = 600.0;
    int a = 1;
    if (argc > 2 && std::string(argv[1]) == "--cap") {
        cap = std::strtod(argv[2], nullptr);
        a = 3;
    }
    for (; a < argc; ++a)
        if (!runArgument(argv[a], cap)) {
            std::printf("%s unreadable\n", argv[a]);
            std::fflush(stdout);
        }
    sweep_figures::clearFlags();
    setEngineMessageHandler({});
    return 0;
}
