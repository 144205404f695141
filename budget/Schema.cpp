/*
 * Describes the six tables of a budget twice: as a fixed list of layouts (table names, fields in
 * stored order, and which fields hold whole numbers), and as the CREATE statements that build a
 * new budget. The helpers in the unnamed namespace assemble one column definition each: text with
 * a length CHECK and optionally the name collation, dates of a fixed shape, and amounts as
 * INTEGER. schemaStatements returns each table followed by its indexes, in the same table order as
 * budgetTables. foreignCheck reads these statements back to learn the program's own CHECK
 * conditions, so changing a CHECK here changes which conditions a file may hold without being
 * reported.
 */
#include "budget/Schema.h"

namespace budget {

const std::vector<TableLayout>& budgetTables()
{
    // Built once on the first call and kept until exit, so the returned reference stays valid. The
    // tables and their fields follow the order schemaStatements creates them in, and each
    // numberFields entry is an INTEGER column there.
    static const std::vector<TableLayout> tables = {
        {QStringLiteral("Dépenses"),
         {QStringLiteral("Catégorie"), QStringLiteral("DateAchat"), QStringLiteral("Montant"),
          QStringLiteral("ModePaiement"), QStringLiteral("Description"), QStringLiteral("Commerce"),
          QStringLiteral("Ville")},
         {QStringLiteral("Montant")}},
        {QStringLiteral("Mode"), {QStringLiteral("Mode")}, {}},
        {QStringLiteral("Type de dépenses"),
         {QStringLiteral("Type dépenses"), QStringLiteral("Dernier mode"), QStringLiteral("Commerce1"),
          QStringLiteral("Commerce2"), QStringLiteral("Commerce3"), QStringLiteral("Commerce4"),
          QStringLiteral("Commerce5"), QStringLiteral("Ville1"), QStringLiteral("Ville2"),
          QStringLiteral("Ville3"), QStringLiteral("Ville4"), QStringLiteral("Ville5"),
          QStringLiteral("MontAveMois"), QStringLiteral("MontMaxMois"), QStringLiteral("MessAveMois"),
          QStringLiteral("MessMaxMois")},
         {QStringLiteral("MontAveMois"), QStringLiteral("MontMaxMois")}},
        {QStringLiteral("Suivi"),
         {QStringLiteral("Type dépenses"), QStringLiteral("Année"), QStringLiteral("Mois"),
          QStringLiteral("MontAveMois"), QStringLiteral("MontMaxMois")},
         {QStringLiteral("Année"), QStringLiteral("MontAveMois"), QStringLiteral("MontMaxMois")}},
        {QStringLiteral("Revenus"),
         {QStringLiteral("Source"), QStringLiteral("Description"), QStringLiteral("DateRevenus"),
          QStringLiteral("Montant")},
         {QStringLiteral("Montant")}},
        {QStringLiteral("Password"), {QStringLiteral("Password")}, {}},
    };
    return tables;
}

namespace {

// A text field of at most `size` characters; `emptyAllowed` false refuses ''.
QString text(const QString& name, int size, bool emptyAllowed, bool isName = false)
{
    // For example, text("Mois", 9, false) gives "Mois" TEXT CHECK(length("Mois") <= 9 AND "Mois"
    // <> ''). A Null value passes the CHECK, because length of Null is Null; only a NOT NULL added
    // by the caller refuses it.
    QString column = QStringLiteral("\"%1\" TEXT").arg(name);
    if (isName)
        column += QStringLiteral(" COLLATE ") + NameCollation;
    // The CHECK opened here is closed by the parenthesis added on return, so the optional
    // empty-text test sits inside the same CHECK, joined by AND.
    column += QStringLiteral(" CHECK(length(\"%1\") <= %2").arg(name).arg(size);
    if (!emptyAllowed)
        column += QStringLiteral(" AND \"%1\" <> ''").arg(name);
    return column + ')';
}

QString date(const QString& name)
{
    // Null is allowed. Otherwise only the shape is tested: four digits, a dash, two digits, a
    // dash, two digits. Statement::date refuses a stored text that names no actual day.
    return QStringLiteral("\"%1\" TEXT CHECK(\"%1\" IS NULL OR (length(\"%1\") = 10 AND \"%1\" GLOB "
                          "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'))")
        .arg(name);
}

QString currency(const QString& name, const QString& defaultValue = {})
{
    QString column = QStringLiteral("\"%1\" INTEGER").arg(name);
    // With no default given, no DEFAULT clause is written and the column starts as Null.
    if (!defaultValue.isEmpty())
        column += QStringLiteral(" DEFAULT ") + defaultValue;
    return column;
}

QString table(const QString& name, const QStringList& columns)
{
    // foreignCheck finds a table's statement by the prefix CREATE TABLE "name" followed by a
    // space, so the space before the parenthesis must stay.
    return QStringLiteral("CREATE TABLE \"%1\" (\n  %2\n)").arg(name, columns.join(QStringLiteral(",\n  ")));
}

} // namespace

QStringList schemaStatements()
{
    // The category name may be the empty text but not Null, since it is the key. Dernier mode may
    // be Null but never empty.
    QStringList categoryColumns = {
        text(QStringLiteral("Type dépenses"), 50, true, true) + QStringLiteral(" NOT NULL PRIMARY KEY"),
        text(QStringLiteral("Dernier mode"), 50, false, true),
    };
    // Yields Commerce1 to Commerce5, then Ville1 to Ville5, which is the order budgetTables lists
    // them in.
    for (const char* slot : {"Commerce", "Ville"})
        for (int i = 1; i <= 5; ++i)
            categoryColumns << text(QString::fromLatin1(slot) + QString::number(i), 50, true, true);
    // Planned amounts start at 0 and the messages start at fixed texts; the messages are not
    // names, so they get no collation.
    categoryColumns << currency(QStringLiteral("MontAveMois"), QStringLiteral("0"))
                    << currency(QStringLiteral("MontMaxMois"), QStringLiteral("0"))
                    << text(QStringLiteral("MessAveMois"), 255, true) + QStringLiteral(" DEFAULT 'Warning.'")
                    << text(QStringLiteral("MessMaxMois"), 255, true)
            + QStringLiteral(" DEFAULT 'Your limit as been reached.'");

    // The indexes carry the amounts so that the month and year sums and the
    // planning check read the index alone.
    return {
        table(QStringLiteral("Dépenses"),
              {text(QStringLiteral("Catégorie"), 50, false, true), date(QStringLiteral("DateAchat")),
               currency(QStringLiteral("Montant")), text(QStringLiteral("ModePaiement"), 50, false, true),
               text(QStringLiteral("Description"), 255, true), text(QStringLiteral("Commerce"), 50, true, true),
               text(QStringLiteral("Ville"), 50, true, true)}),
        QStringLiteral("CREATE INDEX \"Dépenses DateAchat\" ON \"Dépenses\"(\"DateAchat\", \"Montant\")"),
        QStringLiteral("CREATE INDEX \"Dépenses Catégorie\" ON \"Dépenses\"(\"Catégorie\", \"DateAchat\", \"Montant\")"),
        QStringLiteral("CREATE INDEX \"Dépenses ModePaiement\" ON \"Dépenses\"(\"ModePaiement\", \"DateAchat\", \"Montant\")"),
        QStringLiteral("CREATE INDEX \"Dépenses Commerce\" ON \"Dépenses\"(\"Commerce\", \"Catégorie\")"),
        QStringLiteral("CREATE INDEX \"Dépenses Ville\" ON \"Dépenses\"(\"Ville\", \"Catégorie\")"),
        table(QStringLiteral("Mode"),
              {text(QStringLiteral("Mode"), 50, false, true) + QStringLiteral(" NOT NULL PRIMARY KEY")}),
        table(QStringLiteral("Type de dépenses"), categoryColumns),
        table(QStringLiteral("Suivi"),
              {text(QStringLiteral("Type dépenses"), 50, false, true), QStringLiteral("\"Année\" INTEGER"),
               text(QStringLiteral("Mois"), 9, false), currency(QStringLiteral("MontAveMois")),
               currency(QStringLiteral("MontMaxMois"))}),
        QStringLiteral("CREATE INDEX \"Suivi Mois\" ON \"Suivi\"(\"Année\", \"Mois\")"),
        table(QStringLiteral("Revenus"),
              {text(QStringLiteral("Source"), 50, false), text(QStringLiteral("Description"), 255, true),
               date(QStringLiteral("DateRevenus")), currency(QStringLiteral("Montant"))}),
        QStringLiteral("CREATE INDEX \"Revenus DateRevenus\" ON \"Revenus\"(\"DateRevenus\", \"Montant\")"),
        table(QStringLiteral("Password"), {text(QStringLiteral("Password"), 10, false)}),
    };
}

} // namespace budget
