/*
 * Evaluates one species' thermodynamic and transport properties from piecewise fits. The
 * constructor cuts every count back to what its lists hold. It then folds each interval whose
 * exponents are whole numbers from -2 to 4 into fixed per-power coefficients, and stores partial
 * sums at both ends of the fit. thermo picks the first interval containing T: a folded interval
 * uses the powers shared in TemperaturePowers, any other uses generic term-by-term sums, and a T
 * outside the fit continues from the nearer end with constant Cp. Viscosity and conductivity use
 * the same first-containing-interval choice over their own ranges, and every evaluation stores its
 * results in the record's fields.
 */
#include "engine/chemistry/species.h"

#include <algorithm>
#include <cmath>

#include "core/flags.h"

namespace {
// T^e; the integral exponents of the usual fits are formed by multiplication, which is
// much cheaper than pow() in the equilibrium iteration.
inline double powerOf(double T, double e)
{
    // Only whole exponents up to 8 in magnitude are multiplied out. e = -2 gives (1/T)*(1/T), e =
    // 3 gives ((T*T)*T), and e = 0 skips the loop and returns exactly 1. Any other exponent, such
    // as 0.5 or 9, goes to pow.
    if (e == std::floor(e) && std::fabs(e) <= 8.0) {
        int k = static_cast<int>(e);
        double base = k < 0 ? 1.0 / T : T;
        double r = 1.0;
        for (int n = k < 0 ? -k : k; n > 0; --n)
            r *= base;
        return r;
    }
    return std::pow(T, e);
}

// These bounds map index k of the seven-entry folded arrays to exponent k - 2, so exponent -2 sits
// at index 0 and exponent 4 at index 6.
constexpr int LOWEST_FOLDED_EXPONENT = -2;
constexpr int HIGHEST_FOLDED_EXPONENT = 4;

double transportFit(const std::array<double, 4>& f, double T, double factor)
{
    return std::exp(f[0] * std::log(T) + f[1] / T + f[2] / (T * T) + f[3]) * factor;
}
} // namespace

TemperaturePowers::TemperaturePowers(double T_) : T(T_), logT(std::log(T_))
{
    // Formed by multiplication as the generic evaluation forms them.
    const double inverse = 1.0 / T;
    const double square = T * T;
    // power[k] holds T^(k-2), and power[2] is exactly 1. T^4 is ((T*T)*T)*T, the same
    // left-to-right product powerOf builds.
    power = {inverse * inverse, inverse, 1.0, T, square, square * T, square * T * T};
}

