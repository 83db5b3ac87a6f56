/*
 * Shared steps for importing a text file into a chemical database: number scanning that accepts D
 * as well as E exponents, line splitting over any line-ending convention, and per-line decoding to
 * UTF-8. It also holds the file reading, database loading, reporting and writing that frame an
 * import. beginImport loads the target database, then reads and decodes the source text. A format
 * reader parses the text and asks OverwriteGate before replacing entries, and
 * storeImportedDatabase writes the result. Every dialog goes through ImportCallbacks, and reportTo
 * and OverwriteGate skip a callback that is unset.
 */
#include "databases/import_common.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <QString>

#include "core/message_box.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text of the unreadable token starting at `begin`, for messages.
std::string tokenAt(std::string_view t, std::size_t begin)
{
    std::size_t e = begin;
    while (e < t.size() && !isSpace(t[e]))
        ++e;
    return std::string(t.substr(begin, e - begin));
}

} // namespace

ScannedNumber scanNumber(std::string_view t, std::size_t pos)
{
    ScannedNumber r;
    const std::size_t n = t.size();
    // Only blanks and tabs are skipped here, so a number never starts past a line break;
    // scanNumbers skips CR and LF itself.
    while (pos < n && (t[pos] == ' ' || t[pos] == '\t'))
        ++pos;
    // At the end of the text the result comes back with end equal to begin and no value read.
    r.begin = r.end = pos;
    if (pos >= n)
        return r;

    // On failure the whole token from begin up to white space is reported as text, and end moves
    // past it so messages can quote it.
    auto fail = [&]() {
        r.ok = false;
        r.text = tokenAt(t, r.begin);
        r.end = r.begin + r.text.size();
        return r;
    };

    std::string buf;
    std::size_t p = pos;
    // A '+' is left out of buf because from_chars rejects a leading plus; a '-' is kept.
    if (t[p] == '+' || t[p] == '-') {
        if (t[p] == '-')
            buf += '-';
        ++p;
    }
    // Digits before and after the point are counted together, so ".5" and "5." read while "." or
    // "-" alone fail.
    int mantissaDigits = 0;
    while (p < n && isDigit(t[p])) {
        buf += t[p++];
        ++mantissaDigits;
    }
    if (p < n && t[p] == '.') {
        buf += t[p++];
        while (p < n && isDigit(t[p])) {
            buf += t[p++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return fail();

    // The exponent is rewritten with 'e' and an explicit sign: "1.5D-3" gives buf "1.5e-3", and
    // "2.0E 05" gives "2.0e+05".
    if (p < n && (t[p] == 'E' || t[p] == 'e' || t[p] == 'D' || t[p] == 'd')) {
        std::size_t q = p + 1;
        char sign = '+';
        if (q < n && (t[q] == '+' || t[q] == '-'))
            sign = t[q++];
        else if (q < n && t[q] == ' ')
            ++q; // the blank that stands for a plus sign
        int exponentDigits = 0;
        std::string digits;
        while (q < n && isDigit(t[q])) {
            digits += t[q++];
            ++exponentDigits;
        }
        // An exponent letter without digits, as in "3.0E+", makes the whole token unreadable.
        if (exponentDigits == 0)
            return fail();
        buf += 'e';
        buf += sign;
        buf += digits;
        p = q;
    }

    // The number must end where its token ends (or where a glued signed number starts).
    if (p < n && !isSpace(t[p]) && t[p] != '+' && t[p] != '-')
        return fail();

    // from_chars must consume all of buf and give a finite value, so an out-of-range exponent such
    // as 1e999 fails.
    double value = 0.0;
    const char* first = buf.data();
    const char* last = buf.data() + buf.size();
    auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return fail();

    r.ok = true;
    r.value = value;
    r.end = p;
    // text keeps the spelling as written, for example "1.0D+02", not the rewritten buf.
    r.text = std::string(t.substr(pos, p - pos));
    return r;
}

// Stops at the first unreadable token but still appends it with ok false, so callers see where
// reading stopped. Numbers glued by a sign, as in "1.0-2.0", come out as two values.
std::vector<ScannedNumber> scanNumbers(std::string_view text)
{
    std::vector<ScannedNumber> out;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        ScannedNumber s = scanNumber(text, pos);
        out.push_back(s);
        if (!s.ok)
            break;
        pos = s.end;
    }
    return out;
}

std::optional<double> readWholeNumber(std::string_view text)
{
    text = trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    ScannedNumber s = scanNumber(text, 0);
    // The number must span the whole trimmed text, so "1.0 2.0" and "1.0x" both give nullopt.
    if (!s.ok || s.begin != 0 || s.end != text.size())
        return std::nullopt;
    return s.value;
}

std::optional<unsigned> readWholeCount(std::string_view text)
{
    text = trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    // Only decimal digits pass, so signs, points and inner blanks fail; from_chars then rejects
    // values beyond the range of unsigned.
    for (char c : text)
        if (!isDigit(c))
            return std::nullopt;
    unsigned value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t p = 0;
    const std::size_t n = text.size();
    // A last line without a terminator is kept, and a text ending in a line break yields no empty
    // last line. For example, "a\r\r\nb" gives "a" and "b", while each lone CR ends a line of its
    // own.
    while (p < n) {
        if (text[p] == '\n') {
            lines.push_back(text.substr(start, p - start));
            start = ++p;
            continue;
        }
        if (text[p] != '\r') {
            ++p;
            continue;
        }
        // Carriage returns followed by a line feed (CR LF, or CR CR LF left by a second
        // conversion of a Windows file) end one line; a carriage return alone ends a
        // line too (classic Mac files).
        std::size_t q = p;
        while (q < n && text[q] == '\r')
            ++q;
        lines.push_back(text.substr(start, p - start));
        start = p = (q < n && text[q] == '\n') ? q + 1 : p + 1;
    }
    if (start < n)
        lines.push_back(text.substr(start));
    return lines;
}

namespace {

// Length of the well-formed UTF-8 sequence at `p` (shortest form, no surrogate, at most
// U+10FFFF), or 0.
std::size_t utf8SequenceAt(std::string_view t, std::size_t p)
{
    // Bytes past the end read as 0, which fails every continuation check, so a truncated sequence
    // gives 0.
    const auto byte = [&](std::size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0u; };
    const unsigned c = byte(p);
    if (c < 0x80)
        return 1;
    const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = byte(i);
        return b >= lo && b <= hi;
    };
    // C0 and C1 are excluded as lead bytes because they could only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(p + 1) ? 2 : 0;
    // After E0 the next byte must be A0..BF to rule out overlong forms, and after ED it must be at
    // most 9F to rule out surrogates.
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        return cont(p + 1, lo, hi) && cont(p + 2) ? 3 : 0;
    }
    // After F0 the next byte must be at least 90, and after F4 at most 8F, which keeps code points
    // at or below U+10FFFF.
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(p + 1, lo, hi) && cont(p + 2) && cont(p + 3) ? 4 : 0;
    }
    return 0;
}

