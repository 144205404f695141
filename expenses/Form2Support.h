#pragma once

// What the source files of Form2 share: its texts and its sorted lists.

#include "budget/TextFunctions.h"

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>

namespace expenses::form2 {

inline const QString NewExpense = QStringLiteral("New expense");
inline const QString Information = QStringLiteral("Information");
inline const QString ApplicationTitle = QStringLiteral("Budgora");
inline constexpr int MaxDescriptionLength = 255;

// What could not be done, when a control's work fails.
inline const QString AddCategoryFailure = QStringLiteral("The category could not be added.");
inline const QString EraseCategoryFailure = QStringLiteral("The category could not be erased.");
inline const QString AddModeFailure = QStringLiteral("The payment mode could not be added.");
inline const QString EraseModeFailure = QStringLiteral("The payment mode could not be erased.");
inline const QString SaveFailure = QStringLiteral("The expense could not be saved.");
inline const QString CategoryFailure =
    QStringLiteral("The stores, cities and payment mode of the category could not be shown.");
inline const QString DateTypeFailure = QStringLiteral("The new date format could not be applied everywhere.");
inline const QString CalendarFailure = QStringLiteral("The calendar could not be opened.");
inline const QString CalculatorFailure = QStringLiteral("The calculator could not be used.");

inline QString describe(const std::exception& error) { return QString::fromStdString(error.what()); }

// Lists are shown in reading order: letter case and accents aside first.
inline QStringList sortedNames(QStringList names)
{
    budget::sortForReading(names);
    return names;
}

// Where `name` goes in a list sorted that way: after the names that read the same.
inline int sortedPosition(const QStringList& names, const QString& name)
{
    return int(budget::readingPosition(names, name));
}

inline QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

inline QStringList items(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

} // namespace expenses::form2
