// Assistive technology's actions on Qt Quick items. Qt 6.4 answers a button's press action
// without clicking it and a switch's toggle action by flipping the drawn state alone (no
// toggled or clicked signal, so the setting it shows stays), and a password field's
// accessible value and text are its typed text. An interface factory, asked before Qt
// Quick's own, wires the actions of each item it meets to KeyNavigator::activate (what a
// click does) and answers for password fields itself.
#include "focus/key_navigator.h"

#include <QAccessible>
#include <QTimer>
#include <QAccessibleObject>
#include <QMetaMethod>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace kv {

namespace {

// A text field that hides what is typed: its name and its state, never its text.
class PasswordField : public QAccessibleObject
{
public:
    explicit PasswordField(QQuickItem *item)
        : QAccessibleObject(item)
    {
    }

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return item()->window(); }
    QAccessibleInterface *parent() const override
    {
        QQuickItem *up = item()->parentItem();
        if (up && item()->window() && up == item()->window()->contentItem())
            return QAccessible::queryAccessibleInterface(item()->window());
        return up ? QAccessible::queryAccessibleInterface(up) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        QObject *attached = accessibleAttached(item(), false);
        switch (t) {
        case QAccessible::Name: {
            QString name = attached ? attached->property("name").toString() : QString();
            if (name.isEmpty())
                name = item()->property("placeholderText").toString();
            return name;
        }
        case QAccessible::Description:
            return attached ? attached->property("description").toString() : QString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.editable = !item()->property("readOnly").toBool();
        s.passwordEdit = true;
        s.focusable = true;
        s.focused = item()->hasActiveFocus();
        s.disabled = !item()->isEnabled();
        s.invisible = !item()->isVisible();
        return s;
    }
    QRect rect() const override
    {
        if (!item()->window())
            return {};
        const QRectF box = item()->mapRectToScene(item()->boundingRect());
        return QRect(item()->window()->mapToGlobal(box.topLeft().toPoint()), box.size().toSize());
    }
};

// A field that hides its text, or one marked as holding a secret (a password field whose
// text the user may show for a moment: its interface is made once).
bool hidesText(QQuickItem *item)
{
    if (!item->inherits("QQuickTextInput"))
        return false;
    return item->property("echoMode").toInt() != 0
        || (item->property("inputMethodHints").toInt() & Qt::ImhSensitiveData);
}

// Runs what a click on its item does when assistive technology presses or toggles it.
class ActionRelay : public QObject
{
    Q_OBJECT

public:
    explicit ActionRelay(QQuickItem *item, QObject *attached)
        : QObject(attached)
        , m_item(item)
    {
    }

public slots:
    void run() { KeyNavigator::activate(m_item); }

private:
    QPointer<QQuickItem> m_item;
};

void wire(QQuickItem *item)
{
    // Other items declare their press action in their files (Accessible.onPressAction).
    if (!item->inherits("QQuickAbstractButton"))
        return;
    QObject *attached = accessibleAttached(item, true);
    if (!attached)
        return;
    const QAccessible::Role role = QAccessible::Role(attached->property("role").toInt());
    ActionRelay *relay = nullptr;
    const auto relayTo = [&](const char *signal, const char *signature) {
        if (signalConnected(attached, signature))
            return;
        if (!relay)
            relay = new ActionRelay(item, attached);
        QObject::connect(attached, signal, relay, SLOT(run()));
    };
    // A button whose file handles the press itself keeps its handler.
    relayTo(SIGNAL(pressAction()), "pressAction()");
    const bool checkable = item->property("checkable").toBool() || role == QAccessible::CheckBox
                        || role == QAccessible::RadioButton;
    if (checkable)
        relayTo(SIGNAL(toggleAction()), "toggleAction()");
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    if (hidesText(item))
        return new PasswordField(item);
    // Interfaces are made as items are (their Accessible attached object asks for one),
    // before their bindings hold: look again once the item is complete.
    static const char *const seen = "_kvAccessibleSeen";
    if (!item->property(seen).toBool()) {
        item->setProperty(seen, true);
        QTimer::singleShot(0, item, [item] {
            if (hidesText(item)) {
                // Made while it did not yet hide its text: made again as a password field.
                if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item))
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
                return;
            }
            wire(item);
        });
    }
    return nullptr;
}

} // namespace

void installAccessibleActions()
{
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
}

} // namespace kv

#include "accessible_actions.moc"
