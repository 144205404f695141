#include "app/StatusStrips.h"

#include "platform/NamedControls.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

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
    frame->setMinimumHeight(platform::twipsToPixels(315));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    frame->hide();
    return frame;
}

// One line of the designed height at least; the strip grows with the
// lines of its wrapped text. Layouts do not pass a wrapped label's height for
// its width up through the main window, so the strip asks for it itself.
void fitToLine(QFrame* strip, QLabel* line)
{
    const QMargins margins = strip->layout()->contentsMargins();
    strip->setMinimumHeight(std::max(platform::twipsToPixels(315), line->heightForWidth(line->width()) +
                                                                      margins.top() + margins.bottom()));
}

// Fits the strip again whenever its line's width changes.
class LineWidthWatch final : public QObject {
public:
    LineWidthWatch(QFrame* strip, QLabel* line) : QObject(line), strip_(strip), line_(line)
    {
        line->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == line_ && event->type() == QEvent::Resize)
            fitToLine(strip_, line_);
        return false;
    }

private:
    QFrame* strip_;
    QLabel* line_;
};

} // namespace

StatusStrips::StatusStrips(QWidget* parent)
    : Status1(strip(QStringLiteral("Status1"), parent)), Status2(strip(QStringLiteral("Status2"), parent))
{
    Label1 = boxedLabel(QStringLiteral("Label1"), Status1);
    Label1->setWordWrap(true);
    Status1->layout()->addWidget(Label1);
    new LineWidthWatch(Status1, Label1);
    BackupHealth = boxedLabel(QStringLiteral("BackupHealth"), Status1);
    // Read as what it is, its words as its value, whatever they become.
    platform::nameValue(BackupHealth, QStringLiteral("Backups"));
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
    fitToLine(Status1, Label1);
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
