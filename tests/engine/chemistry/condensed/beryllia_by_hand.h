#pragma once
// An independent equilibrium of beryllium and oxygen with liquid beryllia, for the
// tests of condensed products above the top of their data. Nothing here comes from the
// program: the species records are read from the public NASA Glenn file by a reader of
// its own, evaluated by the nine-coefficient formulas of NASA TP-2002-211556 (constant Cp
// beyond the top of a record's last interval, as the program's species fits are
// documented to extrapolate), and the equilibrium is found by element potentials as
// Gordon and McBride set it out (NASA RP-1311, 1994, ch. 2), reduced by hand to the one
// unknown that is left for this system:
//
//   gas j:   x_j = exp(-g_j - ln(p/1 bar) + a_Be,j pi_Be + a_O,j pi_O)   (mole fraction)
//   liquid:  g_L = pi_Be + pi_O                                            (it exists)
//   sum x_j = 1;  N sum a_Be,j x_j + n_L = b_Be;  N sum a_O,j x_j + n_L = b_O
//
// With the liquid, pi_O = g_L - pi_Be, so x_j = exp(c_j + d_j pi_Be) with
// d_j = a_Be,j - a_O,j: the sum f(pi_Be) is convex, and subtracting the balances gives
// N f'(pi_Be) = b_Be - b_O, which picks the root of f = 1 on the side of the sign of
// b_Be - b_O. N and n_L follow. When n_L would not be positive (or f stays above 1) the
// liquid has evaporated, and the gas alone holds the elements: two potentials by Newton
// on sum x_j = 1 and the element ratio. The temperature of a given enthalpy (the
// chamber) or entropy (the nozzle) is found by bisection; the nozzle by the mass flux
// rho u of the isentrope, largest at the throat.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace beryllia {

// J/(mol K): the gas constant of NASA RP-1311 (1994), with which the printed figures
// were computed.
constexpr double R = 8.314510;
constexpr double P0 = 1e5; // Pa, standard state of the records

// One record of the data file: the intervals of seven coefficients and two constants.
struct Record {
    std::string name;
    std::map<std::string, double> elements;
    double molarMass = 0.0; // g/mol
    double formationEnthalpy = 0.0; // J/mol at 298.15 K (the single-temperature records)
    struct Interval {
        double low, high;
        double a[7];
        double b1, b2;
    };
    std::vector<Interval> intervals;

    // Cp/R, H/RT, S/R at T; above the last interval Cp stays at its top value.
    void evaluate(double T, double& cp, double& h, double& s) const
    {
        if (intervals.empty()) {
            cp = 0.0;
            h = formationEnthalpy / (R * T);
            s = 0.0;
            return;
        }
        const Interval* use = &intervals.back();
        double at = T;
        for (const Interval& i : intervals)
            if (T >= i.low && T < i.high) {
                use = &i;
                break;
            }
        if (T >= intervals.back().high)
            at = intervals.back().high;
        const double* a = use->a;
        const double t = at;
        cp = a[0] / (t * t) + a[1] / t + a[2] + a[3] * t + a[4] * t * t + a[5] * t * t * t + a[6] * t * t * t * t;
        const double H = R * t
                * (-a[0] / (t * t) + a[1] * std::log(t) / t + a[2] + a[3] * t / 2 + a[4] * t * t / 3
                   + a[5] * t * t * t / 4 + a[6] * t * t * t * t / 5 + use->b1 / t);
        const double S = -a[0] / (2 * t * t) - a[1] / t + a[2] * std::log(t) + a[3] * t + a[4] * t * t / 2
                + a[5] * t * t * t / 3 + a[6] * t * t * t * t / 4 + use->b2;
        // Constant Cp beyond the top: H grows by Cp dT, S by Cp dT/T.
        h = (H + R * cp * (T - at)) / (R * T);
        s = S + cp * std::log(T / at);
    }
    double gibbs(double T) const // G/RT
    {
        double cp, h, s;
        evaluate(T, cp, h, s);
        return h - s;
    }
    double count(const std::string& element) const
    {
        auto it = elements.find(element);
        return it == elements.end() ? 0.0 : it->second;
    }
};

