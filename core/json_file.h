#pragma once
// The one place where JSON data files are read and written. Reading tells a missing
// file from one that cannot be opened or parsed; writing serialises first and then
// replaces the file atomically, so a failed write never leaves a half-written file.
// A file that another window of the program may change is written over what was read
// of it, under its lock (writeJsonFileOver).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

enum class JsonReadStatus {
    Ok, // parsed (a literal null reads as an empty object)
    Missing, // nothing exists at the path
    CannotOpen, // something exists but cannot be opened for reading
    // opened, but the content is not JSON, is nested beyond maxJsonNesting or gives a
    // name twice in one object (unless RepeatedNames::LastValueStands)
    Unparsable,
};

// The deepest nesting of arrays and objects a document may have (the outermost array
// or object is level 1). The program's own files need fewer than 8 levels; a deeper
// document is refused as unparsable, since serialising, copying or destroying it
// recurses once per level and a small hostile file would exhaust the stack or write
// gigabytes of indentation.
inline constexpr int maxJsonNesting = 64;

// A name an object of the text gives more than once (a hand edit: two items called
// "Tube"). In an item file a document holds each name once, so taking the text as a
// document would keep only one of them and writing it back would lose the others
// without a word; such a text reads as Unparsable and is never replaced.
struct DuplicateName {
    std::vector<std::string> within; // the names leading to the object: empty for an item name
    std::string name;
};

struct JsonReadResult {
    JsonReadStatus status = JsonReadStatus::Missing;
    nlohmann::json document = nlohmann::json::object(); // empty object unless status is Ok
    std::vector<DuplicateName> duplicates; // why an otherwise valid text is Unparsable
    std::shared_ptr<const std::string> bytes; // the text read (readJsonFile); null when none was
};

// What a name given twice in one object of the text does.
enum class RepeatedNames {
    Refused, // the text is Unparsable: the item files, where a repeated name hides an item
    LastValueStands, // as JSON readers commonly take it: a settings file, whose keys name no items
};

struct JsonReadOptions {
    RepeatedNames repeatedNames = RepeatedNames::Refused;
};

// Anything at the path that is not a regular file (a folder, a device, a FIFO) reads as
// CannotOpen: it is neither read (a FIFO would block, a device never end) nor missing.
JsonReadResult readJsonFile(const std::string& path, const JsonReadOptions& options = {});

// The reading of a file's text behind readJsonFile: Ok or Unparsable.
JsonReadResult parseJsonText(const std::string& text, const JsonReadOptions& options = {});

// Serialises `document` (indent 4, keys in byte order, one trailing newline; invalid
// UTF-8 replaced) and atomically replaces the file at `path`, which must be a regular
// file (or a link to one) or not exist yet: a folder, a device or a FIFO is never
// replaced. Returns false, leaving whatever is at the path untouched, when the file
// could not be written.
bool writeJsonFile(const std::string& path, const nlohmann::json& document, std::string* error = nullptr);

// What an operation read of a file before changing its document: the file's text and the
// document it gave. Default: there was no file (an empty document).
struct JsonBase {
    std::shared_ptr<const std::string> bytes; // null: nothing was at the path
    std::shared_ptr<const nlohmann::json> document; // null: an empty object
};

// Writes `document`, the document of `base` as an operation changed it, under the file's
// lock (core/file_lock.h), so that no other window's change made since `base` was read is
// lost. When the file still holds the text of `base`, `document` is written as
// writeJsonFile writes. When another window wrote the file meanwhile, the members that
// `document` adds, changes or removes against `base` are applied to the file as it is now
// and that is written; a member changed both there and here is a conflict: nothing is
// written. Nothing is written either when the lock cannot be taken in time or the file
// can no longer be read as a document (read with `options`). False with the reason in
// `error` when nothing was written.
bool writeJsonFileOver(const std::string& path, const JsonBase& base, const nlohmann::json& document,
                       std::string* error = nullptr, const JsonReadOptions& options = {});

// writeJsonFileOver for a document of the program's held copy of the file (core/held_file.h)
// changed only by setting booleans (writeJsonFileAsRead below); the document is taken.
bool writeJsonFileOverAsRead(const std::string& path, const JsonBase& base, nlohmann::json&& document,
                             std::string* error = nullptr);

// Removes the temporaries that the atomic replacement of the file at `path` left behind
// when its process was killed during a save: files named as the replacement names its
// temporaries (the process id as the program writes it), made on this computer by a
// process that surely no longer runs: not running here, and either older than any save
// takes or left while the file's lock is free (a process of another process namespace is
// not seen, but saves only under the lock). The lock is taken at once or not at all, so
// this never waits. Every save and every start of the program does it; nothing else
// beside the file is touched.
void removeStrayTemporaries(const std::string& path);

// writeJsonFile for a document read from a file and changed only by setting booleans (a
// propellant load's selection of species): such a document reads back exactly as it is
// (every value the parser made survives a write and a read unchanged, and so does a
// boolean), so it becomes the held copy of the file (core/held_file.h) as it is, without
// parsing the text written. Any other document goes through writeJsonFile.
bool writeJsonFileAsRead(const std::string& path, nlohmann::json&& document, std::string* error = nullptr);

// The duplicated names for a message: "\"Tube\"" for an item, "\"Units\" in \"Tube\"" for
// a member of one, the first few joined by ", ".
std::string describeDuplicateNames(const std::vector<DuplicateName>& duplicates);

// The text writeJsonFile would write.
std::string serializeJson(const nlohmann::json& document);

// How replaceFileAtomically writes: the bytes as they are, or as text (each line feed
// becomes the platform's line end).
enum class FileContent { Bytes, Text };

// The atomic replacement under writeJsonFile, for every file the program writes whole:
// `content` goes to a new file beside it (its temporary, named recognisably as the
// program's own, with the computer and the process that made it) that then takes the
// place of the one at `path`, which must be a regular file (or a link to one, whose
// target is replaced) or not exist yet; the file's permissions are kept. Returns false,
// leaving whatever is at the path untouched, when the file could not be written.
bool replaceFileAtomically(const std::string& path, const std::string& content, FileContent kind,
                           std::string* error = nullptr);
