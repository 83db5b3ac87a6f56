// Random nozzles made the way the nozzle tab makes them, each run as a user runs it with
// the "Current" nozzle: equilibrium, frozen from the first station, and finite-rate
// (not run by the tests; for measuring which nozzles each model takes and how long the
// kinetic runs take).
//
// A nozzle: conical or Bezier (one in two), throat 2 to 300 mm, exit area ratio 2 to 200
// and contraction 1.5 to 16 (all log-uniform), the side angles, lengths and fillets
// drawn within the ranges the fields take (fillets on or off, down to near-sharp throat
// fillets), 50 to 20,000 points (log-uniform), chamber 1 to 200 bar (log-uniform),
// ambient 0 or 1 atm. Fields the tab refuses are drawn again (the refusals are counted).
// The propellant is the liquid hydrogen/oxygen of the starting data with its H2/O2
// mechanism; transport off. Nozzle i of seed s is the same on every run of the tool.
//
// Each run is judged as the calculation tab judges it (calc::judgeRun, then the figures
// of its summary): a result, or a failure named by its critical codes ("NotConverged"
// for SP10). A kinetic run still going after the cap is aborted and counted as "capped",
// with the time it took to stop after the abort.
//
// usage: kavro_tab_nozzle_sweep [--seed S] [--first I] [--count N] [--cap SECONDS]
//          one line per nozzle ("nozzle ...": its fields) and per run ("run ...")
//        kavro_tab_nozzle_sweep --summary FILE...
//          the outcomes by model and the time distribution of the runs in the files
// e.g. three shards of 200 nozzles on three cores, then their summary:
//   for i in 0 1 2; do build/rel/bench/kavro_tab_nozzle_sweep --first $((i*200)) --count 200 > sweep$i.txt & done; wait
//   build/rel/bench/kavro_tab_nozzle_sweep --summary sweep0.txt sweep1.txt sweep2.txt
//        kavro_tab_nozzle_sweep --replay FILE [--cap SECONDS]
//          the nozzles of the "nozzle ..." lines in FILE again (e.g. the slow ones of a sweep)
// With SWEEP_REFERENCE set, a kinetic result's line also gives the independent integration
// through the same stations from the run's chamber (finite_rate_reference.h): whether it
// finds a flow, its vacuum specific impulse and how far that lies from the run's ("rel").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/sweep_figures.h"
#include "calculations/calculation_providers.h"
#include "core/flags.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/ode.h"
#include "engine/kinetics/odk.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_limits.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/nozzle_provider.h"
#include "tests/engine/kinetics/odk/finite_rate_reference.h"
#include "tests/engine/kinetics/odk/kinetic_cases.h"

namespace {

using sweep_figures::Clock;
using sweep_figures::seconds;

// A nozzle the tab accepted, with the run's chamber and ambient.
struct TabNozzle {
    std::string fields; // as typed, for the line that reproduces it
    std::vector<double> x, area; // SI
    double throatDiameter = 0.0, throatCurvatureRadius = 0.0;
    double chamberPressure = 0.0, ambientPressure = 0.0; // Pa
    unsigned refusals = 0; // forms the tab refused before this one
};

QString number(double v)
{
    return QString::number(v, 'g', 9);
}

class NozzleDraw {
public:
    explicit NozzleDraw(uint64_t seed) : rng_(seed) { }

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    double logUniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
    bool coin() { return uniform(0.0, 1.0) < 0.5; }

