#pragma once

// What the source files of Form2 share: its texts and its sorted lists.

#include <QCollator>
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

inline QString describe(const std::exception& error) { return QString::fromStdString(error.what()); }

// Lists are shown sorted: letter case aside, in the user's collation.
inline QCollator nameCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

inline QStringList sortedNames(QStringList names)
{
    const QCollator collator = nameCollator();
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

// Where `name` goes in a list sorted that way: after the names equal to it.
inline int sortedPosition(const QStringList& names, const QString& name)
{
    const QCollator collator = nameCollator();
    const auto at = std::upper_bound(names.begin(), names.end(), name, [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return int(at - names.begin());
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