Species::Species(uint8_t nComposition_, uint8_t nIntervals_, uint8_t nTerms_, uint8_t nViscosityIntervals_,
                 uint8_t nConductivityIntervals_, const std::string& name_,
                 const std::vector<ElementCount>& composition_, double formationEnthalpy_, double molarMass_,
                 uint8_t phase_, const std::vector<std::vector<double>>& coefficients_,
                 const std::vector<std::vector<double>>& exponents_,
                 const std::vector<std::pair<double, double>>& integrationConstants_,
                 const std::vector<std::pair<double, double>>& temperatureRanges_,
                 const std::vector<std::pair<double, double>>& viscosityRanges_,
                 const std::vector<std::array<double, 4>>& viscosityFits_,
                 const std::vector<std::pair<double, double>>& conductivityRanges_,
                 const std::vector<std::array<double, 4>>& conductivityFits_, double referenceTemperature_)
    : name(name_), composition(composition_), molarMass(molarMass_), phase(phase_),
      formationEnthalpy(formationEnthalpy_), referenceTemperature(referenceTemperature_), coefficients(coefficients_),
      exponents(exponents_), integrationConstants(integrationConstants_), temperatureRanges(temperatureRanges_),
      viscosityRanges(viscosityRanges_), viscosityFits(viscosityFits_), conductivityRanges(conductivityRanges_),
      conductivityFits(conductivityFits_)
{
    // The counts must agree with the lists, or an evaluation would read past them: keep
    // only what every list of a kind really holds.
    auto fit = [](std::size_t given, std::size_t have) { return static_cast<uint8_t>(given < have ? given : have); };
    nComposition = fit(nComposition_, composition.size());
    composition.resize(nComposition);
    std::size_t intervals = nIntervals_;
    // For example, nIntervals 3 with three coefficient lists but only two temperature ranges
    // leaves two intervals, and all four interval lists are cut to two.
    intervals = std::min<std::size_t>(
            {intervals, coefficients.size(), exponents.size(), integrationConstants.size(), temperatureRanges.size()});
    nIntervals = static_cast<uint8_t>(intervals);
    coefficients.resize(intervals);
    exponents.resize(intervals);
    integrationConstants.resize(intervals);
    temperatureRanges.resize(intervals);
    // Every interval is evaluated with its own term count (the shorter of its two lists).
    for (std::size_t i = 0; i < intervals; ++i) {
        std::size_t terms = std::min(coefficients[i].size(), exponents[i].size());
        coefficients[i].resize(terms);
        exponents[i].resize(terms);
    }
    // nTerms is only reported from the first interval; the evaluations here use each interval's
    // own list length.
    nTerms = intervals > 0 ? static_cast<uint8_t>(std::min<std::size_t>(nTerms_, coefficients[0].size())) : nTerms_;
    nViscosityIntervals = fit(nViscosityIntervals_, std::min(viscosityRanges.size(), viscosityFits.size()));
    viscosityRanges.resize(nViscosityIntervals);
    viscosityFits.resize(nViscosityIntervals);
    nConductivityIntervals = fit(nConductivityIntervals_, std::min(conductivityRanges.size(), conductivityFits.size()));
    conductivityRanges.resize(nConductivityIntervals);
    conductivityFits.resize(nConductivityIntervals);

    gasConstant = R_UNIVERSAL / molarMass;
    formationEnthalpyR = formationEnthalpy / R_UNIVERSAL;
    // The fit spans from the first listed range's low end to the last listed range's high end; a
    // species with no intervals spans only its reference temperature.
    if (nIntervals > 0) {
        maxTemperature = temperatureRanges.back().second;
        minTemperature = temperatureRanges.front().first;
    } else {
        maxTemperature = referenceTemperature;
        minTemperature = referenceTemperature;
    }
    hasTransport = nViscosityIntervals != 0 || nConductivityIntervals != 0;
    // Both steps index intervals up to nIntervals, so they run only after the lists are cut to
    // that count. The end sums come from interval 0 at minTemperature and from the last interval
    // at maxTemperature; thermoGeneral continues from them outside the fit.
    foldIntervals();
    if (nIntervals > 0) {
        intervalSums(0, minTemperature, lowEndSums[0], lowEndSums[1], lowEndSums[2]);
        intervalSums(nIntervals - 1u, maxTemperature, highEndSums[0], highEndSums[1], highEndSums[2]);
    }
}

void Species::foldIntervals()
{
    // Every interval gets an entry, folded or not, so foldedIntervals.size() == nIntervals marks a
    // record built by this constructor; thermo, thermoGeneral and foldedFitAt test this before
    // indexing.
    foldedIntervals.assign(nIntervals, FoldedInterval{});
    for (std::size_t i = 0; i < nIntervals; ++i) {
        FoldedInterval& f = foldedIntervals[i];
        f.folded = true;
        for (std::size_t k = 0; k < coefficients[i].size(); ++k) {
            const double e = exponents[i][k];
            // An exponent such as 2.5 or 5 resets the whole interval to unfolded and drops the
            // coefficients already added. Terms sharing an exponent add into one slot, so 3 T and
            // 2 T give cp[3] = 5.
            if (!(e == std::floor(e) && e >= LOWEST_FOLDED_EXPONENT && e <= HIGHEST_FOLDED_EXPONENT)) {
                f = FoldedInterval{};
                break;
            }
            f.cp[static_cast<std::size_t>(e - LOWEST_FOLDED_EXPONENT)] += coefficients[i][k];
        }
        if (!f.folded)
            continue;
        // Integrals of a T^e: H/(RT) takes a T^e/(e+1) (a ln(T)/T for e = -1), S/R takes
        // a T^e/e (a ln(T) for e = 0).
        for (std::size_t k = 0; k < 7; ++k) {
            const double e = static_cast<double>(static_cast<int>(k) + LOWEST_FOLDED_EXPONENT);
            // Index 1 (exponent -1) and index 2 (exponent 0) would divide by zero, so h[1] and
            // s[2] keep the bare coefficient, and foldedSums multiplies them by ln(T)/T and ln(T).
            // Example: cp[4] = 6 (that is, 6 T^2) gives h[4] = 6/3 = 2 and s[4] = 6/2 = 3.
            f.h[k] = e == -1.0 ? f.cp[k] : f.cp[k] / (e + 1.0);
            f.s[k] = e == 0.0 ? f.cp[k] : f.cp[k] / e;
        }
    }
}

