/*
 * Builds the optimisation panel's propellant and grain name lists from their two stored files,
 * stopping at the first file that cannot be read and returning only that file's refusal text.
 */
#include "nozzle/selection_lists.h"

#include "core/message_texts.h"
#include "core/preferences.h"
#include "grain/grain_store.h"

PanelLists panelLists(int propellantIndex, int grainIndex)
{
    PanelLists lists;
    const std::optional<ItemNames> propellants = readItemNames(pathOrDefault(DataPath::PROPELLANT), code::Propellants);
    if (!propellants) {
        lists.refusal = cannotOpenFileMessage(QStringLiteral("Propellant"));
        return lists;
    }
    const std::optional<ItemNames> grains = readItemNames(pathOrDefault(DataPath::GRAIN), code::Grains);
    if (!grains) {
        lists.refusal = grain::kGrainFileCannotOpen;
        return lists;
    }
    for (const std::string& name : propellants->names)
        lists.propellants.push_back(QString::fromStdString(name));
    // With no propellant names, -1 leaves the box unselected; otherwise the caller's position is
    // passed through unchanged.
    lists.propellantIndex = propellants->names.empty() ? -1 : propellantIndex;
    lists.grains.push_back(QStringLiteral("Current"));
    for (const std::string& name : grains->names)
        lists.grains.push_back(QString::fromStdString(name));
    // "Current" sits at position 0, so with no stored grains index 0 selects it.
    lists.grainIndex = grains->names.empty() ? 0 : grainIndex;
    lists.sources = {propellants->source, grains->source};
    return lists;
}
