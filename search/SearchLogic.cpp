/*
 * Holds the search window's pure helpers: the start of a date range from its end and length, and
 * the mapping between order captions and result orders. It also strips apostrophes from keywords.
 * It keeps the seven-column table of the results grid, whose pointer-to-member lets toggleColumn
 * flip the right flag in any ColumnFlags.
 */
#include "search/SearchLogic.h"

#include <algorithm>

namespace search {

QDate searchRangeStart(QDate end, RangeKind kind, int count)
{
    // Count is clamped to 1..999. For example, 3 months ending in month M start on the first day
    // of month M−2, and a count of 1 gives the end's own day, month or year.
    const int back = std::clamp(count, 1, 999) - 1;
    switch (kind) {
    case RangeKind::Days:
        return end.addDays(-back);
    case RangeKind::Months: {
        const QDate first(end.year(), end.month(), 1);
        return first.addMonths(-back);
    }
    case RangeKind::Years:
        return QDate(end.year() - back, 1, 1);
    }
    // Reached only for a value outside the three kinds.
    return end;
}

namespace {

struct OrderChoice {
    const char* caption;
    budget::ResultOrder order;
};

// Listed in caption order, so the order list is already alphabetical.
constexpr OrderChoice OrderChoices[] = {
    {"Amount", budget::ResultOrder::Amount},
    {"Category", budget::ResultOrder::Category},
    {"City", budget::ResultOrder::City},
    {"Description", budget::ResultOrder::Description},
    {"Payment mode", budget::ResultOrder::Mode},
    {"Purchase date", budget::ResultOrder::PurchaseDate},
    {"Store", budget::ResultOrder::Store},
};

} // namespace

const QStringList& orderCaptions()
{
    // Built once, on the first call.
    static const QStringList captions = [] {
        QStringList list;
        for (const OrderChoice& choice : OrderChoices)
            list << QString::fromLatin1(choice.caption);
        return list;
    }();
    return captions;
}

std::optional<budget::ResultOrder> orderForCaption(const QString& caption)
{
    // Linear search; an unknown caption gives nothing.
    for (const OrderChoice& choice : OrderChoices)
        if (caption == QLatin1String(choice.caption))
            return choice.order;
    return std::nullopt;
}

QString withoutApostrophes(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QChar('\''));
    return cleaned;
}

const std::array<ResultColumn, 7>& resultColumns()
{
    using platform::ColumnFlags;
    using budget::ResultOrder;
    // Store and City have width 0, so they take the grid's default width.
    static const std::array<ResultColumn, 7> columns = {{
        {"Category", ResultOrder::Category, 2100, &ColumnFlags::showCategory, "Categorie"},
        {"Purchase date", ResultOrder::PurchaseDate, 1650, &ColumnFlags::showDate, "DateAchat"},
        {"Amount", ResultOrder::Amount, 1000, &ColumnFlags::showAmount, "Montant"},
        {"Payment mode", ResultOrder::Mode, 2200, &ColumnFlags::showMode, "ModeDePaiement"},
        {"Description", ResultOrder::Description, 3750, &ColumnFlags::showDescription, "Description"},
        {"Store", ResultOrder::Store, 0, &ColumnFlags::showStore, "Commerce"},
        {"City", ResultOrder::City, 0, &ColumnFlags::showCity, "Ville"},
    }};
    return columns;
}

void toggleColumn(platform::ColumnFlags& columns, int column)
{
    // An index outside 0–6 leaves every flag as it was.
    if (column < 0 || column >= int(resultColumns().size()))
        return;
    bool& shown = columns.*(resultColumns()[std::size_t(column)].shown);
    shown = !shown;
}

} // namespace search