void Species::intervalSums(std::size_t i, double T, double& cpSum, double& hSum, double& sSum) const
{
    const std::vector<double>& a = coefficients[i];
    const std::vector<double>& e = exponents[i];
    cpSum = 0.0;
    hSum = 0.0;
    sSum = 0.0;
    // This is the generic path for any exponents. Each term adds a T^e to Cp/R and its integral to
    // the H and S sums, and ln T is computed at most once per call, only when an exponent of -1 or
    // 0 needs it.
    double logT = 0.0;
    bool haveLog = false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double ek = e[k];
        const double term = a[k] * powerOf(T, ek);
        cpSum += term;
        if (ek == -1.0) {
            if (!haveLog) {
                logT = std::log(T);
                haveLog = true;
            }
            // a/T integrates to a ln T in H, which H/(RT) then divides by T; its S term a T^-1 /
            // -1 follows the regular formula.
            hSum += a[k] * logT / T;
            sSum += term / ek;
        } else if (ek == 0.0) {
            if (!haveLog) {
                logT = std::log(T);
                haveLog = true;
            }
            // A constant a gives H = a T, so H/(RT) gains a and S/R gains a ln T.
            hSum += term;
            sSum += a[k] * logT;
        } else {
            hSum += term / (ek + 1.0);
            sSum += term / ek;
        }
    }
}

bool Species::foldedFitAt(double T, FoldedFit& fit) const
{
    // A record whose intervals were never folded has no folded fit to offer.
    if (foldedIntervals.size() != nIntervals)
        return false;
    for (std::size_t i = 0; i < nIntervals; ++i) {
        const auto [low, high] = temperatureRanges[i];
        // Intervals are scanned in list order, so the first one containing T is the one thermo
        // picks.
        if (!(low <= T && T < high))
            continue;
        if (!foldedIntervals[i].folded)
            return false;
        // The window shrinks away from every earlier interval that overlaps it, which
        // would be chosen first there; one lying strictly inside it leaves no window.
        double lo = low, hi = high;
        for (std::size_t k = 0; k < i; ++k) {
            const auto [kl, kh] = temperatureRanges[k];
            if (!(kl < hi && kh > lo))
                continue;
            // Example: for this interval [1000, 6000), an earlier [300, 1200) moves lo to 1200,
            // and an earlier [4000, 8000) moves hi to 4000, leaving the window [1200, 4000).
            if (kl <= lo)
                lo = kh;
            else if (kh >= hi)
                hi = kl;
            else
                return false;
        }
        if (!(lo <= T && T < hi))
            return false;
        const FoldedInterval& f = foldedIntervals[i];
        // The fit points into this record's foldedIntervals, so it is read while the record lives;
        // cacheWindow copies the values at once.
        fit = FoldedFit{lo, hi, &f.cp, &f.h, &f.s, integrationConstants[i].first, integrationConstants[i].second};
        return true;
    }
    return false;
}

void Species::thermo(double T)
{
    // This overload forms all seven powers and ln T for one species; callers evaluating many
    // species at one T build TemperaturePowers once and call thermo(t).
    thermo(TemperaturePowers(T));
}

void Species::thermoGeneral(const TemperaturePowers& t)
{
    const double T = t.T;
    // A species with no fit has only its heat of formation: H/(RT) = formationEnthalpyR / T, Cp
    // and S are zero, and G/(RT) equals H/(RT).
    if (nIntervals == 0) {
        cpR = 0.0;
        entropyR = 0.0;
        enthalpyRT = formationEnthalpyR / T;
        gibbsRT = enthalpyRT;
        // The flag is raised only for a species present in the mixture (moles > 0), as are the
        // extrapolation flags below.
        if (moles > 0.0)
            raiseFlag(flagsSP, code::SP09);
        return;
    }
    double cpSum, hSum, sSum;
    for (std::size_t i = 0; i < nIntervals; ++i) {
        if (temperatureRanges[i].first <= T && T < temperatureRanges[i].second) {
            // The size check covers a record filled field by field, whose foldedIntervals is
            // empty; its intervals take the generic sums.
            if (i < foldedIntervals.size() && foldedIntervals[i].folded)
                foldedSums(i, t, cpSum, hSum, sSum);
            else
                intervalSums(i, T, cpSum, hSum, sSum);
            setFromIntervalSums(i, T, cpSum, hSum, sSum);
            return;
        }
    }
    std::size_t i;
    double Tm;
    const std::array<double, 3>* end;
    // This is reached only when no interval contains T: T is below the first range, at or above
    // the end of the last, or in between.
    if (T < temperatureRanges.front().first) {
        i = 0;
        Tm = minTemperature;
        end = &lowEndSums;
        if (moles > 0.0)
            raiseFlag(flagsSP, code::SP01);
    } else if (T >= temperatureRanges.back().second) {
        i = nIntervals - 1u;
        Tm = maxTemperature;
        end = &highEndSums;
        if (moles > 0.0)
            raiseFlag(flagsSP, code::SP02);
    } else {
        // A gap between intervals, or T not a number: the previous results stay.
        raiseFlag(flagsSP, code::SP00);
        return;
    }
    // Constant-Cp extrapolation from the end of the fit.
    // (the end sums are formed at construction; a record filled field by field has none)
    if (foldedIntervals.size() == nIntervals) {
        cpSum = (*end)[0];
        hSum = (*end)[1];
        sSum = (*end)[2];
    } else {
        intervalSums(i, Tm, cpSum, hSum, sSum);
    }
    cpR = cpSum;
    // Constant-Cp continuation from Tm gives H(T) = H(Tm) + Cp R (T - Tm), divided by R T.
    // Example: with Tm = 6000, T = 7000, Cp/R = 4 and H(Tm)/(R Tm) = 5, the result is 4(1/7) +
    // 5(6/7) ≈ 0.571 + 4.286 = 4.857.
    enthalpyRT = cpSum * (1.0 - Tm / T) + (integrationConstants[i].first / Tm + hSum) * (Tm / T);
    // S grows by Cp ln(T/Tm), which is negative below the fit, where T < Tm.
    entropyR = sSum + integrationConstants[i].second + cpSum * std::log(T / Tm);
    gibbsRT = enthalpyRT - entropyR;
}

