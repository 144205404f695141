#pragma once

#include "budget/ExpenseSearch.h"
#include "platform/Session.h"
#include "platform/Workspace.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace search {

// The three ranges of purchase dates the search window offers, each ending
// at the chosen end date.
enum class RangeKind { Days, Months, Years };

// The first day of the last `count` days, months or years up to `end`: `end`
// less count - 1 days, the first day of the month count - 1 months before, or
// 1 January count - 1 years before.
QDate searchRangeStart(QDate end, RangeKind kind, int count);

// The dates "Take all the dates" shows.
inline QDate allDatesFrom() { return QDate(1900, 1, 1); }
inline QDate allDatesTo() { return QDate(2100, 1, 1); }


// The order field's choices, as the list shows them (alphabetical).
const QStringList& orderCaptions();
std::optional<budget::ResultOrder> orderForCaption(const QString& caption);

// Keywords never hold an apostrophe: typed or pasted ones are dropped.
QString withoutApostrophes(const QString& text);

// The seven columns of the results, in their order.
struct ResultColumn {
    const char* caption;
    budget::ResultOrder order;
    int widthTwips; // 0: the grid's default width
    bool platform::ColumnFlags::*shown;
    const char* menuEntry; // its "Fields displayed" entry
};
const std::array<ResultColumn, 7>& resultColumns();
// Shows a hidden results column or hides a shown one (0 to 6).
void toggleColumn(platform::ColumnFlags& columns, int column);

} // namespace search
