#pragma once
// An independent equilibrium of a metal M and oxygen with any of their condensed phases
// (the metal's solids and liquid, the oxide's), for the tests of metal-oxide chambers.
// Nothing here comes from the program: the records are read from the public NASA Glenn
// file by the reader of beryllia_by_hand.h and evaluated by the nine-coefficient formulas
// of NASA TP-2002-211556; the equilibrium is the minimum of the Gibbs energy by element
// potentials (Gordon and McBride, NASA RP-1311, 1994, ch. 2):
//
//   gas j:        x_j = exp(-g_j + a_Mj pi_M + a_Oj pi_O),   g_j = G_j/RT + ln(p/1 bar)
//   condensed c:  g_c = a_Mc pi_M + a_Oc pi_O   (present)  or  g_c >= a_Mc pi_M + a_Oc pi_O (absent)
//   sum x_j = 1;  N sum a_ij x_j + sum_c a_ic n_c = b_i   (i = M, O)
//
// The phase rule sets the cases apart. Gas alone: two potentials by Newton on sum x = 1
// and the element ratio. Gas and one condensed phase: its equation leaves one potential,
// which sum x = 1 fixes at (T, p) (the gas composition follows from T and p alone); the
// two balances then give N and n_c. Gas and two condensed phases: both potentials are
// fixed, and sum x = 1 fixes T itself at the given p (a three-phase temperature); the
// balances and the enthalpy give N and the two condensed amounts. A state is the minimum
// when its amounts are positive and no absent condensed phase would lower the Gibbs
// energy (a phase counts only within the temperature range of its record).
//
// The chamber is the state of the reactants' enthalpy: a scan of T from the top down,
// then bisection; where no state with at most one condensed phase has that enthalpy, the
// three-phase temperature of a pair of condensed phases, or the transition temperature
// of one substance (a solid and its liquid with the gas).
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "beryllia_by_hand.h"

namespace metal_oxide {

using beryllia::P0;
using beryllia::R;
using beryllia::Record;

// One kilogram in equilibrium at (T, p): mol/kg.
struct State {
    double T = 0.0, p = 0.0;
    bool valid = false;
    double gasMoles = 0.0; // N
    std::map<std::string, double> gasFractions; // x_j within the gas
    std::map<std::string, double> condensed; // n_c of the present condensed phases
    double h = 0.0, s = 0.0; // J/kg, J/(kg K)
    double piM = 0.0, piO = 0.0;

    static State at(double T, double p)
    {
        State st;
        st.T = T;
        st.p = p;
        return st;
    }
    double allMoles() const
    {
        double all = gasMoles;
        for (const auto& [name, n] : condensed)
            all += n;
        return all;
    }
    // Mole fraction among all moles, the condensed phases' included.
    double fraction(const std::string& name) const
    {
        auto c = condensed.find(name);
        if (c != condensed.end())
            return c->second / allMoles();
        auto g = gasFractions.find(name);
        return g == gasFractions.end() ? 0.0 : g->second * gasMoles / allMoles();
    }
};

class System {
public:
    // `metal` as the records spell it (Mg, Be, AL ...); b in mol/kg.
    System(const std::string& file, std::string metal, const std::vector<std::string>& gases,
           const std::vector<std::string>& condensedPhases, double bM, double bO)
        : metal(std::move(metal)), gasNames(gases), condensedNames(condensedPhases), bM(bM), bO(bO)
    {
        std::vector<std::string> all = gases;
        all.insert(all.end(), condensedPhases.begin(), condensedPhases.end());
        records = beryllia::readRecords(file, all);
    }

    // The minimum at (T, p) with at most one condensed phase; invalid when it needs two
    // (or the gas cannot exist at p).
    State at(double T, double p) const
    {
        const Terms t = terms(T, p);
        State st = gasAlone(t);
        if (st.valid)
            return st;
        for (std::size_t c = 0; c < condensedNames.size(); ++c) {
            if (!inRange(c, T))
                continue;
            st = withOne(t, c);
            if (st.valid)
                return st;
        }
        return State::at(T, p);
    }

