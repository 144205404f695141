/*
 * Builds and shows the planning message that follows a saved expense. CheckPlanning asks
 * planningMessage for the current month's verdict on the category and, only when one is due,
 * builds a Message dialog from it and runs it modally until it is dismissed. The dialog stacks the
 * heading, a read-only scrolling message, the planned and realised amounts and a default Dismiss
 * button that accepts it. Its size is fixed once, in the constructor, and showEvent centres it on
 * the primary screen each time it appears. A failing check ends without a dialog, after at most
 * one information box.
 */
#include "expenses/Message.h"

#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace expenses {

// The flags give a title bar without the system buttons, so Dismiss is the one button offered to
// close it.
Message::Message(const PlanningMessage& shown, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Message"));
    setWindowTitle(QStringLiteral("Important message"));

    auto* heading = new QLabel(shown.heading, this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont(QStringLiteral("Arial"));
    headingFont.setPointSizeF(8.25);
    headingFont.setUnderline(true);
    heading->setFont(headingFont);

    auto* text = new QPlainTextEdit(shown.message, this);
    text->setObjectName(QStringLiteral("Text1"));
    // The heading becomes the message box's accessible name, so the category is announced together
    // with the text.
    text->setAccessibleName(shown.heading);
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont textFont(QStringLiteral("Times New Roman"));
    textFont.setPointSizeF(9.75);
    text->setFont(textFont);
    QPalette palette = text->palette();
    // Only the text colour is changed; the rest of the palette stays as the widget had it.
    palette.setColor(QPalette::Text, QColor(192, 0, 0));
    text->setPalette(palette);

    auto* planned = new QLabel(shown.planned, this);
    planned->setObjectName(QStringLiteral("Label2_0"));
    auto* realised = new QLabel(shown.realised, this);
    realised->setObjectName(QStringLiteral("Label2_1"));
    // The heading names a category; none of these texts is markup.
    for (QLabel* label : {planned, realised})
        label->setTextFormat(Qt::PlainText);

    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
    dismiss->setObjectName(QStringLiteral("Command1"));
    dismiss->setDefault(true);
    connect(dismiss, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    layout->addWidget(planned);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(realised, 1);
    bottom->addWidget(dismiss, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    // The designed size, unless its lines need more in the fonts of the
    // moment (longer names and amounts, larger fonts); the message box
    // scrolls. The user does not resize it.
    const int threeLines = text->fontMetrics().lineSpacing() * 3 + 2 * int(text->document()->documentMargin());
    // The box is at least three lines tall, or the scroll bar's wanted height if that is more,
    // plus the frame on both sides. Example: a line spacing of 15 and a document margin of 4 give
    // 53; a scroll bar hint of 60 wins, and a frame of 1 makes 62.
    text->setMinimumHeight(std::max(threeLines, text->verticalScrollBar()->sizeHint().height()) +
                           2 * text->frameWidth());
    const QSize designed(platform::twipsToPixels(5610), platform::twipsToPixels(1875));
    // expandedTo keeps the larger of each dimension: a layout taller than designed raises the
    // height while the width stays at the designed one; a fixed size also leaves the user no
    // resizing.
    setFixedSize(layout->totalMinimumSize().expandedTo(designed));

    platform::dialogs().beep();
}

void Message::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen's available area after the base handling, when the fixed size is
    // final; with no primary screen, the dialog stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void CheckPlanning(const budget::Database& db, const QString& category, QChar separator, QWidget* parent)
{
    std::optional<PlanningMessage> shown;
    try {
        shown = planningMessage(db, category, platform::today(), separator);
    } catch (const std::exception& error) {
        // Either way no message window follows; the information box appears only when
        // toldByDamageNotice answers false.
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(parent, QStringLiteral("Information"),
                                            QString::fromStdString(error.what()));
        return;
    }
    // No verdict, no spending total or an unknown category: nothing is shown.
    if (!shown)
        return;
    // The dialog lives on the stack: runModal returns after it is closed, and it is destroyed on
    // return.
    Message window(*shown, parent);
    platform::dialogs().runModal(window);
}

} // namespace expenses
