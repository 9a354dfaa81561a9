/*
 * Drives a Qt Quick window from the keyboard with two event filters. The one on the window sees
 * each key before any item and notes the focused item; the one on the content item gets the keys
 * no item accepted and turns them into focus moves, activation or going back. Candidates are
 * gathered from the open popup, else the current page, else the root, and picked by their scene
 * geometry. Focus and route changes feed settlePage(), which gives the page a focused control
 * again, so keys keep working after a page change or a rebuild.
 */
#include "focus/key_navigator.h"

#include "router/route.h"
#include "router/router.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqml.h>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcKeys, "kavul.keys")

namespace kv {

namespace {

// The navigator made last or given a new root last; the QPointer turns null when that one is
// destroyed.
QPointer<KeyNavigator> g_current;

// Matches by meta-object name, which reaches Qt Quick's private classes without their headers and
// also accepts types derived from them in QML.
bool isA(const QObject *object, const char *className)
{
    return object && object->inherits(className);
}

bool isTextInput(const QQuickItem *item)
{
    return isA(item, "QQuickTextInput") || isA(item, "QQuickTextEdit");
}

bool hasPressAction(QQuickItem *item)
{
    QObject *attached = accessibleAttached(item, false);
    return attached && signalConnected(attached, "pressAction()");
}

// Shown: visible, not transparent, of a size, inside the window.
bool shownInWindow(QQuickItem *item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    // isVisible() already takes the ancestors into account, but opacity() is the item's own value,
    // so a control inside a faded-out parent is found only by walking up.
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->opacity() <= 0.01)
            return false;
    }
    return true;
}

// Whether the user can see the item, or reach it by scrolling: it lies inside each clipping
// ancestor and the window, or out of view only along a scrolling view's direction (the view
// scrolls to it). What lies on another page of a paged view (a swipe view) is out.
bool withinClips(QQuickItem *item)
{
    const QRectF box = item->mapRectToScene(item->boundingRect());
    bool scrolled = false;
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        // A flickable bounds its content even when it does not clip, so it is tested either way.
        const bool flickable = isA(at, "QQuickFlickable");
        if (!at->clip() && !flickable)
            continue;
        const QRectF view = at->mapRectToScene(at->boundingRect());
        if (flickable && at->property("interactive").toBool()) {
            const bool paged = at->property("snapMode").toInt() == 2 && at->property("highlightRangeMode").toInt() == 2;
            const bool vertical = at->property("contentHeight").toReal() > at->height() + 1;
            const bool horizontal = at->property("contentWidth").toReal() > at->width() + 1;
            // The item must still overlap the view across the scrolling direction. In a list 300
            // wide showing y 0 to 400, an entry at y 900 and x 0 to 300 passes, while one at x 320
            // falls through to the plain intersection test and fails.
            if (!paged && vertical && box.right() > view.left() && box.left() < view.right()) {
                scrolled = scrolled || !view.intersects(box);
                continue;
            }
            if (!paged && horizontal && box.bottom() > view.top() && box.top() < view.bottom()) {
                scrolled = scrolled || !view.intersects(box);
                continue;
            }
        }
        if (!view.intersects(box))
            return false;
    }
    const QQuickWindow *window = item->window();
    // An item that has to be scrolled to may lie outside the window for now, so the window test
    // applies only to items already in view.
    return scrolled || (window && QRectF(QPointF(0, 0), window->size()).intersects(box));
}

void collectControls(QQuickItem *from, QList<QQuickItem *> *out)
{
    // Visibility and enabled state are inherited, so a hidden or disabled item rules out its whole
    // subtree. A reachable item's children are still searched, so a control and one nested in it
    // can both be listed.
    if (!from->isVisible() || !from->isEnabled())
        return;
    if (KeyNavigator::reachable(from))
        out->append(from);
    for (QQuickItem *child : from->childItems())
        collectControls(child, out);
}

QRectF sceneBox(QQuickItem *item)
{
    return item->mapRectToScene(item->boundingRect());
}

} // namespace

