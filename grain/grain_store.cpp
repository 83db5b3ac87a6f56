/*
 * Converts grains between their JSON form and GrainEntry, turns an entry into the field texts the
 * tab loads, and runs the tab's save and delete against the grains file. Parsing judges only JSON
 * types and parameter counts. Value ranges are judged by grainEntryFault, which saveGrainEntry
 * applies before it reads the file. A save reads the whole document, refuses one that could not be
 * opened or is not writable, asks before replacing a non-empty entry, then writes everything back
 * and sets refreshFlag. Delete works on a document the caller already read, and writes only when a
 * name was actually removed.
 */
#include "grain/grain_store.h"

#include <cmath>

#include "core/flags.h"
#include "core/message_texts.h"
#include "core/number_text.h"
#include "core/preferences.h"
#include "grain/grain_limits.h"

namespace grain {

const QString kGrainFileCannotOpen = cannotOpenFileMessage(QStringLiteral("Grain"));

nlohmann::json toJson(const GrainEntry& entry)
{
    nlohmann::json parameters = nlohmann::json::array();
    for (std::size_t i = 0; i < entry.parameters.size(); ++i) {
        // Counts are written as unsigned integers, so a stored N of 4.0 appears as 4 while lengths
        // keep their fraction (50.0), the form the file layout requires.
        if (isCountParameter(entry.geometry, i))
            parameters.push_back(static_cast<uint64_t>(entry.parameters[i]));
        else
            parameters.push_back(entry.parameters[i]);
    }
    nlohmann::json value = nlohmann::json::object();
    value["Geo_type"] = entry.geometry;
    value["Units"] = entry.units;
    value["Comb_type"] = entry.combustion;
    value["Points"] = entry.points;
    value["Parameters"] = std::move(parameters);
    return value;
}

namespace {

// Accepts only integer JSON numbers, so 2.0 fails. An unsigned value above INT64_MAX is refused
// rather than wrapped into a negative.
bool readInteger(const nlohmann::json& object, const char* key, int64_t& out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return false;
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX))
            return false;
        out = static_cast<int64_t>(u);
    } else {
        out = it->get<int64_t>();
    }
    return true;
}

bool fitsInt(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

} // namespace

std::optional<GrainEntry> parseGrainEntry(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    int64_t geometry, units, combustion, points;
    if (!readInteger(value, "Geo_type", geometry) || !readInteger(value, "Units", units)
        || !readInteger(value, "Comb_type", combustion) || !readInteger(value, "Points", points))
        return std::nullopt;
    // These three are narrowed to int below, so a value outside the 32-bit range is refused here
    // instead of being truncated; Points is not narrowed.
    if (!fitsInt(geometry) || !fitsInt(units) || !fitsInt(combustion))
        return std::nullopt;
    const auto params = value.find("Parameters");
    if (params == value.end() || !params->is_array())
        return std::nullopt;

    GrainEntry entry;
    entry.geometry = static_cast<int>(geometry);
    entry.units = static_cast<int>(units);
    entry.combustion = static_cast<int>(combustion);
    entry.points = points;
    // Only the first `needed` elements are read: a cylindrical entry with five parameters keeps
    // four, and one with three is refused.
    const std::size_t needed = parameterCount(entry.geometry);
    if (params->size() < needed)
        return std::nullopt;
    for (std::size_t i = 0; i < needed; ++i) {
        const nlohmann::json& p = (*params)[i];
        // A count must be a non-negative integer no larger than UINT32_MAX. 3.0 is refused because
        // it is not an integer number, and -1 because it is negative.
        if (isCountParameter(entry.geometry, i)) {
            // Counts are whole numbers; a negative one is no count.
            if (!p.is_number_unsigned() && !(p.is_number_integer() && p.get<int64_t>() >= 0))
                return std::nullopt;
            if (p.get<uint64_t>() > UINT32_MAX)
                return std::nullopt;
            entry.parameters.push_back(static_cast<double>(p.get<uint64_t>()));
        } else {
            // Lengths accept any JSON number, integers included, read as double.
            if (!p.is_number())
                return std::nullopt;
            entry.parameters.push_back(p.get<double>());
        }
    }
    return entry;
}

