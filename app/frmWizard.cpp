/*
 * Builds the introductory wizard dialog. A picture, three navigation buttons and a page counter
 * sit on the left, and a stacked layout on the right holds one group box per page. PageBuilder
 * assembles most pages from wrapped labels and lists that cannot be selected. The first page may
 * also offer a button that provides the sample budget, records its path in chosenSample_ and
 * closes the dialog. page_, the stacked layout's current index and the counter change together
 * only through showPage, and the next and previous buttons stop at the ends instead of wrapping
 * around. Like the About dialog, the wizard centres itself when shown and clears the toolbar
 * highlight on mouse movement.
 */
#include "app/frmWizard.h"

#include "app/Artwork.h"
#include "app/SampleBudget.h"
#include "app/WindowPlacement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app {

namespace {

// Both values appear only in the text of the last page.
const QString SupportAddress = QStringLiteral("support@budgora.example.org");
const QString WebAddress = QStringLiteral("https://budgora.example.org/");

// Builds the content of one page: texts and lists, top to bottom.
class PageBuilder {
public:
    // Each page is a group box named Frame1_ followed by its index, parented to owner, with a
    // vertical layout that label and list append to in call order.
    PageBuilder(QWidget* owner, int index, const QString& title)
    {
        frame = new QGroupBox(title, owner);
        frame->setObjectName(QStringLiteral("Frame1_%1").arg(index));
        layout = new QVBoxLayout(frame);
    }

    QLabel* label(const QString& name, const QString& text)
    {
        // Parented to the group box, so the page owns it and the builder keeps no reference to it.
        auto* label = new QLabel(text, frame);
        label->setObjectName(name);
        // Word wrap lets the page width, not the length of the text, decide the label's width.
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    }

    QListWidget* list(const QString& name, const QStringList& items)
    {
        auto* list = new QListWidget(frame);
        list->setObjectName(name);
        list->addItems(items);
        // Display-only: the list takes no focus and allows no selection.
        list->setFocusPolicy(Qt::NoFocus);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        // Fits every row without a scroll bar, assuming rows of equal height: one row's height
        // times the count, plus both frame borders, plus 2. Example: 3 rows of 16 with a 1-pixel
        // frame give 48 + 2 + 2 = 52.
        list->setFixedHeight(list->sizeHintForRow(0) * int(items.size()) + 2 * list->frameWidth() + 2);
        layout->addWidget(list);
        return list;
    }

    QGroupBox* finish()
    {
        // The closing stretch keeps the content at the top when another, taller page makes the
        // stack taller.
        layout->addStretch(1);
        return frame;
    }

    QGroupBox* frame;
    QVBoxLayout* layout;
};

} // namespace

