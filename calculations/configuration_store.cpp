/*
 * Converts run configurations between the form's Configuration record and the JSON entries of the
 * configurations file, and reads, writes and removes those entries. configurationEntry builds an
 * entry. parseConfiguration reads it back through EntryReader, which keeps going after an error
 * but keeps only the first missing or mistyped member as the reason. absent decides which optional
 * groups (Grain, Frozen, Wall temperature) an entry has. configurationFill turns a parsed
 * configuration into list positions and number texts for the form. storeConfiguration reads the
 * file afresh, while removeConfiguration works on the file it is handed; both write the whole
 * document back and return their boxes in the Reported result instead of showing them.
 */
#include "calculations/configuration_store.h"

#include <QString>

#include "calculations/run_inputs.h"
#include "core/flags.h"
#include "core/message_box.h"
#include "core/message_texts.h"
#include "core/preferences.h"

using nlohmann::json;

namespace calc {

namespace {

// null, {} and [] count as absent; "", 0 and false are values.
bool absent(const json& entry, const char* key)
{
    // Example: {"Grain": {}} counts as absent, so parseConfiguration takes pressure mode and then
    // fails with "\"Pressure\" is missing" when that member is also absent.
    const auto it = entry.find(key);
    return it == entry.end() || it->is_null() || ((it->is_object() || it->is_array()) && it->empty());
}

// Reads the members of one entry, remembering the first that is missing or of the wrong type.
class EntryReader {
public:
    // The reader keeps a reference, so the entry must outlive it.
    explicit EntryReader(const json& entry) : entry_(entry) { }

    std::string string(const char* key)
    {
        const json* v = member(key);
        // After a failure the reader returns defaults and never calls get, so an entry of the
        // wrong type does not throw.
        if (v && !v->is_string())
            fail(key, "is not a text");
        return ok_ && v ? v->get<std::string>() : std::string();
    }
    bool boolean(const char* key)
    {
        const json* v = member(key);
        if (v && !v->is_boolean())
            fail(key, "is not true or false");
        // Whatever failed first, this returns false, so the caller can go on reading without
        // checking ok() after each member.
        return ok_ && v ? v->get<bool>() : false;
    }
    double number(const char* key)
    {
        const json* v = member(key);
        if (v && !v->is_number())
            fail(key, "is not a number");
        // is_number accepts integral and floating values alike, so a stored 5 reads as 5.0.
        return ok_ && v ? v->get<double>() : 0.0;
    }
    // The array under `key` with exactly `size` elements, or null after a failure.
    const json* array(const char* key, std::size_t size)
    {
        const json* v = member(key);
        // A present list of the wrong length fails here. After any failure, including one on an
        // earlier member, null is returned, so the element readers return defaults without
        // indexing. Callers must pass i < size.
        if (v && (!v->is_array() || v->size() != size))
            fail(key, ("is not a list of " + std::to_string(size) + " values").c_str());
        return ok_ ? v : nullptr;
    }
    bool elementBool(const json* a, std::size_t i, const char* key)
    {
        if (a && !(*a)[i].is_boolean())
            fail(key, "holds a value that is not true or false");
        return ok_ && a ? (*a)[i].get<bool>() : false;
    }
    double elementNumber(const json* a, std::size_t i, const char* key)
    {
        if (a && !(*a)[i].is_number())
            fail(key, "holds a value that is not a number");
        return ok_ && a ? (*a)[i].get<double>() : 0.0;
    }
    // A whole number in [0, limit].
    int64_t elementIndex(const json* a, std::size_t i, const char* key, int64_t limit)
    {
        // Example: a pressure unit of 3 with limit 2 fails, and so does 1.0, because a floating
        // value is not an integer even when it is whole.
        if (a && !((*a)[i].is_number_integer() && (*a)[i].get<int64_t>() >= 0 && (*a)[i].get<int64_t>() <= limit))
            fail(key, "holds an index out of range");
        return ok_ && a ? (*a)[i].get<int64_t>() : 0;
    }

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    // Once a failure is recorded, no further member is looked up. A null member counts as missing
    // here, while absent also treats {} and [] as missing.
    const json* member(const char* key)
    {
        if (!ok_)
            return nullptr;
        const auto it = entry_.find(key);
        if (it == entry_.end() || it->is_null()) {
            fail(key, "is missing");
            return nullptr;
        }
        return &*it;
    }
    void fail(const char* key, const char* what)
    {
        // Only the first failure is recorded, for example "\"FAC\" is not a list of 3 values".
        if (!ok_)
            return;
        ok_ = false;
        error_ = std::string("\"") + key + "\" " + what;
    }

