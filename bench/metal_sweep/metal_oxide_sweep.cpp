// Metal/oxygen chambers across mixture ratios and pressures, each set against the
// independent minimisation of the tests (tests/engine/chemistry/condensed/metal_oxide_by_hand.h),
// with the equilibrium flow after it on the starting data's cone ("Conical 25"). Run by
// hand, not by CI: it prints one table row per case.
//
//   kavro_metal_oxide_sweep [-v] [-c40] [Mg] [Be] [Al] [Ti] [Zr] [share bar]
//   kavro_metal_oxide_sweep rich
// (no metal: every one; a share and a pressure: that case alone; -v: the engine's
// messages and the stations of each flow as well; -c40: the flows on the long cone of
// area ratio 40 below instead of "Conical 25". `rich`: metal-rich Be/O2 from 45/55 to
// 65/35 by mass, 10 to 1000 bar, on both nozzles, with the counts of results, of
// failed flows (ODE10), of stations or chambers whose equilibrium failed (SP10) and of
// chambers refused because no state with a gas exists.)
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/condensed/metal_oxygen.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/ode.h"
#include "engine/kinetics/odk/starting_nozzle.h"
#include "engine/test_mixtures.h"
#include "nozzle/contour.h"

namespace {

using metal_oxygen::MetalOxygen;

bool verbose = false;

// "Cone 40": a straight conical nozzle of 60 mm entrance, 20 mm throat and 20 sqrt(40) mm
// exit diameter (area ratio 40), 45 and 15 degree half-angles, no fillets, 200 stations,
// as the nozzle tab builds it.
std::shared_ptr<RocketVariables> cone40()
{
    return odk_test::tabConicalNozzle(200, ConicalParameters{60.0, 20.0, 20.0 * std::sqrt(40.0), 45.0, 15.0, 0.0, 0.0},
                                      ConicalOptions{false, false, false, false});
}

bool longCone = false;

// What a row came to, for the counts of the `rich` sweep.
struct Outcome {
    bool chamber = false, noGas = false, result = false, ode10 = false, sp10 = false;
    double worstMass = 0.0;
};

struct Sweep {
    const char* metal;
    MetalOxygen (*propellant)(double);
    std::vector<double> shares; // metal, % by mass
    std::vector<double> bars;
};

std::string codes(uint32_t word, const char* prefix)
{
    std::string out;
    for (int b = 0; b < 32; ++b)
        if (word & (1u << b)) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s%02d ", prefix, b);
            out += buf;
        }
    return out;
}

// The condensed phases of the hand state and the program's, "name x (by hand x)".
std::string condensedFractions(const MetalOxygen& p, const metal_oxide::State* hand, const Mixture* m, double& worst)
{
    std::string out;
    worst = 0.0;
    for (const std::string& name : p.condensed) {
        const double byHand = hand ? hand->fraction(name) : 0.0;
        double engine = 0.0;
        if (m) {
            const Species* s = findSpecies(*m, name);
            engine = s && s->moles > 0.0 ? s->moleFraction : 0.0;
        }
        if (byHand <= 0.0 && engine <= 0.0)
            continue;
        char buf[96];
        if (m && hand)
            std::snprintf(buf, sizeof buf, "%s %.5f (%.5f) ", name.c_str(), engine, byHand);
        else
            std::snprintf(buf, sizeof buf, "%s %.5f ", name.c_str(), m ? engine : byHand);
        out += buf;
        if (m && hand)
            worst = std::max(worst, std::fabs(engine - byHand));
    }
    return out;
}

