/*
 * Layout checks for window tests. layoutProblems walks every visible descendant of a window and
 * lists text and size faults found by textFault. It then compares, under each parent, every pair
 * of visible control children for overlapping geometry. describeControl names a control in those
 * messages, and coveringSiblings lists the later siblings that lie over a control. Only direct
 * siblings are compared with each other, since a child's geometry is relative to its own parent.
 */
#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace testing_support {

namespace {

// Labels, buttons and group boxes are the only controls whose text is read; any other widget gives
// an empty text.
QString shownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    return {};
}

// Controls that must not lie over each other: texts, buttons, inputs, lists
// and frames. A label without text is a picture.
bool isControl(const QWidget* widget)
{
    if (qobject_cast<const QLabel*>(widget))
        return !shownText(widget).isEmpty();
    // Scroll areas stand for lists, tables and text edits alike.
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QGroupBox*>(widget);
}

// For example, 120 wide and 30 high gives "120x30".
QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// Why the text of a label or button does not fit, or the empty text.
QString textFault(const QWidget* widget)
{
    // Word-wrapped labels can grow in height, so their width is checked against minimumSizeHint
    // and their height against heightForWidth at the current width. For example, a label needing
    // 60 pixels high at its width but given 40 yields "needs 60 high at its width, has 40".
    const QSize has = widget->size();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap()) {
            const int widest = label->minimumSizeHint().width();
            const int needed = label->heightForWidth(has.width());
            if (widest > has.width())
                return QStringLiteral("needs %1 wide, has %2").arg(widest).arg(has.width());
            if (needed > has.height())
                return QStringLiteral("needs %1 high at its width, has %2").arg(needed).arg(has.height());
            return {};
        }
    } else if (!qobject_cast<const QAbstractButton*>(widget)) {
        // Any other control squeezed below the least its contents need; a
        // scrolled area shows any part of its contents, a calendar elides
        // its day names below its size hint.
        if (qobject_cast<const QAbstractScrollArea*>(widget))
            return {};
        const QSize least =
            qobject_cast<const QCalendarWidget*>(widget) ? widget->sizeHint() : widget->minimumSizeHint();
        // An invalid hint means the control states no least size, so it is not checked.
        if (least.isValid() && (least.width() > has.width() || least.height() > has.height()))
            return QStringLiteral("needs at least %1, has %2").arg(sizeText(least), sizeText(has));
        return {};
    }
    // Labels without word wrap, and buttons, must get their whole sizeHint.
    const QSize needs = widget->sizeHint();
    if (needs.width() > has.width() || needs.height() > has.height())
        return QStringLiteral("needs %1, has %2").arg(sizeText(needs), sizeText(has));
    // Geometry is in the parent's coordinates. For example, a child at x = 180, 40 wide, inside a
    // parent 200 wide ends at 220 and is reported.
    if (const QWidget* parent = widget->parentWidget(); parent && !parent->rect().contains(widget->geometry()))
        return QStringLiteral("reaches past its parent (%1,%2 %3 in %4)")
            .arg(widget->x())
            .arg(widget->y())
            .arg(sizeText(widget->size()), sizeText(parent->size()));
    return {};
}

// Only direct children are taken, so overlap is judged among widgets that share coordinates.
QList<const QWidget*> visibleControlChildren(const QWidget* parent)
{
    QList<const QWidget*> controls;
    for (const QObject* child : parent->children())
        if (child->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(child);
            // Separate windows and hidden widgets are left out.
            if (!widget->isWindow() && widget->isVisible() && isControl(widget))
                controls << widget;
        }
    return controls;
}

} // namespace

QString describeControl(const QWidget* widget)
{
    // An unnamed control is named through its parents, recursively, until a named one or the top
    // is reached.
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QStringLiteral("(unnamed in %1)")
                   .arg(widget->parentWidget() ? describeControl(widget->parentWidget()) : QStringLiteral("nothing"));
    const QString text = shownText(widget);
    // The shown text is cut to 60 characters. For example, `okButton (QPushButton, "OK")`.
    return QStringLiteral("%1 (%2%3)")
        .arg(name, QString::fromLatin1(widget->metaObject()->className()),
             text.isEmpty() ? QString() : QStringLiteral(", \"") + text.left(60) + QStringLiteral("\""));
}

QStringList layoutProblems(const QWidget& window)
{
    QStringList problems;
    // The window itself is a parent too, so its direct children are compared.
    QList<const QWidget*> parents{&window};
    // findChildren is recursive, and isVisible is false under a hidden ancestor, so hidden
    // subtrees are skipped.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow())
            continue;
        parents << widget;
        const QString fault = textFault(widget);
        if (!fault.isEmpty())
            problems << describeControl(widget) + QStringLiteral(": ") + fault;
    }
    for (const QWidget* parent : parents) {
        const QList<const QWidget*> controls = visibleControlChildren(parent);
        // Each pair is tested once: for 4 controls, 6 pairs.
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    problems << describeControl(controls[i]) + QStringLiteral(" and ") + describeControl(controls[j]) +
                                    QStringLiteral(" overlap");
    }
    return problems;
}

QList<QWidget*> coveringSiblings(const QWidget* widget)
{
    QList<QWidget*> covering;
    // A null or parentless widget has no siblings and gives an empty list.
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent)
        return covering;
    const QObjectList& siblings = parent->children();
    // Qt stacks children in list order, the last on top, so only the siblings after the widget can
    // cover it.
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(widget)) + 1; i < siblings.size(); ++i) {
        if (!siblings[i]->isWidgetType())
            continue;
        auto* sibling = static_cast<QWidget*>(siblings[i]);
        if (sibling->isVisible() && !sibling->isWindow() && isControl(sibling) &&
            sibling->geometry().intersects(widget->geometry()))
            covering << sibling;
    }
    return covering;
}

} // namespace testing_support
