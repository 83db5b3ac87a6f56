/*
 * Converts nozzle entries between the NozzleEntry struct and JSON members, checks a member read
 * from the file before the tab uses it, and saves or deletes one named entry by changing a whole
 * document and writing it back. saveNozzleEntry reads the file itself and refuses one that cannot
 * be opened or is not writable. It then asks before replacing an occupied name and writes.
 * deleteNozzleEntry instead works on a document the caller already read. Both write through the
 * local write helper, which turns a failed write into a critical tab message, and only a
 * successful save sets refreshFlag.
 */
#include "nozzle/nozzle_store.h"

#include <cstdint>
#include <optional>

#include "core/flags.h"
#include "core/message_box.h"
#include "core/message_texts.h"
#include "core/preferences.h"
#include "core/units.h"
#include "nozzle/tab_messages.h"

using nlohmann::json;

const QString nozzleFileCannotOpenMessage = cannotOpenFileMessage(QStringLiteral("Nozzle"));

std::string nozzleFilePath()
{
    return pathOrDefault(DataPath::NOZZLE);
}

NozzleDocument readNozzleFile()
{
    return readDataFile(nozzleFilePath(), code::Nozzles);
}

json nozzleEntryToJson(const NozzleEntry& entry)
{
    json value = json::object();
    // Type 0 stores "Options" as one boolean (false when the vector is empty); any other type
    // stores the whole vector as an array, the form parseNozzleEntry expects for type 1.
    if (entry.type == 0)
        value["Options"] = !entry.options.empty() && entry.options[0];
    else
        value["Options"] = entry.options;
    value["Parameters"] = entry.parameters;
    value["Points"] = entry.points;
    value["Type"] = entry.type;
    value["Units"] = entry.units;
    return value;
}

bool parseNozzleEntry(const json& value, NozzleEntry& entry)
{
    if (!value.is_object())
        return false;
    // Returns a pointer to the member, or null when the key is absent, so a missing key is told
    // apart from a present one without inserting anything.
    auto member = [&value](const char* key) -> const json* {
        auto it = value.find(key);
        return it == value.end() ? nullptr : &*it;
    };
    const json* units = member("Units");
    const json* type = member("Type");
    const json* points = member("Points");
    const json* options = member("Options");
    const json* parameters = member("Parameters");
    if (!units || !type || !points || !options || !parameters)
        return false;
    // "Points" must be a non-negative integer, so a count of -3 or 2.5 is refused.
    if (!units->is_number_integer() || !type->is_number_integer() || !points->is_number_unsigned())
        return false;
    // A count above UINT32_MAX, such as 4294967296, is refused here, so the cast to uint32_t below
    // keeps the value whole.
    if (points->get<uint64_t>() > UINT32_MAX || !parameters->is_array())
        return false;
    // The entry is built in a local copy and moved into `entry` only on success, so every false
    // return leaves the caller's entry untouched.
    NozzleEntry e;
    // A unit index no conversion knows stays unknown (-1) instead of wrapping onto a
    // valid one; the conversion then raises its unit code.
    e.units = storedUnitIndex(units->get<int64_t>());
    e.type = static_cast<int>(type->get<int64_t>());
    e.points = static_cast<uint32_t>(points->get<uint64_t>());
    std::size_t parameterCount = 0;
    if (e.type == 0) {
        if (!options->is_boolean())
            return false;
        e.options = {options->get<bool>()};
        parameterCount = 10;
    } else if (e.type == 1) {
        if (!options->is_array() || options->size() != 4)
            return false;
        for (const json& o : *options) {
            if (!o.is_boolean())
                return false;
            e.options.push_back(o.get<bool>());
        }
        parameterCount = 7;
    } else {
        return false; // no contour routine for this type
    }
    // The parameter count must match the type exactly: a type 1 entry with 10 parameters is
    // refused.
    if (parameters->size() != parameterCount)
        return false;
    for (const json& p : *parameters) {
        // Integers pass as numbers and are read as doubles.
        if (!p.is_number())
            return false;
        e.parameters.push_back(p.get<double>());
    }
    entry = std::move(e);
    return true;
}

std::optional<NozzleEntry> entryTheFormShows(const json& value)
{
    NozzleEntry entry;
    // Besides parse failures, any unit outside 0 to 3 is refused, including the unknown -1 that
    // storedUnitIndex gives.
    if (!parseNozzleEntry(value, entry) || entry.units < 0 || entry.units > 3)
        return std::nullopt;
    return entry;
}

namespace {

// The refusal of a failed write, or nothing when the file was written.
std::optional<ViewMessage> write(const NozzleDocument& doc)
{
    std::string error;
    if (writeDataFile(doc, &error))
        return std::nullopt;
    QString text = QString::fromStdString("The nozzle file " + doc.path + " could not be written");
    // The writer's detail is appended after a colon only when it gave one.
    if (!error.empty())
        text += QString::fromStdString(": " + error);
    return tabViewMessage(Msg::Critical, text);
}

} // namespace

Reported<StoreResult> saveNozzleEntry(QObject* parent, const std::string& name, const NozzleEntry& entry)
{
    NozzleDocument doc = readNozzleFile();
    if (!doc.opened())
        return {StoreResult::Refused, {tabViewMessage(Msg::Critical, nozzleFileCannotOpenMessage)}};
    // Writing would replace the nozzles stored in the unreadable file by this one.
    if (!doc.writable()) {
        // When damagedFileRefusal gives nothing, an empty Refusal stands in, so a critical message
        // still comes back, with empty texts.
        const Refusal damaged = damagedFileRefusal(saveAborted(), code::Nozzles, doc).value_or(Refusal{});
        return {StoreResult::Refused, {tabViewMessage(Msg::Critical, damaged.message, damaged.rule)}};
    }
    auto it = doc.document.find(name);
    // A null member, an empty object or an empty array counts as free and is replaced without
    // asking; any other value, even false, 0 or "", leads to the question.
    if (it != doc.document.end() && !(it->is_null() || ((it->is_object() || it->is_array()) && it->empty()))) {
        MessageRequest question = tabRequest(Msg::Warning, text::overwriteSave);
        question.buttons = Msg::Yes | Msg::Cancel;
        question.defaultButton = Msg::Yes;
        // Any answer but Yes cancels: nothing is written and no message comes back.
        if (showMessage(parent, question).button != Msg::Yes)
            return {StoreResult::Cancelled, {}};
    }
    doc.document[name] = nozzleEntryToJson(entry);
    if (std::optional<ViewMessage> refusal = write(doc))
        return {StoreResult::Refused, {*refusal}};
    // Set only after the write succeeded; a refused or cancelled save leaves it as it was.
    refreshFlag = 1;
    return {StoreResult::Written, {tabViewMessage(Msg::Information, "Successful save")}};
}

Reported<StoreResult> deleteNozzleEntry(NozzleDocument& doc, const std::string& name)
{
    if (!doc.writable() || !doc.document.contains(name))
        return {StoreResult::Refused, {}};
    // The caller's document loses the member before the write, so it stays removed in memory even
    // when the write then fails.
    doc.document.erase(name);
    if (std::optional<ViewMessage> refusal = write(doc))
        return {StoreResult::Refused, {*refusal}};
    return {StoreResult::Written, {}};
}