    // The state of enthalpy h (J/kg) at p between lo and hi K.
    State ofEnthalpy(double h, double p, double lo, double hi) const
    {
        return solveFor([](const State& st) { return st.h; }, h, p, lo, hi, true);
    }
    // The state of entropy s (J/(kg K)) at p between lo and hi K.
    State ofEntropy(double s, double p, double lo, double hi) const
    {
        return solveFor([](const State& st) { return st.s; }, s, p, lo, hi, false);
    }

    // The invariant point at the transition of the oxide: the gas with both the solid and
    // the liquid oxide at their transition temperature T_m (where their Gibbs energies
    // meet) and, for a metal-rich mixture, the metal's condensed phase `metalPhase`; with
    // the reactants in the oxide's own ratio (no metal phase) or with that third phase no
    // freedom is left, and the pressure is fixed too. Holding the entropy s there leaves
    // one: any mix of the two ends, the one with the liquid oxide and the one with the
    // solid (every phase's potentials are the same at both ends, so mixing their amounts
    // keeps the equilibrium and s).
    struct Plateau {
        double T = 0.0, p = 0.0;
        State liquid, solid;
    };
    //
    // With `solid` and `liquid` two different oxides and `metalPhase` a third (the one present
    // at both ends), the invariant point is that of three condensed phases of two
    // elements (exchangePlateau): `liquid` the phase used up, `solid` the one formed.
    Plateau invariantPlateau(double s, const std::string& solid, const std::string& liquid,
                             const std::string& metalPhase = "") const
    {
        const std::size_t cs = index(solid), cl = index(liquid);
        if (!sameSubstance(cs, cl))
            return exchangePlateau(s, cl, cs, index(metalPhase));
        Plateau pl;
        pl.T = meltingTemperature(cs, cl);
        const double T = pl.T;
        auto end = [&](std::size_t oxide, double p) {
            return metalPhase.empty() ? congruent(s, false, p, oxide, 1000.0, 6000.0)
                                      : withPair(s, false, p, index(metalPhase), oxide, T - 1.0, T + 1.0);
        };
        // Bisection on ln p: the congruent temperature rises with p; the gas's sum of
        // mole fractions at T with both potentials fixed falls as 1/p.
        double a = std::log(1.0), b = std::log(1e8);
        for (int it = 0; it < 100; ++it) {
            const double mid = 0.5 * (a + b);
            double piM, piO;
            const bool below = metalPhase.empty() ? congruent(s, false, std::exp(mid), cl, 1000.0, 6000.0).T < T
                                                  : pairSum(T, std::exp(mid), index(metalPhase), cl, piM, piO) > 1.0;
            (below ? a : b) = mid;
        }
        pl.p = std::exp(0.5 * (a + b));
        pl.liquid = end(cl, pl.p);
        pl.solid = end(cs, pl.p);
        return pl;
    }

    // With the reactants off the oxide's ratio and no metal phase, the gas and both phases
    // of the oxide leave one freedom: at any p the temperature is T_m, the gas and the
    // oxide's whole amount n are those of either phase alone, and the entropy s splits n
    // between the two, n_s (S_s - S_l) R = s - s(liquid alone). Invalid when the split
    // lies outside [0, n].
    State meltingPlateau(double s, double p, const std::string& solid, const std::string& liquid) const
    {
        const std::size_t cs = index(solid), cl = index(liquid);
        const double T = meltingTemperature(cs, cl);
        const Terms t = terms(T, p);
        State st = withOne(t, cl);
        if (!st.valid)
            return st;
        const double n = st.condensed.at(liquid);
        const double nSolid = (s - st.s) / (R * (t.Sc[cs] - t.Sc[cl]));
        st.valid = nSolid >= 0.0 && nSolid <= n;
        st.condensed[liquid] = n - nSolid;
        st.condensed[solid] = nSolid;
        st.h += nSolid * R * T * (t.Hc[cs] - t.Hc[cl]);
        st.s = s;
        return st;
    }