// Gets an item's Accessible attached object through the meta-type system, as its class is private
// to Qt. With create false it only looks, and returns null for an item that has none; null also
// comes back when the type is unknown.
QObject *accessibleAttached(QQuickItem *item, bool create)
{
    static const QMetaObject *type = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!item || !type)
        return nullptr;
    static const QQmlAttachedPropertiesFunc func = qmlAttachedPropertiesFunction(nullptr, type);
    return qmlAttachedPropertiesObject(item, func, create);
}

namespace {
// QObject::isSignalConnected is protected: reached through a member pointer.
struct SignalPeek : QObject
{
    using QObject::isSignalConnected;
};
} // namespace

// The signature is the bare normalized form, such as "pressAction()", without the prefix that the
// SIGNAL macro adds. An unknown signal counts as not connected.
bool signalConnected(const QObject *object, const char *signature)
{
    const int index = object->metaObject()->indexOfSignal(signature);
    if (index < 0)
        return false;
    const auto connected = &SignalPeek::isSignalConnected;
    return (object->*connected)(object->metaObject()->method(index));
}

KeyNavigator::KeyNavigator(QObject *parent)
    : QObject(parent)
{
    g_current = this;
}

KeyNavigator::~KeyNavigator()
{
    detach();
}

KeyNavigator *KeyNavigator::current()
{
    return g_current.data();
}

// Follows the root from window to window: the root may already be in one, hence the direct
// attach(), or enter one later, hence the connection. Setting a different root also makes this
// navigator the current one.
void KeyNavigator::setRoot(QQuickItem *root)
{
    if (m_root == root)
        return;
    if (m_root)
        disconnect(m_root, &QQuickItem::windowChanged, this, nullptr);
    m_root = root;
    g_current = this;
    if (m_root) {
        connect(m_root, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { attach(window); });
        attach(m_root->window());
    }
    emit rootChanged();
}

void KeyNavigator::attach(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // Must run before m_window changes, since it removes the filters from the window stored there.
    detach();
    m_window = window;
    if (!window)
        return;
    installAccessibleActions();
    window->installEventFilter(this);
    // Qt Quick offers a key to the focused item and then to its parents until one accepts it, so
    // what arrives at the content item is what nobody wanted.
    window->contentItem()->installEventFilter(this);
    m_focusConnection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &KeyNavigator::onFocusChanged);
    m_routeConnection = connect(&Router::instance(), &Router::routeChanged, this, &KeyNavigator::onRouteChanged);
    // The route may have been set before the window was known; no signal would come for it.
    onRouteChanged();
}

void KeyNavigator::detach()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        if (m_window->contentItem())
            m_window->contentItem()->removeEventFilter(this);
    }
    disconnect(m_focusConnection);
    disconnect(m_routeConnection);
    m_window = nullptr;
}

// Set by any key press and cleared by a mouse press or touch. While set, focus changes scroll the
// focused control into view and an opening popup passes its focus on.
void KeyNavigator::setKeyboardDriven(bool on)
{
    if (m_keyboardDriven == on)
        return;
    m_keyboardDriven = on;
    emit keyboardDrivenChanged();
}

bool KeyNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            setKeyboardDriven(true);
            // Noted before delivery, because handling the key may move the focus;
            // handleUnhandled() compares against it for Return, Enter and Space.
            m_pressTarget = m_window->activeFocusItem();
            // A scroll view takes the arrows to scroll itself; from a control inside one they
            // move the focus first (the view scrolls to the control).
            auto *key = static_cast<QKeyEvent *>(event);
            QQuickItem *focused = m_window->activeFocusItem();
            const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left
                            || key->key() == Qt::Key_Right;
            if (arrow && !key->isAutoRepeat() && key->modifiers() == Qt::NoModifier && focused && !isTextInput(focused) && reachable(focused)) {
                bool inScrollView = false;
                for (QQuickItem *at = focused->parentItem(); at && !inScrollView; at = at->parentItem())
                    inScrollView = isA(at, "QQuickScrollView");
                if (inScrollView) {
                    // With no control that way the key goes on to the scroll view, which can then
                    // scroll. When the focus does move, the key is consumed, so one press does not
                    // do both.
                    if (QQuickItem *next = nearest(focused, key->key(), scope())) {
                        next->forceActiveFocus(Qt::TabFocusReason);
                        reveal(next);
                        return true;
                    }
                }
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            setKeyboardDriven(false);
            break;
        default:
            break;
        }
        return false;
    }
    if (m_window && watched == m_window->contentItem() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleUnhandled(key)) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The single test for what the arrows may land on; collectControls(), focusFirst() and
