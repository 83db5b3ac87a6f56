// Kinetic runs on contour files, for measuring which contours the finite-rate model
// takes (not run by the tests). Each file holds one contour, a line per station: x in m
// and A/At ('#' starts a comment line); the throat is the station at x = 0, of 100 mm
// diameter. The propellant is the liquid hydrogen/oxygen of the published rocket case
// with its H2/O2 mechanism at 53.3172 bar, transport off.
//
// usage: kavro_contour_sweep FILE...
//        kavro_contour_sweep starting:N ...   (the starting set's conical nozzle on N stations)
// One line per file: its name, the outcome (result, or the critical codes), the vacuum
// specific impulse, the largest miss of a station's mass flow against the throat's, the
// kinetic warning codes, the named station of a failed judgement, the time taken, and the
// iteration passes, ways of running and right-hand-side evaluations of the whole run, and
// the way that gave the result (its OdkWay number, 0 for none).
// With SWEEP_REFERENCE set, also the independent integration through the same stations
// (finite_rate_reference.h): whether it finds a flow, its vacuum specific impulse, and how
// far its vacuum specific impulse and mass flow lie from the run's ("rel", "massrel": the
// integration's over the run's, less 1).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/flags.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/kinetics/odk.h"
#include "tests/engine/kinetics/odk/finite_rate_reference.h"
#include "tests/engine/kinetics/odk/kinetic_cases.h"
#include "tests/engine/kinetics/odk/starting_nozzle.h"

namespace {

bool readContour(const std::string& path, RocketVariables& rv)
{
    std::ifstream in(path);
    if (!in)
        return false;
    const double throatArea = M_PI * 0.05 * 0.05;
    std::string line;
    rv.x.clear();
    rv.area.clear();
    unsigned throat = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        double x = 0.0, ratio = 0.0;
        if (!(s >> x >> ratio))
            return false;
        if (x == 0.0)
            throat = static_cast<unsigned>(rv.x.size());
        rv.x.push_back(x);
        rv.area.push_back(ratio * throatArea);
    }
    rv.stationCount = static_cast<uint32_t>(rv.x.size());
    rv.throatIndex = throat;
    rv.frozenIndex = rv.stationCount;
    rv.throatDiameter = 0.1;
    rv.throatCurvatureRadius = 0.05;
    rv.chamberPressure = 53.3172e5;
    rv.resizeStations();
    return rv.stationCount > 0;
}

} // namespace

int main(int argc, char** argv)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        auto rv = std::make_shared<RocketVariables>();
        if (name.rfind("starting:", 0) == 0)
            rv = odk_test::startingConicalNozzle(static_cast<uint32_t>(std::stoul(name.substr(9))));
        else if (!readContour(argv[i], *rv)) {
            std::printf("%s unreadable\n", argv[i]);
            continue;
        }
        flagsSP = 0;
        flagsODE = 0;
        flagsODK = 0;
        flagsL = 0;
        auto m = odk_test::hydrogenOxygenKinetic(1.0, true);
        const auto start = std::chrono::steady_clock::now();
        ODK odk(m, rv, false, false);
        odk.calculateIAC();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string outcome = "result";
        if (odk.failed) {
            outcome.clear();
            if (flagRaised(flagsODE, code::ODE10))
                outcome += "ODE10";
            for (unsigned c = 0; c <= 2; ++c)
                if (flagRaised(flagsODK, 1u << c))
                    outcome += (outcome.empty() ? "ODK0" : "+ODK0") + std::to_string(c);
            if (outcome.empty())
                outcome = "other";
        }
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
        std::printf("%s %s isp %.9f mass %.3e n %u%s", argv[i], outcome.c_str(), odk_test::vacuumIsp(*rv), worst,
                    rv->stationCount, warnings.c_str());
        if (f.any())
            std::printf(" fault station %u x %.5g ratio %.6g share %.6g", f.station, f.x, f.areaRatio, f.value);
        std::printf(" time %.3f passes %u attempts %u rhs %llu way %d", seconds, odk.passesDone.load(),
                    odk.attemptsMade, static_cast<unsigned long long>(odk.rhsEvaluations),
                    static_cast<int>(rv->odkWay));
        if (std::getenv("SWEEP_REFERENCE")) {
            // The independent integration through the same stations, from the run's chamber.
            auto ref = odk_test::hydrogenOxygenKinetic(1.0, true);
            const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
            const auto contour = finite_rate::stationContour(rv->x, rv->area, rv->x[rv->throatIndex]);
            const auto r0 = std::chrono::steady_clock::now();
            const finite_rate::Flow flow = finite_rate::integrate(*ref, contour, chamber);
            const double rs = std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
            std::printf(" reference %s isp %.6f rel %.2e massrel %.2e time %.2f", flow.found ? "found" : "none",
                        flow.vacuumIsp, flow.vacuumIsp / odk_test::vacuumIsp(*rv) - 1.0,
                        flow.massFlow / (rv->rho[t] * rv->u[t] * rv->area[t]) - 1.0, rs);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    setEngineMessageHandler({});
    return 0;
}