    std::map<std::string, Record> records;

private:
    // Where the Gibbs energies of the two phases of one substance meet (the liquid's data
    // start within 100 K of it).
    double meltingTemperature(std::size_t solid, std::size_t liquid) const
    {
        auto gibbsGap = [&](double T) {
            const Terms t = terms(T, P0);
            return t.gc[liquid] - t.gc[solid];
        };
        double lo = rangeLow(liquid) - 100.0, hi = rangeLow(liquid) + 100.0;
        for (int it = 0; it < 100; ++it)
            (gibbsGap(0.5 * (lo + hi)) > 0.0 ? lo : hi) = 0.5 * (lo + hi);
        return 0.5 * (lo + hi);
    }

    bool sameSubstance(std::size_t a, std::size_t b) const
    {
        const Record &ra = records.at(condensedNames[a]), &rb = records.at(condensedNames[b]);
        return ra.count(metal) == rb.count(metal) && ra.count("O") == rb.count("O");
    }

    // The gas with three condensed phases of two elements: two of them fix both element
    // potentials at T, so the third's equation g = a_M pi_M + a_O pi_O fixes T (the
    // condensed g depend on T alone), and sum x_j = 1 then fixes p: x_j = (P0/p)
    // exp(-g_j(T, P0) + a_Mj pi_M + a_Oj pi_O). The entropy s leaves one freedom among N
    // and the three amounts; the ends of the plateau are the states without `formed`
    // (the liquid end) and without `used` (the solid end), each solved as a pair at (T, p).
    Plateau exchangePlateau(double s, std::size_t used, std::size_t formed, std::size_t shared) const
    {
        Plateau pl;
        auto gap = [&](double T) {
            double piM, piO;
            pairSum(T, P0, used, shared, piM, piO);
            const Terms t = terms(T, P0);
            return t.gc[formed] - t.aMc[formed] * piM - t.aOc[formed] * piO;
        };
        // From the top of the liquids' data down in 10 K steps to the first change of sign.
        const double low = std::max(rangeLow(used), std::max(rangeLow(formed), rangeLow(shared)));
        double hi = 6000.0, lo = hi - 10.0;
        while (lo > low && (gap(lo) > 0.0) == (gap(hi) > 0.0)) {
            hi = lo;
            lo -= 10.0;
        }
        if (!(lo > low))
            return pl;
        const bool hiPositive = gap(hi) > 0.0;
        for (int it = 0; it < 200; ++it) {
            const double mid = 0.5 * (lo + hi);
            if (!(mid != lo && mid != hi))
                break;
            ((gap(mid) > 0.0) == hiPositive ? hi : lo) = mid;
        }
        pl.T = 0.5 * (lo + hi);
        double piM, piO;
        pl.p = P0 * pairSum(pl.T, P0, used, shared, piM, piO);
        pl.liquid = pairAt(s, false, pl.T, pl.p, used, shared);
        pl.solid = pairAt(s, false, pl.T, pl.p, formed, shared);
        return pl;
    }

    std::size_t index(const std::string& condensed) const
    {
        for (std::size_t c = 0; c < condensedNames.size(); ++c)
            if (condensedNames[c] == condensed)
                return c;
        throw std::runtime_error("no such condensed phase: " + condensed);
    }

    struct Terms {
        double T, p;
        std::vector<double> g, aM, aO, H, S; // per gas: g_j, counts, H/RT, S/R
        std::vector<double> gc, aMc, aOc, Hc, Sc; // per condensed phase
    };

    double count(const Record& r, const std::string& element) const { return r.count(element); }