LoadedFields fieldsOfEntry(const GrainEntry& entry)
{
    LoadedFields fields;
    fields.samples = QString::number(entry.points);
    const std::vector<double>& p = entry.parameters;
    // With too few parameters only the sample count is filled, and no geometry struct is set.
    if (p.size() < parameterCount(entry.geometry))
        return fields;
    auto count = [](double v) { return QString::number(static_cast<uint64_t>(v)); };
    switch (entry.geometry) {
    case Cylindrical:
        fields.cylindrical = CylindricalInputs{formatNumber(p[0]), formatNumber(p[1]), formatNumber(p[2]), count(p[3])};
        break;
    // The file holds [L, D] while the struct takes the diameter first, hence the swapped indices.
    case Frontal: fields.frontal = FrontalInputs{formatNumber(p[1]), formatNumber(p[0])}; break;
    case Star:
        // This reorders the stored [Dext, Dpoint, Din, L, N, nStar] into the struct's order:
        // exterior, inner, point diameter, star points, length, charges.
        fields.star = StarInputs{formatNumber(p[0]), formatNumber(p[2]), formatNumber(p[1]),
                                 count(p[5]),        formatNumber(p[3]), count(p[4])};
        break;
    default: break;
    }
    return fields;
}

// ---- The file ------------------------------------------------------------------------

std::string grainFilePath()
{
    return pathOrDefault(DataPath::GRAIN);
}

GrainDocument readGrainFile()
{
    return readDataFile(grainFilePath(), code::Grains);
}

bool writeGrainFile(const GrainDocument& doc, std::string* error)
{
    return writeDataFile(doc, error);
}

Refusal grainFileCorruptRefusal(const GrainDocument& doc)
{
    // When damagedFileRefusal yields nothing, an empty Refusal is returned.
    return damagedFileRefusal(saveAborted(), code::Grains, doc).value_or(Refusal{});
}

QString grainFileWriteFailedMessage(const std::string& path, const std::string& error)
{
    std::string text = "The grain file " + path + " could not be written";
    // The system's error text is appended only when one was reported.
    if (!error.empty())
        text += ": " + error;
    return QString::fromStdString(text);
}

// ---- Save and delete -----------------------------------------------------------------

MessageRequest grainTabMessage(Msg::Icon icon, const QString& text)
{
    return untitledRequest(icon, text);
}

namespace {

bool isEmptyValue(const nlohmann::json& value)
{
    // null, {} and [] count as empty, so a name holding only such a placeholder is replaced
    // without asking.
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

} // namespace

Reported<SaveOutcome> saveGrainEntry(QObject* parent, const std::string& name, const GrainEntry& entry)
{
    auto refused = [](const QString& text, const QString& rule = QString()) {
        return Reported<SaveOutcome>{SaveOutcome::Refused, {tabViewMessage(Msg::Critical, text, rule)}};
    };
    // A grain every run would refuse is not saved: the field's refusal with its limit, then
    // the tab's closing refusal, as for a field the calculation refused.
    if (const std::optional<Refusal> fault = grainEntryFault(entry)) {
        return {SaveOutcome::Refused,
                {tabViewMessage(Msg::Critical, fault->message, fault->rule),
                 tabViewMessage(Msg::Critical, text::saveNotCompleted)}};
    }
    GrainDocument doc = readGrainFile();
    if (!doc.opened())
        return refused(kGrainFileCannotOpen);
    // Writing now would replace every grain stored in the unreadable file.
    if (!doc.writable()) {
        const Refusal damaged = grainFileCorruptRefusal(doc);
        return refused(damaged.message, damaged.rule);
    }
    // A question answered with anything but Yes ends the save as Cancelled, with no messages.
    const auto existing = doc.document.find(name);
    if (existing != doc.document.end() && !isEmptyValue(*existing)) {
        MessageRequest ask = grainTabMessage(Msg::Warning, text::overwriteSave);
        ask.buttons = Msg::Yes | Msg::Cancel;
        ask.defaultButton = Msg::Yes;
        if (showMessage(parent, ask).button != Msg::Yes)
            return {SaveOutcome::Cancelled, {}};
    }
    doc.document.erase(name);
    doc.document[name] = toJson(entry);
    std::string error;
    if (!writeGrainFile(doc, &error))
        return refused(grainFileWriteFailedMessage(doc.path, error));
    // This is reached only after a successful write, so a failed save leaves refreshFlag as it
    // was.
    refreshFlag = 1;
    return {SaveOutcome::Saved, {tabViewMessage(Msg::Information, QStringLiteral("Successful save"))}};
}

Reported<bool> deleteGrainEntry(GrainDocument& doc, const std::string& name)
{
    // A name that is not in the document gives false with no message, as does a document that was
    // not read normally.
    if (!doc.writable() || doc.document.erase(name) == 0)
        return {false, {}};
    std::string error;
    if (!writeGrainFile(doc, &error))
        return {false, {tabViewMessage(Msg::Critical, grainFileWriteFailedMessage(doc.path, error))}};
    return {true, {}};
}

} // namespace grain
