#include "core/json_file.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "core/file_bytes.h"
#include "core/file_lock.h"
#include "core/held_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using nlohmann::json;

// Whether the writer holds the file's lock: every save of a data file or the preferences
// writes under it (writeJsonFileOver), so no other window is then writing a temporary of it.
enum class FileLockState { Held, NotHeld };

// The atomic replacement itself, without a word to the held copies.
bool replaceFile(const std::string& path, const std::string& content, std::string* error, FileLockState lock);

// writeJsonFile and writeJsonFileAsRead, told whether the file's lock is held.
bool writeDocument(const std::string& path, const nlohmann::json& document, std::string* error, FileLockState lock);
bool writeDocumentAsRead(const std::string& path, nlohmann::json&& document, std::string* error, FileLockState lock);

// Builds the document as the library's own parser does, and notes every name an object
// gives more than once (the library's parser silently keeps the last). A member's place
// is taken when its name is read, so the check costs no more than building the object.
// An array or object nested deeper than maxJsonNesting ends the parse (the library's
// parser keeps its own nesting in a list, so only the document built could recurse).
class DocumentBuilder : public nlohmann::json_sax<json> {
public:
    explicit DocumentBuilder(json& root) : root_(root) { }

    const std::vector<DuplicateName>& duplicates() const { return duplicates_; }

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(json::binary(std::move(value))); }
    bool start_object(std::size_t) override
    {
        if (open_.size() >= static_cast<std::size_t>(maxJsonNesting))
            return false;
        open_.push_back({&place(json::object()), nullptr, 0});
        return true;
    }
    bool key(string_t& name) override
    {
        Open& top = open_.back();
        auto [it, inserted] = top.value->get_ref<json::object_t&>().emplace(name, nullptr);
        if (!inserted) {
            DuplicateName twice{path(), name};
            bool known = false; // a name given three times is one duplicate
            for (const DuplicateName& d : duplicates_)
                known = known || (d.name == twice.name && d.within == twice.within);
            if (!known)
                duplicates_.push_back(std::move(twice));
            // The later value takes the member's place, as with the library's parser.
        }
        top.member = &*it;
        return true;
    }
    bool end_object() override
    {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (open_.size() >= static_cast<std::size_t>(maxJsonNesting))
            return false;
        open_.push_back({&place(json::array()), nullptr, 0});
        return true;
    }
    bool end_array() override
    {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Open {
        json* value; // the object or array being filled
        std::pair<const std::string, json>* member; // an object's member whose value comes next
        std::size_t elements; // an array's elements so far
    };

    // Puts a value where the text has it: the document, the next element of the array
    // being filled or the member whose name was just read.
    template <typename T>
    json& place(T&& value)
    {
        if (open_.empty()) {
            root_ = json(std::forward<T>(value));
            return root_;
        }
        Open& top = open_.back();
        if (top.value->is_array()) {
            ++top.elements;
            return top.value->get_ref<json::array_t&>().emplace_back(std::forward<T>(value));
        }
        top.member->second = json(std::forward<T>(value));
        return top.member->second;
    }
    // A value that opens nothing: placing it cannot fail, so the parse goes on.
    template <typename T>
    bool put(T&& value)
    {
        place(std::forward<T>(value));
        return true;
    }

    // The names leading to the object being filled ("[i]" for an array element).
    std::vector<std::string> path() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i + 1 < open_.size(); ++i) {
            const Open& o = open_[i];
            names.push_back(o.value->is_array() ? "[" + std::to_string(o.elements - 1) + "]" : o.member->first);
        }
        return names;
    }

    json& root_;
    std::vector<Open> open_;
    std::vector<DuplicateName> duplicates_;
};

} // namespace

JsonReadResult readJsonFile(const std::string& path, const JsonReadOptions& options)
{
    JsonReadResult result;
    switch (lookAtFile(path).kind) {
    case FileLook::Regular: break;
    case FileLook::Missing: result.status = JsonReadStatus::Missing; return result;
    // Only a regular file is read: a FIFO would block the program and a device might
    // never end. What cannot be looked at (access denied on a folder, a link loop) must
    // not be taken for missing and replaced.
    case FileLook::Other:
    case FileLook::CannotLook: result.status = JsonReadStatus::CannotOpen; return result;
    }
    std::string text;
    if (!readWholeFile(path, text)) {
        result.status = JsonReadStatus::CannotOpen;
        return result;
    }
    result = parseJsonText(text, options);
    result.bytes = std::make_shared<const std::string>(std::move(text));
    return result;
}

