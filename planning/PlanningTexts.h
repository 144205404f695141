/*
 * User-facing texts of the planning windows: fixed titles and messages, plus three helpers that
 * build a message from a value. messageTooLong and categoryGone fill placeholders with
 * QString::arg.
 */
#pragma once

// What the planning windows tell the user.

#include <QString>

#include <exception>

namespace planning {

inline const QString InformationTitle = QStringLiteral("Information");
inline const QString ErrorTitle = QStringLiteral("ERROR");

inline const QString WarningAboveExceeded = QStringLiteral("The warning amount must be smaller than the exceeded amount.");
inline const QString WarningAmountEmpty = QStringLiteral("The warning amount is empty. Type an amount, 0 for none.");
inline const QString ExceededAmountEmpty = QStringLiteral("The exceeded amount is empty. Type an amount, 0 for none.");
inline const QString NoEarlierMonth = QStringLiteral(
    "You did not make a monthly-planification in the previous months. Thus, you cannot use automatic "
    "monthly-planning.");
inline const QString NoEarlierSpending = QStringLiteral(
    "There is no earlier month with expenses. Thus, you cannot plan from the expenses of a month.");
inline const QString PlanRefused = QStringLiteral("A warning amount must always be smaller than a exceeded amount.");
inline const QString CopyDone = QStringLiteral("Automatic monthly-planning carried out successfully.");
inline const QString SpendingDone = QStringLiteral("Automatic planning carried out successfully.");

// The field name is lowered to fit inside the sentence; for example, ("Warning message", 300)
// gives "The warning message holds 300 characters; a message holds at most 255. Nothing was
// saved."
inline QString messageTooLong(const QString& message, int length)
{
    return QStringLiteral("The %1 holds %2 characters; a message holds at most 255. Nothing was saved.")
        .arg(message.toLower())
        .arg(length);
}

inline QString categoryGone(const QString& category)
{
    return QStringLiteral("The category %1 no longer exists: nothing was saved. Open the monthly-planning again to "
                          "see the categories as they are now.")
        .arg(category);
}

// what() is read as UTF-8 by QString::fromStdString.
inline QString describe(const std::exception& error) { return QString::fromStdString(error.what()); }

} // namespace planning