frmWizard::frmWizard(platform::Workspace* workspace, QWidget* parent) : QDialog(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Wizard"));
    // Unlike the About dialog, the wizard requests a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    // Needed for mouseMoveEvent to see moves with no button pressed.
    setMouseTracking(true);

    auto* Command3 = new QPushButton(QStringLiteral("&Previous step"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    auto* Command2 = new QPushButton(QStringLiteral("&Next step"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Next step is the default button, so Enter advances a page.
    Command2->setDefault(true);
    auto* Command1 = new QPushButton(QStringLiteral("&Quit the wizard"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command3, &QPushButton::clicked, this, &frmWizard::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &frmWizard::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmWizard::Command1_Click);

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A square picture whose side is given in twips and converted to pixels.
    Image1->setPixmap(wizardPicture(QSize(platform::twipsToPixels(1575), platform::twipsToPixels(1575))));

    // Kept as a member because showPage rewrites it; this first text is replaced by the
    // showPage(0) call at the end of the constructor.
    Label9 = new QLabel(QStringLiteral("1 / 8"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    QFont counterFont(QStringLiteral("Arial"));
    counterFont.setPointSizeF(14.25);
    counterFont.setUnderline(true);
    Label9->setFont(counterFont);
    Label9->setAlignment(Qt::AlignCenter);

    auto* left = new QVBoxLayout;
    left->addWidget(Image1, 0, Qt::AlignHCenter);
    left->addWidget(Command3);
    left->addWidget(Command2);
    left->addWidget(Command1);
    // The stretch pushes the counter to the bottom of the left column.
    left->addStretch(1);
    left->addWidget(Label9);

    // Pages are added in order, and that order is the index that showPage and the buttons use; the
    // index passed to each PageBuilder follows the same numbering.
    pages_ = new QStackedLayout;
    {
        PageBuilder p(this, 0, QStringLiteral("Budgora introduction"));
        p.label(QStringLiteral("Label1_0"),
                QStringLiteral("Welcome to the Budgora wizard. Take the time to read these eight easy steps, that will "
                               "allow you to have an overview of the Budgora possibilities. Budgora is a program "
                               "designed to manage a personal budget. The principal tools placed at your disposition "
                               "are the following :"));
        // The first page puts the feature list and the sample column side by side, so this row is
        // laid out by hand rather than with PageBuilder::list.
        auto* row = new QHBoxLayout;
        auto* List1 = new QListWidget(p.frame);
        List1->setObjectName(QStringLiteral("List1"));
        List1->addItems({QStringLiteral("Expenses data entry module"), QStringLiteral("Income data entry module"),
                         QStringLiteral("Expenses search module"), QStringLiteral("Manual monthly-planning"),
                         QStringLiteral("Automatic monthly-planning"), QStringLiteral("Monthly cumulative follow-up"),
                         QStringLiteral("Graphs and reports")});
        List1->setFocusPolicy(Qt::NoFocus);
        List1->setSelectionMode(QAbstractItemView::NoSelection);
        // Seven rows for the seven items just added, computed the same way as in
        // PageBuilder::list.
        List1->setFixedHeight(List1->sizeHintForRow(0) * 7 + 2 * List1->frameWidth() + 2);
        auto* Label1_2 = new QLabel(
            QStringLiteral("The file Default.bgd in your installation directory contains a pre-existing budget.  This "
                           "file will help you to start creating your financial plans."),
            p.frame);
        Label1_2->setObjectName(QStringLiteral("Label1_2"));
        Label1_2->setWordWrap(true);
        auto* sampleColumn = new QVBoxLayout;
        sampleColumn->addWidget(Label1_2);
        // The sample is offered when the program has one (beside it, or
        // installed with its data).
        if (!findSampleBudget(platform::applicationDirectory(), sampleBudgetDirectories()).isEmpty()) {
            // The button exists only when findSampleBudget returned a non-empty path; without it,
            // cmdSample_Click is never connected.
            auto* cmdSample = new QPushButton(QStringLiteral("Open the &sample budget"), p.frame);
            cmdSample->setObjectName(QStringLiteral("cmdSample"));
            connect(cmdSample, &QPushButton::clicked, this, &frmWizard::cmdSample_Click);
            sampleColumn->addWidget(cmdSample, 0, Qt::AlignLeft);
        }
        sampleColumn->addStretch(1);
        // Equal stretch factors give the list and the sample column half of the row each.
        row->addWidget(List1, 1);
        row->addLayout(sampleColumn, 1);
        // The row goes into the builder's layout between the two labels, keeping the page's
        // top-to-bottom order.
        p.layout->addLayout(row);
        p.label(QStringLiteral("Label3"),
                QStringLiteral("The first thing to do is to create a database. Your database will be used to record "
                               "your income, your expenses, your monthly-planning and other information. Then, you "
                               "have to create categories and payment modes to be able to enter new expenses. "
                               "Thereafter, you must make your monthly-planning for each category using the manual "
                               "monthly-planning module. Finally, you must enter your income with the income data "
                               "entry module. Go to it and take note of the tools in a little more detail. Good luck "
                               "and thank you for using Budgora."));
        // finish adds the closing stretch and returns the group box that becomes the page.
        pages_->addWidget(p.finish());
    }
    {
        PageBuilder p(this, 1, QStringLiteral("Expenses data entry module"));
        p.label(QStringLiteral("Label1_1"),
                QStringLiteral("An expense consists of 4 obligatory information and 3 optional information : "));
        // Mandatory and optional fields shown in two lists side by side.
        auto* row = new QHBoxLayout;
        auto* List2_0 = new QListWidget(p.frame);
        List2_0->setObjectName(QStringLiteral("List2_0"));
        List2_0->addItems({QStringLiteral("Category"), QStringLiteral("Purchase date"), QStringLiteral("Payment mode"),
                           QStringLiteral("Amount")});
        auto* List2_1 = new QListWidget(p.frame);
        List2_1->setObjectName(QStringLiteral("List2_1"));
        List2_1->addItems({QStringLiteral("Store"), QStringLiteral("City"), QStringLiteral("Description")});
        for (QListWidget* list : {List2_0, List2_1}) {
            list->setFocusPolicy(Qt::NoFocus);
            list->setSelectionMode(QAbstractItemView::NoSelection);
            // Both lists get the height of four rows, the longer list's count, so the two line up
            // although the second holds three.
            list->setFixedHeight(list->sizeHintForRow(0) * 4 + 2 * list->frameWidth() + 2);
            row->addWidget(list);
        }
        p.layout->addLayout(row);
        p.label(QStringLiteral("Label1_3"),
                QStringLiteral("Once this information is entered, it only remains you to save the expense with a click "
                               "on the save button.  Remember, when you save your expenses, Budgora will inform you "
                               "with a personalized message if you exceed your monthly-planning."));
        pages_->addWidget(p.finish());
    }
    {
        PageBuilder p(this, 2, QStringLiteral("Income data entry module"));
        p.label(QStringLiteral("Label12"),
                QStringLiteral("This module is separated into two parts : the top one enables you to see all the "
                               "income you entered and the bottom part enables you to add a new one. "));
        p.label(QStringLiteral("Label8_4"), QStringLiteral("You can choose to consult your income either by seeing "
                                                           "them all, per month or per year."));
        p.label(QStringLiteral("Label1_4"), QStringLiteral("To add a new income, you must provide 4 informations : "));
        // p.list sizes the list to exactly these four items.
        p.list(QStringLiteral("List2_2"), {QStringLiteral("Source"), QStringLiteral("Description"),
                                           QStringLiteral("Date"), QStringLiteral("Amount")});
        pages_->addWidget(p.finish());
    }
    {
        PageBuilder p(this, 3, QStringLiteral("Manual monthly-planning"));
        p.label(QStringLiteral("Label4"),
                QStringLiteral("Budgora is an interactive program in that it informs you when you exceed your "
                               "monthly-planning. Then, to get the maximum benefit of this program, it would be "
                               "extremely useful that you use the monthly-planning module."));
        p.label(QStringLiteral("Label5"),
                QStringLiteral("Monthly-planning is done in the categories which are present in the expenses data "
                               "entry module. For each one of these categories, you must include information for:"));
        // Two items, so this list is two rows tall.
        p.list(QStringLiteral("List3"),
               {QStringLiteral("The amount and the associated warning message that will inform you"),
                QStringLiteral("The amount and the associated exceeding message that will inform you")});
        p.label(QStringLiteral("Label6"), QStringLiteral("Thus, when you save your expense, Budgora will inform you "
                                                         "with a personalized message if you exceed your "
                                                         "monthly-planning."));
        pages_->addWidget(p.finish());
    }
    {
        PageBuilder p(this, 4, QStringLiteral("Expense search module"));
        p.label(QStringLiteral("Label7"),
                QStringLiteral("The expenses search module is very useful because it enables you to find your "
                               "expenses once they are saved. You can specify particular criteria to find your "
                               "expenses. For example, it is possible to find all the restaurant expenses in the last "
                               "two months. To be more general, you can find expenses with the 7 expenses criteria."));
        p.label(QStringLiteral("Label8_1"),
                QStringLiteral("To visualize, modify, erase or print expenses, activate your search : you will see the "
                               "expenses list corresponding to your criteria."));
        pages_->addWidget(p.finish());
    }
    {
        PageBuilder p(this, 5, QStringLiteral("Monthly cumulative follow-up"));
        p.label(QStringLiteral("Label8_2"),
                QStringLiteral("This module is particularly interesting and very useful. You see at the same time 4 "
                               "months of expenses, income and monthly-planning. Thus, you can compare what you "
                               "planned with what you have really spent. "));
        p.label(QStringLiteral("Label8_3"),
                QStringLiteral("For each month of the follow-up, there is a column with the total of what you planned "
                               "and one with the total of what you spent.  If you double-click on an amount in the "
                               "realised column, that activates a request which enables you to see the corresponding "
                               "expenses."));
        pages_->addWidget(p.finish());
    }
    {
        PageBuilder p(this, 6, QStringLiteral("Graphs and reports"));
        p.label(QStringLiteral("Label10_0"),
                QStringLiteral("Budgora offers to you two types of reports for your expenses. The first enables you to "
                               "visualize your expenses with Excel. Please note that for this type of report, Excel "
                               "must be installed on your computer. The second type of report is in HTML format. You "
                               "can consult your report in your favorite navigator.  With Excel or your navigator, "
                               "reports print-out gives you professional results."));
        p.label(QStringLiteral("Label10_1"),
                QStringLiteral("Graphs are created using Excel. You can choose the type of graph you wish (histogram, "
                               "pie, etc). The graph gives you very good results and makes it possible to clearly "
                               "visualize your expenses."));
        pages_->addWidget(p.finish());
    }
    {
        PageBuilder p(this, 7, QStringLiteral("General information"));
        // The address and the web site are concatenated into the sentence; this is the only place
        // they are used.
        p.label(QStringLiteral("Label11_1"),
                QStringLiteral("You can create several databases to separate your data from another person. That makes "
                               "it possible to see who spends more! Please note that the Budgora was fully tested by "
                               "several users before being put on the market. If unfortunately, you find problems or "
                               "if you want precise details on the operation of the program, do not hesitate to send "
                               "your comments to ") +
                    SupportAddress +
                    QStringLiteral(". You can also consult the principal Web site to obtain updates or details on "
                                   "the company with ") +
                    WebAddress + QStringLiteral("."));
        pages_->addWidget(p.finish());
    }

    auto* pagesArea = new QWidget(this);
    pagesArea->setLayout(pages_);
    // 8985 - 2400 = 6585 twips, converted to pixels, is the least width the pages may take.
    pagesArea->setMinimumWidth(platform::twipsToPixels(8985 - 2400));

    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(pagesArea, 1);
    // SetFixedSize fixes the dialog at the layout's size hint. The stacked layout's hint covers
    // all its pages, so the size does not change between pages.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Called last, so page_, the visible page and the counter agree from the start.
    showPage(0);
}

void frmWizard::showPage(int page)
{
    page_ = page;
    pages_->setCurrentIndex(page);
    pages_->currentWidget()->raise();
    // Example: page index 2 shows 3, a slash, then PageCount.
    Label9->setText(QStringLiteral("%1 / %2").arg(page + 1).arg(PageCount));
}

void frmWizard::Command2_Click()
{
    // No wrap: on the last page, Next does nothing.
    if (page_ < PageCount - 1)
        showPage(page_ + 1);
}

void frmWizard::Command3_Click()
{
    // No wrap: on the first page, Previous does nothing.
    if (page_ > 0)
        showPage(page_ - 1);
}

// Leaves through close(), just as the title bar's close button does.
void frmWizard::Command1_Click() { close(); }

void frmWizard::cmdSample_Click()
{
    const QString directory = platform::applicationDirectory();
    // Uses the same directories that the constructor checked before making the button. An empty
    // result is reported with the target directory in native separators, and the wizard stays
    // open.
    const QString sample = provideSampleBudget(directory, sampleBudgetDirectories());
    if (sample.isEmpty()) {
        platform::dialogs().information(this, QStringLiteral("Information"),
                                        QStringLiteral("The sample budget Default.bgd could not be copied into %1.")
                                            .arg(QDir::toNativeSeparators(directory)));
        return;
    }
    // Set before close(), so the path is already recorded when the dialog goes away.
    chosenSample_ = sample;
    close();
}

void frmWizard::showEvent(QShowEvent* event)
{
    // Centred on every show, before the base class handles the event.
    centreOnScreen(*this);
    QDialog::showEvent(event);
}

void frmWizard::mouseMoveEvent(QMouseEvent* event)
{
    // With tracking on, this runs for every move over the dialog; workspace_ may be null, in which
    // case the highlight is left alone.
    if (workspace_)
        workspace_->clearToolbarHighlight();
    QDialog::mouseMoveEvent(event);
}

} // namespace app
