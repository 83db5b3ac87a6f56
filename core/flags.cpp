/*
 * Defines the process-wide flag words and the figure SP18 carries. It takes snapshots of the words
 * as a FlagSet, subtracts two snapshots to find what was newly raised, and holds one pending set
 * of action codes for the display to take. The words and the figure use relaxed atomics, while the
 * action-code slot is a plain optional.
 */
#include "core/flags.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::atomic<uint32_t> flagsSP{0};
std::atomic<uint32_t> flagsODE{0};
std::atomic<uint32_t> flagsODK{0};
std::atomic<uint32_t> flagsV{0};
std::atomic<uint32_t> flagsL{0};
std::atomic<uint32_t> flagsF{0};
std::atomic<uint8_t> unitFlag{0};
std::atomic<uint8_t> abortFlag{0};
std::atomic<uint8_t> refreshFlag{0};

namespace {
// NaN: SP18 carries no figure.
std::atomic<double> condensedVolume{std::numeric_limits<double>::quiet_NaN()};
} // namespace

void raiseCondensedVolume(double kgPerCubicMetre)
{
    // Raised on the run's worker thread only; the window reads it once the run is back.
    const double held = condensedVolume.load(std::memory_order_relaxed);
    const bool raised = flagRaised(flagsSP, code::SP18);
    // SP18 is checked before being raised, so a cleared SP18 restarts the maximum. With held 2.0
    // and SP18 raised, a new 1.5 keeps 2.0. If SP18 was clear, 1.5 replaces it.
    condensedVolume.store(raised && std::isfinite(held) ? std::max(held, kgPerCubicMetre) : kgPerCubicMetre,
                          std::memory_order_relaxed);
    raiseFlag(flagsSP, code::SP18);
}

double condensedVolumeFigure()
{
    // A figure left over after SP18 was cleared is hidden as NaN.
    return flagRaised(flagsSP, code::SP18) ? condensedVolume.load(std::memory_order_relaxed)
                                           : std::numeric_limits<double>::quiet_NaN();
}

void forgetCondensedVolume()
{
    condensedVolume.store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
}

FlagSet flagsNow()
{
    FlagSet s;
    s.sp = flagsSP.load(std::memory_order_relaxed);
    s.ode = flagsODE.load(std::memory_order_relaxed);
    s.odk = flagsODK.load(std::memory_order_relaxed);
    s.v = flagsV.load(std::memory_order_relaxed);
    s.l = flagsL.load(std::memory_order_relaxed);
    s.f = flagsF.load(std::memory_order_relaxed);
    s.unit = unitFlag.load(std::memory_order_relaxed) != 0;
    return s;
}

FlagSet raisedSince(const FlagSet& before, const FlagSet& now)
{
    FlagSet s;
    // Cleared bits never show. With before 0b0101 and now 0b0110, the result is 0b0010.
    s.sp = now.sp & ~before.sp;
    s.ode = now.ode & ~before.ode;
    s.odk = now.odk & ~before.odk;
    s.v = now.v & ~before.v;
    s.l = now.l & ~before.l;
    s.f = now.f & ~before.f;
    s.unit = now.unit && !before.unit;
    return s;
}

namespace {
std::optional<FlagSet> actionCodes;
} // namespace

void noteActionCodes(const FlagSet& raised)
{
    actionCodes = raised;
}

std::optional<FlagSet> takeActionCodes()
{
    // Copy, then reset, so a second call without a new note returns nullopt.
    std::optional<FlagSet> taken = actionCodes;
    actionCodes.reset();
    return taken;
}