void Species::thermoDimensional(double T)
{
    thermo(T);
    // The dimensional values multiply back by R, and for H and G also by T, replacing the previous
    // ones.
    enthalpy = enthalpyRT * R_UNIVERSAL * T;
    entropy = entropyR * R_UNIVERSAL;
    cp = cpR * R_UNIVERSAL;
    gibbs = gibbsRT * R_UNIVERSAL * T;
}

namespace {
// Shared interval choice of the two transport fits.
void evaluateTransport(double T, double moles, const std::vector<std::pair<double, double>>& ranges,
                       const std::vector<std::array<double, 4>>& fits, double factor, uint32_t below, uint32_t above,
                       uint32_t none, double& value)
{
    // A species with no fit of this kind reports 0 and raises the given no-fit flag, whatever its
    // moles.
    if (ranges.empty()) {
        value = 0.0;
        raiseFlag(flagsSP, none);
        return;
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first <= T && T < ranges[i].second) {
            // fits[i] pairs with ranges[i]; the constructor cut both lists to the same length.
            value = transportFit(fits[i], T, factor);
            return;
        }
    }
    if (T < ranges.front().first) {
        // Outside the ranges, the nearest end fit is evaluated beyond its range rather than
        // clamped; a fit starting at 200 K is used as is at 150 K.
        value = transportFit(fits.front(), T, factor);
        if (moles > 0.0)
            raiseFlag(flagsSP, below);
    } else if (T >= ranges.back().second) {
        value = transportFit(fits.back(), T, factor);
        if (moles > 0.0)
            raiseFlag(flagsSP, above);
    } else {
        // In a gap, or for a T that is not a number, value keeps its previous result, and the gap
        // flag is raised regardless of moles.
        raiseFlag(flagsSP, code::SP00);
    }
}
} // namespace

double Species::viscosity(double T)
{
    // Viscosity and conductivity differ only in their lists, their scale factor and their three
    // flags for below, above and no fit.
    evaluateTransport(T, moles, viscosityRanges, viscosityFits, 1e-7, code::SP03, code::SP04, code::SP07,
                      viscosityValue);
    return viscosityValue;
}

double Species::conductivity(double T)
{
    evaluateTransport(T, moles, conductivityRanges, conductivityFits, 1e-4, code::SP05, code::SP06, code::SP08,
                      conductivityValue);
    return conductivityValue;
}

void Species::transport(double T)
{
    // Both stored values are updated; callers read them back from viscosityValue and
    // conductivityValue.
    viscosity(T);
    conductivity(T);
}

std::vector<double> Species::elementCounts(const std::vector<std::string>& symbols) const
{
    std::vector<double> counts(symbols.size(), 0.0);
    // Each composition entry adds to every slot whose symbol matches, so a symbol given twice in
    // symbols gets the full count in both slots, and an absent symbol stays 0.
    for (const ElementCount& c : composition) {
        for (std::size_t k = 0; k < symbols.size(); ++k) {
            if (symbols[k] == c.symbol)
                counts[k] += c.count;
        }
    }
    return counts;
}