bool isUtf8(std::string_view t)
{
    for (std::size_t p = 0; p < t.size();) {
        const std::size_t len = utf8SequenceAt(t, p);
        if (len == 0)
            return false;
        p += len;
    }
    return true;
}

// Each byte is taken as a Latin-1 code point: below 0x80 it is copied, otherwise it becomes two
// bytes, so 0xE9 gives 0xC3 0xA9.
void appendLatin1AsUtf8(std::string_view t, std::string& out)
{
    for (char ch : t) {
        const unsigned c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

} // namespace

// Decides line by line, so a file mixing UTF-8 and Latin-1 lines gets each line converted on its
// own terms. The CR and LF separators are copied unchanged.
std::string decodeToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The <= lets an empty text, or one ending in a break, still run once for its final empty
    // line; the break at end == size stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (isUtf8(line))
            out += line;
        else
            appendLatin1AsUtf8(line, out);
        if (end == text.size())
            break;
        out += text[end];
        start = end + 1;
    }
    return out;
}

std::string_view trimBlanks(std::string_view text)
{
    std::size_t b = 0;
    while (b < text.size() && isSpace(text[b]))
        ++b;
    std::size_t e = text.size();
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool isBlankLine(std::string_view line)
{
    return trimBlanks(line).empty();
}

bool isCommentOrBlankLine(std::string_view line)
{
    // Only a '!' as the very first character marks a comment; a '!' after leading blanks does not.
    return (!line.empty() && line.front() == '!') || isBlankLine(line);
}

bool readTextFile(const std::string& path, std::string& text)
{
    // Only a regular file: a folder reads as nothing, a FIFO blocks, a device never ends.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    // Binary mode keeps CR bytes, so splitLines and decodeToUtf8 see the file's own line endings.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    text = std::move(buffer).str();
    return true;
}

ImportCallbacks messageBoxImportCallbacks(QObject* parent)
{
    ImportCallbacks callbacks;
    // Any reply button other than Yes counts as Cancel. The check box state becomes
    // doNotShowAgain.
    callbacks.askOverwrite = [parent](const std::string& question) {
        MessageRequest request;
        request.icon = Msg::Warning;
        request.text = QString::fromStdString(question);
        request.buttons = Msg::Yes | Msg::Cancel;
        request.defaultButton = Msg::Yes;
        request.checkBoxText = QString::fromUtf8(kDoNotShowAgain);
        MessageReply reply = showMessage(parent, request);
        OverwriteReply out;
        out.answer = reply.button == Msg::Yes ? OverwriteAnswer::Yes : OverwriteAnswer::Cancel;
        out.doNotShowAgain = reply.checked;
        return out;
    };
    callbacks.report = [parent](const std::string& message, const std::string& details) {
        showCritical(parent, QString::fromStdString(message), QString::fromStdString(details));
    };
    return callbacks;
}

// Once the box has been ticked, later calls skip the question and repeat the last answer. Without
// an askOverwrite callback, a default-constructed OverwriteReply decides.
bool OverwriteGate::allow(const std::string& question)
{
    if (!doNotShowAgain_) {
        OverwriteReply reply;
        if (callbacks_.askOverwrite)
            reply = callbacks_.askOverwrite(question);
        // Set from every answer actually given, so after a tick it holds the answer given together
        // with that tick.
        rememberedCancel_ = reply.answer == OverwriteAnswer::Cancel;
        if (reply.doNotShowAgain)
            doNotShowAgain_ = true;
    }
    return !rememberedCancel_;
}

void reportTo(const ImportCallbacks& callbacks, const std::string& message, const std::string& details)
{
    if (callbacks.report)
        callbacks.report(message, details);
}

std::string cannotOpenDatabaseMessage(ChemicalDatabase db)
{
    return "Read aborted because " + databaseWord(db)
            + " file could not be opened, close it or change its accesibility restrictions";
}

// An empty path means the preference path. The import stops with a report if the file cannot be
// opened or the document is not writable, and in the second case the refusal's rule goes as
// details.
bool loadDatabaseForImport(ChemicalDatabase db, const std::string& path, const ImportCallbacks& callbacks,
                           DatabaseDocument& doc)
{
    doc = readDatabaseAt(db, path.empty() ? databasePath(db) : path);
    if (doc.status == JsonReadStatus::CannotOpen) {
        reportTo(callbacks, cannotOpenDatabaseMessage(db));
        return false;
    }
    if (!doc.writable()) {
        // A file giving a name twice is named with it, and what to repair.
        const Refusal refusal = corruptDatabaseRefusal(db, "Import", doc);
        reportTo(callbacks, refusal.message.toStdString(), refusal.rule.toStdString());
        return false;
    }
    return true;
}

// A failure to load the database is reported through callbacks and leaves out.detail empty.
// Failures with the source file only set out.detail, leaving the message to the caller.
bool beginImport(ChemicalDatabase db, const std::string& databaseFile, const std::string& filePath,
                 const ImportCallbacks& callbacks, DatabaseDocument& doc, std::string& text, ImportOutcome& out)
{
    if (!loadDatabaseForImport(db, databaseFile, callbacks, doc))
        return false;
    std::error_code ec;
    // A folder is named as such here; readTextFile would only say that it could not be opened.
    if (std::filesystem::is_directory(filePath, ec)) {
        out.detail = filePath + " is a folder, not a file";
        return false;
    }
    if (!readTextFile(filePath, text)) {
        out.detail = "The file " + filePath + " could not be opened";
        return false;
    }
    text = decodeToUtf8(text);
    return true;
}

// Reports the read result's message and then its following message, skipping empty ones, and
// passes its detail on.
void failedRead(const RecordReadResult& read, const ImportCallbacks& callbacks, ImportOutcome& out)
{
    for (const std::string* message : {&read.message, &read.followingMessage})
        if (!message->empty())
            reportTo(callbacks, *message);
    out.detail = read.detail;
}

bool storeImportedDatabase(const DatabaseDocument& doc, ChemicalDatabase db, const ImportCallbacks& callbacks,
                           ImportOutcome& out)
{
    std::string error;
    // written and ok both come from the one write result.
    out.written = out.ok = writeDatabase(doc, &error);
    if (!out.ok)
        reportTo(callbacks, writeFailedMessage(db, doc.path, error));
    return out.ok;
}

// A single refusal is shown as it stands. Several are joined one per line under heading, each with
// its details in parentheses, as in "Invalid reaction: 1A = 1B (reason)".
void reportRefusals(const ImportCallbacks& callbacks, const std::vector<ImportRefusal>& refusals,
                    const std::string& heading)
{
    if (refusals.empty())
        return;
    if (refusals.size() == 1) {
        reportTo(callbacks, refusals.front().message, refusals.front().details);
        return;
    }
    std::string list;
    for (const ImportRefusal& r : refusals) {
        if (!list.empty())
            list += '\n';
        list += r.message;
        if (!r.details.empty())
            list += " (" + r.details + ")";
    }
    reportTo(callbacks, heading, list);
}
