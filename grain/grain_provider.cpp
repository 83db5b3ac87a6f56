#include "grain/grain_provider.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/burnout.h"
#include "core/flags.h"
#include "core/message_box.h"
#include "core/physical_limits.h"
#include "core/units.h"
#include "core/view_message.h"
#include "grain/burnback.h"
#include "grain/current_grain.h"
#include "grain/grain_limits.h"
#include "grain/grain_store.h"

using namespace grain;

namespace {

// The first rule a burn-back curve in SI breaks for a run to use it, as the user reads
// it; empty when it breaks none: at least two samples, burnt distances finite, from 0 and
// rising, to a web of 1 micrometre to 1 km; areas finite, the first above 0, and none 0
// or below before the end of the burn (a burnt-out grain does not burn again).
QString curveFault(const std::vector<double>& y, const std::vector<double>& A)
{
    const std::size_t n = std::min(y.size(), A.size());
    if (n < 2 || !(y[0] == 0.0))
        return QStringLiteral("A burn-back curve needs at least two samples, the first at a burnt distance of 0");
    if (!physical::lengthInRange(y[n - 1]))
        return QStringLiteral("The burnt distance at burnout (the web) must lie between %1 m and %2 m")
                .arg(physical::minLength)
                .arg(physical::maxLength);
    if (!(A[0] > 0.0))
        return QStringLiteral("The burning area at ignition must be above 0");
    bool burning = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(y[i]) || (i > 0 && !(y[i] > y[i - 1])))
            return QStringLiteral("The burnt distances must be numbers, each larger than the one before");
        if (!std::isfinite(A[i]) || A[i] < 0.0)
            return QStringLiteral("Every burning area must be a number of 0 or more");
        if (A[i] == 0.0)
            burning = false;
        else if (!burning)
            return QStringLiteral("A grain that has burnt out (an area of 0) cannot burn again");
    }
    return {};
}

// The burnout rule (settledBurnout, burnback.h) for the last sample of a loaded curve,
// with the residue of a burnt-out grain (burntOutArea, core/burnout.h).
void settleBurnout(std::vector<double>& A)
{
    if (A.size() >= 2 && std::isfinite(A.front()) && A.front() > 0.0)
        A.back() = settledBurnout(A.back(), burntOutArea(A.front()));
}

double fail()
{
    raiseFlag(flagsL, code::L09);
    return -1.0;
}

// The refusal of a grain the loader names, with the rule it breaks: L09 and its box.
double refuse(const QString& text, const QString& rule, ViewMessages* refusals)
{
    refusals->push_back(ViewMessage{untitledRequest(Msg::Critical, text, rule), true});
    return fail();
}

QString failedFor(const std::string& name)
{
    return QStringLiteral("Grain load failed for '") + QString::fromStdString(name) + QStringLiteral("'");
}

// The curve in the grain's unit (a units index), converted to SI and handed to the caller,
// returning its first area, when a run can use it; otherwise L09, a box saying which rule
// the curve breaks with `text` before it, and the outputs untouched.
double deliverInSI(std::vector<double> distance, std::vector<double> area, int64_t unitIndex, std::vector<double>* y,
                   std::vector<double>* A, const QString& text, ViewMessages* refusals)
{
    const int16_t unit = storedUnitIndex(unitIndex);
    for (double& v : distance)
        v = convertToSI(unitKind::Length, v, unit);
    for (double& v : area)
        v = convertToSI(unitKind::Area, v, unit);
    settleBurnout(area);
    if (const QString fault = curveFault(distance, area); !fault.isEmpty())
        return refuse(text, fault, refusals);
    *y = std::move(distance);
    *A = std::move(area);
    return (*A)[0];
}

} // namespace

double loadGrainBurnback(const std::string& name, std::vector<double>* y, std::vector<double>* A,
                         ViewMessages* refusals)
{
    if (name == "Current") {
        if (currentGrain.area.empty() || currentGrain.y.empty()) {
            refusals->push_back(ViewMessage{
                    untitledRequest(Msg::Critical,
                                    QStringLiteral("Grain load failed, no grain active in Grain definition tab")),
                    true});
            return -1.0;
        }
        // The tab's fields no longer describe the curve it keeps: its own refusal says why.
        if (const auto& r = currentGrain.refusal)
            return refuse(failedFor(name) + QStringLiteral(", the grain definition tab refuses its fields: ")
                                  + r->message,
                          r->rule, refusals);
        // The tab computes any grain it can draw; a run takes only one a stored grain could be.
        if (currentGrain.geometry) {
            if (const std::optional<Refusal> f = grainEntryFault(*currentGrain.geometry))
                return refuse(failedFor(name) + QStringLiteral(": ") + f->message, f->rule, refusals);
        }
        const auto n = static_cast<std::ptrdiff_t>(std::min(currentGrain.y.size(), currentGrain.area.size()));
        std::vector<double> distance(currentGrain.y.begin(), currentGrain.y.begin() + n);
        std::vector<double> area(currentGrain.area.begin(), currentGrain.area.begin() + n);
        return deliverInSI(std::move(distance), std::move(area), currentGrain.unitIndex, y, A,
                           QStringLiteral("Grain load failed, the grain displayed in grain definition tab cannot be "
                                          "computed"),
                           refusals);
    }

    const GrainDocument doc = readGrainFile(); // raises F10 or F26
    switch (doc.status) {
    case JsonReadStatus::Ok: break;
    case JsonReadStatus::CannotOpen: {
        MessageRequest request;
        request.icon = Msg::Critical;
        request.title.clear();
        request.text = kGrainFileCannotOpen;
        refusals->push_back(ViewMessage{request, true});
        return fail();
    }
    default: return fail(); // the file code names the file
    }

    const auto found = doc.document.find(name);
    if (found == doc.document.end()) {
        // Removed or renamed since it was chosen: the file with its path, and what to do.
        const Refusal gone = missingItemRefusal(code::Grains, name, doc.path);
        return refuse(gone.message, gone.rule, refusals);
    }
    const std::optional<GrainEntry> entry = parseGrainEntry(*found);
    if (!entry)
        return refuse(failedFor(name) + QStringLiteral(": its stored data are incomplete or invalid"), QString(),
                      refusals);
    // The grain tab's own words and rule for the same numbers.
    if (const std::optional<Refusal> f = grainEntryFault(*entry))
        return refuse(failedFor(name) + QStringLiteral(": ") + f->message, f->rule, refusals);

    const std::vector<double>& p = entry->parameters;
    std::vector<double> distance, area;
    switch (entry->geometry) {
    case Cylindrical:
        burnbackCylindrical(p[0], p[1], p[2], static_cast<uint32_t>(p[3]), static_cast<uint32_t>(entry->points),
                            entry->combustion, distance, area);
        break;
    case Frontal: {
        // A stored frontal grain burns its whole face from one end to the other: two
        // samples describe it, whatever its "Points".
        const double face = geometry::pi * (p[1] / 2.0) * (p[1] / 2.0);
        distance = {0.0, p[0]};
        area = {face, face};
        break;
    }
    case Star:
        burnbackStar(p[0], p[1], p[2], p[3], static_cast<uint32_t>(p[4]), static_cast<uint32_t>(p[5]),
                     static_cast<uint32_t>(entry->points), entry->combustion, distance, area);
        break;
    }
    if (area.empty())
        return refuse(failedFor(name) + QStringLiteral(": its geometry has no burn-back curve"), QString(), refusals);
    return deliverInSI(std::move(distance), std::move(area), entry->units, y, A,
                       failedFor(name) + QStringLiteral(": its burn-back curve cannot be computed"), refusals);
}
