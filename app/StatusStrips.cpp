#include "app/StatusStrips.h"

#include "platform/Twips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace app {

namespace {

QLabel* boxedLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // the lines show names and texts from the budget
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    label->setFont(font);
    return label;
}

QFrame* strip(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // One line of the designed height at least; a line too long for the
    // window's width wraps and the strip grows.
    frame->setMinimumHeight(platform::twipsToPixels(315));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    frame->hide();
    return frame;
}

} // namespace

StatusStrips::StatusStrips(QWidget* parent)
    : Status1(strip(QStringLiteral("Status1"), parent)), Status2(strip(QStringLiteral("Status2"), parent))
{
    Label1 = boxedLabel(QStringLiteral("Label1"), Status1);
    Label1->setWordWrap(true);
    Status1->layout()->addWidget(Label1);
    BackupHealth = boxedLabel(QStringLiteral("BackupHealth"), Status1);
    BackupHealth->setAccessibleName(QStringLiteral("Backups"));
    BackupHealth->hide();
    // As wide as its few words: the totals keep the rest of the line.
    BackupHealth->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    static_cast<QHBoxLayout*>(Status1->layout())->addWidget(BackupHealth, 0);
    static_cast<QHBoxLayout*>(Status1->layout())->setStretchFactor(Label1, 1);
    for (int i = 2; i <= 6; ++i)
        Status2->layout()->addWidget(boxedLabel(QStringLiteral("Label%1").arg(i), Status2));
}

void StatusStrips::showLine(const QString& text)
{
    Label1->setText(text);
    Status1->show();
}

void StatusStrips::showBackupHealth(const QString& warning)
{
    BackupHealth->setText(warning);
    BackupHealth->setVisible(!warning.isEmpty());
    if (!warning.isEmpty())
        Status1->show();
}

void StatusStrips::showStatistics(const platform::StatisticsTexts& texts)
{
    for (int i = 0; i < int(texts.size()); ++i)
        if (auto* label = Status2->findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 2)))
            label->setText(texts[std::size_t(i)]);
    Status2->show();
}

void StatusStrips::showTotals(const QString& text)
{
    // The strip is shown from the entry window's first activation on and
    // never hidden; showing it here keeps the totals from being written
    // into a hidden strip.
    showLine(text);
    Status2->hide();
}

} // namespace app
