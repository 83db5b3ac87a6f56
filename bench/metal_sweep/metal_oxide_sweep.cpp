// Metal/oxygen chambers across mixture ratios and pressures, each set against the
// independent minimisation of the tests (tests/engine/condensed/metal_oxide_by_hand.h),
// with the equilibrium flow after it on the starting data's cone ("Conical 25"). Run by
// hand, not by CI: it prints one table row per case.
//
//   kavro_metal_oxide_sweep [-v] [Mg] [Be] [Al] [Ti] [Zr] [share bar]
// (no metal: every one; a share and a pressure: that case alone; -v: the engine's
// messages and the stations of each flow as well.)
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/condensed/metal_oxygen.h"
#include "engine/engine_messages.h"
#include "engine/ode.h"
#include "engine/odk/starting_nozzle.h"
#include "engine/test_mixtures.h"

namespace {

using metal_oxygen::MetalOxygen;

bool verbose = false;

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

void row(const Sweep& sw, double share, double bar)
{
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
        auto rv = odk_test::startingConicalNozzle(200);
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
    }
    std::printf("%s/O2 %6.2f/%6.2f %6.0f bar | %s | %s| %s\n", sw.metal, share, 100.0 - share, bar, chamber.c_str(),
                fractions.c_str(), nozzle.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "-v") {
        verbose = true;
        args.erase(args.begin());
    }
    if (verbose)
        setEngineMessageHandler([](const EngineMessage& m) {
            std::printf("  message: %s | %s\n", m.text.c_str(), m.informativeText.c_str());
        });
    else
        setEngineMessageHandler([](const EngineMessage&) {});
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
