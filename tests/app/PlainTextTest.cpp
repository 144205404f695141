/*
 * Checks that text from a budget or a person reaches Qt labels as plain text, so a string that
 * looks like markup is shown as written. Markup is the probe string, and textLabels gathers every
 * QLabel under a widget except those holding a picture. Each test builds a message box, a prompt,
 * the main window with its working windows, or a planning message, then checks the textFormat of
 * those labels. The last test runs the real QtUserDialogs, closed by a synthetic key press, and
 * checks that the focus goes back to the control that had it.
 */
#include "AppFixtures.h"

#include "expenses/Install.h"
#include "expenses/Message.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "platform/UserDialogs.h"
#include "platform/Workspace.h"
#include "search/Install.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using app_testing::AppEnvironment;

namespace {

// A name that Qt would draw as large red text if it were read as markup.
const QString Markup = QStringLiteral("<font size=7 color=red>PAID</font>");

// Labels that carry words rather than a picture.
std::vector<QLabel*> textLabels(const QWidget& top)
{
    // findChildren searches the whole tree, so labels nested in layouts or group boxes are
    // included too.
    std::vector<QLabel*> labels;
    for (QLabel* label : top.findChildren<QLabel*>())
        if (label->pixmap().isNull())
            labels.push_back(label);
    return labels;
}

} // namespace

TEST(PlainText, MessageBoxesAndPromptsShowMarkupAsWritten)
{
    const QString question = QStringLiteral("Do you want the category %1 to be erased?").arg(Markup);
    // Both button sets are checked, since each may build its box differently.
    for (const platform::MessageButtons buttons : {platform::MessageButtons::Ok, platform::MessageButtons::YesNo}) {
        const auto box = platform::makeMessageBox(nullptr, platform::MessageIcon::Question, buttons,
                                                  QStringLiteral("Erase"), question);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), question);
        // Only the label that shows the question is checked; other labels in the box may hold
        // texts the test does not control.
        for (QLabel* label : textLabels(*box)) {
            if (label->text() == question) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        }
    }

    // The label and the prefilled value both carry Markup: one is shown by a label, the other by
    // the edit field.
    const auto prompt = platform::makePromptDialog(nullptr, QStringLiteral("New name of %1:").arg(Markup),
                                                   QStringLiteral("Rename"), Markup);
    EXPECT_EQ(prompt->labelText(), QStringLiteral("New name of %1:").arg(Markup));
    EXPECT_EQ(prompt->textValue(), Markup);
    const std::vector<QLabel*> labels = textLabels(*prompt);
    // Without at least one label, the loop below would pass without checking anything.
    ASSERT_FALSE(labels.empty());
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(PlainText, TheStatusLineAndTheWindowsLabelsShowBudgetTextAsWritten)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    // A budget is opened first so that the working windows below can be shown with their labels
    // filled.
    app_testing::startOn(*main, env.makeBudget(env.file("b.bgd")));
    platform::Workspace& workspace = *main;
    workspace.showStatusLine(Markup);
    auto* label1 = main->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->textFormat(), Qt::PlainText);

    // Every label of the working windows may be handed a name or a total.
    for (const platform::WindowId& id :
         {search::SearchWindow, expenses::EntryWindow, income::IncomeWindow, planning::ManualPlanningWindow,
          planning::AutoPlanningWindow, planning::FollowUpWindow}) {
        main->showWindow(id);
        QWidget* window = main->findWindow(id);
        ASSERT_NE(window, nullptr) << id.toStdString();
        const std::vector<QLabel*> labels = textLabels(*window);
        // Guards against a window with no labels, which would make the inner loop check nothing.
        EXPECT_FALSE(labels.empty()) << window->objectName().toStdString();
        for (QLabel* label : labels)
            EXPECT_EQ(label->textFormat(), Qt::PlainText)
                << window->objectName().toStdString() << "." << label->objectName().toStdString();
    }
}

TEST(PlainText, ThePlanningMessageShowsTheCategoryAsWritten)
{
    expenses::PlanningMessage shown;
    shown.heading = QStringLiteral("Category %1").arg(Markup);
    shown.message = Markup;
    shown.planned = QStringLiteral("Planned: 10.00");
    shown.realised = QStringLiteral("Spent: 12.00");
    const expenses::Message message(shown);
    const std::vector<QLabel*> labels = textLabels(message);
    // The planning message is expected to build exactly three text labels from these fields.
    ASSERT_EQ(labels.size(), 3u);
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

// The real dialogs, closed by a key as a person would: the control that had
// the focus has it again, so that the next typed keys reach it.
TEST(DialogLayer, TheFocusReturnsToItsControlOnceADialogCloses)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // Waiting for the window to become active makes the setFocus calls below take effect before a
    // dialog opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The key goes to the dialog's own focused control once the dialog is up.
    const auto pressWhenShown = [](Qt::Key key) {
        // A zero-delay timer fires once the event loop turns, which happens inside the modal
        // dialog's own loop. By then the dialog is up and can receive the key; if no modal widget
        // is found, nothing is pressed.
        QTimer::singleShot(0, [key] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            // The key goes to the dialog's focused control, the one a person's keystroke would
            // reach, or to the dialog itself if none has the focus.
            QWidget* control = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(control, key);
        });
    };
    platform::QtUserDialogs dialogs;
    second->setFocus();
    pressWhenShown(Qt::Key_Return);
    dialogs.message(&window, platform::MessageIcon::Information, platform::MessageButtons::Ok, "Information", "Saved.");
    // Waits until the main window is active again before the focus is checked, since reactivation
    // is asynchronous.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), second);

    first->setFocus();
    pressWhenShown(Qt::Key_Escape);
    // Escape cancels the prompt, and a cancelled prompt gives an empty QString rather than the
    // default "Food".
    EXPECT_EQ(dialogs.prompt(&window, "What is the new name?", "Rename", "Food"), QString());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), first);
    // Typed keys landing in first show that the focus was truly given back, not just reported.
    QTest::keyClicks(QApplication::focusWidget(), "12");
    EXPECT_EQ(first->text(), "12");
}
