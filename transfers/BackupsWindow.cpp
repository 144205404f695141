/*
 * Shows the backups of the open budget in a window and lets the person act on them through a
 * BackupKeeper. BackupListModel holds the BackupEntry list that keeper_.backups() returns and
 * turns each entry into the seven columns of the table. Above the table the window shows the
 * keeper's health text, its folder and whether it copies each backup to the removable disk. Every
 * button runs its command inside platform::runReportingFailures. The constructor, activated() and
 * the keeper's backupsChanged signal all lead to reload(), which refills the model and chooses the
 * same backup again by its file name.
 */
#include "transfers/BackupsWindow.h"

#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"
#include "transfers/BackupKeeper.h"
#include "transfers/BackupRotation.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace transfers {

namespace {

// Title of the box that useFolder shows when the typed folder does not exist.
const QString InformationTitle = QStringLiteral("Information");

// Makes a named push button with autoDefault turned off, so that Enter does not press it as a
// default button.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

} // namespace

// ---------------------------------------------------------------- the list

BackupListModel::BackupListModel(QChar decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), decimalSeparator_(decimalSeparator)
{
}

// Takes the list by value and moves it in between a reset's begin and end, so attached views drop
// their rows and current index and read everything anew.
void BackupListModel::setBackups(std::vector<BackupEntry> backups)
{
    beginResetModel();
    backups_ = std::move(backups);
    endResetModel();
}

int BackupListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(backups_.size());
}

int BackupListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BackupListModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and rows past the list get an empty value.
    if (!index.isValid() || index.row() >= int(backups_.size()))
        return {};
    const BackupEntry& entry = backups_[std::size_t(index.row())];
    // Size and the figure columns after it are right-aligned so that numbers line up; the date and
    // the reason stay left-aligned.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // The same text serves the display and screen readers; every other role gets nothing.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    // When the backup's figures could not be read, each figure column shows "?" instead of the
    // zeros left in its summary.
    const auto figure = [&](const QString& text) { return entry.summaryKnown ? text : QStringLiteral("?"); };
    switch (index.column()) {
    case Taken:
        return entry.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Reason:
        return entry.reason;
    case Size:
        // The size is written in the current locale's units rather than as a raw byte count.
        return QLocale().formattedDataSize(entry.bytes);
    case Expenses:
        return figure(QString::number(entry.summary.expenseCount));
    case ExpenseTotal:
        return figure(entry.summary.expenseTotal.toDisplayText(decimalSeparator_));
    case Incomes:
        return figure(QString::number(entry.summary.incomeCount));
    case IncomeTotal:
        return figure(entry.summary.incomeTotal.toDisplayText(decimalSeparator_));
    default:
        return {};
    }
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Headers in the order of the Column enum; value() returns an empty string for a section
    // outside the list.
    static const QStringList headers = {
        QStringLiteral("Date and time"), QStringLiteral("Reason"),      QStringLiteral("Size"),
        QStringLiteral("Expenses"),      QStringLiteral("Expense total"), QStringLiteral("Income rows"),
        QStringLiteral("Income total"),
    };
    return headers.value(section);
}

// ---------------------------------------------------------------- the window

