/*
 * Shows a frameless calculator made of labels and sends every key, typed or clicked, to
 * CalculatorEngine as one character. After each key the dialog copies the engine's display and
 * operation line and acts on the returned outcome. Keyboard input arrives through keyPressEvent.
 * Mouse input on the key labels arrives through eventFilter, which is installed on each of them.
 * The last pressed key is painted dark red and the other digit and operator keys black. An
 * Accepted outcome writes the result into the amount box and moves the focus to the save button;
 * Cancelled, TooLarge and Failed reject the dialog.
 */
#include "expenses/Calcula.h"

#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace expenses {

namespace {

const QColor DarkRed(128, 0, 0);
const QString Operators = QStringLiteral("/*-+");

QLabel* makeKey(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    label->setMinimumSize(28, 24);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

Calcula::Calcula(QLineEdit& amountBox, QWidget& saveButton, QChar separator, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      engine_(separator),
      amountBox_(amountBox),
      saveButton_(saveButton)
{
    setObjectName(QStringLiteral("Calcula"));
    setWindowTitle(QStringLiteral("Calcula"));
    setFocusPolicy(Qt::StrongFocus);

    auto* cancelHint = new QLabel(QStringLiteral("Esc to cancel"), this);
    cancelHint->setObjectName(QStringLiteral("Label6_1"));

    operationLine_ = new QLabel(engine_.operationLine(), this);
    operationLine_->setObjectName(QStringLiteral("Label4"));
    operationLine_->setFrameShape(QFrame::Box);
    operationLine_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small(QStringLiteral("Small Fonts"));
    small.setPointSizeF(6.75);
    operationLine_->setFont(small);
    QPalette red = operationLine_->palette();
    red.setColor(QPalette::WindowText, DarkRed);
    operationLine_->setPalette(red);

    display_ = new QLabel(engine_.display(), this);
    display_->setObjectName(QStringLiteral("Label1"));
    display_->setFrameShape(QFrame::Box);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont displayFont(QStringLiteral("Times New Roman"));
    displayFont.setPointSizeF(11.25);
    display_->setFont(displayFont);

    // digitKeys_[i] is the label for digit i. keyLabel and eventFilter both rely on that index,
    // and on index 10 being the separator.
    for (int i = 0; i <= 9; ++i)
        digitKeys_ << makeKey(this, QStringLiteral("Label2_%1").arg(i), QString::number(i));
    digitKeys_ << makeKey(this, QStringLiteral("Label2_10"), QString(separator));
    for (int i = 0; i < 4; ++i)
        operatorKeys_ << makeKey(this, QStringLiteral("Label3_%1").arg(i), QString(Operators[i]));
    equalKey_ = makeKey(this, QStringLiteral("Label5"), QStringLiteral("  ="));

    auto* keys = new QGridLayout;
    const int rows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            keys->addWidget(digitKeys_[rows[r][c]], r, c);
    keys->addWidget(digitKeys_[0], 3, 0);
    keys->addWidget(digitKeys_[10], 3, 1);
    keys->addWidget(equalKey_, 3, 2);
    for (int i = 0; i < 4; ++i)
        keys->addWidget(operatorKeys_[i], i, 3);

    auto* acceptHint = new QLabel(QStringLiteral("Click on equal or type return to accept the amount."), this);
    acceptHint->setObjectName(QStringLiteral("Label6_0"));
    acceptHint->setWordWrap(true);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Shape2"));
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(cancelHint);
    layout->addWidget(operationLine_);
    layout->addWidget(display_);
    layout->addLayout(keys);
    layout->addWidget(acceptHint);
    // The window keeps the size its keys and texts need; a longer display
    // makes it wider.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The filter covers only the digit, separator, operator and equal keys; the hint labels,
    // display and operation line get no filter.
    for (QLabel* key : digitKeys_ + operatorKeys_)
        key->installEventFilter(this);
    equalKey_->installEventFilter(this);
}

QLabel* Calcula::keyLabel(QChar key) const
{
    // Only ASCII digits are accepted, because isDigit is also true for other scripts' digits.
    // Either ',' or '.' lights the separator key, whatever the separator is.
    if (key.isDigit() && key.unicode() < 128)
        return digitKeys_[key.digitValue()];
    if (key == ',' || key == '.')
        return digitKeys_[10];
    const qsizetype op = Operators.indexOf(key);
    // Enter, Escape and any other character have no label, so the caller lights nothing for them.
    return op >= 0 ? operatorKeys_[op] : nullptr;
}

void Calcula::paintKeys(const QList<QLabel*>& labels, const QColor& colour)
{
    for (QLabel* label : labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}

void Calcula::pressKey(QChar key)
{
    // Escape leaves the colours alone, since it ends the dialog. Every other key first turns all
    // digit and operator keys black and then paints its own label red; the equal key is never
    // painted.
    if (key != CalculatorEngine::Escape) {
        paintKeys(digitKeys_ + operatorKeys_, Qt::black);
        if (QLabel* label = keyLabel(key))
            paintKeys({label}, DarkRed);
    }
    handle(engine_.press(key));
}

void Calcula::handle(CalculatorEngine::Outcome outcome)
{
    // The texts are updated before the outcome is handled, so a message box appears over the
    // engine's latest display.
    display_->setText(engine_.display());
    operationLine_->setText(engine_.operationLine());
    switch (outcome) {
    case CalculatorEngine::Outcome::Continue:
        return;
    case CalculatorEngine::Outcome::Cancelled:
        reject();
        return;
    case CalculatorEngine::Outcome::TooLarge:
        platform::dialogs().information(this, QStringLiteral("Information"), QStringLiteral("Your amount is too large."));
        reject();
        return;
    case CalculatorEngine::Outcome::Failed:
        platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                    QStringLiteral("ERROR"), engine_.failure());
        reject();
        return;
    case CalculatorEngine::Outcome::Accepted:
        amountBox_.setText(engine_.result());
        // Putting the cursor at position 0 shows the start of the amount when the box is narrower
        // than the text.
        amountBox_.setCursorPosition(0);
        accept();
        saveButton_.setFocus();
        return;
    }
}

void Calcula::keyPressEvent(QKeyEvent* event)
{
    // The event is accepted and not passed to QDialog, so Escape and Return reach the engine
    // instead of QDialog's own handling.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
        pressKey(CalculatorEngine::Escape);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressKey(CalculatorEngine::Enter);
        return;
    default:
        // Only the first character of the key's text is used; keys with no text, such as Shift or
        // the arrows, do nothing.
        if (!event->text().isEmpty())
            pressKey(event->text().at(0));
    }
}

void Calcula::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // Only the digit keys return to black here; a red operator key stays red until the next key is
    // pressed.
    paintKeys(digitKeys_, Qt::black);
}

bool Calcula::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    const qsizetype digit = digitKeys_.indexOf(label);
    const qsizetype op = operatorKeys_.indexOf(label);
    // Digits and the separator act on the button press. A separator click sends ',', which the
    // engine treats like '.'.
    if (event->type() == QEvent::MouseButtonPress && digit >= 0) {
        pressKey(digit == 10 ? QChar(',') : QChar('0' + char(digit)));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the label is swallowed without acting, so an operator or "=" click can
        // be abandoned by moving the pointer off the key before letting go.
        if (!label->rect().contains(mouse->position().toPoint()))
            return true;
        if (digit >= 0)
            paintKeys(digitKeys_ + operatorKeys_, Qt::black);
        else if (op >= 0)
            pressKey(Operators[op]);
        else if (label == equalKey_)
            pressKey(CalculatorEngine::Enter);
        // Returning true keeps the labels from handling the release themselves.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace expenses