Outcome row(const Sweep& sw, double share, double bar)
{
    Outcome out;
    const MetalOxygen p = sw.propellant(share);
    double h0 = 0.0;
    metal_oxide::State st;
    std::string handText;
    try {
        st = p.hand(h0).ofEnthalpy(h0, bar * 1e5, 300.0, 9000.0);
    } catch (const std::exception& e) {
        handText = std::string("none (") + e.what() + ")";
    }

    flagsSP = 0;
    flagsODE = 0;
    auto m = p.mixture();
    m->reset();
    double T = T_SEED;
    const bool ok = m->solveEquilibrium(T, bar * 1e5, true);
    out.chamber = ok;
    out.noGas = !ok && m->lastFailure.gasVanishesBelow;
    out.sp10 = !ok && flagRaised(flagsSP, code::SP10);
    double worst = 0.0;
    const std::string fractions = condensedFractions(p, st.valid ? &st : nullptr, ok ? m.get() : nullptr, worst);
    std::string chamber;
    char buf[256];
    if (ok) {
        std::snprintf(buf, sizeof buf, "converged T %.3f", T);
        chamber = buf;
        if (st.valid) {
            std::snprintf(buf, sizeof buf, " (by hand %.3f, %+.4f %%; worst condensed %.1e)", st.T,
                          100.0 * (T / st.T - 1.0), worst);
            chamber += buf;
        } else {
            chamber += " (by hand: " + handText + ")";
        }
    } else {
        std::snprintf(buf, sizeof buf, "failed [%s] held %.1f K gasVanishes %d", codes(flagsSP, "SP").c_str(),
                      m->lastFailure.heldTemperature, m->lastFailure.gasVanishesBelow ? 1 : 0);
        chamber = buf;
        if (st.valid) {
            std::snprintf(buf, sizeof buf, " (by hand %.3f)", st.T);
            chamber += buf;
        } else {
            chamber += " (by hand: " + handText + ")";
        }
    }

    std::string nozzle = "-";
    if (ok) {
        flagsSP = 0;
        flagsODE = 0;
        auto rv = longCone ? cone40() : odk_test::startingConicalNozzle(200);
        rv->chamberPressure = bar * 1e5;
        auto fresh = p.mixture();
        ODE ode(fresh, rv, false, false);
        ode.calculateIAC();
        if (verbose)
            for (unsigned k = 0; k < rv->stationCount; ++k) {
                if (st.valid) {
                    // The isentrope by hand at the station's pressure.
                    try {
                        const metal_oxide::State at
                                = p.hand(h0).ofEntropy(st.s, rv->p[k], rv->T[k] - 200.0, rv->T[k] + 200.0);
                        std::printf("  by hand T %9.3f K", at.T);
                        for (const auto& [name, n] : at.condensed)
                            std::printf(" %s %.5f", name.c_str(), at.fraction(name));
                        std::printf("\n");
                    } catch (const std::exception& e) {
                        std::printf("  by hand: %s\n", e.what());
                    }
                }
                std::printf("  station %3u  A/At %8.4f  p %12.1f Pa  T %9.3f K  u %9.3f m/s  a %9.3f m/s  "
                            "M %8.4f  gamma %.5f  mass %.6f\n",
                            k, rv->area[k] / rv->area[rv->throatIndex], rv->p[k], rv->T[k], rv->u[k], rv->soundSpeed[k],
                            rv->u[k] / rv->soundSpeed[k], rv->gamma[k],
                            rv->rho[k] * rv->u[k] * rv->area[k]
                                    / (rv->rho[rv->throatIndex] * rv->u[rv->throatIndex] * rv->area[rv->throatIndex]));
            }
        const unsigned t = rv->throatIndex;
        const double mdot = rv->rho[t] * rv->u[t] * rv->area[t];
        double share = 0.0;
        for (unsigned k = 0; k < rv->stationCount; ++k)
            share = std::max(share, std::fabs(rv->rho[k] * rv->u[k] * rv->area[k] / mdot - 1.0));
        std::snprintf(buf, sizeof buf, "%s [%s%s] c* %.2f worst mass %.1e exit T %.1f",
                      ode.failed ? "FAILED" : "result", codes(flagsODE, "ODE").c_str(), codes(flagsSP, "SP").c_str(),
                      rv->chamberPressure * rv->area[t] / mdot, share, rv->T.back());
        nozzle = buf;
        const StationFlowFault& fault = rv->flowFault;
        if (fault.any()) {
            std::snprintf(buf, sizeof buf, " fault at station %u (A/At %.3f)%s", fault.station, fault.areaRatio,
                          fault.equilibriumFailed ? ", its equilibrium failed" : "");
            nozzle += buf;
            if (fault.equilibriumFailed) {
                std::snprintf(buf, sizeof buf, " at %.1f Pa, last iterate %.1f K", fault.failedPressure,
                              fault.failedTemperature);
                nozzle += buf;
            }
        }
        out.result = !ode.failed;
        out.ode10 = flagRaised(flagsODE, code::ODE10);
        out.sp10 = flagRaised(flagsSP, code::SP10);
        out.worstMass = share;
    }
    std::printf("%s/O2 %6.2f/%6.2f %6.0f bar | %s | %s| %s\n", sw.metal, share, 100.0 - share, bar, chamber.c_str(),
                fractions.c_str(), nozzle.c_str());
    std::fflush(stdout);
    return out;
}

