#include "nozzle/selection_lists.h"

#include "core/flags.h"
#include "core/json_file.h"
#include "core/message_texts.h"
#include "core/preferences.h"
#include "grain/grain_store.h"

namespace {

std::optional<std::vector<std::string>> memberNames(const std::string& path, code::DataFile file)
{
    const JsonReadResult read = readJsonFile(path);
    std::vector<std::string> names;
    switch (read.status) {
    case JsonReadStatus::CannotOpen: return std::nullopt;
    case JsonReadStatus::Missing: raiseFlag(flagsF, code::fileMissing(file)); break;
    case JsonReadStatus::Unparsable: raiseFlag(flagsF, code::fileCorrupt(file)); break;
    case JsonReadStatus::Ok:
        if (!read.document.is_object()) {
            raiseFlag(flagsF, code::fileCorrupt(file));
            break;
        }
        for (auto it = read.document.begin(); it != read.document.end(); ++it)
            names.push_back(it.key());
        break;
    }
    return names;
}

} // namespace

std::optional<std::vector<std::string>> storedPropellantNames()
{
    return memberNames(PROPELLANT.empty() ? appDirectory + "/Data/Propellants.json" : PROPELLANT, code::Propellants);
}

std::optional<std::vector<std::string>> storedGrainNames()
{
    return memberNames(GRAIN.empty() ? appDirectory + "/Data/Grains.json" : GRAIN, code::Grains);
}

PanelLists panelLists(int propellantIndex, int grainIndex)
{
    PanelLists lists;
    const auto propellants = storedPropellantNames();
    if (!propellants) {
        lists.refusal = cannotOpenFileMessage(QStringLiteral("Propellant"));
        return lists;
    }
    const auto grains = storedGrainNames();
    if (!grains) {
        lists.refusal = grain::kGrainFileCannotOpen;
        return lists;
    }
    for (const std::string& name : *propellants)
        lists.propellants.push_back(QString::fromStdString(name));
    lists.propellantIndex = propellants->empty() ? -1 : propellantIndex;
    lists.grains.push_back(QStringLiteral("Current"));
    for (const std::string& name : *grains)
        lists.grains.push_back(QString::fromStdString(name));
    lists.grainIndex = grains->empty() ? 0 : grainIndex;
    return lists;
}