// settlePage() rely on it. A null item is not reachable.
bool KeyNavigator::reachable(QQuickItem *item)
{
    // A list's entries (delegates, menu entries) take no Tab stop of their own; the arrows
    // reach them.
    const bool stop = item && (item->activeFocusOnTab() || isA(item, "QQuickItemDelegate") || isA(item, "QQuickMenuItem"));
    return stop && item->isEnabled() && shownInWindow(item) && withinClips(item);
}

QQuickItem *KeyNavigator::openPopup() const
{
    if (!m_window)
        return nullptr;
    QQuickItem *top = nullptr;
    for (QQuickItem *child : m_window->contentItem()->childItems()) {
        if (!isA(child, "QQuickOverlay"))
            continue;
        for (QQuickItem *popup : child->childItems()) {
            // The highest z wins, and on equal z the later child, which is painted over the
            // earlier one.
            if (isA(popup, "QQuickPopupItem") && popup->isVisible() && (!top || popup->z() >= top->z()))
                top = popup;
        }
    }
    return top;
}

// Limits where the arrows may go: an open popup keeps them inside itself, so controls of the page
// beneath are not candidates. A current page counts only if it is in this window.
QQuickItem *KeyNavigator::scope() const
{
    if (QQuickItem *popup = openPopup())
        return popup;
    Route *route = Router::instance().current();
    if (route && route->page() && route->page()->window() == m_window)
        return route->page();
    return m_root ? m_root.data() : (m_window ? m_window->contentItem() : nullptr);
}

bool KeyNavigator::handleUnhandled(QKeyEvent *event)
{
    // Presses only, as every screen's keys: a held key moves once.
    if (event->isAutoRepeat())
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    // Keys of the number pad carry KeypadModifier; without it they compare as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QQuickItem *within = scope();
    // Focus outside the scope, such as on the page behind a popup, does not count; the arrow then
    // enters the scope at its first control.
    const bool onControl = focused && reachable(focused) && within && within->isAncestorOf(focused);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Alt+Left is the back key and is dealt with after the switch.
        if (mods == Qt::AltModifier && event->key() == Qt::Key_Left)
            break;
        if (mods != Qt::NoModifier)
            return false;
        QQuickItem *next = onControl ? nearest(focused, event->key(), within) : firstIn(within);
        // From a control at the edge the arrow is consumed and the focus stays put; with no
        // control focused the key is left to others.
        if (!next)
            return onControl;
        // The Tab reason makes Qt Quick Controls set visualFocus, so styles can mark the control.
        // Focus given by settlePage() uses OtherFocusReason, which does not set it.
        next->forceActiveFocus(Qt::TabFocusReason);
        reveal(next);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Not a control that took the focus while the key went its way (a field that hands
        // it on as Return accepts it).
        if (mods != Qt::NoModifier || !focused || focused != m_pressTarget)
            return false;
        return activate(focused);
    default:
        break;
    }
    // Backspace in a text input is editing, so it does not go back from there.
    const bool backKey = (event->key() == Qt::Key_Escape && mods == Qt::NoModifier)
                      || (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier && !isTextInput(focused))
                      || (event->key() == Qt::Key_Back)
                      || (event->key() == Qt::Key_Left && mods == Qt::AltModifier);
    // An open popup holds the page in place, and the first page of the stack has nothing to go
    // back to.
    if (backKey && !openPopup() && Router::instance().depth() > 1) {
        Router::instance().back();
        return true;
    }
    return false;
}

