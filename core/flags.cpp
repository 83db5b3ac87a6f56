#include "core/flags.h"

std::atomic<uint32_t> flagsSP{0};
std::atomic<uint32_t> flagsODE{0};
std::atomic<uint32_t> flagsODK{0};
std::atomic<uint32_t> flagsV{0};
std::atomic<uint32_t> flagsL{0};
std::atomic<uint32_t> flagsF{0};
std::atomic<uint8_t> unitFlag{0};
std::atomic<uint8_t> abortFlag{0};
std::atomic<uint8_t> refreshFlag{0};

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
    std::optional<FlagSet> taken = actionCodes;
    actionCodes.reset();
    return taken;
}