BackupsWindow::BackupsWindow(BackupKeeper& keeper, platform::Workspace& workspace, QChar decimalSeparator)
    : keeper_(keeper), workspace_(workspace)
{
    setObjectName(QStringLiteral("BackupsWindow"));
    setWindowTitle(QStringLiteral("Backups"));
    auto* column = new QVBoxLayout(this);

    health_ = new QLabel(this);
    health_->setObjectName(QStringLiteral("Health"));
    // Plain text, so the health text is shown exactly as the keeper writes it, never read as
    // markup.
    health_->setTextFormat(Qt::PlainText);
    health_->setWordWrap(true);
    health_->setAccessibleName(QStringLiteral("Backup health"));
    column->addWidget(health_);

    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("Folder:"), this);
    folderLabel->setObjectName(QStringLiteral("FolderLabel"));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("Folder"));
    folder_->setAccessibleName(QStringLiteral("Folder"));
    folderLabel->setBuddy(folder_);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(folder_, 1);
    auto* useFolderButton = button(QStringLiteral("UseFolder"), QStringLiteral("Use this folder"), this);
    auto* defaultFolderButton = button(QStringLiteral("DefaultFolder"), QStringLiteral("Default folder"), this);
    folderRow->addWidget(useFolderButton);
    folderRow->addWidget(defaultFolderButton);
    column->addLayout(folderRow);

    removableCopy_ = new QCheckBox(QStringLiteral("Also copy each backup to the removable disk"), this);
    removableCopy_->setObjectName(QStringLiteral("RemovableCopy"));
    column->addWidget(removableCopy_);

    // The model is a child of the window and uses the budget's decimal separator for the totals.
    model_ = new BackupListModel(decimalSeparator, this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("BackupList"));
    list_->setAccessibleName(QStringLiteral("Backups"));
    list_->setModel(model_);
    // One whole row at a time can be chosen and nothing can be edited; chosen() reads the current
    // row.
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->horizontalHeader()->setStretchLastSection(true);
    // Wide enough from the start for the widest texts a row can hold, so
    // that no column is ever cut off as backups come and go.
    const QStringList widest = {QStringLiteral("2026-12-13 19:34:26"), QStringLiteral("before planning"),
                                QStringLiteral("999.99 MiB"),          QStringLiteral("10000000"),
                                QStringLiteral("99999999.99$"),        QStringLiteral("10000000"),
                                QStringLiteral("99999999.99$")};
    // The width starts with both sides of the frame and one vertical scroll bar, then each column
    // adds the wider of its header and its widest sample text, plus 24 pixels of room; a column
    // whose header is 60 pixels and sample 110 pixels adds 134.
    int width = 2 * list_->frameWidth() + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < BackupListModel::ColumnCount; ++column) {
        const int header =
            list_->horizontalHeader()->fontMetrics().horizontalAdvance(model_->headerData(column, Qt::Horizontal,
                                                                                          Qt::DisplayRole).toString());
        width += std::max(header, list_->fontMetrics().horizontalAdvance(widest.value(column))) + 24;
    }
    // 220 is only a floor on the height; the list still grows with the window through its stretch
    // factor of 1.
    list_->setMinimumSize(width, 220);
    column->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    auto* backUpButton = button(QStringLiteral("BackUpNow"), QStringLiteral("Back up now"), this);
    restore_ = button(QStringLiteral("Restore"), QStringLiteral("Restore"), this);
    delete_ = button(QStringLiteral("Delete"), QStringLiteral("Delete"), this);
    auto* closeButton = button(QStringLiteral("Close"), QStringLiteral("Close"), this);
    buttons->addWidget(backUpButton);
    buttons->addWidget(restore_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    column->addLayout(buttons);

    // Wraps a member command as a slot that runs it inside platform::runReportingFailures with
    // this window as the parent, so each button's command runs the same way.
    const auto guarded = [this](void (BackupsWindow::*command)()) {
        return [this, command] { platform::runReportingFailures(this, [&] { (this->*command)(); }); };
    };
    connect(useFolderButton, &QPushButton::clicked, this, guarded(&BackupsWindow::useFolder));
    connect(defaultFolderButton, &QPushButton::clicked, this, guarded(&BackupsWindow::useDefaultFolder));
    connect(backUpButton, &QPushButton::clicked, this, guarded(&BackupsWindow::backUpNow));
    connect(restore_, &QPushButton::clicked, this, guarded(&BackupsWindow::restoreChosen));
    connect(delete_, &QPushButton::clicked, this, guarded(&BackupsWindow::deleteChosen));
    // Closing goes through the workspace by the window's id, as Esc does in keyPressEvent.
    connect(closeButton, &QPushButton::clicked, this,
            [this] { workspace_.closeWindow(BackupsWindowId); });
    // The check box writes straight to the keeper; reload() blocks its signals while setting it,
    // so showing the keeper's value does not write it back.
    connect(removableCopy_, &QCheckBox::toggled, this, [this](bool on) { keeper_.setCopiesToRemovableDisk(on); });
    // Any change of the backups announced by the keeper refills the list; the call below fills it
    // the first time.
    connect(&keeper_, &BackupKeeper::backupsChanged, this, &BackupsWindow::reload);
    reload();
}

