#pragma once
// Process-wide status words. Each bit is one warning or critical-error code; the
// worker thread raises bits while the window reads and clears them, so every word
// is atomic and is only changed with fetch_or / fetch_and.
#include <atomic>
#include <cstdint>
#include <optional>

extern std::atomic<uint32_t> flagsSP; // SP00..SP18: species, equilibrium and transport
extern std::atomic<uint32_t> flagsODE; // ODE00..ODE10: nozzle flow (ODE05..ODE08, ODE10: a run that is no result)
extern std::atomic<uint32_t> flagsODK; // ODK00..ODK08: kinetic nozzle flow
extern std::atomic<uint32_t> flagsV; // V00..V02 in bits 0..2, OPT00/OPT01 in bits 3/4
extern std::atomic<uint32_t> flagsL; // L00..L09: loading a propellant, nozzle or grain
extern std::atomic<uint32_t> flagsF; // F00..F31: data files
extern std::atomic<uint8_t> unitFlag; // code "U": 1 while a unit conversion has failed
extern std::atomic<uint8_t> abortFlag; // 1 = the user asked the running calculation to stop
extern std::atomic<uint8_t> refreshFlag; // 1 = a stored item changed; selection lists must be reloaded

inline void raiseFlag(std::atomic<uint32_t>& word, uint32_t mask)
{
    word.fetch_or(mask, std::memory_order_relaxed);
}
inline bool flagRaised(const std::atomic<uint32_t>& word, uint32_t mask)
{
    return (word.load(std::memory_order_relaxed) & mask) != 0;
}
inline void clearFlag(std::atomic<uint32_t>& word, uint32_t mask)
{
    word.fetch_and(~mask, std::memory_order_relaxed);
}
// Clears the codes raised in `word` since it read `before`: a trial solve that is
// discarded leaves none of its codes.
inline void clearRaisedSince(std::atomic<uint32_t>& word, uint32_t before)
{
    clearFlag(word, word.load() & ~before);
}

// The figure SP18 names: the condensed products' mass per volume of gas in a chamber
// [kg/m^3]. Raising SP18 with it keeps the largest since SP18 was last clear (a grain
// run judges the chamber of every burn point); the warning lists then name it.
void raiseCondensedVolume(double kgPerCubicMetre);
// That figure while SP18 is raised with one; NaN otherwise.
double condensedVolumeFigure();
// Forgets it (the clearing actions that clear SP18).
void forgetCondensedVolume();

// The flag words at one moment (unitFlag as a bool). What an action raised is the
// difference of two: the words after it against the words before it, taken once the
// action has cleared the codes it owns (so a code it clears and raises again counts).
struct FlagSet {
    uint32_t sp = 0, ode = 0, odk = 0, v = 0, l = 0, f = 0;
    bool unit = false;
    bool empty() const { return (sp | ode | odk | v | l | f) == 0 && !unit; }
};
FlagSet flagsNow();
// The codes `now` holds that `before` did not.
FlagSet raisedSince(const FlagSet& before, const FlagSet& now = flagsNow());

// The codes the user's action raised, for the pop-up lists of the flag display: the tab
// that reports an action notes them just before it asks the display to show its lists,
// and the display takes them once. Codes raised earlier (a failed run's, a list read's)
// stay in the menus but are not popped up again by a later action. GUI thread only.
void noteActionCodes(const FlagSet& raised);
// The codes noted since the last call, if any (and forgets them).
std::optional<FlagSet> takeActionCodes();