inline double fortranNumber(std::string text)
{
    for (char& c : text)
        if (c == 'D' || c == 'd')
            c = 'E';
    return std::stod(text);
}

// The records of `names` from the data file (NASA TP-2002-211556, appendix A layout).
inline std::map<std::string, Record> readRecords(const std::string& path, const std::vector<std::string>& names)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::map<std::string, Record> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 18 || line[0] == ' ' || line[0] == '!')
            continue;
        const std::string name = line.substr(0, line.find(' '));
        bool wanted = false;
        for (const std::string& n : names)
            wanted = wanted || n == name;
        if (!wanted || out.count(name))
            continue;
        Record r;
        r.name = name;
        std::getline(in, line);
        const int count = std::stoi(line.substr(0, 2));
        for (int k = 0; k < 5; ++k) {
            std::string symbol = line.substr(10 + 8 * k, 2);
            while (!symbol.empty() && symbol.back() == ' ')
                symbol.pop_back();
            const double n = std::stod(line.substr(12 + 8 * k, 6));
            if (!symbol.empty() && n != 0.0) {
                // The file writes symbols in capitals (BE, AL): the chemical spelling.
                std::string chemical = symbol.substr(0, 1);
                if (symbol.size() > 1)
                    chemical += static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[1])));
                r.elements[chemical] = n;
            }
        }
        r.molarMass = std::stod(line.substr(52, 13));
        r.formationEnthalpy = std::stod(line.substr(65, 15));
        for (int i = 0; i < count; ++i) {
            Record::Interval iv{};
            std::getline(in, line);
            iv.low = std::stod(line.substr(0, 11));
            iv.high = std::stod(line.substr(11, 11));
            std::string c1, c2;
            std::getline(in, c1);
            std::getline(in, c2);
            for (int k = 0; k < 5; ++k)
                iv.a[k] = fortranNumber(c1.substr(16 * k, 16));
            iv.a[5] = fortranNumber(c2.substr(0, 16));
            iv.a[6] = fortranNumber(c2.substr(16, 16));
            iv.b1 = fortranNumber(c2.substr(48, 16));
            iv.b2 = fortranNumber(c2.substr(64, 16));
            r.intervals.push_back(iv);
        }
        out[name] = r;
    }
    for (const std::string& n : names)
        if (!out.count(n))
            throw std::runtime_error("no record " + n);
    return out;
}

// The equilibrium state of one kilogram at (T, p): mol/kg.
struct State {
    double T = 0.0, p = 0.0;
    bool liquid = false;
    double liquidMoles = 0.0; // n_L
    double gasMoles = 0.0; // N
    std::map<std::string, double> gasFractions; // x_j of the gas
    double h = 0.0, s = 0.0; // J/kg, J/(kg K)
    double piBe = 0.0, piO = 0.0;
    // Mole fraction among all moles, the liquid's included (as the printed tables give them).
    double fraction(const std::string& name) const
    {
        const double all = gasMoles + liquidMoles;
        if (name == "BeO(L)")
            return liquidMoles / all;
        auto it = gasFractions.find(name);
        return it == gasFractions.end() ? 0.0 : it->second * gasMoles / all;
    }
};

class System {
public:
    System(const std::string& file, const std::vector<std::string>& gases, double bBe, double bO)
        : gasNames(gases), bBe(bBe), bO(bO)
    {
        std::vector<std::string> all = gases;
        all.push_back("BeO(L)");
        records = readRecords(file, all);
    }

