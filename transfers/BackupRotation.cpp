/*
 * Builds and reads the timestamped names of backup files, and picks which of them rotation keeps.
 * keptByRotation parses each name, leaves any unparsable name kept, sorts the backups newest
 * first, then keeps each one that is among the newest by count, was taken before a restore, or is
 * the first met in a day, week or month still inside its window.
 */
#include "transfers/BackupRotation.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

namespace transfers {

namespace {

constexpr int KeptNewest = 10;
constexpr int KeptDays = 14;
constexpr int KeptWeeks = 8;
constexpr int KeptMonths = 12;

const QString TimeFormat = QStringLiteral("yyyy-MM-dd'T'HH-mm-ss");

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday steps back 6 days and a Monday
// stays put.
QDate mondayOf(QDate day) { return day.addDays(1 - day.dayOfWeek()); }

// Months counted without a break across years: January 2027 minus eleven gives February 2026.
int monthIndex(QDate day) { return day.year() * 12 + day.month() - 1; }

} // namespace

QString backupFileName(const QDateTime& taken, const QString& reason)
{
    return taken.toString(TimeFormat) + QLatin1Char(' ') + reason + QStringLiteral(".bgd");
}

std::optional<BackupName> parseBackupName(const QString& fileName)
{
    // The pattern alone still lets through a date such as month 13, so the parsed time is checked
    // for validity too.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}) ([a-z][a-z ]*)\\.bgd$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime taken = QDateTime::fromString(match.captured(1), TimeFormat);
    if (!taken.isValid())
        return std::nullopt;
    return BackupName{taken, match.captured(2)};
}

QSet<QString> keptByRotation(const QStringList& fileNames, QDate today)
{
    struct Backup {
        QString name;
        BackupName parsed;
    };
    std::vector<Backup> backups;
    QSet<QString> kept;
    for (const QString& name : fileNames) {
        if (const std::optional<BackupName> parsed = parseBackupName(name))
            backups.push_back({name, *parsed});
        else
            kept.insert(name);
    }
    // Newest first: the first one met in a period is the newest of it.
    std::sort(backups.begin(), backups.end(),
              [](const Backup& a, const Backup& b) { return a.parsed.taken > b.parsed.taken; });

    // Today and the 13 days before it make the 14 days; weeks and months count back the same way.
    const QDate firstDay = today.addDays(-(KeptDays - 1));
    const QDate firstMonday = mondayOf(today).addDays(-7 * (KeptWeeks - 1));
    const int firstMonth = monthIndex(today) - (KeptMonths - 1);
    QSet<QDate> daysSeen;
    QSet<QDate> weeksSeen;
    QSet<int> monthsSeen;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const Backup& backup = backups[i];
        const QDate day = backup.parsed.taken.date();
        bool keep = int(i) < KeptNewest || backup.parsed.reason == BeforeRestoreReason;
        // A backup dated after today is kept only by count or reason and takes no day, week or
        // month slot.
        if (day <= today) {
            if (day >= firstDay && !daysSeen.contains(day)) {
                daysSeen.insert(day);
                keep = true;
            }
            const QDate monday = mondayOf(day);
            if (monday >= firstMonday && !weeksSeen.contains(monday)) {
                weeksSeen.insert(monday);
                keep = true;
            }
            const int month = monthIndex(day);
            if (month >= firstMonth && !monthsSeen.contains(month)) {
                monthsSeen.insert(month);
                keep = true;
            }
        }
        if (keep)
            kept.insert(backup.name);
    }
    return kept;
}

} // namespace transfers