    Terms terms(double T, double p) const
    {
        Terms t{T, p, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        for (const std::string& n : gasNames) {
            const Record& r = records.at(n);
            double cp, h, s;
            r.evaluate(T, cp, h, s);
            t.g.push_back(h - s + std::log(p / P0));
            t.aM.push_back(count(r, metal));
            t.aO.push_back(count(r, "O"));
            t.H.push_back(h);
            t.S.push_back(s);
        }
        for (const std::string& n : condensedNames) {
            const Record& r = records.at(n);
            double cp, h, s;
            r.evaluate(T, cp, h, s);
            t.gc.push_back(h - s);
            t.aMc.push_back(count(r, metal));
            t.aOc.push_back(count(r, "O"));
            t.Hc.push_back(h);
            t.Sc.push_back(s);
        }
        return t;
    }

    // A phase counts within the range of its record; the phase of its substance whose
    // record reaches highest (the liquid) also above it, its Cp held at the top value
    // (as Record::evaluate extrapolates): nothing else could hold the substance there.
    bool inRange(std::size_t c, double T) const
    {
        const Record& r = records.at(condensedNames[c]);
        if (r.intervals.empty() || T < r.intervals.front().low)
            return false;
        return T <= r.intervals.back().high || topPhase(c);
    }
    bool topPhase(std::size_t c) const
    {
        const Record& r = records.at(condensedNames[c]);
        for (std::size_t k = 0; k < condensedNames.size(); ++k) {
            const Record& o = records.at(condensedNames[k]);
            if (k != c && o.count(metal) == r.count(metal) && o.count("O") == r.count("O") && !o.intervals.empty()
                && o.intervals.back().high > r.intervals.back().high)
                return false;
        }
        return true;
    }

    // Fills the gas fractions, amounts' enthalpy and entropy of a state whose potentials,
    // N and condensed amounts are set; then checks that it is the minimum.
    void finish(const Terms& t, const std::vector<double>& x, State& st) const
    {
        double H = 0.0, S = 0.0;
        for (std::size_t j = 0; j < x.size(); ++j) {
            st.gasFractions[gasNames[j]] = x[j];
            const double nj = st.gasMoles * x[j];
            if (nj <= 0.0)
                continue;
            H += nj * t.H[j] * R * t.T;
            S += nj * R * (t.S[j] - std::log(x[j]) - std::log(t.p / P0));
        }
        bool positive = st.gasMoles > 0.0;
        for (std::size_t c = 0; c < condensedNames.size(); ++c) {
            auto it = st.condensed.find(condensedNames[c]);
            if (it != st.condensed.end()) {
                positive = positive && it->second > 0.0;
                H += it->second * t.Hc[c] * R * t.T;
                S += it->second * R * t.Sc[c];
            } else if (inRange(c, t.T) && t.gc[c] - t.aMc[c] * st.piM - t.aOc[c] * st.piO < -1e-9) {
                positive = false; // this phase would form
            }
        }
        st.h = H;
        st.s = S;
        st.valid = positive;
    }

    // Gas alone: Newton on sum x = 1 and sum (a_M - r a_O) x = 0, r = b_M / b_O.
    State gasAlone(const Terms& t) const
    {
        const std::size_t n = t.g.size();
        const double r = bM / bO;
        std::vector<double> x(n);
        double p1 = -10.0, p2 = -10.0;
        for (int k = 0; k < 500; ++k) {
            double F1 = -1.0, F2 = 0.0, J11 = 0.0, J12 = 0.0, J21 = 0.0, J22 = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                x[j] = std::exp(-t.g[j] + t.aM[j] * p1 + t.aO[j] * p2);
                const double e = t.aM[j] - r * t.aO[j];
                F1 += x[j];
                F2 += e * x[j];
                J11 += t.aM[j] * x[j];
                J12 += t.aO[j] * x[j];
                J21 += e * t.aM[j] * x[j];
                J22 += e * t.aO[j] * x[j];
            }
            const double det = J11 * J22 - J12 * J21;
            double d1 = -(F1 * J22 - J12 * F2) / det;
            double d2 = -(J11 * F2 - J21 * F1) / det;
            const double big = std::max(std::fabs(d1), std::fabs(d2));
            if (big > 2.0) {
                d1 *= 2.0 / big;
                d2 *= 2.0 / big;
            }
            p1 += d1;
            p2 += d2;
            if (big < 1e-14)
                break;
        }
        State st = State::at(t.T, t.p);
        double sumM = 0.0, sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            x[j] = std::exp(-t.g[j] + t.aM[j] * p1 + t.aO[j] * p2);
            sum += x[j];
            sumM += t.aM[j] * x[j];
        }
        if (!(std::fabs(sum - 1.0) < 1e-9))
            return st;
        for (double& xj : x)
            xj /= sum;
        st.gasMoles = bM / (sumM / sum);
        st.piM = p1;
        st.piO = p2;
        finish(t, x, st);
        return st;
    }

