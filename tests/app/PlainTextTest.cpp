#include "AppFixtures.h"

#include "expenses/Message.h"
#include "expenses/Install.h"
#include "platform/UserDialogs.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "platform/Workspace.h"
#include "search/Install.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

using app_testing::AppEnvironment;

namespace {

// A name that Qt would draw as large red text if it were read as markup.
const QString Markup = QStringLiteral("<font size=7 color=red>PAID</font>");

// Labels that carry words rather than a picture.
std::vector<QLabel*> textLabels(const QWidget& top)
{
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
    for (const platform::MessageButtons buttons : {platform::MessageButtons::Ok, platform::MessageButtons::YesNo}) {
        const auto box = platform::makeMessageBox(nullptr, platform::MessageIcon::Question, buttons,
                                                  QStringLiteral("Erase"), question);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), question);
        for (QLabel* label : textLabels(*box)) {
            if (label->text() == question) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        }
    }

    const auto prompt = platform::makePromptDialog(nullptr, QStringLiteral("New name of %1:").arg(Markup),
                                                   QStringLiteral("Rename"), Markup);
    EXPECT_EQ(prompt->labelText(), QStringLiteral("New name of %1:").arg(Markup));
    EXPECT_EQ(prompt->textValue(), Markup);
    const std::vector<QLabel*> labels = textLabels(*prompt);
    ASSERT_FALSE(labels.empty());
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(PlainText, TheStatusLineAndTheWindowsLabelsShowBudgetTextAsWritten)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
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
    ASSERT_EQ(labels.size(), 3u);
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}
