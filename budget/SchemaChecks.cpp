/*
 * Tells whether a table's CHECK conditions, as a budget file stores them, are all ones the program
 * itself writes. The statement text is split into canonical tokens: names and keywords are folded
 * to lower case in ASCII only, name quoting is removed where a bare name would do, and comments
 * and spacing are dropped. Each CHECK is then cut at its top-level ANDs into single conditions,
 * and each condition is joined back into one text. foreignCheck builds these texts both for the
 * program's own statement and for the file's, and compares them as a set. Each token keeps its
 * start and end in the source, so a foreign condition is returned in the file's own spelling.
 */
#include "budget/SchemaChecks.h"

#include "budget/Schema.h"

#include <QSet>
#include <QStringList>

#include <vector>

namespace budget {

namespace {

struct Token {
    // Its start and end are offsets in the statement, with end one past the token's last
    // character.
    QString canonical; // the token as compared
    qsizetype start = 0; // its place in the statement
    qsizetype end = 0;
};

// Any character at or above 0x80 counts as a name character, so a bare name such as Dépenses stays
// one token.
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80; }
bool isNamePart(QChar c) { return isNameStart(c) || c.isDigit() || c == QLatin1Char('$'); }

// SQLite folds only ASCII letters in names and keywords.
QString foldAscii(const QString& text)
{
    // Non-ASCII letters keep their case, so "Dépenses" and "DÉPENSES" stay different names here.
    // For example, MontAveMois becomes montavemois.
    QString folded = text;
    for (QChar& c : folded)
        if (c.unicode() < 0x80)
            c = c.toLower();
    return folded;
}

// A quoted name spelled as its bare form when it has one, so that Montant,
// "Montant" and [montant] are one name.
QString canonicalName(const QString& name)
{
    // For example, "Montant" becomes montant, but "Type dépenses" holds a space and stays quoted,
    // as "type dépenses". An empty name always stays quoted.
    const QString folded = foldAscii(name);
    bool bare = !folded.isEmpty() && isNameStart(folded[0]);
    for (const QChar c : folded)
        bare = bare && isNamePart(c);
    return bare ? folded : QLatin1Char('"') + folded + QLatin1Char('"');
}

// The tokens of an SQL statement, comments and spacing left out.
std::vector<Token> tokens(const QString& sql)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Starts at the opening quote and leaves i just past the closing one. A text that is never
    // closed runs to the end of the statement. Brackets have no doubled form.
    const auto quoted = [&](QChar close) {
        // From the opening quote to the closing one; a doubled quote stands for itself.
        QString inside;
        ++i;
        while (i < n) {
            if (sql[i] == close) {
                if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                    inside += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            inside += sql[i++];
        }
        return inside;
    };
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The comment ends at the newline, which the next turn of the loop skips as spacing.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // A block comment that is never closed takes the rest of the statement.
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        QString canonical;
        if (c == QLatin1Char('\'')) {
            // The content of a string is not folded, so case matters inside it. Its quotes are
            // doubled again, which makes '' read back as ''.
            canonical = QLatin1Char('\'') + quoted(c).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            canonical = canonicalName(quoted(c));
        } else if (c == QLatin1Char('[')) {
            canonical = canonicalName(quoted(QLatin1Char(']')));
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(sql[i]))
                ++i;
            canonical = foldAscii(sql.mid(start, i - start));
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            // A number keeps its letters, dots, and a sign that follows an e or E, so 1e+5 is a
            // single token.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.') ||
                             ((sql[i] == QLatin1Char('+') || sql[i] == QLatin1Char('-')) &&
                              (sql[i - 1] == QLatin1Char('e') || sql[i - 1] == QLatin1Char('E')))))
                ++i;
            canonical = foldAscii(sql.mid(start, i - start));
        } else {
            // != is spelled <> and == is spelled =, so "Mois" != '' matches the program's "Mois"
            // <> ''.
            static const QStringList pairs = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                              QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("||"),
                                              QStringLiteral("<<"), QStringLiteral(">>")};
            const QString two = sql.mid(i, 2);
            if (pairs.contains(two)) {
                i += 2;
                canonical = two == QLatin1String("!=") ? QStringLiteral("<>")
                          : two == QLatin1String("==") ? QStringLiteral("=")
                                                       : two;
            } else {
                ++i;
                // Every other character, such as a parenthesis or a comma, is a token by itself.
                canonical = c;
            }
        }
        out.push_back({canonical, start, i});
    }
    return out;
}

