// Renaming a category or a payment mode clicked in the search window's lists.

#include "search/Form1.h"

#include "budget/NameRules.h"
#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/UserDialogs.h"
#include "search/SearchLogic.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace search {

namespace {

// The title of every message the renaming shows.
const QString Information = QStringLiteral("Information");

// The texts for one list, chosen by which list was clicked.
struct RenameTexts {
    QString title;         // followed by the old name
    QString tooLong;
    platform::MessageIcon tooLongIcon;
    QString apostrophe;
    QString controlCharacter;
};

const RenameTexts CategoryTexts = {QStringLiteral("Modification of a category "),
                                   QStringLiteral("Your new category is too long."), platform::MessageIcon::Error,
                                   QStringLiteral("You cannot include an apostrophe in your category "),
                                   QStringLiteral("You cannot include a control character (a line break, a tab...) "
                                                  "in your category.")};
const RenameTexts ModeTexts = {QStringLiteral("Modification of a payment mode "),
                               QStringLiteral("Your new payment mode is too long."), platform::MessageIcon::Error,
                               QStringLiteral("You cannot include an apostrophe in your payment mode."),
                               QStringLiteral("You cannot include a control character (a line break, a tab...) "
                                              "in your payment mode.")};

} // namespace

// The lists are settled first, so the check for empty lists sees the names the current criteria
// give. With both lists empty, rename mode is not entered.
void Form1::startRenaming()
{
    settleLists();
    if (categories_->count() == 0 && modes_->count() == 0) {
        platform::dialogs().information(this, Information, QStringLiteral("Nothing can be modified."));
        return;
    }
    platform::dialogs().information(
        this, Information,
        QStringLiteral("From now on, click on a category or a payment mode to rename it.  Please note, if you rename a "
                       "category with a pre-existing name, the expenses of the two categories will be combined in only "
                       "one category with the new name. No expenses will be lost. Same thing for a payment mode."));
    // Rename mode stays on until endRenaming. Until then, renameEvent turns clicks and Space on
    // the lists into renames.
    renameMode_ = true;
    // The arrow with a small hourglass says that a click renames.
    setCursor(Qt::BusyCursor);
}

void Form1::endRenaming()
{
    renameMode_ = false;
    unsetCursor();
}

// Clicks outside rename mode, or on no item, do nothing. The prompt starts with the old name
// filled in, and an empty answer ends rename mode. A faulty name, or a failed rename, shows a
// message but keeps rename mode on, so another name can be tried.
void Form1::listClicked(QListWidget* list, QListWidgetItem* item)
{
    if (!renameMode_ || !item)
        return;
    const QString oldName = item->text();
    const bool category = list == categories_;
    const RenameTexts& texts = category ? CategoryTexts : ModeTexts;
    const QString answer =
        platform::dialogs().prompt(this, QStringLiteral("What is the new name?"), texts.title + oldName, oldName);
    if (answer.isEmpty()) {
        endRenaming();
        return;
    }
    switch (budget::nameFault(answer)) {
    case budget::NameFault::ControlCharacter:
        platform::dialogs().information(this, Information, texts.controlCharacter);
        return;
    case budget::NameFault::TooLong:
        platform::dialogs().message(this, texts.tooLongIcon, platform::MessageButtons::Ok, Information, texts.tooLong);
        return;
    case budget::NameFault::Apostrophe:
        platform::dialogs().information(this, Information, texts.apostrophe);
        return;
    case budget::NameFault::None:
        break;
    }
    // The backup is requested before anything is changed in the budget.
    session_.backUpBefore(QStringLiteral("rename"));
    try {
        // A category rename also gets the current month and year as a budget::MonthYear; a
        // payment-mode rename gets no date.
        if (category)
            budget::renameCategory(session_.db, oldName, answer,
                                   budget::MonthYear{platform::today().month(), platform::today().year()});
        else
            budget::renameMode(session_.db, oldName, answer);
    } catch (const std::exception& error) {
        // The error text is shown only when platform::toldByDamageNotice returns false.
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(this, Information, QString::fromStdString(error.what()));
        return;
    }
    // The entry window builds its lists afresh when next shown; these lists
    // and the follow-up heard of the rename from the budget.
    workspace_.closeWindow(QStringLiteral("ExpenseEntry"));
    endRenaming();
}

// Runs listClicked inside platform::guarded, with the message given for a rename that could not be
// done.
void Form1::renameGuarded(QListWidget* list, QListWidgetItem* item)
{
    platform::guarded(this, QStringLiteral("The name could not be renamed."), [&] { listClicked(list, item); });
}

// Keys are watched on the list itself, and mouse events on its viewport. Events on any other
// object return false, so they are handled as usual.
bool Form1::renameEvent(QObject* watched, QEvent* event)
{
    QListWidget* list = nullptr;
    for (QListWidget* each : {categories_, modes_})
        if (watched == each || watched == each->viewport())
            list = each;
    if (!list)
        return false;
    if (watched == list) {
        // Space, which checks a name, renames it instead.
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (!key || key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
            return false;
        if (QListWidgetItem* item = list->currentItem())
            renameGuarded(list, item);
        // Space is taken even with no current item, so in rename mode it never checks a name.
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true; // neither checks nor selects
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            if (QListWidgetItem* item = list->itemAt(mouse->position().toPoint()))
                renameGuarded(list, item);
        // Every release is taken, but only a left-button release over an item renames it.
        return true;
    }
    default:
        return false;
    }
}

} // namespace search