// Masks of every code, by name: raiseFlag(flagsSP, code::SP10).
// clang-format off
namespace code {
#define KAVRO_BIT(name, bit) constexpr uint32_t name = 1u << (bit);
KAVRO_BIT(SP00, 0) KAVRO_BIT(SP01, 1) KAVRO_BIT(SP02, 2) KAVRO_BIT(SP03, 3) KAVRO_BIT(SP04, 4)
KAVRO_BIT(SP05, 5) KAVRO_BIT(SP06, 6) KAVRO_BIT(SP07, 7) KAVRO_BIT(SP08, 8) KAVRO_BIT(SP09, 9)
KAVRO_BIT(SP10, 10) KAVRO_BIT(SP11, 11) KAVRO_BIT(SP12, 12) KAVRO_BIT(SP13, 13) KAVRO_BIT(SP14, 14)
KAVRO_BIT(SP15, 15) KAVRO_BIT(SP16, 16) KAVRO_BIT(SP17, 17) KAVRO_BIT(SP18, 18)
KAVRO_BIT(ODE00, 0) KAVRO_BIT(ODE01, 1) KAVRO_BIT(ODE02, 2) KAVRO_BIT(ODE03, 3) KAVRO_BIT(ODE04, 4)
KAVRO_BIT(ODE05, 5) KAVRO_BIT(ODE06, 6) KAVRO_BIT(ODE07, 7) KAVRO_BIT(ODE08, 8) KAVRO_BIT(ODE09, 9)
KAVRO_BIT(ODE10, 10)
KAVRO_BIT(ODK00, 0) KAVRO_BIT(ODK01, 1) KAVRO_BIT(ODK02, 2) KAVRO_BIT(ODK03, 3) KAVRO_BIT(ODK04, 4)
KAVRO_BIT(ODK05, 5) KAVRO_BIT(ODK06, 6) KAVRO_BIT(ODK07, 7) KAVRO_BIT(ODK08, 8)
KAVRO_BIT(V00, 0) KAVRO_BIT(V01, 1) KAVRO_BIT(V02, 2) KAVRO_BIT(OPT00, 3) KAVRO_BIT(OPT01, 4)
KAVRO_BIT(L00, 0) KAVRO_BIT(L01, 1) KAVRO_BIT(L02, 2) KAVRO_BIT(L03, 3) KAVRO_BIT(L04, 4)
KAVRO_BIT(L05, 5) KAVRO_BIT(L06, 6) KAVRO_BIT(L07, 7) KAVRO_BIT(L08, 8) KAVRO_BIT(L09, 9)
#undef KAVRO_BIT
// L00 to L07: the codes of loading a propellant (those after it are the nozzle's and the grain's).
constexpr uint32_t propellantLoadCodes = L00 | L01 | L02 | L03 | L04 | L05 | L06 | L07;
// The critical codes of the nozzle-flow and kinetic-flow words (a run that raises one is
// no result); the rest of each word are warnings.
constexpr uint32_t criticalFlowCodes = ODE05 | ODE06 | ODE07 | ODE08 | ODE10;
constexpr uint32_t criticalKineticCodes = ODK00 | ODK01 | ODK02;
// File codes: file k (0 Species, 1 Reactants, 2 Kinetics, 3 Propellants, 4 Nozzles,
// 5 Grains, 6 Configurations, 7 Preferences).
enum DataFile : int { Species = 0, Reactants, Kinetics, Propellants, Nozzles, Grains, Configurations, PreferencesFile };
constexpr uint32_t F(int n) { return 1u << n; }
constexpr uint32_t fileMissing(DataFile k) { return F(2 * k); }             // not at the path in use
constexpr uint32_t fileMissingDefault(DataFile k) { return F(2 * k + 1); }  // not at the default path either
constexpr uint32_t fileCorrupt(DataFile k) { return F(16 + 2 * k); }        // unparsable at the path in use
constexpr uint32_t fileCorruptDefault(DataFile k) { return F(17 + 2 * k); } // unparsable at the default path
// F00, F02, ... F14: some file was not at the path in use and its default took its place,
// so the paths the preferences name are no longer those in use.
constexpr uint32_t anyFileMissing = fileMissing(Species) | fileMissing(Reactants) | fileMissing(Kinetics)
    | fileMissing(Propellants) | fileMissing(Nozzles) | fileMissing(Grains) | fileMissing(Configurations)
    | fileMissing(PreferencesFile);
} // namespace code
// clang-format on
