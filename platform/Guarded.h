#pragma once

#include "budget/Sqlite.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace platform {

// The one boundary between Qt and the program's work. Every slot, event
// handler and timer that can reach the budget runs its work through
// guarded() (connectGuarded() makes such a connection), so that nothing
// thrown goes on into Qt, where it would end the program. A failure becomes
// one message saying what could not be done and why, and the window stays
// as the failure left it, usable.
//
// A damaged budget is told once, by the damaged-budget notice of whoever
// watches the budget: the failure that found the damage gets no message of
// its own.

// Why `error` happened, in the words shown to the person.
QString failureReason(const std::exception& error);

// True when the damaged-budget notice tells `error`, the failure that found
// the budget damaged: a window that reports a failure it caught itself shows
// nothing for it then.
bool toldByDamageNotice(const std::exception& error);

// A failure's message: `what` (a sentence saying what could not be done;
// empty for the reason alone), then the reason.
QString failureMessage(const QString& what, const QString& reason);

// A control that writes the budget (a save or delete button) is off while
// the budget can only be read, and follows it when it is replaced (a budget
// checked behind the window becomes writable once its check has passed).
void enableWhileWritable(QWidget* control, const budget::Database& db);

// Runs `work`. A failure it leaves unhandled is shown in one information box
// over `owner` (or over its nearest shown ancestor) and goes no further.
// True when `work` ran to its end.
bool guarded(QWidget* owner, const QString& what, const std::function<void()>& work);

// Runs `work` for a window that shows a failure in place: the reason of its
// failure, or nothing when it ran to its end.
std::optional<QString> failureOf(const std::function<void()>& work);

// A command of a menu entry or a toolbar button, or a window's activation:
// a failure is shown as its reason alone.
inline void runReportingFailures(QWidget* owner, const std::function<void()>& command)
{
    guarded(owner, QString(), command);
}

// Connects `signal` of `sender` to `work` run through guarded(): `owner`
// receives the signal (the connection ends with it) and owns the message.
// `work` takes the signal's arguments, or the first few, or none.
template <typename Sender, typename Signal, typename Work>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, QWidget* owner, QString what, Work work)
{
    return QObject::connect(
        sender, signal, owner,
        [owner, what = std::move(what), work = std::move(work)](const auto&... values) -> void
            requires std::invocable<const Work&, decltype(values)...>
        { guarded(owner, what, [&] { work(values...); }); });
}

} // namespace platform
