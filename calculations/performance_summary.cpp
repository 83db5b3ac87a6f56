/*
 * Derives a run's summary figures and the texts that show them. computeSummary fills the summary
 * fields of RocketVariables in place. A grain run gets time averages of its burn series over the
 * burn. Other runs take their figures from the throat and exit stations and get burnTime -1.
 * summaryTexts formats each figure with its unit, shows a non-finite value as N/A, and shows the
 * noBurnLaw text when burnTime is that -1 marker.
 */
#include "calculations/performance_summary.h"

#include <cmath>
#include <vector>

#include "core/curves.h"
#include "core/number_text.h"
#include "engine/flow/rocket_variables.h"

namespace calc {

namespace {

double at(const std::vector<double>& v, std::size_t i)
{
    // A missing index yields NaN instead of reading past the end, so a short series shows N/A.
    return i < v.size() ? v[i] : std::nan("");
}

// Time average of a burn series over [0, tb].
double burnAverage(const std::vector<double>& series, const std::vector<double>& time, double tb)
{
    // A tb of 0 (one point) makes the average non-finite, which figure shows as N/A.
    return integrate(series, time, 0.0, tb) / tb;
}

QString figure(double value, int digits, const char* suffix)
{
    if (!std::isfinite(value))
        return QStringLiteral("N/A");
    return formatNumber(value, digits) + QString::fromLatin1(suffix);
}

} // namespace

void computeSummary(RocketVariables& run, double ambientPressure)
{
    if (run.isGrain) {
        // With no burn points the index is 0, and at gives NaN if burnTimes is empty.
        const std::size_t last = run.burnPoints > 0 ? run.burnPoints - 1 : 0;
        const double tb = at(run.burnTimes, last);
        run.burnTime = tb;
        run.injectorPressure = burnAverage(run.burnChamberPressure, run.burnTimes, tb);
        run.chamberT = burnAverage(run.burnChamberT, run.burnTimes, tb);
        run.runMassFlow = burnAverage(run.burnMassFlow, run.burnTimes, tb);
        run.thrust = burnAverage(run.burnThrust, run.burnTimes, tb);
        run.specificImpulse = burnAverage(run.burnIsp, run.burnTimes, tb);
        run.cStar = burnAverage(run.burnCStar, run.burnTimes, tb);
        run.CE = burnAverage(run.burnCE, run.burnTimes, tb);
        return;
    }
    const std::size_t t = run.throatIndex;
    const std::size_t e = run.stationCount > 0 ? run.stationCount - 1 : 0;
    // Example: rho 2, throat area 0.01, u 1000 gives 20 kg/s. With exit pressure equal to ambient
    // and exit u 2500, thrust is 50000 N and Isp 2500 m/s. With chamber pressure 3e6, c* is
    // 0.01*3e6/20 = 1500 and CE about 1.67.
    run.runMassFlow = at(run.rho, t) * at(run.area, t) * at(run.u, t);
    run.thrust = (at(run.p, e) - ambientPressure) * at(run.area, e) + at(run.u, e) * run.runMassFlow;
    run.specificImpulse = run.thrust / run.runMassFlow;
    run.cStar = at(run.area, t) * run.chamberPressure / run.runMassFlow;
    run.CE = run.specificImpulse / run.cStar;
    // -1 marks a run without a burn, and summaryTexts compares against it exactly.
    run.burnTime = -1.0;
}

SummaryTexts summaryTexts(const RocketVariables& run, int digits)
{
    SummaryTexts out;
    out.time = run.burnTime == -1.0 ? noBurnLaw : figure(run.burnTime, digits, " s");
    out.pressure = figure(run.injectorPressure, digits, " Pa");
    out.temperature = figure(run.chamberT, digits, " K");
    out.massFlow = figure(run.runMassFlow, digits, "kg/s");
    out.thrust = figure(run.thrust, digits, " N");
    out.isp = figure(run.specificImpulse, digits, " m/s");
    out.cstar = figure(run.cStar, digits, " m/s");
    out.ce = figure(run.CE, digits, "");
    return out;
}

} // namespace calc