    State at(double T, double p) const
    {
        State st;
        st.T = T;
        st.p = p;
        std::vector<double> g, aBe, aO;
        for (const std::string& n : gasNames) {
            const Record& r = records.at(n);
            g.push_back(r.gibbs(T) + std::log(p / P0));
            aBe.push_back(r.count("Be"));
            aO.push_back(r.count("O"));
        }
        const double gL = records.at("BeO(L)").gibbs(T);
        const std::size_t n = g.size();
        std::vector<double> x(n);
        if (liquidState(g, aBe, aO, gL, x, st))
            ;
        else
            gasState(g, aBe, aO, x, st);
        for (std::size_t j = 0; j < n; ++j)
            st.gasFractions[gasNames[j]] = x[j];
        // Enthalpy and entropy per kilogram.
        double H = 0.0, S = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            double cp, h, s;
            records.at(gasNames[j]).evaluate(T, cp, h, s);
            const double nj = st.gasMoles * x[j];
            if (nj <= 0.0)
                continue;
            H += nj * h * R * T;
            S += nj * R * (s - std::log(x[j]) - std::log(p / P0));
        }
        if (st.liquidMoles > 0.0) {
            double cp, h, s;
            records.at("BeO(L)").evaluate(T, cp, h, s);
            H += st.liquidMoles * h * R * T;
            S += st.liquidMoles * R * s;
        }
        st.h = H;
        st.s = S;
        return st;
    }

    // T of the state of enthalpy h (J/kg) at p, by bisection between lo and hi.
    State ofEnthalpy(double h, double p, double lo, double hi) const
    {
        return bisect([&](const State& st) { return st.h - h; }, p, lo, hi);
    }
    State ofEntropy(double s, double p, double lo, double hi) const
    {
        return bisect([&](const State& st) { return st.s - s; }, p, lo, hi);
    }

    std::map<std::string, Record> records;

private:
    template <class F>
    State bisect(F f, double p, double lo, double hi) const
    {
        State a = at(lo, p), b = at(hi, p);
        if (f(a) > 0.0 || f(b) < 0.0)
            throw std::runtime_error("the temperature is not bracketed");
        // To the last bit: where the liquid evaporates, the gas amount changes by orders of
        // magnitude within a fraction of a kelvin.
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            if (!(mid > lo && mid < hi))
                break;
            const State m = at(mid, p);
            if (f(m) > 0.0)
                hi = mid;
            else
                lo = mid;
        }
        return at(0.5 * (lo + hi), p);
    }

    // Liquid with its vapour: false when the liquid cannot exist at (T, p).
    bool liquidState(const std::vector<double>& g, const std::vector<double>& aBe, const std::vector<double>& aO,
                     double gL, std::vector<double>& x, State& st) const
    {
        const std::size_t n = g.size();
        auto fill = [&](double pi) {
            double f = 0.0, d1 = 0.0, d2 = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                const double d = aBe[j] - aO[j];
                x[j] = std::exp(-g[j] + aO[j] * gL + d * pi);
                f += x[j];
                d1 += d * x[j];
                d2 += d * d * x[j];
            }
            return std::array<double, 3>{f, d1, d2};
        };
        // The minimum of the convex f: Newton on f' = 0.
        double pi = 0.0;
        for (int k = 0; k < 200; ++k) {
            const auto v = fill(pi);
            const double step = -v[1] / v[2];
            pi += std::max(-5.0, std::min(5.0, step));
            if (std::fabs(step) < 1e-14)
                break;
        }
        if (fill(pi)[0] > 1.0)
            return false;
        // The root of f = 1 on the side of the element excess.
        const double side = bBe >= bO ? 1.0 : -1.0;
        double lo = pi, hi = pi + side;
        while (fill(hi)[0] < 1.0)
            hi += side * (std::fabs(hi - lo) + 1.0);
        for (int k = 0; k < 300; ++k) {
            const double mid = 0.5 * (lo + hi);
            (fill(mid)[0] < 1.0 ? lo : hi) = mid;
        }
        const auto v = fill(0.5 * (lo + hi));
        const double N = (bBe - bO) / v[1];
        double sumBe = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            sumBe += aBe[j] * x[j] / v[0];
        const double nL = bBe - N * sumBe;
        if (!(N > 0.0) || !(nL > 0.0))
            return false;
        for (double& xj : x)
            xj /= v[0];
        st.liquid = true;
        st.gasMoles = N;
        st.liquidMoles = nL;
        st.piBe = 0.5 * (lo + hi);
        st.piO = gL - st.piBe;
        return true;
    }

    // Gas alone: Newton on sum x = 1 and sum (a_Be - r a_O) x = 0, r = b_Be / b_O.
    void gasState(const std::vector<double>& g, const std::vector<double>& aBe, const std::vector<double>& aO,
                  std::vector<double>& x, State& st) const
    {
        const std::size_t n = g.size();
        const double r = bBe / bO;
        double p1 = -10.0, p2 = -10.0;
        for (int k = 0; k < 500; ++k) {
            double F1 = -1.0, F2 = 0.0, J11 = 0.0, J12 = 0.0, J21 = 0.0, J22 = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                x[j] = std::exp(-g[j] + aBe[j] * p1 + aO[j] * p2);
                const double e = aBe[j] - r * aO[j];
                F1 += x[j];
                F2 += e * x[j];
                J11 += aBe[j] * x[j];
                J12 += aO[j] * x[j];
                J21 += e * aBe[j] * x[j];
                J22 += e * aO[j] * x[j];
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
        double sumBe = 0.0, sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            x[j] = std::exp(-g[j] + aBe[j] * p1 + aO[j] * p2);
            sum += x[j];
            sumBe += aBe[j] * x[j];
        }
        for (double& xj : x)
            xj /= sum;
        st.liquid = false;
        st.gasMoles = bBe / (sumBe / sum);
        st.liquidMoles = 0.0;
        st.piBe = p1;
        st.piO = p2;
    }

    std::vector<std::string> gasNames;
    double bBe, bO;
};