    // The tab's fields for one nozzle; true when the tab accepted them and the run start
    // takes its stations.
    bool draw(TabNozzle& n)
    {
        const double throat = logUniform(2.0, 300.0); // mm
        const double exit = throat * std::sqrt(logUniform(2.0, 200.0));
        const double entrance = throat * std::sqrt(logUniform(1.5, 16.0));
        const uint32_t points = static_cast<uint32_t>(std::lround(logUniform(50.0, 20000.0)));
        n.chamberPressure = logUniform(1.0, 200.0) * 1e5;
        n.ambientPressure = coin() ? 0.0 : 101325.0;
        NozzleModel model;
        ContourCheck check;
        std::ostringstream fields;
        fields.precision(9);
        if (coin()) {
            ConicalForm f;
            f.points = QString::number(points);
            f.entrance = number(entrance);
            f.throat = number(throat);
            f.exit = number(exit);
            f.convergentAngle = number(uniform(10.0, 89.5));
            f.divergentAngle = number(uniform(5.0, 40.0));
            f.filletOn = coin();
            f.throatFilletOn = coin();
            f.fillet = number(throat * logUniform(0.01, 1.0));
            f.throatFillet = number(throat * logUniform(0.001, 2.0));
            check = model.computeConical(f, 0);
            fields << "conical points " << points << " entrance " << entrance << " throat " << throat << " exit "
                   << exit << " convergent " << f.convergentAngle.toStdString() << " divergent "
                   << f.divergentAngle.toStdString() << " fillet " << (f.filletOn ? f.fillet.toStdString() : "off")
                   << " throat_fillet " << (f.throatFilletOn ? f.throatFillet.toStdString() : "off");
        } else {
            BezierForm f;
            f.points = QString::number(points);
            f.entrance = number(entrance);
            f.throat = number(throat);
            f.exit = number(exit);
            f.convergentAsLength = coin();
            f.convergentAngle = number(uniform(10.0, 89.5));
            f.convergentLength = number(throat * logUniform(0.2, 5.0));
            f.divergentLength = number((exit - throat) * logUniform(0.6, 6.0));
            f.entranceFillet = number(throat * logUniform(0.01, 1.0));
            f.convergentFillet = number(throat * logUniform(0.0005, 2.0));
            f.divergentFillet = number(throat * logUniform(0.0005, 1.0));
            f.initialAngle = number(uniform(15.0, 50.0));
            f.finalAngle = number(uniform(1.0, 15.0));
            check = model.computeBezier(f, 0);
            fields << "bezier points " << points << " fields " << entrance << ' ' << throat << ' ' << exit << ' '
                   << (f.convergentAsLength ? f.convergentLength : f.convergentAngle).toStdString() << ' '
                   << f.divergentLength.toStdString() << ' ' << f.entranceFillet.toStdString() << ' '
                   << f.convergentFillet.toStdString() << ' ' << f.divergentFillet.toStdString() << ' '
                   << f.initialAngle.toStdString() << ' ' << f.finalAngle.toStdString() << " convergent_as_length "
                   << f.convergentAsLength;
        }
        if (!check.accepted())
            return false;
        fields << " pc_bar " << n.chamberPressure / 1e5 << " ambient_Pa " << n.ambientPressure;
        return loadCurrent(n, fields.str());
    }