    const json& entry_;
    bool ok_ = true;
    std::string error_;
};

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// Example: pressure mode at 5 MPa with no FAC gives "Pressure": [5.0, 0] and "FAC": [false, 0.0,
// unit]. A non-ODE configuration stores "ODK": true and no "Frozen". homT is kept even when the
// uniform temperature is off.
json configurationEntry(const Configuration& c)
{
    json e = json::object();
    e["Propellant"] = c.propellant;
    e["Nozzle"] = c.nozzle;
    if (c.grainMode)
        e["Grain"] = c.grain;
    else
        e["Pressure"] = json::array({c.pressure, c.pressureUnit});
    if (c.ode)
        e["Frozen"] = json::array({c.frozen, c.frozen ? c.frozenStation : 0u});
    else
        e["ODK"] = true;
    e["FAC"] = json::array({c.fac, c.fac ? c.chamberArea : 0.0, c.areaUnit});
    e["Calculate transport"] = c.transport;
    e["Ambient Pressure"] = json::array({c.ambient, c.ambientUnit});
    e["Uniform reactant T"] = json::array({c.uniformTemperature, c.homT});
    if (c.heatWall)
        e["Wall temperature"] = c.wallTemperature;
    return e;
}

// The modes come from which members are present, not from their values. "ODK" is never read: an
// entry without "Frozen" gives ode false.
std::optional<Configuration> parseConfiguration(const json& entry, std::string* error)
{
    if (!entry.is_object()) {
        if (error)
            *error = "the entry is not a set of named values";
        return std::nullopt;
    }
    Configuration c;
    EntryReader r(entry);
    c.propellant = r.string("Propellant");
    c.nozzle = r.string("Nozzle");
    // An empty grain name is a value, not an absence, so it selects grain mode with grain "".
    c.grainMode = !absent(entry, "Grain");
    if (c.grainMode) {
        c.grain = r.string("Grain");
    } else {
        const json* p = r.array("Pressure", 2);
        c.pressure = r.elementNumber(p, 0, "Pressure");
        // The unit limits follow the unit lists: 2 for pressure and ambient, 3 for area. The limit
        // for the frozen station is UINT32_MAX, so the casts below keep the value.
        c.pressureUnit = static_cast<int>(r.elementIndex(p, 1, "Pressure", 2));
    }
    c.ode = !absent(entry, "Frozen");
    if (c.ode) {
        const json* f = r.array("Frozen", 2);
        c.frozen = r.elementBool(f, 0, "Frozen");
        c.frozenStation = static_cast<uint32_t>(r.elementIndex(f, 1, "Frozen", UINT32_MAX));
    }
    const json* fac = r.array("FAC", 3);
    c.fac = r.elementBool(fac, 0, "FAC");
    // Read even with fac off; configurationEntry stored 0 then.
    c.chamberArea = r.elementNumber(fac, 1, "FAC");
    c.areaUnit = static_cast<int>(r.elementIndex(fac, 2, "FAC", 3));
    c.transport = r.boolean("Calculate transport");
    const json* amb = r.array("Ambient Pressure", 2);
    c.ambient = r.elementNumber(amb, 0, "Ambient Pressure");
    c.ambientUnit = static_cast<int>(r.elementIndex(amb, 1, "Ambient Pressure", 2));
    const json* homT = r.array("Uniform reactant T", 2);
    c.uniformTemperature = r.elementBool(homT, 0, "Uniform reactant T");
    c.homT = r.elementNumber(homT, 1, "Uniform reactant T");
    c.heatWall = !absent(entry, "Wall temperature");
    if (c.heatWall)
        c.wallTemperature = r.number("Wall temperature");
    // The error checked here is the first failure in reading order: Propellant, Nozzle, Grain or
    // Pressure, Frozen, FAC, transport, ambient, uniform temperature, wall.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return c;
}

// Items are matched by exact name with indexOf. Fields for modes that are not in use keep -1 or an
// empty text. The first missing item refuses, and nothing else is filled.
Reported<std::optional<ConfigurationFill>> configurationFill(const Configuration& c, const QStringList& propellants,
                                                             const QStringList& nozzles, const QStringList& grains,
                                                             int digits)
{
    auto refuse = [](const char* text) {
        return Reported<std::optional<ConfigurationFill>>{std::nullopt, {tabViewMessage(Msg::Critical, text)}};
    };
    auto number = [digits](double v) { return formatNumber(v, digits); };
    ConfigurationFill fill;
    fill.propellant = static_cast<int>(propellants.indexOf(qs(c.propellant)));
    if (fill.propellant < 0)
        return refuse("Propellant in loaded configuration cannot be found in save files");
    fill.nozzle = static_cast<int>(nozzles.indexOf(qs(c.nozzle)));
    if (fill.nozzle < 0)
        return refuse("Nozzle in loaded configuration cannot be found in save files");
    if (c.grainMode) {
        fill.grain = static_cast<int>(grains.indexOf(qs(c.grain)));
        if (fill.grain < 0)
            return refuse("Grain in loaded configuration cannot be found in save files");
    } else {
        fill.pressure = number(c.pressure);
    }
    if (c.fac)
        fill.chamberArea = number(c.chamberArea);
    fill.ambient = number(c.ambient);
    if (c.uniformTemperature)
        fill.homT = number(c.homT);
    if (c.heatWall)
        fill.wallTemperature = number(c.wallTemperature);
    return {fill, {}};
}

Reported<std::optional<ConfigurationFile>> readConfigurations()
{
    // A missing or unparsable file still opens, with an empty document and a code raised. Only a
    // file that exists but cannot be opened is refused here.
    ConfigurationFile file = readDataFile(CONFIGURATIONS, code::Configurations);
    if (!file.opened()) {
        return {std::nullopt, {tabViewMessage(Msg::Critical, cannotOpenFileMessage(QStringLiteral("Configurations")))}};
    }
    return {std::move(file), {}};
}

std::vector<std::string> configurationNames(const ConfigurationFile& file)
{
    return file.names();
}

Reported<std::optional<Configuration>> loadConfiguration(const ConfigurationFile& file, const std::string& name)
{
    const auto entry = file.document.find(name);
    std::string error;
    // An unknown name parses a null json, which is refused as "the entry is not a set of named
    // values", so the box carries that as its reason.
    std::optional<Configuration> c = parseConfiguration(entry != file.document.end() ? *entry : json(), &error);
    if (c)
        return {std::move(c), {}};
    ViewMessage box;
    box.box.icon = Msg::Critical;
    box.box.text = "Configuration '" + QString::fromStdString(name) + "' could not be loaded";
    box.box.informativeText = QString::fromStdString(error);
    return {std::nullopt, {box}};
}

Reported<bool> storeConfiguration(QObject* questionParent, const std::string& name, const json& entry)
{
    Reported<std::optional<ConfigurationFile>> read = readConfigurations();
    if (!read.value)
        return {false, std::move(read.messages)};
    ConfigurationFile& file = *read.value;
    if (!file.writable()) {
        // Writing the one new entry would replace every configuration the file holds.
        const Refusal damaged = damagedFileRefusal(saveAborted(), code::Configurations, file).value_or(Refusal{});
        return {false, {tabViewMessage(Msg::Critical, damaged.message, damaged.rule)}};
    }
    // An entry stored as null, {} or [] counts as absent and is replaced without asking. Declining
    // leaves the file untouched and still returns true with no boxes.
    if (!absent(file.document, name.c_str())) {
        MessageRequest ask;
        ask.icon = Msg::Warning;
        ask.text = text::overwriteSave;
        ask.buttons = Msg::Yes | Msg::Cancel;
        ask.defaultButton = Msg::Yes;
        if (showMessage(questionParent, ask).button != Msg::Yes)
            return {true, {}};
    }
    // Only the in-memory document changes until writeDataFile succeeds, which writes every entry
    // back.
    file.document[name] = entry;
    std::string error;
    if (!writeDataFile(file, &error)) {
        return {false,
                {tabViewMessage(Msg::Critical, "The configurations file " + qs(file.path) + " could not be written",
                                qs(error))}};
    }
    return {true, {tabViewMessage(Msg::Information, "Successful save")}};
}

// The file is taken by value, so the caller's copy keeps the entry. An unwritable file returns
// false with no box. Erasing a name that is not stored still rewrites the file.
Reported<bool> removeConfiguration(ConfigurationFile file, const std::string& name)
{
    if (!file.writable())
        return {false, {}};
    file.document.erase(name);
    std::string error;
    if (!writeDataFile(file, &error)) {
        return {false,
                {tabViewMessage(Msg::Critical, "The configurations file " + qs(file.path) + " could not be written",
                                qs(error))}};
    }
    return {true, {}};
}

} // namespace calc
