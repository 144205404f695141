/*
 * Serves assistive tools the names and values of controls through accessibility interfaces made by
 * two factories, plus helpers that name a control by its label, give rows room for accents and
 * build read-only grids. The list factory matches the class name of NamedComboBox and is installed
 * when the first such box is built. The value factory matches plain labels and scroll bars that
 * carry a marker property, and is installed on the first call of nameValue or readAsPercentage.
 * Marking a widget drops any interface Qt made for it earlier, so that the next query reaches the
 * factory.
 */
#include "platform/NamedControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QScrollBar>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>


namespace platform {

namespace {

// The name comes from the base class, so it is the accessible name set on the box; the value is
// the current choice's text. The popup's list view is the one child.
class AccessibleNamedList final : public QAccessibleWidget {
public:
    explicit AccessibleNamedList(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? box()->currentText() : QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    // Index 0 is the popup's view, matching childCount() of 1; any other index has no child.
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The inverse of child(): 0 for the popup's view, -1 for anything else, null included.
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        // Both advertised actions open the popup; any other action name does nothing.
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(object()); }
};

// Qt asks the factories with each class name of an object, the most derived
// first, so lists derived from NamedComboBox are served too.
QAccessibleInterface* namedListAccessible(const QString& className, QObject* object)
{
    // The widget-type check comes before the cast, so an object that is not a widget is never
    // served.
    if (className == QLatin1String(NamedComboBox::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleNamedList(static_cast<QComboBox*>(object));
    return nullptr;
}

// The properties that mark labels showing values and percentage bars.
constexpr const char* ValueLabelProperty = "budgoraValueLabel";
constexpr const char* PercentageBarProperty = "budgoraPercentageBar";

// Value and Description read the label's text each time they are asked, so a changed text is read
// with nothing else updated; the name stays as nameValue set it.
class AccessibleValueLabel final : public QAccessibleWidget {
public:
    explicit AccessibleValueLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return static_cast<QLabel*>(object())->text();
        return QAccessibleWidget::text(t);
    }
};

// Reports the negated bar: a bar at -30 reads "30 %". Negation swaps the ends, so the maximum is
// minus the bar's minimum (100 for -100) and the minimum is minus its maximum (0 for 0).
class AccessiblePercentageBar final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessiblePercentageBar(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? QStringLiteral("%1 %").arg(-bar()->value()) : QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return -bar()->value(); }
    // Negated back: a tool that sets 30 moves the bar to -30.
    void setCurrentValue(const QVariant& value) override { bar()->setValue(-value.toInt()); }
    QVariant maximumValue() const override { return -bar()->minimum(); }
    QVariant minimumValue() const override { return -bar()->maximum(); }
    // A step is a distance, so it keeps its sign.
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    QScrollBar* bar() const { return static_cast<QScrollBar*>(object()); }
};

// Only an exact QLabel or QScrollBar that carries its marker is served; for anything else it
// returns nullptr, so Qt makes its usual interface.
QAccessibleInterface* valueAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QLabel") && object->property(ValueLabelProperty).toBool())
        return new AccessibleValueLabel(static_cast<QLabel*>(object));
    if (className == QLatin1String("QScrollBar") && object->property(PercentageBarProperty).toBool())
        return new AccessiblePercentageBar(static_cast<QScrollBar*>(object));
    return nullptr;
}

// Marks `widget` with `property` so that the factory serves it; an
// interface Qt made for it before (it makes one as soon as a widget changes
// while assistive tools listen) is dropped, so that the next is the factory's.
template <typename Interface>
void serveByFactory(QWidget* widget, const char* property)
{
    // The static local installs the factory once, on the first call, before any widget is marked.
    static const bool installed = [] {
        QAccessible::installFactory(valueAccessible);
        return true;
    }();
    (void)installed;
    widget->setProperty(property, true);
    // This query can make an interface through the factory just installed; that one is already of
    // type Interface and is kept, so only an interface made before the marker is deleted.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && !dynamic_cast<Interface*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void nameValue(QLabel* label, const QString& name)
{
    serveByFactory<AccessibleValueLabel>(label, ValueLabelProperty);
    label->setAccessibleName(name);
}

void readAsPercentage(QScrollBar* bar)
{
    serveByFactory<AccessiblePercentageBar>(bar, PercentageBarProperty);
}

// Example: "Save && &close" becomes "Save & close": the "&&" adds one ampersand and skips its
// second, and the lone "&" before "c" is dropped. A lone "&" at the end is dropped too.
QString withoutShortcutMarkers(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            plain += text[i];
            continue;
        }
        // "&&" shows one ampersand; a single one marks the shortcut letter.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            plain += text[i];
            ++i;
        }
    }
    return plain;
}

void nameByLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    // Example: "&Amount :" becomes "Amount :", then "Amount " after the colon is chopped, then
    // "Amount". Only one colon is taken off, and only at the end.
    QString name = withoutShortcutMarkers(label->text()).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name.trimmed());
}

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent)
{
    // Installed as the first box is built; every box is served once the factory is installed.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(namedListAccessible);
        return true;
    }();
    (void)factoryInstalled;
}

namespace {

class AccentRoomDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The text is centred in its row: the row needs the font's height
        // and, above and below it, the most that a glyph passes it by.
        const QFontMetrics metrics(option.font);
        const QRect glyphs = metrics.tightBoundingRect(QStringLiteral("ÉÅÇŞ"));
        // passing is how far any of the sample capitals reaches above the ascent or below the
        // descent, or 0. bottom() is the last pixel row, hence the +1: a glyph whose bottom row is
        // 2 fills a descent of 3 exactly and passes by 0.
        const int passing = std::max({0, -glyphs.top() - metrics.ascent(), glyphs.bottom() + 1 - metrics.descent()});
        // Doubled because the text is centred: room is needed on both sides. Example: height 16
        // and passing 2 ask for 22; the base hint is kept when it is taller.
        size.setHeight(std::max(size.height(), metrics.height() + 2 * passing + 2));
        return size;
    }
};

} // namespace

// The delegate is a child of the view, so it is deleted with it; it replaces any delegate the view
// had.
void giveRowsRoomForAccents(QAbstractItemView& view) { view.setItemDelegate(new AccentRoomDelegate(&view)); }

// The grid is a child of `parent`, which owns it; setModel does not give the grid ownership of
// `model`.
QTableView* makeReadOnlyGrid(QWidget* parent, const QString& objectName, const QString& accessibleName,
                             QAbstractItemModel* model, QAbstractItemView::SelectionBehavior selection)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setAccessibleName(accessibleName);
    grid->setModel(model);
    grid->setSelectionBehavior(selection);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Tab leaves the grid for the next control; the arrows move within it.
    grid->setTabKeyNavigation(false);
    return grid;
}

} // namespace platform