JsonReadResult parseJsonText(const std::string& text, const JsonReadOptions& options)
{
    JsonReadResult result;
    // The library's parser takes a NUL byte for the end of the input, so a document
    // followed by a NUL and anything else would read as sound and a save would drop the
    // rest. JSON allows no NUL anywhere (not even inside a string), so such a text is
    // refused whole, as any other that is not one document.
    if (text.find('\0') != std::string::npos) {
        result.status = JsonReadStatus::Unparsable;
        return result;
    }
    nlohmann::json parsed;
    DocumentBuilder builder(parsed);
    if (!nlohmann::json::sax_parse(text, &builder)) {
        result.status = JsonReadStatus::Unparsable;
        return result;
    }
    if (!builder.duplicates().empty() && options.repeatedNames == RepeatedNames::Refused) {
        result.status = JsonReadStatus::Unparsable;
        result.duplicates = builder.duplicates();
        return result;
    }
    result.status = JsonReadStatus::Ok;
    result.document = parsed.is_null() ? nlohmann::json::object() : std::move(parsed);
    return result;
}

std::string describeDuplicateNames(const std::vector<DuplicateName>& duplicates)
{
    constexpr std::size_t shown = 5;
    std::string text;
    for (std::size_t i = 0; i < duplicates.size() && i < shown; ++i) {
        const DuplicateName& d = duplicates[i];
        if (!text.empty())
            text += ", ";
        text += "\"" + d.name + "\"";
        if (!d.within.empty())
            text += " in \"" + d.within.front() + "\"";
    }
    if (duplicates.size() > shown)
        text += ", ...";
    return text;
}

std::string serializeJson(const nlohmann::json& document)
{
    return document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool writeJsonFile(const std::string& path, const nlohmann::json& document, std::string* error)
{
    return writeDocument(path, document, error, FileLockState::NotHeld);
}

bool replaceFileAtomically(const std::string& path, const std::string& content, FileContent kind, std::string* error)
{
    // Every line feed is the line end of the platform's text files as it is.
    if (!replaceFile(path, content, error, FileLockState::NotHeld))
        return false;
    noteFileReplaced(path, content, kind == FileContent::Bytes);
    return true;
}

bool writeJsonFileAsRead(const std::string& path, nlohmann::json&& document, std::string* error)
{
    return writeDocumentAsRead(path, std::move(document), error, FileLockState::NotHeld);
}

namespace {

bool writeDocument(const std::string& path, const nlohmann::json& document, std::string* error, FileLockState lock)
{
    const std::string text = serializeJson(document);
    if (!replaceFile(path, text, error, lock))
        return false;
    noteFileReplaced(path, text, true);
    return true;
}

bool writeDocumentAsRead(const std::string& path, nlohmann::json&& document, std::string* error, FileLockState lock)
{
    const std::string text = serializeJson(document);
    if (!replaceFile(path, text, error, lock))
        return false;
    noteFileReplaced(path, text, true, &document);
    return true;
}

} // namespace

namespace {

// ---- The temporaries of the atomic replacement ---------------------------------------
// A temporary is named "<file>.kavro-<computer>-<process>-<six letters>.tmp": the name
// of the file it replaces, then the computer (a hash of its host name) and the process
// that made it, so that a later save or start can tell a temporary whose process was
// killed from one a running window is writing, and from any file the program did not make.

const char* const temporaryTag = "kavro-";
const char* const temporaryEnd = ".tmp";

std::string thisComputer()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::uint32_t hash = 2166136261u; // FNV-1a, 32 bits
    for (const char* c = host; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    static const char digits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, hash >>= 4)
        text[static_cast<std::size_t>(i)] = digits[hash & 0xF];
    return text;
}

std::string temporaryName(const std::string& fileName)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::string six(6, 'A');
    for (char& c : six)
        c = letters[random() % (sizeof letters - 1)];
    return fileName + "." + temporaryTag + thisComputer() + "-" + std::to_string(::getpid()) + "-" + six + temporaryEnd;
}

// The largest process id of the system (the kernel's ceiling, PID_MAX_LIMIT on 64-bit
// Linux): the program never writes a larger one.
constexpr pid_t largestProcessId = 4194304;

// A save holds its temporary for the moments of one write; a temporary older than this
// was left by a save that will not finish (a killed or hung process), wherever it runs.
constexpr std::chrono::minutes longestSave{10};

