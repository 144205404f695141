/*
 * Drives the expense search window. Its criteria are a date range (an end date with a count of
 * days, months or years, or every date), an amount range, three keywords, and two check lists of
 * categories and payment modes. Most changes to the criteria end in refillLists, which asks for
 * the names found under the criteria without the lists' own checks and refills both lists, keeping
 * the checks of names still listed. Keyword typing and held mouse buttons defer refills through
 * two single-shot timers, and settleLists runs any deferred refill before RunSearch hands the full
 * criteria to the workspace. searchFrom_ and searchTo_ hold the range shown in the date boxes,
 * while active_ and stale_ follow whether the window is the one in use.
 */
#include "search/Form1.h"

#include "budget/Dates.h"
#include "budget/TextFunctions.h"
#include "platform/AmountEdit.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "search/SearchLogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace search {

namespace {

const QString Information = QStringLiteral("Information");
// What could not be done, when a control's work fails.
const QString ListsFailure =
    QStringLiteral("The lists of categories and payment modes could not be brought up to date.");
const QString SearchFailure = QStringLiteral("The search could not be run.");
const QString CalendarFailure = QStringLiteral("The calendar could not be opened.");

// A pause in typing a keyword, after which the lists follow it.
constexpr int KeywordPauseMs = 400;
// How often a refill waits for a mouse button to be released.
constexpr int ReleasePollMs = 50;

// Fills a list with names in reading order (letter case and accents aside
// first), those of `checked` (letter case ignored) checked.
void fillCheckList(QListWidget* list, QStringList names, const QStringList& checked)
{
    budget::sortForReading(names);
    // Checks are matched case-folded, so a checked name comes back checked even when it is
    // relisted with other letter case.
    QSet<QString> keep;
    for (const QString& name : checked)
        keep.insert(name.toCaseFolded());
    // Cleared first, so the list holds only the names given.
    list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(keep.contains(name.toCaseFolded()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns the checked names in list order.
QStringList checkedNames(const QListWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            names << list->item(row)->text();
    return names;
}

QStringList listedNames(const QListWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

} // namespace

Form1::Form1(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Expenses search module"));
    // A fixed frame with a title and no window buttons.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    // The separator is set before setDefaults writes the zero amounts into these boxes.
    lowest_->setDecimalSeparator(session_.decimalSeparator);
    highest_->setDecimalSeparator(session_.decimalSeparator);

    using platform::connectGuarded;
    connectGuarded(allDates_, &QCheckBox::clicked, this, ListsFailure,
                   [this](bool checked) { allDatesToggled(checked); });
    connectGuarded(allAmounts_, &QCheckBox::clicked, this, ListsFailure,
                   [this](bool checked) { allAmountsToggled(checked); });
    // A click on an option recomputes the range with that option's counter.
    for (QRadioButton* option : {days_, months_, years_})
        connectGuarded(option, &QRadioButton::clicked, this, ListsFailure, [this] { RecomputeSearchRange(); });
    // counterMoved indexes arrays whose slot 1 is empty, so the day, month and year counters pass
    // 0, 2 and 3.
    connectGuarded(dayCount_, &QScrollBar::valueChanged, this, ListsFailure, [this] { counterMoved(0); });
    connectGuarded(monthCount_, &QScrollBar::valueChanged, this, ListsFailure, [this] { counterMoved(2); });
    connectGuarded(yearCount_, &QScrollBar::valueChanged, this, ListsFailure, [this] { counterMoved(3); });
    connectGuarded(calendar_, &QToolButton::clicked, this, CalendarFailure, [this] { openCalendar(); });
    connectGuarded(search_, &QPushButton::clicked, this, SearchFailure, [this] { RunSearch(); });
    connectGuarded(defaults_, &QPushButton::clicked, this, ListsFailure, [this] { restoreDefaults(); });
    // In rename mode a click on a name renames it and does nothing else.
    for (QListWidget* list : {categories_, modes_}) {
        // Both the list and its viewport are watched, because keys reach the list and mouse events
        // reach its viewport.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    keywordPause_ = new QTimer(this);
    keywordPause_->setSingleShot(true);
    keywordPause_->setInterval(KeywordPauseMs);
    connectGuarded(keywordPause_, &QTimer::timeout, this, ListsFailure, [this] { keywordsSettled(); });
    // While refillLists finds a mouse button held, this timer polls again every 50 ms.
    pendingRefill_ = new QTimer(this);
    pendingRefill_->setSingleShot(true);
    pendingRefill_->setInterval(ReleasePollMs);
    connectGuarded(pendingRefill_, &QTimer::timeout, this, ListsFailure, [this] { refillLists(); });
    // Each textChanged restarts keywordPause_, so the timer fires 400 ms after the last change.
    for (QLineEdit* box : {description_, store_, city_}) {
        box->installEventFilter(this);
        // The lists follow a keyword after a pause in the typing, not when
        // the box is left: leaving it by a click on a list would refill the
        // list under that click.
        connect(box, &QLineEdit::textChanged, keywordPause_, qOverload<>(&QTimer::start));
        // Typed or pasted, an apostrophe never stays in a keyword.
        connect(box, &QLineEdit::textChanged, this, [box](const QString& text) {
            if (!text.contains(QChar('\'')))
                return;
            // The cursor moves back by the number of apostrophes before it. In ab'c with the
            // cursor at 3, just after the apostrophe, it lands at 2. The setText raises
            // textChanged again, which finds no apostrophe and stops.
            const int cursor = box->cursorPosition() - int(text.left(box->cursorPosition()).count(QChar('\'')));
            box->setText(withoutApostrophes(text));
            box->setCursorPosition(cursor);
        });
    }
    for (QWidget* watched : std::initializer_list<QWidget*>{to_, lowest_, highest_, dayCount_, monthCount_, yearCount_})
        watched->installEventFilter(this);
    // Runs last because it refills the lists, and refillLists needs both timers to exist.
    setDefaults();
    // Budget changes are followed only once the defaults are in place.
    connect(&session_.db.notices(), &budget::ChangeNotifier::changed, this, &Form1::budgetChanged);
}

// ---------------------------------------------------------------- criteria

void Form1::setDefaults()
{
    // The end date becomes today. RecomputeSearchRange then reads it back from to_ and derives the
    // start from it.
    searchTo_ = platform::today();
    to_->setText(budget::formatDate(searchTo_, session_.dateFormat));
    const QString zero = budget::Money().toPlainText(session_.decimalSeparator);
    lowest_->setText(zero);
    highest_->setText(zero);
    order_->setCurrentIndex(order_->findText(QStringLiteral("Purchase date")));
    RecomputeSearchRange();
}

void Form1::restoreDefaults()
{
    // What a new window starts with: nothing checked either.
    endRenaming();
    // The checks are cleared before any refill below, so fillCheckList keeps none.
    for (QListWidget* list : {categories_, modes_})
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setCheckState(Qt::Unchecked);
    // Dropped before allDatesToggled(false), so no earlier range comes back; setDefaults then
    // resets the end date to today.
    savedRange_.reset();
    allDates_->setChecked(false);
    allDatesToggled(false);
    {
        // Blocked so that setting each counter does not call counterMoved, which would check that
        // counter's option and refill. The labels are set by hand instead.
        const QSignalBlocker days(dayCount_), months(monthCount_), years(yearCount_);
        for (QScrollBar* bar : {dayCount_, monthCount_, yearCount_})
            bar->setValue(1);
    }
    for (QLabel* count : {dayLabel_, monthLabel_, yearLabel_})
        count->setText(QStringLiteral("1"));
    months_->setChecked(true);
    allAmounts_->setChecked(true);
    allAmountsToggled(true);
    // Clearing the boxes restarts keywordPause_, but setDefaults refills and records the empty
    // keywords, so keywordsSettled later finds nothing changed.
    for (QLineEdit* box : {description_, store_, city_})
        box->clear();
    decreasing_->setChecked(true);
    setDefaults();
}

RangeKind Form1::selectedRange() const
{
    // With neither days nor years checked, the range counts months.
    if (days_->isChecked())
        return RangeKind::Days;
    if (years_->isChecked())
        return RangeKind::Years;
    return RangeKind::Months;
}

int Form1::selectedCount() const
{
    switch (selectedRange()) {
    case RangeKind::Days:
        return dayCount_->value();
    case RangeKind::Years:
        return yearCount_->value();
    case RangeKind::Months:
        break;
    }
    return monthCount_->value();
}

void Form1::RecomputeSearchRange()
{
    // Text that does not parse keeps the previous end date, and refillLists then writes that date
    // back into to_ through showDates.
    if (const std::optional<QDate> end = budget::parseDate(to_->text(), session_.dateFormat))
        searchTo_ = *end;
    searchFrom_ = searchRangeStart(searchTo_, selectedRange(), selectedCount());
    from_->setText(budget::formatDate(searchFrom_, session_.dateFormat));
    refillLists();
}

void Form1::counterMoved(int option)
{
    QRadioButton* const options[] = {days_, nullptr, months_, years_};
    QLabel* const labels[] = {dayLabel_, nullptr, monthLabel_, yearLabel_};
    QScrollBar* const bars[] = {dayCount_, nullptr, monthCount_, yearCount_};
    // Moving a counter shows its value and selects its own range kind, so the range follows the
    // counter just moved.
    labels[option]->setText(QString::number(bars[option]->value()));
    options[option]->setChecked(true);
    RecomputeSearchRange();
}

void Form1::allDatesToggled(bool checked)
{
    for (QWidget* control : std::initializer_list<QWidget*>{to_, days_, months_, years_, dayCount_, monthCount_,
                                                           yearCount_, calendar_})
        control->setEnabled(!checked);
    // The calendar menu is on only when dates are chosen and this window is the one in use.
    workspace_.setMenuEnabled(QStringLiteral("Calendrier2"), !checked && isActiveWorkingWindow());
    if (checked) {
        // The chosen range is kept while every date is taken and restored on uncheck. If there is
        // no saved range on uncheck, the current range stays.
        savedRange_ = std::pair(searchFrom_, searchTo_);
        searchFrom_ = allDatesFrom();
        searchTo_ = allDatesTo();
    } else if (savedRange_) {
        std::tie(searchFrom_, searchTo_) = *savedRange_;
        savedRange_.reset();
    }
    refillLists();
}

void Form1::allAmountsToggled(bool checked)
{
    lowest_->setEnabled(!checked);
    highest_->setEnabled(!checked);
    // Unchecking refills nothing yet. The lists follow the amounts once the upper box is left,
    // through checkAmountOrder.
    if (checked)
        refillLists();
    else
        lowest_->setFocus();
}

void Form1::checkAmountOrder()
{
    // checkingAmounts_ stops a call made while the dialog is open from showing a second dialog.
    if (checkingAmounts_ || allAmounts_->isChecked())
        return;
    const std::optional<budget::Money> lowest = budget::Money::parse(lowest_->text(), session_.decimalSeparator);
    const std::optional<budget::Money> highest = budget::Money::parse(highest_->text(), session_.decimalSeparator);
    // Only two amounts that both parse are compared. A lowest of 50 with a highest of 20 shows the
    // message and puts the focus back on the upper box without a refill. If either amount fails to
    // parse, the check is skipped and the lists are refilled.
    if (lowest && highest && *lowest > *highest) {
        checkingAmounts_ = true;
        platform::dialogs().information(this, Information,
                                        QStringLiteral("The top amount must be smaller or equal to the bottom amount."));
        checkingAmounts_ = false;
        highest_->setFocus();
        return;
    }
    refillLists();
}

void Form1::keywordsSettled()
{
    // Stopped here as well, since leaving a keyword box calls this before the pause ends.
    keywordPause_->stop();
    // Only a changed keyword changes the lists.
    const QStringList keywords = {description_->text(), store_->text(), city_->text()};
    if (keywords != lastKeywords_)
        refillLists();
}

void Form1::settleLists()
{
    // With nothing deferred, the lists already match the criteria.
    if (!keywordPause_->isActive() && !pendingRefill_->isActive())
        return;
    keywordPause_->stop();
    refillLists();
}

QStringList Form1::listedCategories() const { return listedNames(categories_); }

QStringList Form1::listedModes() const { return listedNames(modes_); }

budget::ExpenseQuery Form1::criteria(bool names) const
{
    budget::ExpenseQuery query;
    // "Take all the dates" takes every date, before 1900 and after 2100 too.
    if (!allDates_->isChecked()) {
        query.from = searchFrom_;
        query.to = searchTo_;
    }
    if (!allAmounts_->isChecked()) {
        // An amount that does not parse counts as zero.
        const budget::Money lowest =
            budget::Money::parse(lowest_->text(), session_.decimalSeparator).value_or(budget::Money());
        const budget::Money highest =
            budget::Money::parse(highest_->text(), session_.decimalSeparator).value_or(budget::Money());
        query.amounts = budget::AmountRange{lowest, highest};
    }
    query.descriptionKeyword = description_->text();
    query.storeKeyword = store_->text();
    query.cityKeyword = city_->text();
    // Without names, the lists' own checks do not narrow the names that fill those lists.
    if (names) {
        query.categories = checkedNames(categories_);
        query.modes = checkedNames(modes_);
    }
    // An unknown caption orders the results by purchase date.
    query.order = orderForCaption(order_->currentText()).value_or(budget::ResultOrder::PurchaseDate);
    query.ascending = increasing_->isChecked();
    return query;
}

void Form1::showDates()
{
    from_->setText(budget::formatDate(searchFrom_, session_.dateFormat));
    to_->setText(budget::formatDate(searchTo_, session_.dateFormat));
}

void Form1::refillLists()
{
    // Never between the press and the release of a click: the names would
    // move under it, and another name than the one clicked would change.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // The refill is tried again every 50 ms until every button is released.
        pendingRefill_->start();
        return;
    }
    // A refill run now ends any wait that is still pending.
    pendingRefill_->stop();
    // The checks are read before the lists are cleared, so they can be put back.
    const QStringList checkedCategories = checkedNames(categories_);
    const QStringList checkedModes = checkedNames(modes_);
    categories_->clear();
    modes_->clear();
    showDates();
    // The recorded keywords let keywordsSettled skip a refill when nothing was retyped.
    lastKeywords_ = {description_->text(), store_->text(), city_->text()};
    const budget::NamesFound found = budget::namesFound(session_.db, criteria(false));
    // The names still listed keep their checks.
    fillCheckList(categories_, found.categories, checkedCategories);
    fillCheckList(modes_, found.modes, checkedModes);
}

bool Form1::refreshListsIfStale()
{
    // Refills only when the window is marked stale, and reports whether it did.
    if (!stale_)
        return false;
    refillLists();
    return true;
}

void Form1::budgetChanged(budget::Changes changes)
{
    using budget::Change;
    // Other kinds of change leave the lists alone.
    if (!(changes & (Change::Expenses | Change::WholeBudget)))
        return;
    // Changed under a window that is not the one in use: stale until it is.
    if (!active_)
        stale_ = true;
    try {
        // The lists are refilled at once, whether the window is in use or not.
        refillLists();
    } catch (const std::exception& error) {
        // A hidden window hands the dialog to the main widget.
        QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : workspace_.mainWidget();
        platform::dialogs().information(owner, Information, QString::fromStdString(error.what()));
    }
}

// ---------------------------------------------------------------- search

void Form1::RunSearch()
{
    endRenaming();
    try {
        // Held in an optional so the busy cursor can end before any dialog shows.
        std::optional<platform::BusyCursor> busy(std::in_place);
        // Any deferred refill runs first, so the check below sees lists built for the current
        // keywords.
        settleLists();
        // Both lists being empty means no expense meets the criteria apart from the name checks,
        // so nothing is opened.
        if (categories_->count() == 0 && modes_->count() == 0) {
            busy.reset();
            platform::dialogs().information(this, QStringLiteral("Cancelled search"),
                                            QStringLiteral("Your search criteria doesn't give any expense."));
            return;
        }
        const QChar separator = session_.decimalSeparator;
        // Only the separator is captured, by value, in the statistics formatter.
        const bool found = workspace_.openResults(criteria(), [separator](const budget::SearchStatistics& statistics) {
            return platform::statisticsTexts(statistics, separator);
        });
        busy.reset();
        if (!found)
            platform::dialogs().information(this, QStringLiteral("Check your search criteria well."),
                                            QStringLiteral("No expense corresponds to your request."));
    } catch (const std::exception& error) {
        // The generic error box shows only when toldByDamageNotice returns false.
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(this, QStringLiteral("ERROR"), QString::fromStdString(error.what()));
    }
}

// ---------------------------------------------------------------- calendar

void Form1::openCalendar()
{
    // The calendar only sets the end date, and every-date mode disables that date.
    if (allDates_->isChecked())
        return;
    allAmounts_->setFocus();
    workspace_.showCalendarFor(*this);
}

std::optional<QPoint> Form1::calendarPosition() const
{
    // A fixed position, given in twips and converted to pixels.
    return QPoint(platform::twipsToPixels(5500), platform::twipsToPixels(2000));
}

QDate Form1::calendarDate() const { return searchTo_; }

void Form1::setCalendarDate(QDate date)
{
    // An invalid date leaves the criteria unchanged. A valid date goes through to_, so it is
    // parsed and the range recomputed just as for a typed date.
    if (!date.isValid())
        return;
    to_->setText(budget::formatDate(date, session_.dateFormat));
    RecomputeSearchRange();
}

// ---------------------------------------------------------------- activation and events

bool Form1::isActiveWorkingWindow() const { return active_; }

void Form1::activated()
{
    active_ = true;
    raise();
    workspace_.setMenuVisible(QStringLiteral("Tableau"), false);
    workspace_.setMenuEnabled(QStringLiteral("Exporter"), true);
    workspace_.setMenuEnabled(QStringLiteral("Calendrier2"), !allDates_->isChecked());
    // Marked current without a refill, since budgetChanged has already refilled the lists for any
    // change noticed while away.
    stale_ = false;
    workspace_.refreshStatusTotals();
}

void Form1::deactivated()
{
    active_ = false;
    // Any rename in progress is ended before the window stops being the one in use.
    endRenaming();
    workspace_.setMenuEnabled(QStringLiteral("Calendrier2"), false);
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    // Enter runs the search from any control that leaves it alone.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        platform::guarded(this, SearchFailure, [this] { RunSearch(); });
        return;
    }
    // Other keys, and Enter with a modifier, go to the base class.
    QWidget::keyPressEvent(event);
}

void Form1::showCounterFocus(QObject* bar, bool focused)
{
    // A scroll bar draws no focus of its own: its counter shows it.
    QLabel* count = bar == dayCount_ ? dayLabel_ : bar == monthCount_ ? monthLabel_ : yearLabel_;
    // Any bar other than the day or month counter is taken as the year counter. Its label is bold
    // and underlined while the bar has focus.
    QFont font = count->font();
    font.setBold(focused);
    font.setUnderline(focused);
    count->setFont(font);
}

void Form1::controlLeft(QObject* control, Qt::FocusReason reason)
{
    // Leaving the main window or opening a menu is not leaving the control.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    // Leaving a keyword box refills at once instead of waiting for the pause.
    if (control == description_ || control == store_ || control == city_)
        keywordsSettled();
    else if (control == lowest_ && highest_->isEnabled() && reason == Qt::TabFocusReason)
        // Only the keyboard moves on to the upper amount: a click elsewhere
        // keeps the focus where the person clicked.
        highest_->setFocus();
    else if (control == highest_)
        checkAmountOrder();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // In rename mode, the rename handling sees each event first and may consume it.
    if (renameMode_ && renameEvent(watched, event))
        return true;
    const bool counter = watched == dayCount_ || watched == monthCount_ || watched == yearCount_;
    const bool keyword = watched == description_ || watched == store_ || watched == city_;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Enter in the lower amount goes on to the upper one.
        if (watched == lowest_ && highest_->isEnabled()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // With the tab reason, the lower box's FocusOut reaches controlLeft as a tab move,
                // which sets the same focus again.
                highest_->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        // Deferred by a zero timer, so the calendar opens only after the box has handled the
        // release.
        if (watched == to_ && to_->isEnabled())
            QTimer::singleShot(0, this,
                               [this] { platform::guarded(this, CalendarFailure, [this] { openCalendar(); }); });
        break;
    case QEvent::FocusIn:
        if (counter)
            showCounterFocus(watched, true);
        else if (keyword) // after the click that gave the focus has placed the cursor
            QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
        break;
    case QEvent::FocusOut:
        // Every other watched control, the lists included, goes through controlLeft, which ignores
        // any control it does not name.
        if (counter)
            showCounterFocus(watched, false);
        else
            platform::guarded(this, ListsFailure,
                              [&] { controlLeft(watched, static_cast<QFocusEvent*>(event)->reason()); });
        break;
    default:
        break;
    }
    // Events are passed on, so the watched controls still handle them.
    return QWidget::eventFilter(watched, event);
}

} // namespace search