// A run of tokens, [first, last).
struct Span {
    qsizetype first = 0;
    qsizetype last = 0;
};

// The index of the parenthesis that closes the one at `open`; the end when none does.
qsizetype closing(const std::vector<Token>& t, qsizetype open, qsizetype end)
{
    // open must index a "(", since the depth starts at zero and is counted from there.
    int depth = 0;
    for (qsizetype k = open; k < end; ++k) {
        if (t[std::size_t(k)].canonical == QLatin1String("("))
            ++depth;
        else if (t[std::size_t(k)].canonical == QLatin1String(")") && --depth == 0)
            return k;
    }
    return end;
}

// The conditions joined by AND at the top of `span`, each without the
// parentheses around it as a whole.
void conditions(const std::vector<Token>& t, Span span, std::vector<Span>& out)
{
    // The outer parentheses are removed only when the first one closes at the last token. "((a))"
    // becomes a, while "(a) AND (b)" is left as it is and is then split at its AND.
    while (span.last - span.first >= 2 && t[std::size_t(span.first)].canonical == QLatin1String("(") &&
           closing(t, span.first, span.last) == span.last - 1) {
        ++span.first;
        --span.last;
    }
    int depth = 0;
    bool inBetween = false; // the AND of "x BETWEEN a AND b" joins nothing
    for (qsizetype k = span.first; k < span.last; ++k) {
        const QString& token = t[std::size_t(k)].canonical;
        if (token == QLatin1String("("))
            ++depth;
        else if (token == QLatin1String(")"))
            --depth;
        else if (depth == 0 && token == QLatin1String("between"))
            inBetween = true;
        else if (depth == 0 && token == QLatin1String("and")) {
            // The span is cut at the first top-level AND and both sides are split again. "a AND b
            // AND c" gives a, b and c, in that order.
            if (inBetween) {
                inBetween = false;
                continue;
            }
            conditions(t, {span.first, k}, out);
            conditions(t, {k + 1, span.last}, out);
            return;
        }
    }
    // An empty span, as in CHECK(), adds no condition.
    if (span.last > span.first)
        out.push_back(span);
}

// The conditions of every CHECK of a CREATE TABLE statement.
std::vector<Span> checkConditions(const std::vector<Token>& t)
{
    std::vector<Span> out;
    const auto end = qsizetype(t.size());
    for (qsizetype k = 0; k + 1 < end; ++k) {
        if (t[std::size_t(k)].canonical != QLatin1String("check") || t[std::size_t(k + 1)].canonical != QLatin1String("("))
            continue;
        const qsizetype close = closing(t, k + 1, end);
        conditions(t, {k + 2, close}, out);
        // The search goes on after this CHECK's closing parenthesis. When the parenthesis is never
        // closed, close is the end and the loop stops.
        k = close;
    }
    return out;
}

// Tokens are joined with one space each. For example, length("Mois") <= 9 becomes: length ( mois )
// <= 9.
QString canonicalText(const std::vector<Token>& t, Span span)
{
    QStringList words;
    for (qsizetype k = span.first; k < span.last; ++k)
        words << t[std::size_t(k)].canonical;
    return words.join(QLatin1Char(' '));
}

} // namespace

QString foreignCheck(const QString& table, const QString& createTable)
{
    QSet<QString> own;
    // When no statement has this prefix, own stays empty and the file's first condition is
    // reported.
    const QString prefix = QStringLiteral("CREATE TABLE \"%1\" ").arg(table);
    for (const QString& statement : schemaStatements()) {
        if (!statement.startsWith(prefix))
            continue;
        const std::vector<Token> t = tokens(statement);
        for (const Span& condition : checkConditions(t))
            own.insert(canonicalText(t, condition));
    }
    const std::vector<Token> t = tokens(createTable);
    for (const Span& condition : checkConditions(t))
        if (!own.contains(canonicalText(t, condition)))
            return createTable.mid(t[std::size_t(condition.first)].start,
                                   t[std::size_t(condition.last - 1)].end - t[std::size_t(condition.first)].start);
    // Also empty when the file's statement holds no CHECK at all.
    return {};
}

} // namespace budget
