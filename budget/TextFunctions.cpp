#include "budget/TextFunctions.h"

#include "budget/Schema.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace budget {

namespace {

// The lower case of an ASCII letter; any other byte as it is. The same in
// every locale, as an index's order must be.
constexpr int asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Unicode case folding; ASCII is compared without conversion. The index
// checks of PRAGMA integrity_check call this for every row of every index
// on a name: equal bytes, accented letters as well, are passed over without
// folding, and only what follows the first difference is folded.
int compareIgnoringCase(void*, int leftSize, const void* left, int rightSize, const void* right)
{
    const auto* l = static_cast<const unsigned char*>(left);
    const auto* r = static_cast<const unsigned char*>(right);
    const int common = std::min(leftSize, rightSize);
    int i = 0;
    for (; i < common; ++i) {
        if (l[i] == r[i])
            continue;
        if (l[i] >= 0x80 || r[i] >= 0x80)
            break;
        const int a = asciiLower(l[i]);
        const int b = asciiLower(r[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (i == common && (i == leftSize || l[i] < 0x80) && (i == rightSize || r[i] < 0x80))
        return leftSize == rightSize ? 0 : (leftSize < rightSize ? -1 : 1);
    // Folded from the start of the character where they part: the bytes
    // before are the same in both, so that start is the same in both too.
    const auto continues = [](const unsigned char* text, int size, int at) {
        return at < size && (text[at] & 0xC0) == 0x80;
    };
    while (i > 0 && (continues(l, leftSize, i) || continues(r, rightSize, i)))
        --i;
    const QString a = QString::fromUtf8(reinterpret_cast<const char*>(l + i), leftSize - i).toCaseFolded();
    const QString b = QString::fromUtf8(reinterpret_cast<const char*>(r + i), rightSize - i).toCaseFolded();
    return a.compare(b);
}

bool isAscii(const unsigned char* text, int size)
{
    return std::all_of(text, text + size, [](unsigned char c) { return c < 0x80; });
}

// The searched part, folded once per statement and kept by the engine.
struct FoldedPart {
    QString folded;
    QByteArray ascii; // the folded part in lower-case ASCII, empty when it is not ASCII
};

void deleteFoldedPart(void* part) { delete static_cast<FoldedPart*>(part); }

bool asciiContains(const unsigned char* text, int size, const QByteArray& part)
{
    const int length = int(part.size());
    for (int start = 0; start + length <= size; ++start) {
        int i = 0;
        while (i < length && std::tolower(text[start + i]) == part[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

void containsFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    auto* part = static_cast<FoldedPart*>(sqlite3_get_auxdata(context, 1));
    if (!part) {
        const auto* raw = sqlite3_value_text(values[1]);
        const int size = sqlite3_value_bytes(values[1]);
        part = new FoldedPart;
        part->folded = QString::fromUtf8(reinterpret_cast<const char*>(raw), size).toCaseFolded();
        const QByteArray utf8 = part->folded.toUtf8();
        if (isAscii(reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size())))
            part->ascii = utf8;
        sqlite3_set_auxdata(context, 1, part, deleteFoldedPart);
        part = static_cast<FoldedPart*>(sqlite3_get_auxdata(context, 1));
        if (!part) { // the engine could not keep it and has already freed it
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    const auto* text = sqlite3_value_text(values[0]);
    const int size = sqlite3_value_bytes(values[0]);
    if (!text) {
        sqlite3_result_int(context, 0);
        return;
    }
    bool found = false;
    if (part->folded.isEmpty())
        found = true;
    else if (!part->ascii.isEmpty() && isAscii(text, size))
        found = asciiContains(text, size, part->ascii);
    else
        found = containsIgnoringCase(QString::fromUtf8(reinterpret_cast<const char*>(text), size), part->folded);
    sqlite3_result_int(context, found ? 1 : 0);
}

// The reading key is up to three runs: the letters without case and accents
// (UTF-8, case folded); then, after a zero byte, each letter's accents (the
// combining marks of its decomposed form) ended by AccentsEnd; then, after
// another zero byte, whether each letter is an upper-case one. The last two
// runs lose their trailing lowest bytes, and are left out when nothing
// remains of them (as they are for a text of lower-case ASCII): a shorter
// key sorts first, which is where those bytes would have put it anyway.
constexpr char RunEnd = '\0';
constexpr char AccentsEnd = '\x01';
constexpr char LowerCase = '\x01';
constexpr char UpperCase = '\x02';

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void trimLowest(std::string& run, char lowest)
{
    while (!run.empty() && run.back() == lowest)
        run.pop_back();
}

// The key from its three runs, trimmed.
void joinRuns(std::string& key, std::string& accents, std::string& cases)
{
    trimLowest(accents, AccentsEnd);
    trimLowest(cases, LowerCase);
    if (accents.empty() && cases.empty())
        return;
    key += RunEnd;
    key += accents;
    if (cases.empty())
        return;
    key += RunEnd;
    key += cases;
}

// ASCII has no accents: only the letters and their case.
void asciiReadingKey(const unsigned char* text, std::size_t size, std::string& key)
{
    key.resize(size);
    std::size_t lastUpper = 0; // one past the last upper-case letter
    for (std::size_t i = 0; i < size; ++i) {
        const bool upper = text[i] >= 'A' && text[i] <= 'Z';
        key[i] = char(upper ? text[i] + ('a' - 'A') : text[i]);
        if (upper)
            lastUpper = i + 1;
    }
    if (lastUpper == 0)
        return;
    key += RunEnd;
    key += RunEnd;
    for (std::size_t i = 0; i < lastUpper; ++i)
        key += text[i] >= 'A' && text[i] <= 'Z' ? UpperCase : LowerCase;
}

void unicodeReadingKey(QStringView text, std::string& key)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    std::string accents;
    std::string cases;
    key.clear();
    bool started = false;
    for (qsizetype i = 0; i < decomposed.size();) {
        char32_t c = decomposed[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        if (started && QChar::isMark(c)) {
            appendUtf8(accents, c);
            continue;
        }
        if (started)
            accents += AccentsEnd;
        started = true;
        const char32_t folded = QChar::toCaseFolded(c);
        appendUtf8(key, folded);
        cases += folded != c ? UpperCase : LowerCase;
    }
    if (started)
        accents += AccentsEnd;
    joinRuns(key, accents, cases);
}

void readingKeyFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = sqlite3_value_text(values[0]);
    const int size = sqlite3_value_bytes(values[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // One buffer for the rows of a sort, on the thread that runs it.
    thread_local std::string key;
    if (isAscii(text, size))
        asciiReadingKey(text, std::size_t(size), key);
    else
        unicodeReadingKey(QString::fromUtf8(reinterpret_cast<const char*>(text), size), key);
    sqlite3_result_blob(context, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

} // namespace

QByteArray readingKey(QStringView text)
{
    std::string key;
    const QByteArray utf8 = text.toUtf8();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.constData());
    if (isAscii(bytes, int(utf8.size())))
        asciiReadingKey(bytes, std::size_t(utf8.size()), key);
    else
        unicodeReadingKey(text, key);
    return QByteArray(key.data(), qsizetype(key.size()));
}

void sortForReading(QStringList& names)
{
    std::vector<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        keyed.emplace_back(readingKey(name), name);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = keyed[std::size_t(i)].second;
}

qsizetype readingPosition(const QStringList& names, const QString& name)
{
    const QByteArray key = readingKey(name);
    const auto at = std::upper_bound(names.begin(), names.end(), key,
                                     [](const QByteArray& k, const QString& listed) { return k < readingKey(listed); });
    return qsizetype(at - names.begin());
}

bool containsIgnoringCase(QStringView text, QStringView part)
{
    return text.toString().toCaseFolded().contains(part.toString().toCaseFolded());
}

int registerTextFunctions(sqlite3* handle)
{
    const int collation =
        sqlite3_create_collation_v2(handle, NameCollation, SQLITE_UTF8, nullptr, compareIgnoringCase, nullptr);
    if (collation != SQLITE_OK)
        return collation;
    const int contains = sqlite3_create_function_v2(handle, ContainsFunction, 2,
                                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                                    containsFunction, nullptr, nullptr, nullptr);
    if (contains != SQLITE_OK)
        return contains;
    return sqlite3_create_function_v2(handle, ReadingKeyFunction, 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                      readingKeyFunction, nullptr, nullptr, nullptr);
}

} // namespace budget
