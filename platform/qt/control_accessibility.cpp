// How the layer's controls show on the accessibility bus. Qt's own interfaces serve edits, lists
// and drop-down boxes; buttons, static texts and scroll bars get ours: a radio button stays a
// radio button when the procedure alone checks it, its action is the click the procedure is
// told of, a static text offers its text (a value field's number), and a scroll bar's actions
// and value go through the notifications its arrows and thumb send.
#include "platform/qt/control_accessibility.h"
#include "platform/qt/native.h"

#include <QAbstractButton>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <utility>
#include <vector>

namespace {
// What a click on a control does happens after the bus's call has returned, as a click comes
// from the event loop: the procedure may run a dialog or a message box.
template <typename Work>
void Later(QWidget* widget, Work work)
{
    QMetaObject::invokeMethod(widget, work, Qt::QueuedConnection);
}

QAccessible::Role RoleOf(NativeKind kind)
{
    switch (kind) {
    case NativeKind::RadioButton: return QAccessible::RadioButton;
    case NativeKind::CheckBox: return QAccessible::CheckBox;
    case NativeKind::Static: return QAccessible::StaticText;
    case NativeKind::ScrollBar: return QAccessible::ScrollBar;
    default: return QAccessible::Button;
    }
}

// Push buttons, radio buttons and check boxes, whichever of them Qt would take the widget for.
class ButtonAccessible : public QAccessibleWidget {
public:
    ButtonAccessible(QWidget* w, NativeKind kind) : QAccessibleWidget(w, RoleOf(kind)), kind_(kind) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString name = widget()->accessibleName();
            return name.isEmpty() ? WithoutMnemonics(Button()->text()) : name;
        }
        if (t == QAccessible::Accelerator) {
            QKeySequence key = QKeySequence::mnemonic(Button()->text());
            return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = Button()->isDown();
        if (kind_ == NativeKind::PushButton) {
            auto* push = qobject_cast<QPushButton*>(Button());
            s.defaultButton = push && push->isDefault();
        } else {
            s.checkable = true;
            s.checked = Button()->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << Click();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != Click())
            return QAccessibleWidget::doAction(name);
        // Pressed, then released a moment later: the click the button's owner is told of.
        if (widget()->isEnabled())
            Button()->animateClick();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != Click())
            return QAccessibleWidget::keyBindingsForAction(name);
        QString key = text(QAccessible::Accelerator);
        return key.isEmpty() ? QStringList() : QStringList{key};
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
    // Qt's names: a push button is pressed, a radio button or check box toggled.
    const QString& Click() const { return kind_ == NativeKind::PushButton ? pressAction() : toggleAction(); }

    NativeKind kind_;
};

// A static text: its text is its name unless the program named it after the texts around it (a
// value field), and it is offered as text either way.
class StaticAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StaticAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString name = widget()->accessibleName();
            return name.isEmpty() ? Label()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = Label()->wordWrap();
        return s;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && Label()->buddy())
            if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(Label()->buddy()))
                rels.append({buddy, QAccessible::Labelled});
        return rels;
    }

    // The text interface: the whole text, nothing selectable.
    QString text(int start, int end) const override
    {
        const QString all = Label()->text();
        if (end < 0 || end > all.size())
            end = int(all.size());
        return start < 0 || start >= end ? QString() : all.mid(start, end - start);
    }
    int characterCount() const override { return int(Label()->text().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

// A scroll bar: its position and range as its value; its actions are clicks on its arrows and
// beside its thumb, and setting its value drags the thumb there.
class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScrollBarAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ScrollBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(Bar()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return Bar()->value(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumStepSize() const override { return Bar()->singleStep(); }
    void setCurrentValue(const QVariant& value) override
    {
        if (!widget()->isEnabled())
            return;
        QWidget* bar = widget();
        int thumb = value.toInt();
        Later(bar, [bar, thumb] { DragScrollThumb(HandleOf(bar), thumb); });
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            for (const auto& [name, step] : Steps())
                names << name;
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        for (const auto& [action, step] : Steps())
            if (action == name) {
                QScrollBar* bar = Bar();
                if (bar->isEnabled())
                    Later(bar, [bar, step = step] { bar->triggerAction(step); });
                return;
            }
        QAccessibleWidget::doAction(name);
    }

private:
    QScrollBar* Bar() const { return static_cast<QScrollBar*>(widget()); }
    std::vector<std::pair<QString, QAbstractSlider::SliderAction>> Steps() const
    {
        bool vertical = Bar()->orientation() == Qt::Vertical;
        return {{vertical ? scrollUpAction() : scrollLeftAction(), QAbstractSlider::SliderSingleStepSub},
                {vertical ? scrollDownAction() : scrollRightAction(), QAbstractSlider::SliderSingleStepAdd},
                {previousPageAction(), QAbstractSlider::SliderPageStepSub},
                {nextPageAction(), QAbstractSlider::SliderPageStepAdd}};
    }
};

bool HasOwnInterface(NativeKind kind)
{
    return kind == NativeKind::PushButton || kind == NativeKind::RadioButton || kind == NativeKind::CheckBox ||
           kind == NativeKind::Static || kind == NativeKind::ScrollBar;
}

QAccessibleInterface* ControlInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    NativeWindow* n = Native(HandleOf(widget));
    if (!n || n->widget != widget || !HasOwnInterface(n->kind))
        return nullptr;
    switch (n->kind) {
    case NativeKind::Static: return new StaticAccessible(widget);
    case NativeKind::ScrollBar: return new ScrollBarAccessible(widget);
    default: return new ButtonAccessible(widget, n->kind);
    }
}
}  // namespace

void ExposeControl(QWidget* widget)
{
    static const bool installed = (QAccessible::installFactory(ControlInterface), true);
    (void)installed;
    NativeWindow* n = Native(HandleOf(widget));
    if (!n || !HasOwnInterface(n->kind))
        return;
    // Qt may have made its own interface while the widget was being built, before it was ours.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<ButtonAccessible*>(made) && !dynamic_cast<StaticAccessible*>(made) &&
        !dynamic_cast<ScrollBarAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
