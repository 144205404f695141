#include "expenses/EntryLists.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>

namespace expenses {

namespace {

// Qt names a drop-down list on Linux by its current item and leaves its
// label to a relation; here the list's own accessible name (its label's
// text) is its name, and the item is its value.
class AccessibleEntryList final : public QAccessibleWidget {
public:
    explicit AccessibleEntryList(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* entryListAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(EntryComboBox::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleEntryList(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

EntryComboBox::EntryComboBox(QWidget* parent) : QComboBox(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(entryListAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
}

void EntryComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

AllNamesComboBox::AllNamesComboBox(std::function<void()> refill, QWidget* parent)
    : EntryComboBox(parent), refill_(std::move(refill))
{
}

QSize AllNamesComboBox::sizeHint() const
{
    // A drop-down list without room for a text: its frame and its button.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    const QSize button = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(0, fontMetrics().height()), this);
    return {button.width(), std::max(button.height(), QComboBox::sizeHint().height())};
}

void AllNamesComboBox::showPopup()
{
    refill_();
    QAbstractItemView* list = view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    QComboBox::showPopup();
}

} // namespace expenses
