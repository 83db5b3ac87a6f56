#include "nozzle/nozzle_provider.h"

#include <optional>

#include "core/flags.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_limits.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/nozzle_store.h"
#include "nozzle/tab_messages.h"

namespace {

// The refusal of a nozzle the loader names, with the rule it breaks: L08 and its box.
bool refuse(const QString& text, const QString& rule, ViewMessages* refusals)
{
    raiseFlag(flagsL, code::L08);
    refusals->push_back(ViewMessage{tabRequest(Msg::Critical, text, rule), true});
    return false;
}

QString failedFor(const std::string& name)
{
    return QStringLiteral("Nozzle load failed for '") + QString::fromStdString(name) + QStringLiteral("'");
}

// Stations and throat data of a contour in its unit (a comb_units index), converted to
// SI and handed to the caller when a run can use them (nozzle::stationsRefusal);
// otherwise the refusal with the rule they break, and the outputs untouched.
std::optional<Refusal> deliverInSI(const CurrentNozzle& contour, std::vector<double>& x, std::vector<double>& A,
                                   double& throatDiameter, double& throatCurvatureRadius)
{
    nozzle::StationsSI s = nozzle::stationsInSI(contour.x, contour.A, contour.throatDiameter,
                                                contour.throatCurvatureRadius, contour.unitIndex);
    if (std::optional<Refusal> refused = nozzle::stationsRefusal(s))
        return refused;
    x = std::move(s.x);
    A = std::move(s.A);
    throatDiameter = s.throatDiameter;
    throatCurvatureRadius = s.throatCurvatureRadius;
    return std::nullopt;
}

bool loadCurrent(std::vector<double>& x, std::vector<double>& A, double& throatDiameter, double& throatCurvatureRadius,
                 ViewMessages* refusals)
{
    const CurrentNozzle& cn = currentNozzle;
    if (cn.empty()) {
        refusals->push_back(ViewMessage{
                tabRequest(Msg::Critical, "Nozzle load failed, no nozzle displayed in nozzle definition tab"), true});
        return false;
    }
    // The tab's fields no longer describe the stations it keeps: its own refusal says why.
    if (cn.refusal)
        return refuse(failedFor("Current") + QStringLiteral(", the nozzle definition tab refuses its fields: ")
                              + cn.refusal->message,
                      cn.refusal->rule, refusals);
    const std::optional<Refusal> refused = deliverInSI(cn, x, A, throatDiameter, throatCurvatureRadius);
    if (!refused)
        return true;
    // The tab refuses such a contour itself; should one reach here all the same, the run
    // is told why rather than only that no nozzle is selected.
    return refuse("Nozzle load failed, the nozzle displayed in nozzle definition tab cannot be computed", refused->rule,
                  refusals);
}

} // namespace

bool loadNozzle(const std::string& name, std::vector<double>& x, std::vector<double>& A, double& throatDiameter,
                double& throatCurvatureRadius, ViewMessages* refusals)
{
    if (name == "Current")
        return loadCurrent(x, A, throatDiameter, throatCurvatureRadius, refusals);

    const NozzleDocument doc = readNozzleFile();
    if (!doc.opened()) {
        raiseFlag(flagsL, code::L08);
        MessageRequest request = tabRequest(Msg::Critical, nozzleFileCannotOpenMessage);
        request.windowIcon = true;
        refusals->push_back(ViewMessage{request, true});
        return false;
    }
    if (doc.status != JsonReadStatus::Ok) {
        raiseFlag(flagsL, code::L08); // F08 or F24 raised by the read names the file
        return false;
    }
    auto it = doc.document.find(name);
    if (it == doc.document.end()) {
        // Removed or renamed since it was chosen: the file with its path, and what to do.
        const Refusal gone = missingItemRefusal(code::Nozzles, name, doc.path);
        return refuse(gone.message, gone.rule, refusals);
    }
    NozzleEntry entry;
    if (!parseNozzleEntry(*it, entry))
        return refuse(failedFor(name) + QStringLiteral(": its stored entry is incomplete or damaged"), QString(),
                      refusals);

    // A hand-edited entry reaches a run only with a geometry the nozzle tab would accept:
    // the same checks, with the same words, guard the station count and every quantity
    // the contour needs, and the same rule its stations.
    const bool conical = entry.type == 1;
    ContourCheck check;
    if (conical) {
        ConicalForm form = conicalFormFor(entry.points, entry.parameters, entry.options);
        form.unitIndex = entry.units;
        check = checkConical(form, 17);
    } else {
        BezierForm form = bezierFormFor(entry.points, entry.parameters, entry.options[0]);
        form.unitIndex = entry.units;
        check = checkBezier(form, 17);
    }
    const std::optional<CurrentNozzle> contour = buildContour(check, conical, entry.units);
    if (!contour)
        return refuse(failedFor(name) + QStringLiteral(": ") + check.refusal->message, check.refusal->rule, refusals);
    if (const std::optional<Refusal> refused = deliverInSI(*contour, x, A, throatDiameter, throatCurvatureRadius))
        return refuse(failedFor(name) + QStringLiteral(": ") + refused->message, refused->rule, refusals);
    return true;
}
