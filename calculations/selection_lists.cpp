/*
 * Reads the calculation tab's three lists in one pass. Each data file's names go to their list,
 * and the nozzle and grain lists start with the current item. Each file's source is kept in the
 * same order as the lists. The first file that cannot be opened ends the pass with nullopt and its
 * critical box, so a caller never gets partial lists.
 */
#include "calculations/selection_lists.h"

#include <string>

#include "calculations/calculation_labels.h"
#include "core/message_box.h"
#include "core/message_texts.h"
#include "core/preferences.h"
#include "grain/grain_store.h"
#include "nozzle/nozzle_store.h"

namespace calc {

Reported<std::optional<SelectionLists>> readSelectionLists()
{
    struct ListFile {
        DataPath path;
        code::DataFile file;
        QString cannotOpen;
    };
    const ListFile files[] = {
            {DataPath::PROPELLANT, code::Propellants, cannotOpenFileMessage(QStringLiteral("Propellant"))},
            {DataPath::NOZZLE, code::Nozzles, nozzleFileCannotOpenMessage},
            {DataPath::GRAIN, code::Grains, grain::kGrainFileCannotOpen},
    };
    SelectionLists lists;
    lists.nozzles << currentItem;
    lists.grains << currentItem;
    QStringList* targets[] = {&lists.propellants, &lists.nozzles, &lists.grains};
    // k indexes files and targets together, so the two arrays must list propellant, nozzle and
    // grain in the same order.
    for (int k = 0; k < 3; ++k) {
        const std::optional<ItemNames> read = readItemNames(pathOrDefault(files[k].path), files[k].file);
        if (!read)
            return {std::nullopt, {tabViewMessage(Msg::Critical, files[k].cannotOpen)}};
        for (const std::string& name : read->names)
            *targets[k] << QString::fromStdString(name);
        lists.sources.push_back(read->source);
    }
    return {std::move(lists), {}};
}

int positionAfterRefresh(const QString& name, const QStringList& items)
{
    // An empty name gives -1 before any lookup. indexOf also gives -1 for a name the new items no
    // longer hold.
    return name.isEmpty() ? -1 : static_cast<int>(items.indexOf(name));
}

} // namespace calc