// The process that made the temporary `name` of the file `fileName`, when the name is one
// the replacement gives (the process id as the program writes it: decimal, no leading
// zero, within the system's range) and the computer is this one; 0 otherwise.
pid_t temporaryProcess(const std::string& name, const std::string& fileName)
{
    const std::string head = fileName + "." + temporaryTag + thisComputer() + "-";
    const std::size_t end = std::strlen(temporaryEnd);
    // The shortest middle is "<one digit>-<six letters>".
    if (name.size() < head.size() + 8 + end || name.compare(0, head.size(), head) != 0
        || name.compare(name.size() - end, end, temporaryEnd) != 0)
        return 0;
    // "<process>-<six letters>" between the head and the end.
    const std::string middle = name.substr(head.size(), name.size() - head.size() - end);
    const std::size_t dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 7 || middle.size() - dash - 1 != 6 || middle[0] == '0')
        return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (middle[i] < '0' || middle[i] > '9')
            return 0;
        pid = pid * 10 + (middle[i] - '0');
    }
    if (pid > largestProcessId)
        return 0;
    for (std::size_t i = dash + 1; i < middle.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(middle[i])))
            return 0;
    return pid;
}

bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The file an atomic replacement of `path` replaces: the target of a link.
std::filesystem::path replacedFile(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        std::filesystem::path target = std::filesystem::canonical(path, ec);
        if (!ec)
            return target;
    }
    return std::filesystem::path(path);
}

// Removes the temporaries of `file` whose save is surely over: of the program's form, made
// on this computer by a process that no longer runs here. A process of another process
// namespace on this computer is not seen from here, so its not running is not enough: the
// temporary must also be older than any save takes, or the file's lock held by the caller
// (no save of the file is under way anywhere).
void removeStrayTemporariesOf(const std::filesystem::path& file, FileLockState lock)
{
    const std::string fileName = file.filename().string();
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::filesystem::directory_entry& entry : it) {
        const pid_t pid = temporaryProcess(entry.path().filename().string(), fileName);
        if (pid <= 0 || processRuns(pid))
            continue;
        std::error_code kind;
        if (!std::filesystem::is_regular_file(entry.symlink_status(kind)))
            continue;
        const auto written = entry.last_write_time(kind);
        const bool old = !kind && now - written > longestSave;
        if (old || lock == FileLockState::Held)
            std::filesystem::remove(entry.path(), kind);
    }
}

std::string systemError(int number)
{
    return std::strerror(number);
}

bool replaceFile(const std::string& path, const std::string& content, std::string* error, FileLockState lock)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // The atomic replacement renames a new file over the old one: it must only ever
    // replace a regular file, never a folder, a device or a FIFO that happens to
    // carry the name.
    std::error_code ec;
    const std::filesystem::file_status target = std::filesystem::status(path, ec);
    if (target.type() == std::filesystem::file_type::none)
        return fail(ec.message());
    const bool exists = target.type() != std::filesystem::file_type::not_found;
    if (exists && !std::filesystem::is_regular_file(target))
        return fail(std::filesystem::is_directory(target) ? "it is a folder, not a file"
                                                          : "it is not a regular file (a device or a FIFO)");
    const std::filesystem::path file = replacedFile(path);
    removeStrayTemporariesOf(file, lock);

    struct stat old { };
    const bool keepMode = exists && ::stat(file.c_str(), &old) == 0;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = file.parent_path() / temporaryName(file.filename().string());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(systemError(errno));
    auto abandon = [&](int number) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(systemError(number));
    };
    if (keepMode && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon(errno);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon(n < 0 ? errno : EIO);
        written += static_cast<std::size_t>(n);
    }
    // On the disk before it takes the file's place: a crash then leaves the old file or
    // the new one, never an empty one.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int number = errno;
        ::unlink(temporary.c_str());
        return fail(systemError(number));
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int number = errno;
        ::unlink(temporary.c_str());
        return fail(systemError(number));
    }
    return true;
}

// ---- Writing over what was read --------------------------------------------------------

bool sameMember(const nlohmann::json* a, const nlohmann::json* b)
{
    if (!a || !b)
        return a == b;
    return *a == *b;
}

