/*
 * Reads, copies and writes the program's data files, and builds the texts shown when one is met
 * damaged or gone. holdDataFile takes the process-wide held copy through holdJsonFile, keeps only
 * the path last asked for under each file code, and turns the read status into raised flags.
 * readDataFile and copyOf turn that shared copy, which is never changed, into a DataFileDocument
 * an operation may edit; its base keeps what was read so the writers can put in only the changes.
 * Both writers refuse a document whose status is neither Ok nor Missing. The refusal builders
 * share dataFileWords and chooseAnotherFile, so each box names the file and its menu entry the
 * same way.
 */
#include "core/data_file.h"

#include <map>
#include <mutex>
#include <utility>

#include "core/held_file.h"

// Keys come in the object's iteration order, which for nlohmann::json's default map is sorted by
// key.
std::vector<std::string> DataFileDocument::names() const
{
    std::vector<std::string> keys;
    for (auto it = document.begin(); it != document.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Goes through the held copy, so holdDataFile raises the flags and switches the path in use, and
// the caller gets its own editable copy.
DataFileDocument readDataFile(const std::string& path, code::DataFile file)
{
    return copyOf(holdDataFile(path, file));
}

namespace {

// True means refuse: the status is Unparsable or CannotOpen. A Missing file may be written, since
// no user data would be lost. `error` may be null, and is then left unset.
bool refuseUnreadable(const DataFileDocument& doc, std::string* error)
{
    if (doc.writable())
        return false;
    if (error)
        *error = "the file holds data that could not be read";
    return true;
}

} // namespace

// The base (the bytes and content as read) goes with the edited document, so the write can tell
// which items this operation changed.
bool writeDataFile(const DataFileDocument& doc, std::string* error)
{
    if (refuseUnreadable(doc, error))
        return false;
    return writeJsonFileOver(doc.path, doc.base, doc.document, error);
}

// The document is moved into the writer, so `doc` must not be used afterwards.
bool writeDataFileAsRead(DataFileDocument&& doc, std::string* error)
{
    if (refuseUnreadable(doc, error))
        return false;
    return writeJsonFileOverAsRead(doc.path, doc.base, std::move(doc.document), error);
}

// The bookkeeping block is scoped so the mutex is released before holdJsonFile reads the file.
// Example: a call for Nozzles with A and then one with B releases A and records B; a second call
// with B changes nothing.
HeldDataFile holdDataFile(const std::string& path, code::DataFile file)
{
    {
        // One copy per data file: the one of the path now in use.
        static std::mutex mutex;
        // Keyed by the file code; a code seen for the first time maps to an empty string, so there
        // is no previous path to release.
        static std::map<int, std::string> pathInUse;
        std::lock_guard<std::mutex> lock(mutex);
        std::string& previous = pathInUse[static_cast<int>(file)];
        if (previous != path) {
            if (!previous.empty())
                releaseHeldFile(previous);
            previous = path;
        }
    }
    HeldJsonFile held = holdJsonFile(path);
    HeldDataFile doc;
    doc.path = path;
    doc.status = held.status;
    doc.content = std::move(held.document);
    doc.duplicates = std::move(held.duplicates);
    doc.version = held.version;
    doc.bytes = std::move(held.bytes);
    switch (doc.status) {
    case JsonReadStatus::Missing: raiseFlag(flagsF, code::fileMissing(file)); break;
    case JsonReadStatus::Unparsable: raiseFlag(flagsF, code::fileCorrupt(file)); break;
    // A file that exists but cannot be opened raises no flag: the caller reports it in its own
    // words.
    case JsonReadStatus::CannotOpen: break;
    case JsonReadStatus::Ok:
        if (!doc.content->is_object()) {
            // Valid JSON, but not an object of named items: as unusable as text that
            // does not parse.
            doc.status = JsonReadStatus::Unparsable;
            // The empty object keeps the rule that content is never null and always an object, so
            // document() and iteration need no check.
            doc.content = std::make_shared<const nlohmann::json>(nlohmann::json::object());
            raiseFlag(flagsF, code::fileCorrupt(file));
        }
        break;
    }
    return doc;
}

// document() is copied into a json value the operation may change. The base only shares the
// pointers to the bytes and content as read, which stay unchanged.
DataFileDocument copyOf(const HeldDataFile& held)
{
    DataFileDocument doc;
    doc.status = held.status;
    doc.path = held.path;
    doc.document = held.document();
    doc.duplicates = held.duplicates;
    doc.base = JsonBase{held.bytes, held.content};
    return doc;
}

// Asks holdJsonFile afresh on each call, so a save, or a change on disk picked up by that call,
// shows as a new version.
bool ListSource::outdated() const
{
    return holdJsonFile(path).version != version;
}

// Stops at the first outdated source; an empty list gives false.
bool anyOutdated(const std::vector<ListSource>& sources)
{
    for (const ListSource& source : sources)
        if (source.outdated())
            return true;
    return false;
}

// Only CannotOpen gives nothing. A missing or unparsable file still yields the names of its held
// object, with the flags already raised by holdDataFile. The version is kept so that outdated()
// can later spot a change.
std::optional<ItemNames> readItemNames(const std::string& path, code::DataFile file)
{
    const HeldDataFile held = holdDataFile(path, file);
    if (!held.opened())
        return std::nullopt;
    ItemNames out;
    out.source = {path, held.version};
    for (auto it = held.document().begin(); it != held.document().end(); ++it)
        out.names.push_back(it.key());
    return out;
}

namespace {

QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// "choose another nozzle file with File, Change data files, Nozzle file."
QString chooseAnotherFile(const DataFileWords& words)
{
    return QStringLiteral("choose another ") + qs(words.file) + QStringLiteral(" file with File, Change data files, ")
            + qs(words.menuEntry) + QStringLiteral(".");
}

} // namespace

// Ok and CannotOpen give no refusal, and Missing gives the not-found text. Unparsable is split by
// whether duplicate names explain it. Example: "Save aborted", Nozzles, path p, no duplicates
// gives "Save aborted: the nozzle file p could not be read (it is not a valid nozzle file)".
std::optional<Refusal> damagedFileRefusal(const QString& action, code::DataFile file, const std::string& path,
                                          JsonReadStatus status, const std::vector<DuplicateName>& duplicates)
{
    const DataFileWords words = dataFileWords(file);
    const QString theFile = action + QStringLiteral(": the ") + qs(words.file) + QStringLiteral(" file ") + qs(path);
    const QString another = chooseAnotherFile(words);
    switch (status) {
    case JsonReadStatus::Ok:
    case JsonReadStatus::CannotOpen: return std::nullopt;
    case JsonReadStatus::Missing:
        return Refusal{theFile + QStringLiteral(" was not found"),
                       QStringLiteral("Put the file back at that place, or ") + another};
    // Unparsable leaves the switch and goes on to the two texts below.
    case JsonReadStatus::Unparsable: break;
    }
    // Nothing is ever written over a file that cannot be read: the user's items in it are
    // still there to be repaired.
    if (!duplicates.empty())
        return Refusal{theFile + QStringLiteral(" could not be read (it gives the name ")
                               + qs(describeDuplicateNames(duplicates)) + QStringLiteral(" more than once)"),
                       QStringLiteral("The file was left unchanged. Rename or remove the extra entries with a text "
                                      "editor, or ")
                               + another};
    return Refusal{theFile + QStringLiteral(" could not be read (it is not a valid ") + qs(words.file)
                           + QStringLiteral(" file)"),
                   QStringLiteral("The file was left unchanged. Repair it with a text editor or put a good copy of "
                                  "it in its place, or ")
                           + another};
}

std::optional<Refusal> damagedFileRefusal(const QString& action, code::DataFile file, const HeldDataFile& held)
{
    return damagedFileRefusal(action, file, held.path, held.status, held.duplicates);
}

std::optional<Refusal> damagedFileRefusal(const QString& action, code::DataFile file, const DataFileDocument& doc)
{
    return damagedFileRefusal(action, file, doc.path, doc.status, doc.duplicates);
}

QString saveAborted()
{
    return QStringLiteral("Save aborted");
}

// Example: Nozzles and "Conical 25" give "Nozzle load failed for 'Conical 25'".
QString loadFailedFor(code::DataFile file, const std::string& name)
{
    return qs(dataFileWords(file).item) + QStringLiteral(" load failed for '") + qs(name) + QStringLiteral("'");
}

Refusal missingItemRefusal(code::DataFile file, const std::string& name, const std::string& path)
{
    const DataFileWords words = dataFileWords(file);
    // The rule lowercases the item word, giving "Choose another nozzle".
    return Refusal{loadFailedFor(file, name) + QStringLiteral(": it is not in the ") + qs(words.file)
                           + QStringLiteral(" file ") + qs(path),
                   QStringLiteral("It was removed or renamed since it was chosen. Choose another ")
                           + qs(words.item).toLower() + QStringLiteral(", or choose the ") + qs(words.file)
                           + QStringLiteral(" file that holds it with File, Change data files, ") + qs(words.menuEntry)
                           + QStringLiteral(".")};
}

Refusal missingListedEntryRefusal(const QString& action, code::DataFile file, const std::string& name,
                                  const std::string& path)
{
    const DataFileWords words = dataFileWords(file);
    // The item word lowercased: Kinetics gives "reaction", Species gives "species".
    const QString kind = qs(words.item).toLower();
    return Refusal{action + QStringLiteral(": the ") + kind + QStringLiteral(" '") + qs(name)
                           + QStringLiteral("' it lists is not in the ") + qs(words.file) + QStringLiteral(" file ")
                           + qs(path),
                   QStringLiteral("Add the ") + kind + QStringLiteral(" to the ") + qs(words.file)
                           + QStringLiteral(" file again, or choose the ") + qs(words.file)
                           + QStringLiteral(" file that holds it with File, Change data files, ") + qs(words.menuEntry)
                           + QStringLiteral(".")};
}

std::optional<Refusal> unusableFileRefusal(code::DataFile file, const std::string& name, const std::string& path,
                                           JsonReadStatus status, const std::vector<DuplicateName>& duplicates)
{
    // The same texts as damagedFileRefusal, with the load-failed action in front.
    return damagedFileRefusal(loadFailedFor(file, name), file, path, status, duplicates);
}

DataFileWords dataFileWords(code::DataFile file)
{
    switch (file) {
    case code::Species: return {"Species", "species", "Species file"};
    case code::Reactants: return {"Reactant", "reactants", "Reactants file"};
    case code::Kinetics: return {"Reaction", "kinetics", "Kinetics file"};
    case code::Propellants: return {"Propellant", "propellant", "Propellants file"};
    case code::Nozzles: return {"Nozzle", "nozzle", "Nozzle file"};
    case code::Grains: return {"Grain", "grain", "Grain geometry file"};
    case code::Configurations: return {"Configuration", "configurations", "Configurations file"};
    case code::PreferencesFile: break;
    }
    // PreferencesFile, and any code not listed above, fall through to these words.
    return {"Preference", "preferences", "Preferences File"};
}

bool appendUnusableFileBox(const std::string& name, const std::string& path, code::DataFile file, ViewMessages* boxes)
{
    // Takes the held copy as the file is now, which may raise its flags and change the path in use
    // for `file`. `boxes` is used without a null check, so it must not be null.
    const HeldDataFile held = holdDataFile(path, file);
    const std::optional<Refusal> refusal = unusableFileRefusal(file, name, path, held.status, held.duplicates);
    if (!refusal)
        return false;
    // The true flag goes with the box, as the loaders' own boxes do.
    boxes->push_back(ViewMessage{untitledRequest(Msg::Critical, refusal->message, refusal->rule), true});
    return true;
}