    // The nozzle of a line this tool printed ("nozzle I stations N refusals R <fields>"),
    // built again through the tab; false when the line is not one or the tab refuses it.
    static bool replay(const std::string& line, TabNozzle& n)
    {
        std::istringstream in(line);
        std::string w, kind, points;
        in >> w >> w >> w >> w >> w >> w >> kind >> w >> points;
        std::vector<std::string> v;
        while (in >> w)
            v.push_back(w);
        auto value = [&](const char* key) {
            const auto it = std::find(v.begin(), v.end(), key);
            return it != v.end() && it + 1 != v.end() ? *(it + 1) : std::string();
        };
        n.chamberPressure = std::strtod(value("pc_bar").c_str(), nullptr) * 1e5;
        n.ambientPressure = std::strtod(value("ambient_Pa").c_str(), nullptr);
        NozzleModel model;
        ContourCheck check;
        if (kind == "conical") {
            ConicalForm f;
            f.points = QString::fromStdString(points);
            f.entrance = QString::fromStdString(value("entrance"));
            f.throat = QString::fromStdString(value("throat"));
            f.exit = QString::fromStdString(value("exit"));
            f.convergentAngle = QString::fromStdString(value("convergent"));
            f.divergentAngle = QString::fromStdString(value("divergent"));
            f.filletOn = value("fillet") != "off";
            f.throatFilletOn = value("throat_fillet") != "off";
            f.fillet = f.filletOn ? QString::fromStdString(value("fillet")) : QString("1");
            f.throatFillet = f.throatFilletOn ? QString::fromStdString(value("throat_fillet")) : QString("1");
            check = model.computeConical(f, 0);
        } else if (kind == "bezier" && v.size() > 11 && v[0] == "fields") {
            BezierForm f;
            f.points = QString::fromStdString(points);
            f.entrance = QString::fromStdString(v[1]);
            f.throat = QString::fromStdString(v[2]);
            f.exit = QString::fromStdString(v[3]);
            f.convergentAsLength = value("convergent_as_length") == "1";
            (f.convergentAsLength ? f.convergentLength : f.convergentAngle) = QString::fromStdString(v[4]);
            f.divergentLength = QString::fromStdString(v[5]);
            f.entranceFillet = QString::fromStdString(v[6]);
            f.convergentFillet = QString::fromStdString(v[7]);
            f.divergentFillet = QString::fromStdString(v[8]);
            f.initialAngle = QString::fromStdString(v[9]);
            f.finalAngle = QString::fromStdString(v[10]);
            check = model.computeBezier(f, 0);
        } else {
            return false;
        }
        return check.accepted() && loadCurrent(n, line.substr(line.find(kind)));
    }

private:
    static bool loadCurrent(TabNozzle& n, const std::string& fields)
    {
        ViewMessages refusals;
        flagsL = 0;
        if (!loadNozzle("Current", n.x, n.area, n.throatDiameter, n.throatCurvatureRadius, &refusals))
            return false;
        n.fields = fields;
        return true;
    }

public:
private:
    std::mt19937_64 rng_;
};

std::shared_ptr<RocketVariables> record(const TabNozzle& n)
{
    auto rv = std::make_shared<RocketVariables>();
    rv->x = n.x;
    rv->area = n.area;
    rv->stationCount = static_cast<uint32_t>(n.x.size());
    rv->throatIndex = nozzle::throatStation(n.x);
    rv->frozenIndex = rv->stationCount;
    rv->throatDiameter = n.throatDiameter;
    rv->throatCurvatureRadius = n.throatCurvatureRadius;
    rv->chamberPressure = n.chamberPressure;
    rv->ambientPressure = n.ambientPressure;
    rv->resizeStations();
    return rv;
}

int sweep(uint64_t seed, uint64_t first, uint64_t count, double cap, const std::vector<std::string>& replayed)
{
    const std::shared_ptr<Mixture> propellant = odk_test::hydrogenOxygenKinetic(1.0, true);
    if (!replayed.empty()) {
        first = 0;
        count = replayed.size();
    }
    for (uint64_t i = first; i < first + count; ++i) {
        TabNozzle n;
        unsigned refusals = 0;
        if (!replayed.empty()) {
            if (!NozzleDraw::replay(replayed[i], n)) {
                std::fprintf(stderr, "not a nozzle the tab takes: %s\n", replayed[i].c_str());
                continue;
            }
        } else {
            NozzleDraw draw(seed * 1000003u + i);
            while (!draw.draw(n))
                ++refusals;
        }
        std::printf("nozzle %llu stations %zu refusals %u %s\n", static_cast<unsigned long long>(i), n.x.size(),
                    refusals, n.fields.c_str());
        struct Model {
            const char* name;
            int kind; // 0 equilibrium, 1 frozen, 2 kinetic
        };
        for (const Model model : {Model{"equilibrium", 0}, Model{"frozen", 1}, Model{"kinetic", 2}}) {
            sweep_figures::clearFlags();
            auto rv = record(n);
            auto mixture = copyMixtureForRun(*propellant);
            const Clock::time_point start = Clock::now();
            bool result = false;
            sweep_figures::KineticRun kinetic;
            if (model.kind == 2) {
                ODK odk(mixture, rv, false, false);
                kinetic = sweep_figures::runKinetic(odk, cap);
                result = kinetic.result;
            } else if (model.kind == 1) {
                ODE ode(mixture, rv, 0u, false, false);
                ode.calculateIAC();
                result = !ode.failed;
            } else {
                ODE ode(mixture, rv, false, false);
                ode.calculateIAC();
                result = !ode.failed;
            }
            const double took = seconds(start);
            const std::string outcome = sweep_figures::judge(result, kinetic.capped, *rv);
            std::printf("run %llu %s %s seconds %.6f stations %u isp %.6f", static_cast<unsigned long long>(i),
                        model.name, outcome.c_str(), took, rv->stationCount,
                        outcome == "result" ? rv->specificImpulse : 0.0);
            if (kinetic.capped)
                std::printf(" stopped_after_abort %.6f", kinetic.stopSeconds);
            if (model.kind == 2)
                std::printf(" ways %u passes %u rhs %llu codes ODK%x ODE%x", kinetic.ways, kinetic.passes,
                            static_cast<unsigned long long>(kinetic.rhs), flagsODK.load(), flagsODE.load());
            if (model.kind == 2 && outcome == "result" && std::getenv("SWEEP_REFERENCE")) {
                // The independent integration through the same stations, from the run's chamber.
                auto reference = copyMixtureForRun(*propellant);
                const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
                const finite_rate::Flow flow = finite_rate::integrate(
                        *reference, finite_rate::stationContour(rv->x, rv->area, rv->x[rv->throatIndex]), chamber);
                std::printf(" reference %s vacuum_isp %.6f rel %.2e", flow.found ? "found" : "none", flow.vacuumIsp,
                            flow.vacuumIsp / odk_test::vacuumIsp(*rv) - 1.0);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    sweep_figures::clearFlags();
    return 0;
}

int summary(int argc, char** argv, int from)
{
    std::map<std::string, std::map<std::string, unsigned>> outcomes; // model -> outcome -> count
    std::map<std::string, std::vector<sweep_figures::TimedRun>> runs;
    unsigned nozzles = 0, refusals = 0;
    for (int a = from; a < argc; ++a) {
        std::ifstream in(argv[a]);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind, index;
            s >> kind >> index;
            if (kind == "nozzle") {
                std::string w;
                unsigned stations = 0, refused = 0;
                s >> w >> stations >> w >> refused;
                ++nozzles;
                refusals += refused;
            } else if (kind == "run") {
                std::string model, outcome, w;
                sweep_figures::TimedRun r;
                r.name = "nozzle " + index;
                s >> model >> outcome >> w >> r.seconds >> w >> r.stations;
                while (s >> w)
                    if (w == "stopped_after_abort")
                        s >> r.stopSeconds;
                ++outcomes[model][outcome];
                runs[model].push_back(r);
            }
        }
    }
    std::printf("%u nozzles (%u forms refused by the tab and drawn again)\n", nozzles, refusals);
    for (const auto& [model, counts] : outcomes)
        sweep_figures::printOutcomes(model, counts);
    for (const auto& [model, list] : runs)
        sweep_figures::printTimes(model, list);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    if (argc > 1 && std::string(argv[1]) == "--summary")
        return summary(argc, argv, 2);
    uint64_t seed = 1, first = 0, count = 10;
    double cap = 60.0;
    std::vector<std::string> replayed;
    for (int a = 1; a + 1 < argc; a += 2) {
        const std::string opt = argv[a];
        const char* v = argv[a + 1];
        if (opt == "--seed")
            seed = std::strtoull(v, nullptr, 10);
        else if (opt == "--first")
            first = std::strtoull(v, nullptr, 10);
        else if (opt == "--count")
            count = std::strtoull(v, nullptr, 10);
        else if (opt == "--cap")
            cap = std::strtod(v, nullptr);
        else if (opt == "--replay") {
            std::ifstream in(v);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("nozzle ", 0) == 0)
                    replayed.push_back(line);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[a]);
            return 2;
        }
    }
    return sweep(seed, first, count, cap, replayed);
}
