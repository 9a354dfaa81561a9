#pragma once

// The keyboard model of every screen and dialog, attached once to the root view:
// - the arrows move the focus to the nearest control in that direction (a key that the
//   focused item and its parents leave unhandled);
// - Return, Enter and Space activate the focused control as a click does;
// - Escape (also Backspace outside a text field, and Alt+Left) goes back one page when no
//   popup is open; the first page stays;
// - a control that takes the focus by keyboard is scrolled into its views;
// - a page that opens gives the focus to its first control unless one of its own items
//   took it, and a page the user comes back to gives it back to the control that had it.
// Screens with keys of their own (the server list's grid, the players) handle them first:
// only what they leave reaches this.
//
// It also gives assistive technology the same press: a button's or a card's press action,
// and a toggle's toggle action, do what a click does (see activate), and a password field
// exposes no text.
//
//   KeyNavigator { id: keys; root: layer }    // in the overlay layer, once

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace kv {

class KeyNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // An item of the view whose window is driven.
    Q_PROPERTY(QQuickItem *root READ root WRITE setRoot NOTIFY rootChanged)
    // Whether the user is on the keyboard: set by a key press, cleared by a mouse press or a
    // touch. Focus rings show only then.
    Q_PROPERTY(bool keyboardDriven READ keyboardDriven NOTIFY keyboardDrivenChanged)

public:
    explicit KeyNavigator(QObject *parent = nullptr);
    ~KeyNavigator() override;

    QQuickItem *root() const { return m_root; }
    void setRoot(QQuickItem *root);
    Q_SIGNAL void rootChanged();

    bool keyboardDriven() const { return m_keyboardDriven; }
    Q_SIGNAL void keyboardDrivenChanged();

    // What a click on `item` does: a button's click (a checkable one toggles first), a
    // combo box's list opens, an item with a press action (Accessible.onPressAction) runs
    // it. False when the item is none of these or is disabled.
    Q_INVOKABLE static bool activate(QQuickItem *item);
    // The nearest control from `from` in the direction of the arrow `key`, among the
    // controls under `scope`; none when there is none that way.
    Q_INVOKABLE static QQuickItem *nearest(QQuickItem *from, int key, QQuickItem *scope);
    // The first control under `scope` in reading order (a field first, where it has one).
    Q_INVOKABLE static QQuickItem *firstIn(QQuickItem *scope);
    // Gives the focus to the first control under `scope` unless an item there has it.
    Q_INVOKABLE void focusFirst(QQuickItem *scope);
    // Scrolls each scrolling view above `item` so that it shows.
    Q_INVOKABLE static void reveal(QQuickItem *item);
    // Whether `item` takes the focus and can be reached now: a control (its Tab stop),
    // shown, enabled.
    static bool reachable(QQuickItem *item);

    // The one navigator of the window the program shows.
    static KeyNavigator *current();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach(QQuickWindow *window);
    void detach();
    bool handleUnhandled(QKeyEvent *event);
    QQuickItem *scope() const;
    QQuickItem *openPopup() const;
    void onFocusChanged();
    void onRouteChanged();
    void settlePage();
    void setKeyboardDriven(bool on);

    QPointer<QQuickItem> m_root;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_page;
    // The item that held the focus when the key being delivered was pressed.
    QPointer<QQuickItem> m_pressTarget;
    QHash<QQuickItem *, QPointer<QQuickItem>> m_lastFocus;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_routeConnection;
    bool m_keyboardDriven{false};
    int m_settleTries{0};
};

// The Accessible attached object of `item` (made when `create` and it has none), and
// whether a signal of an object has a receiver.
QObject *accessibleAttached(QQuickItem *item, bool create);
bool signalConnected(const QObject *object, const char *signature);

// Wires assistive technology's actions to what a click does; called once, after the first
// window exists (so its interfaces come before Qt Quick's own).
void installAccessibleActions();

} // namespace kv