// Metal-rich Be/O2 on both nozzles, and the counts.
void richBeryllium()
{
    const Sweep be{"Be",
                   metal_oxygen::beryllium,
                   {45.0, 50.0, 52.0, 55.0, 60.0, 65.0},
                   {10.0, 20.0, 30.0, 50.0, 100.0, 150.0, 200.0, 250.0, 300.0, 400.0, 600.0, 1000.0}};
    for (bool cone : {false, true}) {
        longCone = cone;
        int cases = 0, results = 0, ode10 = 0, sp10 = 0, noGas = 0, chamberFailed = 0;
        double worst = 0.0;
        for (double share : be.shares)
            for (double bar : be.bars) {
                const Outcome o = row(be, share, bar);
                ++cases;
                results += o.result ? 1 : 0;
                ode10 += o.ode10 ? 1 : 0;
                sp10 += o.sp10 ? 1 : 0;
                noGas += o.noGas ? 1 : 0;
                chamberFailed += o.chamber ? 0 : 1;
                if (o.result)
                    worst = std::max(worst, o.worstMass);
            }
        std::printf("== %s: %d cases, %d results, %d ODE10, %d SP10, %d chambers refused (%d with no gas); "
                    "worst station mass share of a result %.1e\n",
                    cone ? "Cone 40" : "Conical 25", cases, results, ode10, sp10, chamberFailed, noGas, worst);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "-v") {
        verbose = true;
        args.erase(args.begin());
    }
    if (!args.empty() && args.front() == "-c40") {
        longCone = true;
        args.erase(args.begin());
    }
    if (verbose)
        setEngineMessageHandler([](const EngineMessage& m) {
            std::printf("  message: %s | %s\n", m.text.c_str(), m.informativeText.c_str());
        });
    else
        setEngineMessageHandler([](const EngineMessage&) {});
    if (!args.empty() && args.front() == "rich") {
        setEngineMessageHandler([](const EngineMessage&) {});
        richBeryllium();
        return 0;
    }
    double oneShare = 0.0, oneBar = 0.0;
    if (args.size() >= 3 && std::isdigit(static_cast<unsigned char>(args.back()[0]))) {
        oneBar = std::stod(args.back());
        oneShare = std::stod(args[args.size() - 2]);
        args.resize(args.size() - 2);
    }
    const std::vector<Sweep> sweeps = {
            {"Mg",
             metal_oxygen::magnesium,
             {30.0, 40.0, 50.0, metal_oxygen::MG_STOICHIOMETRIC, 70.0, 80.0},
             {1.0, 3.0, 10.0, 30.0, 100.0, 300.0}},
            {"Be",
             metal_oxygen::beryllium,
             {30.0, 36.0, 40.0, 45.0, 50.0, 55.0, 60.0},
             {10.0, 30.0, 100.0, 300.0, 1000.0}},
            {"Al", metal_oxygen::aluminium, {70.0}, {10.0, 100.0, 1000.0}},
            {"Ti", metal_oxygen::titanium, {70.0}, {10.0, 100.0, 1000.0}},
            {"Zr", metal_oxygen::zirconium, {80.0}, {10.0, 100.0, 1000.0}},
    };
    for (const Sweep& sw : sweeps) {
        bool wanted = args.empty();
        for (const std::string& a : args)
            wanted = wanted || a == sw.metal;
        if (!wanted)
            continue;
        if (oneBar > 0.0) {
            row(sw, oneShare, oneBar);
            continue;
        }
        for (double share : sw.shares)
            for (double bar : sw.bars)
                row(sw, share, bar);
    }
    return 0;
}
