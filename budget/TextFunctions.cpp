#include "budget/TextFunctions.h"

#include "budget/Schema.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace budget {

namespace {

// Unicode case folding; ASCII is compared without conversion.
int compareIgnoringCase(void*, int leftSize, const void* left, int rightSize, const void* right)
{
    const auto* l = static_cast<const unsigned char*>(left);
    const auto* r = static_cast<const unsigned char*>(right);
    const int common = std::min(leftSize, rightSize);
    int i = 0;
    for (; i < common; ++i) {
        if (l[i] >= 0x80 || r[i] >= 0x80)
            break;
        const int a = std::tolower(l[i]);
        const int b = std::tolower(r[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (i == common && (i == leftSize || l[i] < 0x80) && (i == rightSize || r[i] < 0x80))
        return leftSize == rightSize ? 0 : (leftSize < rightSize ? -1 : 1);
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

} // namespace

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
    return sqlite3_create_function_v2(handle, ContainsFunction, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                      containsFunction, nullptr, nullptr, nullptr);
}

} // namespace budget
