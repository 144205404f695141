#pragma once

#include "budget/Sqlite.h"
#include "platform/UserDialogs.h"

#include <QString>

#include <optional>

namespace expenses {

// What became of the answer to the "add a name" prompt.
enum class NameOutcome {
    Cancelled,  // empty answer
    Added,
    TooLong,    // more than 50 characters
    Apostrophe,
    Duplicate,  // the name exists already, letter case aside
    ControlCharacter,
    Failed,     // any other refusal of the budget
};

struct NameResult {
    NameOutcome outcome = NameOutcome::Cancelled;
    QString failure; // the budget's description, for Failed
};

// Checks the answer and adds the category (or payment mode) to the budget.
// The failure that finds the budget damaged is thrown: the damaged-budget
// notice tells it.
NameResult addCategoryNamed(const budget::Database& db, const QString& answer);
NameResult addModeNamed(const budget::Database& db, const QString& answer);

// The message box that tells the user an outcome; nothing for Cancelled and Added.
struct Notice {
    platform::MessageIcon icon = platform::MessageIcon::Information;
    QString title;
    QString text;
};
std::optional<Notice> categoryNotice(const NameResult& result);
std::optional<Notice> modeNotice(const NameResult& result);

// The questions asked before erasing.
QString eraseCategoryQuestion(const QString& category);
QString eraseModeQuestion(const QString& mode);

} // namespace expenses