// The nozzle of an infinite-area chamber by the isentrope of its chamber state: the
// throat where the mass flux rho u is largest, the exit where it is that flux over the
// area ratio (supersonic side).
struct Nozzle {
    State chamber, throat, exit;
    double cStar = 0.0, ivac = 0.0; // m/s
};

inline double massFlux(const State& st, double h0)
{
    const double u = std::sqrt(2.0 * (h0 - st.h));
    const double rho = st.p / (st.gasMoles * R * st.T);
    return rho * u;
}

// The throat is searched between 0.3 pc and `highestThroat` pc: the flux of the
// isentrope rises to one maximum there and falls after it. A chamber almost wholly
// condensed chokes within a few percent of its pressure (highestThroat near 1).
inline Nozzle expand(const System& sys, double h0, double pc, double areaRatio, double Tlo, double Thi,
                     double highestThroat = 0.8)
{
    Nozzle nz;
    nz.chamber = sys.ofEnthalpy(h0, pc, Tlo, Thi);
    const double s0 = nz.chamber.s;
    const double Tc = nz.chamber.T;
    auto stateAt = [&](double p) { return sys.ofEntropy(s0, p, 0.3 * Tc, Tc + 1.0); };
    // Golden section on ln p for the largest flux.
    double a = std::log(0.3 * pc), b = std::log(highestThroat * pc);
    const double k = 0.5 * (std::sqrt(5.0) - 1.0);
    double c = b - k * (b - a), d = a + k * (b - a);
    double fc = massFlux(stateAt(std::exp(c)), h0), fd = massFlux(stateAt(std::exp(d)), h0);
    while (b - a > 1e-9) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - k * (b - a);
            fc = massFlux(stateAt(std::exp(c)), h0);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + k * (b - a);
            fd = massFlux(stateAt(std::exp(d)), h0);
        }
    }
    nz.throat = stateAt(std::exp(0.5 * (a + b)));
    const double Gt = massFlux(nz.throat, h0);
    nz.cStar = pc / Gt;
    // The exit: flux Gt / areaRatio below the throat pressure.
    const double target = Gt / areaRatio;
    double hi = std::log(nz.throat.p), lo = std::log(nz.throat.p) - 20.0;
    for (int it = 0; it < 200 && hi - lo > 1e-13; ++it) {
        const double mid = 0.5 * (lo + hi);
        (massFlux(stateAt(std::exp(mid)), h0) > target ? hi : lo) = mid;
    }
    nz.exit = stateAt(std::exp(0.5 * (lo + hi)));
    const double ue = std::sqrt(2.0 * (h0 - nz.exit.h));
    const double rhoe = nz.exit.p / (nz.exit.gasMoles * R * nz.exit.T);
    nz.ivac = ue + nz.exit.p / (rhoe * ue);
    return nz;
}

} // namespace beryllia
