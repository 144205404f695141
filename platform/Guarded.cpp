/*
 * Runs work that may throw and turns each failure into a message for the user, or into a reason
 * string for the caller to use. guarded shows the message over the nearest visible window and
 * returns whether the work completed. failureOf only returns the reason. Database errors whose
 * damage has already been announced are passed over silently by guarded. enableWhileWritable keeps
 * a control's enabled state in step with the database's read-only flag.
 */
#include "platform/Guarded.h"

#include "budget/Sqlite.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QWidget>

#include <new>

namespace platform {

namespace {

// The message stands over the window that failed, or over the first of its
// ancestors on screen when that window is hidden.
QWidget* messageOwner(QWidget* owner)
{
    for (QWidget* widget = owner; widget; widget = widget->parentWidget())
        if (widget->isVisible())
            return widget;
    // When no window in the chain is visible, the original owner is still used.
    return owner;
}

void report(QWidget* owner, const QString& what, const QString& reason)
{
    dialogs().information(messageOwner(owner), QStringLiteral("Information"), failureMessage(what, reason));
}

} // namespace

QString failureReason(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("There is not enough memory.");
    return QString::fromStdString(error.what());
}

bool toldByDamageNotice(const std::exception& error)
{
    const auto* refusal = dynamic_cast<const budget::DbError*>(&error);
    // A DbError that has already announced damage needs no second message. Any other exception
    // counts as not told.
    return refusal && refusal->damageAnnounced();
}

QString failureMessage(const QString& what, const QString& reason)
{
    return what.isEmpty() ? reason : what + QStringLiteral("\n\n") + reason;
}

bool guarded(QWidget* owner, const QString& what, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        // Returning false without a message still tells the caller the work did not complete.
        if (!toldByDamageNotice(error))
            report(owner, what, failureReason(error));
    } catch (...) {
        report(owner, what, QStringLiteral("An unexpected failure occurred."));
    }
    return false;
}

std::optional<QString> failureOf(const std::function<void()>& work)
{
    try {
        work();
        return std::nullopt;
    } catch (const std::exception& error) {
        return failureReason(error);
    } catch (...) {
        return QStringLiteral("An unexpected failure occurred.");
    }
}

void enableWhileWritable(QWidget* control, const budget::Database& db)
{
    control->setEnabled(!db.isReadOnly());
    // The read-only flag is checked again only on whole-budget changes. Using the control as the
    // connection's context ends the connection when the control is destroyed, but the database
    // must outlive the control because the lambda holds a reference to it.
    QObject::connect(&db.notices(), &budget::ChangeNotifier::changed, control, [control, &db](budget::Changes changes) {
        if (changes & budget::Change::WholeBudget)
            control->setEnabled(!db.isReadOnly());
    });
}

} // namespace platform