const nlohmann::json* member(const nlohmann::json& object, const std::string& name)
{
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Applies to `now` (the file as it is now) the members `changed` adds, changes or removes
// against `base`; the names changed on both sides go into `conflicts`.
void applyChanges(nlohmann::json& now, const nlohmann::json& base, const nlohmann::json& changed,
                  std::vector<std::string>& conflicts)
{
    std::vector<std::string> names;
    for (auto it = base.begin(); it != base.end(); ++it)
        names.push_back(it.key());
    for (auto it = changed.begin(); it != changed.end(); ++it)
        if (!base.contains(it.key()))
            names.push_back(it.key());
    for (const std::string& name : names) {
        const nlohmann::json* before = member(base, name);
        const nlohmann::json* mine = member(changed, name);
        if (sameMember(before, mine))
            continue;
        const nlohmann::json* theirs = member(now, name);
        if (!sameMember(theirs, before) && !sameMember(theirs, mine)) {
            conflicts.push_back(name);
            continue;
        }
        if (mine)
            now[name] = *mine;
        else
            now.erase(name);
    }
}

std::string namesText(const std::vector<std::string>& names)
{
    std::vector<DuplicateName> listed;
    for (const std::string& name : names)
        listed.push_back({{}, name});
    return describeDuplicateNames(listed);
}

// The file as it is now, under its lock: read through the held copy for the item files
// (a file unchanged since the operation read it costs one look), directly otherwise.
struct FileNow {
    JsonReadStatus status = JsonReadStatus::Missing;
    std::shared_ptr<const std::string> bytes;
    std::shared_ptr<const nlohmann::json> document;
};

FileNow lookNow(const std::string& path, const JsonReadOptions& options)
{
    FileNow now;
    if (options.repeatedNames == RepeatedNames::Refused) {
        HeldJsonFile held = holdJsonFile(path, HeldLook::Disk);
        now.status = held.status;
        now.bytes = std::move(held.bytes);
        now.document = std::move(held.document);
        return now;
    }
    JsonReadResult read = readJsonFile(path, options);
    now.status = read.status;
    now.bytes = std::move(read.bytes);
    now.document = std::make_shared<const nlohmann::json>(std::move(read.document));
    return now;
}

bool sameText(const std::shared_ptr<const std::string>& a, const std::shared_ptr<const std::string>& b)
{
    if (a == b)
        return true;
    return a && b && *a == *b;
}

bool writeOver(const std::string& path, const JsonBase& base, nlohmann::json* taken, const nlohmann::json& document,
               std::string* error, const JsonReadOptions& options)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    const FileWriteLock lock(path);
    if (!lock.held())
        return fail(lock.failure());
    const FileNow now = lookNow(path, options);
    if (now.status == JsonReadStatus::CannotOpen)
        return fail("it can no longer be opened; nothing was written");
    const bool missing = now.status == JsonReadStatus::Missing;
    if (missing ? !base.bytes : sameText(now.bytes, base.bytes)) {
        // As it was read: the document is written as it is.
        if (taken)
            return writeDocumentAsRead(path, std::move(*taken), error, FileLockState::Held);
        return writeDocument(path, document, error, FileLockState::Held);
    }
    if (!missing && (now.status != JsonReadStatus::Ok || !now.document->is_object()))
        return fail("it was changed since it was read and can no longer be read as a document; nothing was written");
    static const nlohmann::json empty = nlohmann::json::object();
    nlohmann::json merged = missing ? empty : *now.document;
    std::vector<std::string> conflicts;
    applyChanges(merged, base.document ? *base.document : empty, document, conflicts);
    if (!conflicts.empty())
        return fail("another window of the program changed " + namesText(conflicts)
                    + " in it since it was read; nothing was written, try again");
    return writeDocument(path, merged, error, FileLockState::Held);
}

} // namespace

bool writeJsonFileOver(const std::string& path, const JsonBase& base, const nlohmann::json& document,
                       std::string* error, const JsonReadOptions& options)
{
    return writeOver(path, base, nullptr, document, error, options);
}

bool writeJsonFileOverAsRead(const std::string& path, const JsonBase& base, nlohmann::json&& document,
                             std::string* error)
{
    return writeOver(path, base, &document, document, error, {});
}

void removeStrayTemporaries(const std::string& path)
{
    // Taken at once or not at all: a start never waits for a lock.
    const FileWriteLock lock(path, LockWait{std::chrono::milliseconds(0), false});
    removeStrayTemporariesOf(replacedFile(path), lock.held() ? FileLockState::Held : FileLockState::NotHeld);
}
