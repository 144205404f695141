/*
 * Reads and changes the Mode table of a budget: the two readers are single queries, and the two
 * writers each run one statement while an UndoStep labelled with the mode's name is alive.
 */
#include "budget/Modes.h"
#include "budget/UndoJournal.h"

namespace budget {

QStringList modeNames(const Database& db)
{
    Statement statement = db.prepare(QStringLiteral("SELECT Mode FROM Mode"));
    QStringList names;
    while (statement.next())
        names << statement.text(0);
    return names;
}

bool modeExists(const Database& db, const QString& name)
{
    Statement statement = db.prepare(QStringLiteral("SELECT 1 FROM Mode WHERE Mode = ?1"));
    statement.bind(1, name);
    // True as soon as a first matching row is stepped to; no row means no such mode.
    return statement.next();
}

void addMode(const Database& db, const QString& name)
{
    const UndoStep step(db, QStringLiteral("addition of the payment mode %1").arg(name));
    db.prepare(QStringLiteral("INSERT INTO Mode (Mode) VALUES (?1)")).bind(1, name).run();
}

void deleteMode(const Database& db, const QString& name)
{
    const UndoStep step(db, QStringLiteral("erase of the payment mode %1").arg(name));
    db.prepare(QStringLiteral("DELETE FROM Mode WHERE Mode = ?1")).bind(1, name).run();
}

} // namespace budget