// Does by name what a click would do, for keys here and for assistive technology through
// ActionRelay. False means the item has no action known here, and the key goes on.
bool KeyNavigator::activate(QQuickItem *item)
{
    if (!item || !item->isEnabled() || !item->isVisible())
        return false;
    // Must come before the press action test: buttons get their pressAction wired to a relay that
    // calls activate(), so raising that signal for them here would loop.
    if (isA(item, "QQuickAbstractButton")) {
        if (item->property("checkable").toBool()) {
            // toggle() changes the checked state without emitting toggled, which Qt keeps for user
            // input, so the signal is raised by hand. The order matters: for a switch that is off,
            // handlers of toggled and clicked both read checked as true.
            QMetaObject::invokeMethod(item, "toggle");
            QMetaObject::invokeMethod(item, "toggled");
        }
        QMetaObject::invokeMethod(item, "clicked");
        return true;
    }
    if (isA(item, "QQuickComboBox")) {
        if (auto *popup = item->property("popup").value<QObject *>())
            QMetaObject::invokeMethod(popup, "open");
        return true;
    }
    if (hasPressAction(item)) {
        QObject *attached = accessibleAttached(item, false);
        QMetaObject::invokeMethod(attached, "pressAction");
        return true;
    }
    return false;
}

// Scores the scope's reachable controls against the one being left and returns the lowest score,
// or null if none lies that way or the key is no arrow. Equal scores go to the control found first
// in the item tree.
QQuickItem *KeyNavigator::nearest(QQuickItem *from, int key, QQuickItem *scope)
{
    if (!from || !scope)
        return nullptr;
    QList<QQuickItem *> controls;
    collectControls(scope, &controls);
    const QRectF f = sceneBox(from);
    QQuickItem *best = nullptr;
    qreal bestScore = std::numeric_limits<qreal>::max();
    for (QQuickItem *c : controls) {
        // Containers and nested parts overlap the starting control, so they have no direction from
        // it.
        if (c == from || c->isAncestorOf(from) || from->isAncestorOf(c))
            continue;
        const QRectF r = sceneBox(c);
        qreal along = 0;  // distance in the arrow's direction
        qreal across = 0; // gap between the two across it (0 when they overlap)
        qreal offset = 0; // distance of their centres across it
        switch (key) {
        case Qt::Key_Down:
            // The candidate must start at or below the middle of the current control. For one at y
            // 100 with height 40, a top of 120 qualifies and 115 does not, which keeps neighbours
            // in the same row out. The other directions mirror this.
            if (r.center().y() <= f.center().y() + 1 || r.top() < f.top() + f.height() / 2)
                continue;
            along = std::max<qreal>(0, r.top() - f.bottom());
            across = std::max<qreal>(0, std::max(r.left() - f.right(), f.left() - r.right()));
            offset = std::abs(r.center().x() - f.center().x());
            break;
        case Qt::Key_Up:
            if (r.center().y() >= f.center().y() - 1 || r.bottom() > f.bottom() - f.height() / 2)
                continue;
            along = std::max<qreal>(0, f.top() - r.bottom());
            across = std::max<qreal>(0, std::max(r.left() - f.right(), f.left() - r.right()));
            offset = std::abs(r.center().x() - f.center().x());
            break;
        case Qt::Key_Right:
            if (r.center().x() <= f.center().x() + 1 || r.left() < f.left() + f.width() / 2)
                continue;
            along = std::max<qreal>(0, r.left() - f.right());
            across = std::max<qreal>(0, std::max(r.top() - f.bottom(), f.top() - r.bottom()));
            offset = std::abs(r.center().y() - f.center().y());
            break;
        case Qt::Key_Left:
            if (r.center().x() >= f.center().x() - 1 || r.right() > f.right() - f.width() / 2)
                continue;
            along = std::max<qreal>(0, f.left() - r.right());
            across = std::max<qreal>(0, std::max(r.top() - f.bottom(), f.top() - r.bottom()));
            offset = std::abs(r.center().y() - f.center().y());
            break;
        default:
            return nullptr;
        }
        // A control in line with this one comes before a nearer one beside the line.
        const qreal score = along + 3 * across + (across > 0 ? 1000 : 0) + offset / 10;
        // Straight below by 200 with centres aligned scores 200. Only 10 below but 20 to the side,
        // with centres 100 apart, scores 10 + 60 + 1000 + 10 = 1080, so the aligned control wins
        // despite the distance.
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// Picks where the focus starts: an editable text field before anything else, then the topmost,
// then the leftmost control.
QQuickItem *KeyNavigator::firstIn(QQuickItem *scope)
{
    if (!scope)
        return nullptr;
    QList<QQuickItem *> controls;
    collectControls(scope, &controls);
    QQuickItem *best = nullptr;
    QRectF bestBox;
    bool bestIsField = false;
    for (QQuickItem *c : controls) {
        const QRectF r = sceneBox(c);
        const bool field = isTextInput(c) && !c->property("readOnly").toBool();
        const QQuickWindow *window = c->window();
        // Reachable controls may still need scrolling to; the starting focus goes only to one
        // already inside the window.
        if (window && !QRectF(QPointF(0, 0), window->size()).intersects(r))
            continue;
        bool better = false;
        // Tops within 8 of each other count as one row. A button at top 105, left 20 therefore
        // beats one at top 100, left 300.
        if (!best)
            better = true;
        else if (field != bestIsField)
            better = field;
        else if (std::abs(r.top() - bestBox.top()) > 8)
            better = r.top() < bestBox.top();
        else
            better = r.left() < bestBox.left();
        if (better) {
            best = c;
            bestBox = r;
            bestIsField = field;
        }
    }
    return best;
}

// Leaves the focus alone when a usable control or a text input in the scope already has it, so a
// popup that chose its own field keeps that choice.
void KeyNavigator::focusFirst(QQuickItem *scope)
{
    if (!scope || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    if (focused && scope->isAncestorOf(focused) && (reachable(focused) || isTextInput(focused)))
        return;
    if (QQuickItem *first = firstIn(scope))
        first->forceActiveFocus(Qt::OtherFocusReason);
}

// Scrolls each flickable around the item, from the innermost outwards. The box is mapped again at
// every level, so an outer view works with the position the inner one has just produced.
void KeyNavigator::reveal(QQuickItem *item)
{
    if (!item)
        return;
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (!isA(at, "QQuickFlickable"))
            continue;
        const QRectF box = item->mapRectToItem(at, item->boundingRect());
        const qreal margin = 8;
        const auto move = [&](const char *contentName, const char *extentName, const char *originName,
                              const char *startMarginName, const char *endMarginName, qreal low, qreal high,
                              qreal viewExtent) {
            // The box is in view coordinates, so the scroll offset is added back. With content at
            // 300, a view of 400 and an item from 390 to 430, the target is 300 + 430 - 400 + 8 =
            // 338. An item too tall or wide for the view is aligned by its start.
            const qreal content = at->property(contentName).toReal();
            qreal target = content;
            if (high - low + 2 * margin >= viewExtent || low < margin)
                target = content + low - margin;
            else if (high > viewExtent - margin)
                target = content + high - viewExtent + margin;
            const qreal origin = at->property(originName).toReal();
            const qreal first = origin - at->property(startMarginName).toReal();
            const qreal last = origin + at->property(extentName).toReal() + at->property(endMarginName).toReal() - viewExtent;
            // Keeps the target within the scrollable range, which starts at the origin rather than
            // at 0. If the content is shorter than the view, last falls below first and first is
            // used.
            target = std::max(first, std::min(target, std::max(first, last)));
            if (std::abs(target - content) > 0.5)
                at->setProperty(contentName, target);
        };
        if (at->property("contentHeight").toReal() > at->height() + 1)
            move("contentY", "contentHeight", "originY", "topMargin", "bottomMargin", box.top(), box.bottom(), at->height());
        if (at->property("contentWidth").toReal() > at->width() + 1)
            move("contentX", "contentWidth", "originX", "leftMargin", "rightMargin", box.left(), box.right(), at->width());
    }
}

void KeyNavigator::onFocusChanged()
{
    if (!m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    // Lost means that no item has the focus, or only something that encloses the page, where the
    // page's own keys would not be reached.
    const auto lost = [this](QQuickItem *item) {
        return !item || item == m_window->contentItem() || (m_page && item->isAncestorOf(m_page));
    };
    if (lost(focused)) {
        // The focused control went away (its part of the page was rebuilt, a popup closed
        // with no one to hand it back): the page takes it back, so keys still act.
        QTimer::singleShot(0, this, [this, lost] {
            // Checked again a turn later, as focus often passes through the content item on its
            // way from one control to the next.
            if (m_window && m_page && lost(m_window->activeFocusItem()) && !openPopup())
                settlePage();
        });
        return;
    }
    // Remembered per page, so settlePage() can return to this control when the page is shown
    // again.
    if (m_page && m_page->isAncestorOf(focused))
        m_lastFocus[m_page.data()] = focused;
    // A popup that took the focus as it opened hands it to its first control.
    if (m_keyboardDriven && isA(focused, "QQuickPopupItem")) {
        const QPointer<QQuickItem> popup(focused);
        QTimer::singleShot(0, this, [this, popup] {
            // The popup may have closed or passed the focus on by itself in the meantime; then
            // nothing is done.
            if (popup && m_window && m_window->activeFocusItem() == popup)
                focusFirst(popup);
        });
    }
    if (m_keyboardDriven)
        reveal(focused);
}

void KeyNavigator::onRouteChanged()
{
    Route *route = Router::instance().current();
    QQuickItem *page = route ? route->page() : nullptr;
    // A route change that keeps the page must not restart the settling or move the focus.
    if (page == m_page)
        return;
    m_page = page;
    m_settleTries = 0;
    // The page shows after the router view adopts it; its own items may still take the
    // focus as they complete.
    QTimer::singleShot(0, this, &KeyNavigator::settlePage);
}

// Gives the current page its focus, trying again while the page is hidden or has no control. It
// goes by order of claim: an open popup, an item that already has the focus, the control focused
// last time, then the first one.
void KeyNavigator::settlePage()
{
    if (!m_page || !m_window || m_page->window() != m_window)
        return;
    // Both waits share one count, reset when the page changes: up to 39 retries, 25 ms apart while
    // hidden and 50 ms apart while empty. A page still hidden when the count runs out goes on to
    // the steps below.
    if (!m_page->isVisible() && ++m_settleTries < 40) {
        QTimer::singleShot(25, this, &KeyNavigator::settlePage);
        return;
    }
    if (openPopup())
        return;
    // An item of the page's own that holds the focus keeps it (a control, or a part with
    // keys of its own, such as a player's surface or the server list's layout).
    QQuickItem *focused = m_window->activeFocusItem();
    // Focus on the page's bare content item is no real holder, as no control would react to keys.
    const auto pageContent = m_page->property("contentItem").value<QQuickItem *>();
    if (focused && m_page->isAncestorOf(focused) && focused != pageContent)
        return;
    const QPointer<QQuickItem> before = m_lastFocus.value(m_page.data());
    // The remembered control may have been destroyed, disabled or hidden since, in which case the
    // search starts afresh.
    if (before && reachable(before)) {
        before->forceActiveFocus(Qt::OtherFocusReason);
        reveal(before);
        return;
    }
    if (QQuickItem *first = firstIn(m_page)) {
        first->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    // A page with no control yet (its content still loading): the next tries find it.
    if (++m_settleTries < 40)
        QTimer::singleShot(50, this, &KeyNavigator::settlePage);
}

} // namespace kv