void BackupsWindow::keyPressEvent(QKeyEvent* event)
{
    // Only Esc with no modifier closes; every other key goes to QWidget's handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        workspace_.closeWindow(BackupsWindowId);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BackupsWindow::reload()
{
    platform::runReportingFailures(this, [&] {
        // The chosen backup's file name is read before the reset, which clears the current index,
        // so that the same backup can be chosen again afterwards.
        const QString chosenName = chosen() ? chosen()->fileName : QString();
        model_->setBackups(keeper_.backups());
        // The health text is the newest backup's text, then the health warning and the second-copy
        // problem, each on a line of its own and only when not empty.
        QString health = keeper_.newestBackupText();
        if (const QString warning = keeper_.healthWarning(); !warning.isEmpty())
            health += QLatin1Char('\n') + warning;
        if (!keeper_.secondCopyProblem().isEmpty())
            health += QLatin1Char('\n') + keeper_.secondCopyProblem();
        health_->setText(health);
        folder_->setText(QDir::toNativeSeparators(keeper_.folder()));
        const QSignalBlocker quiet(removableCopy_);
        removableCopy_->setChecked(keeper_.copiesToRemovableDisk());
        // Chooses the row whose file name matches the one chosen before; when none matches, row 0,
        // the newest backup.
        int row = 0;
        for (std::size_t i = 0; i < model_->backups().size(); ++i)
            if (model_->backups()[i].fileName == chosenName)
                row = int(i);
        if (model_->rowCount() > 0)
            list_->selectRow(row);
        // With no backups there is nothing to restore or delete, so both buttons are disabled.
        restore_->setEnabled(model_->rowCount() > 0);
        delete_->setEnabled(model_->rowCount() > 0);
    });
}

const BackupEntry* BackupsWindow::chosen() const
{
    // The pointer returned points into the model's vector and stays valid only until the next
    // setBackups.
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid() || current.row() >= int(model_->backups().size()))
        return nullptr;
    return &model_->backups()[std::size_t(current.row())];
}

void BackupsWindow::useFolder()
{
    // The typed folder, trimmed and in Qt's separators; an empty text is let through and reaches
    // the keeper as an empty folder, as useDefaultFolder passes.
    const QString folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    // A folder that does not exist is refused with a message showing the text as typed, and the
    // keeper's folder stays as it was.
    if (!folder.isEmpty() && !QDir(folder).exists()) {
        platform::dialogs().information(this, InformationTitle,
                                        QStringLiteral("The folder %1 does not exist.").arg(folder_->text()));
        return;
    }
    keeper_.setFolder(folder);
}

// Passes an empty folder to the keeper, as useFolder does for an empty text.
void BackupsWindow::useDefaultFolder() { keeper_.setFolder(QString()); }

// In the background: the list and the health show it once it is done.
void BackupsWindow::backUpNow() { keeper_.startBackUp(QStringLiteral("manual")); }

void BackupsWindow::restoreChosen()
{
    const BackupEntry* entry = chosen();
    // Nothing is done when no row is current.
    if (!entry)
        return;
    // The path is copied before asking, since entry points into the model's list and stays valid
    // only until the next reload.
    const QString path = entry->path;
    const QString question =
        QStringLiteral("Replace the budget by the backup taken on %1 (%2)?\n\nThe budget as it is now is backed up "
                       "first, so that this can be undone.")
            .arg(entry->taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry->reason);
    // The question's default answer is No; any answer but Yes leaves the budget as it is.
    if (platform::dialogs().message(this, platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                    QStringLiteral("Restore a backup"), question, platform::Answer::No) !=
        platform::Answer::Yes)
        return;
    keeper_.restore(path);
}

void BackupsWindow::deleteChosen()
{
    const BackupEntry* entry = chosen();
    if (!entry)
        return;
    // The path is copied for the same reason as in restoreChosen: entry does not outlive a reload.
    const QString path = entry->path;
    if (platform::dialogs().message(this, platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                    QStringLiteral("Delete a backup"),
                                    QStringLiteral("Delete the backup taken on %1 (%2)?")
                                        .arg(entry->taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                             entry->reason),
                                    platform::Answer::No) != platform::Answer::Yes)
        return;
    // Deleted here directly rather than through the keeper; emitting the keeper's backupsChanged
    // then makes this window, and anything else connected to it, reload.
    deleteBackup(path);
    emit keeper_.backupsChanged();
}

} // namespace transfers
