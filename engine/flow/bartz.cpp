/*
 * Evaluates the Bartz wall heat-transfer coefficient at nozzle stations and in the chamber. Both
 * forms share the Reynolds, Prandtl and wall-temperature factors, and recompute the temperature
 * exponent from preference constants on every call.
 */
#include "engine/flow/bartz.h"

#include <cmath>

#include "core/preferences.h"

double bartzTemperatureExponent()
{
    return (wv_BARTZ + 1.0) * m_BARTZ - wk_BARTZ - (wv_BARTZ - wk_BARTZ + wc_BARTZ) * n_BARTZ;
}

double bartzStationCoefficient(double k, double mu, double pr, double G, double D, double rc, double areaRatio,
                               double T, double Tw)
{
    const double E = bartzTemperatureExponent();
    // The exponent 0.5 + 0.5m scales the throat values to local ones: the local diameter brings
    // (At/A)^0.5 through k/D, and (At/A)^(0.5m) through the Reynolds number.
    return C_BARTZ * k / D * std::pow(G * D / mu, m_BARTZ) * std::pow(pr, n_BARTZ)
            * std::pow(areaRatio, 0.5 + 0.5 * m_BARTZ) * std::pow(2.0 * T / (T + Tw), E) * std::pow(D / rc, curv_BARTZ);
}

double bartzChamberCoefficient(double k, double mu, double pr, double rho, double V, double Dc, double T, double Tw)
{
    const double E = bartzTemperatureExponent();
    return C_BARTZ * k / Dc * std::pow(rho * V * Dc / mu, m_BARTZ) * std::pow(pr, n_BARTZ)
            * std::pow(2.0 * T / (T + Tw), E);
}