    // Gas and condensed phase c: x_j = exp(k_j + d_j u) along the one free potential u.
    State withOne(const Terms& t, std::size_t c) const
    {
        const std::size_t n = t.g.size();
        const bool oxide = t.aOc[c] > 0.0;
        std::vector<double> k(n), d(n), x(n);
        for (std::size_t j = 0; j < n; ++j) {
            if (oxide) { // u = pi_M, pi_O = (g_c - a_Mc u) / a_Oc
                k[j] = -t.g[j] + t.aO[j] * t.gc[c] / t.aOc[c];
                d[j] = t.aM[j] - t.aO[j] * t.aMc[c] / t.aOc[c];
            } else { // u = pi_O, pi_M = g_c / a_Mc
                k[j] = -t.g[j] + t.aM[j] * t.gc[c] / t.aMc[c];
                d[j] = t.aO[j];
            }
        }
        auto f = [&](double u) {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                s += std::exp(k[j] + d[j] * u);
            return s;
        };
        auto df = [&](double u, double& d1, double& d2) {
            d1 = d2 = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                const double e = std::exp(k[j] + d[j] * u);
                d1 += d[j] * e;
                d2 += d[j] * d[j] * e;
            }
        };
        // The minimum of the convex f (when it has one), then a root of f = 1 on each side.
        bool up = false, down = false;
        for (double dj : d) {
            up = up || dj > 0.0;
            down = down || dj < 0.0;
        }
        double u0 = 0.0;
        if (up && down) {
            for (int it = 0; it < 300; ++it) {
                double d1, d2;
                df(u0, d1, d2);
                const double step = std::max(-5.0, std::min(5.0, -d1 / d2));
                u0 += step;
                if (std::fabs(step) < 1e-14)
                    break;
            }
            if (f(u0) > 1.0)
                return State::at(t.T, t.p);
        }
        State best = State::at(t.T, t.p);
        for (double side : {1.0, -1.0}) {
            if ((side > 0.0 && !up) || (side < 0.0 && !down))
                continue;
            double lo = u0, hi = u0 + side;
            if (!(up && down)) { // monotone: start below the root (none when f stays above 1)
                int tries = 0;
                while (f(lo) > 1.0 && ++tries < 200)
                    lo -= side * 10.0;
                if (f(lo) > 1.0)
                    continue;
                hi = lo + side;
            }
            for (int tries = 0; f(hi) < 1.0 && tries < 200; ++tries)
                hi += side * (std::fabs(hi - lo) + 1.0);
            if (!(f(hi) >= 1.0))
                continue;
            for (int it = 0; it < 400; ++it) {
                const double mid = 0.5 * (lo + hi);
                if (!(mid != lo && mid != hi))
                    break;
                (f(mid) < 1.0 ? lo : hi) = mid;
            }
            const double u = 0.5 * (lo + hi);
            const double sum = f(u);
            double sM = 0.0, sO = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                x[j] = std::exp(k[j] + d[j] * u) / sum;
                sM += t.aM[j] * x[j];
                sO += t.aO[j] * x[j];
            }
            // N sM + a_Mc n_c = b_M, N sO + a_Oc n_c = b_O.
            const double det = sM * t.aOc[c] - t.aMc[c] * sO;
            State st = State::at(t.T, t.p);
            st.gasMoles = (bM * t.aOc[c] - t.aMc[c] * bO) / det;
            st.condensed[condensedNames[c]] = (sM * bO - sO * bM) / det;
            if (oxide) {
                st.piM = u;
                st.piO = (t.gc[c] - t.aMc[c] * u) / t.aOc[c];
            } else {
                st.piO = u;
                st.piM = t.gc[c] / t.aMc[c];
            }
            finish(t, x, st);
            if (st.valid)
                best = st;
        }
        return best;
    }

    // Gas with condensed phases a and b at T: the potentials both phases fix, and sum x.
    double pairSum(double T, double p, std::size_t a, std::size_t b, double& piM, double& piO) const
    {
        const Terms t = terms(T, p);
        const double det = t.aMc[a] * t.aOc[b] - t.aOc[a] * t.aMc[b];
        piM = (t.gc[a] * t.aOc[b] - t.aOc[a] * t.gc[b]) / det;
        piO = (t.aMc[a] * t.gc[b] - t.gc[a] * t.aMc[b]) / det;
        double sum = 0.0;
        for (std::size_t j = 0; j < t.g.size(); ++j)
            sum += std::exp(-t.g[j] + t.aM[j] * piM + t.aO[j] * piO);
        return sum;
    }

    // The three-phase state of phases a and b between lo and hi K holding `target` of the
    // enthalpy (or entropy); invalid when there is none.
    State withPair(double target, bool enthalpy, double p, std::size_t a, std::size_t b, double lo, double hi) const
    {
        State none = State::at(0.0, p);
        double piM, piO;
        if (std::fabs(records.at(condensedNames[a]).count(metal) * records.at(condensedNames[b]).count("O")
                      - records.at(condensedNames[a]).count("O") * records.at(condensedNames[b]).count(metal))
            < 1e-12)
            return none; // one substance: not a pair of this kind
        double flo = pairSum(lo, p, a, b, piM, piO) - 1.0, fhi = pairSum(hi, p, a, b, piM, piO) - 1.0;
        if (!(flo * fhi < 0.0))
            return none;
        for (int it = 0; it < 200; ++it) {
            const double mid = 0.5 * (lo + hi);
            if (!(mid != lo && mid != hi))
                break;
            const double fm = pairSum(mid, p, a, b, piM, piO) - 1.0;
            ((fm < 0.0) == (flo < 0.0) ? lo : hi) = mid;
        }
        return pairAt(target, enthalpy, 0.5 * (lo + hi), p, a, b);
    }

    // The state of the gas with condensed phases a and b at (T, p) holding `target` of the
    // enthalpy (or entropy), its gas fractions those of the potentials the two phases fix.
    State pairAt(double target, bool enthalpy, double T, double p, std::size_t a, std::size_t b) const
    {
        double piM, piO;
        const double sum = pairSum(T, p, a, b, piM, piO);
        const Terms t = terms(T, p);
        const std::size_t n = t.g.size();
        std::vector<double> x(n);
        double sM = 0.0, sO = 0.0, sQ = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            x[j] = std::exp(-t.g[j] + t.aM[j] * piM + t.aO[j] * piO) / sum;
            sM += t.aM[j] * x[j];
            sO += t.aO[j] * x[j];
            sQ += enthalpy ? x[j] * t.H[j] * R * T : x[j] * R * (t.S[j] - std::log(x[j]) - std::log(p / P0));
        }
        const double qa = enthalpy ? t.Hc[a] * R * T : t.Sc[a] * R;
        const double qb = enthalpy ? t.Hc[b] * R * T : t.Sc[b] * R;
        // [sM aMa aMb; sO aOa aOb; sQ qa qb] [N na nb] = [bM bO target], by Cramer's rule.
        const double m[3][3] = {{sM, t.aMc[a], t.aMc[b]}, {sO, t.aOc[a], t.aOc[b]}, {sQ, qa, qb}};
        const double r[3] = {bM, bO, target};
        auto det3 = [](const double q[3][3]) {
            return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0])
                    + q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
        };
        const double D = det3(m);
        double v[3];
        for (int col = 0; col < 3; ++col) {
            double q[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    q[i][j] = j == col ? r[i] : m[i][j];
            v[col] = det3(q) / D;
        }
        State st = State::at(T, p);
        st.gasMoles = v[0];
        st.condensed[condensedNames[a]] = v[1];
        st.condensed[condensedNames[b]] = v[2];
        st.piM = piM;
        st.piO = piO;
        finish(t, x, st);
        return st;
    }

    // Reactants in the ratio of condensed phase c (stoichiometric): gas and c then behave
    // as one substance, and sum x = 1 with the gas in that same ratio fixes T at p (the
    // phase's vaporisation temperature). Between lo and hi K, the state of that
    // temperature holding `target`; invalid when there is none.
    State congruent(double target, bool enthalpy, double p, std::size_t c, double lo, double hi) const
    {
        State none = State::at(0.0, p);
        const double r = records.at(condensedNames[c]).count(metal) / records.at(condensedNames[c]).count("O");
        auto gasAt = [&](double T, std::vector<double>& x, double& u) {
            const Terms t = terms(T, p);
            const std::size_t n = t.g.size();
            x.assign(n, 0.0);
            std::vector<double> k(n), e(n);
            for (std::size_t j = 0; j < n; ++j) {
                k[j] = -t.g[j] + t.aO[j] * t.gc[c] / t.aOc[c];
                e[j] = t.aM[j] - r * t.aO[j];
            }
            // sum e_j x_j = 0 rises with u (its derivative is sum e_j^2 x_j): bisection.
            double a = -200.0, b = 200.0;
            for (int it = 0; it < 300; ++it) {
                const double mid = 0.5 * (a + b);
                double g = 0.0;
                for (std::size_t j = 0; j < n; ++j)
                    g += e[j] * std::exp(k[j] + e[j] * mid);
                (g < 0.0 ? a : b) = mid;
            }
            u = 0.5 * (a + b);
            double sum = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                x[j] = std::exp(k[j] + e[j] * u);
                sum += x[j];
            }
            return sum;
        };
        std::vector<double> x;
        double u = 0.0;
        double flo = gasAt(lo, x, u) - 1.0, fhi = gasAt(hi, x, u) - 1.0;
        if (!(flo * fhi < 0.0))
            return none;
        for (int it = 0; it < 200; ++it) {
            const double mid = 0.5 * (lo + hi);
            if (!(mid != lo && mid != hi))
                break;
            const double fm = gasAt(mid, x, u) - 1.0;
            ((fm < 0.0) == (flo < 0.0) ? lo : hi) = mid;
        }
        const double T = 0.5 * (lo + hi);
        const double sum = gasAt(T, x, u);
        const Terms t = terms(T, p);
        double sM = 0.0, sQ = 0.0;
        for (std::size_t j = 0; j < x.size(); ++j) {
            x[j] /= sum;
            sM += t.aM[j] * x[j];
            sQ += enthalpy ? x[j] * t.H[j] * R * T : x[j] * R * (t.S[j] - std::log(x[j]) - std::log(p / P0));
        }
        const double qc = enthalpy ? t.Hc[c] * R * T : t.Sc[c] * R;
        // N sM + a_Mc n_c = b_M, N sQ + q_c n_c = target.
        const double det = sM * qc - t.aMc[c] * sQ;
        State st = State::at(T, p);
        st.gasMoles = (bM * qc - t.aMc[c] * target) / det;
        st.condensed[condensedNames[c]] = (sM * target - sQ * bM) / det;
        st.piM = u;
        st.piO = (t.gc[c] - t.aMc[c] * u) / t.aOc[c];
        finish(t, x, st);
        return st;
    }

    template <class Q>
    State solveFor(Q q, double target, double p, double lo, double hi, bool enthalpy) const
    {
        for (std::size_t c = 0; c < condensedNames.size(); ++c) {
            const Record& r = records.at(condensedNames[c]);
            if (r.count("O") > 0.0 && std::fabs(r.count(metal) / r.count("O") * bO / bM - 1.0) < 1e-9) {
                State st = congruent(target, enthalpy, p, c, std::max(lo, rangeLow(c)), std::min(hi, rangeHigh(c)));
                if (st.valid)
                    return st;
            }
        }
        // From the top down in steps of 5 K: the first interval whose ends hold the target
        // between them, or that leaves the states of at most one condensed phase.
        const double step = 5.0;
        State upper = at(hi, p);
        for (double T = hi - step; T >= lo - 1e-9; T -= step) {
            State lower = at(T, p);
            if (upper.valid && lower.valid && q(lower) <= target && target <= q(upper))
                return bisect(q, target, p, lower, upper, enthalpy);
            if (upper.valid && !lower.valid && q(upper) >= target) {
                State pair = pairBetween(target, enthalpy, p, T, upper.T);
                if (pair.valid)
                    return pair;
            }
            // Both ends need two condensed phases (the bounds lie within their region):
            // the pair whose three-phase temperature at p lies between holds the target
            // when its amounts come out positive.
            if (!upper.valid && !lower.valid) {
                State pair = pairBetween(target, enthalpy, p, T, upper.T);
                if (pair.valid)
                    return pair;
            }
            upper = lower;
        }
        throw std::runtime_error("no state holds the target between the bounds");
    }

    template <class Q>
    State bisect(Q q, double target, double p, State lo, State hi, bool enthalpy) const
    {
        for (int it = 0; it < 200; ++it) {
            const double mid = 0.5 * (lo.T + hi.T);
            if (!(mid > lo.T && mid < hi.T))
                break;
            const State m = at(mid, p);
            if (!m.valid) { // two condensed phases between: their three-phase state
                State pair = pairBetween(target, enthalpy, p, lo.T, hi.T);
                if (pair.valid)
                    return pair;
                throw std::runtime_error("no state of two condensed phases between the bounds");
            }
            (q(m) < target ? lo : hi) = m;
        }
        // A jump in q that the bisection closed in on without meeting the target is a
        // transition of one substance (a solid melting): the gas with both phases at the
        // transition temperature, where the gas and the substance's total amount are those
        // of either side and the target sets how much of it has changed phase.
        const State m = at(0.5 * (lo.T + hi.T), p);
        if (std::fabs(q(hi) - q(lo)) <= 1e-6 * std::fabs(target) + 1e-6)
            return m;
        if (lo.condensed.size() != 1 || hi.condensed.size() != 1)
            throw std::runtime_error("the target lies on a jump of no single condensed phase");
        const auto& [below, nBelow] = *lo.condensed.begin();
        const auto& [above, nAbove] = *hi.condensed.begin();
        const Record& a = records.at(below);
        const Record& b = records.at(above);
        if (a.count(metal) != b.count(metal) || a.count("O") != b.count("O")) {
            // Two compositions: the three-phase state of a pair of them at this pressure
            // (looked for a kelvin either side: the jump's bracket is narrower than the
            // rounding of the sum of the gas fractions there).
            State pair = pairBetween(target, enthalpy, p, lo.T - 1.0, hi.T + 1.0);
            if (pair.valid)
                return pair;
            throw std::runtime_error("no state of two condensed phases on the jump between " + below + " at "
                                     + std::to_string(lo.T) + " K and " + above + " at " + std::to_string(hi.T) + " K");
        }
        const double w = (target - q(lo)) / (q(hi) - q(lo)); // share changed to the upper phase
        State st = lo;
        st.T = 0.5 * (lo.T + hi.T);
        st.condensed.clear();
        st.condensed[below] = (1.0 - w) * nBelow;
        st.condensed[above] = w * nAbove;
        st.h = lo.h + w * (hi.h - lo.h);
        st.s = lo.s + w * (hi.s - lo.s);
        return st;
    }

    State pairBetween(double target, bool enthalpy, double p, double lo, double hi) const
    {
        for (std::size_t a = 0; a < condensedNames.size(); ++a)
            for (std::size_t b = a + 1; b < condensedNames.size(); ++b) {
                const double l = std::max(lo, std::max(rangeLow(a), rangeLow(b)));
                const double h = std::min(hi, std::min(rangeHigh(a), rangeHigh(b)));
                if (!(l < h))
                    continue;
                State st = withPair(target, enthalpy, p, a, b, l, h);
                if (st.valid)
                    return st;
            }
        return State::at(0.0, p);
    }
    double rangeLow(std::size_t c) const { return records.at(condensedNames[c]).intervals.front().low; }
    double rangeHigh(std::size_t c) const
    {
        return topPhase(c) ? std::numeric_limits<double>::infinity()
                           : records.at(condensedNames[c]).intervals.back().high;
    }

    std::string metal;
    std::vector<std::string> gasNames, condensedNames;
    double bM, bO;
};

} // namespace metal_oxide
