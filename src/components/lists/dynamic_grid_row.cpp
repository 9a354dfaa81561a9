/*
 * Lays out one row of equal-width slots and fills them with cells created from a QML component,
 * fed from a list model when one is set. Changes that decide which cells exist end in sync(),
 * which creates, rewrites or releases cells until they match wanted(); changes of width or spacing
 * only move and resize the boxes. Heights flow the other way: a cell's heightChanged reaches
 * updateContentHeight(), which resizes the boxes and the row's implicit height. Nothing is created
 * before componentComplete(), which makes the slots, places them so that their width is known, and
 * then syncs.
 */
#include "dynamic_grid_row.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSet>

Q_LOGGING_CATEGORY(lcGridRow, "kavul.grid_row")

namespace {

// The components a cell is being made of. A cell laid out as it is made can make the view
// build another row, whose cells come of the same component: a second creation begun before
// the first is complete would break the first's.
QSet<const QQmlComponent *> &making()
{
    // One set for all rows: a row built inside another row's creation has to find the shared
    // component here.
    static QSet<const QQmlComponent *> components;
    return components;
}

} // namespace

DynamicGridRow::DynamicGridRow(QQuickItem *parent)
    : QQuickItem(parent)
{
}

DynamicGridRow::~DynamicGridRow()
{
    // The lambdas use members of this class, which are already gone when the QObject base would
    // cut the connections itself.
    for (const auto &watch : std::as_const(m_itemWatches))
        disconnect(watch);
}

void DynamicGridRow::setBuilder(QQmlComponent *builder)
{
    if (m_builder == builder)
        return;
    // Cells of another component are made anew.
    releaseAll();
    m_builder = builder;
    Q_EMIT builderChanged();
    sync();
}

void DynamicGridRow::setItems(QObject *object)
{
    // The cast gives null for an object that is no list model, so after the warning it is handled
    // like having no model.
    auto *items = qobject_cast<QAbstractItemModel *>(object);
    if (object && !items)
        qCWarning(lcGridRow) << object << "is not a list model";
    if (m_items == items)
        return;
    for (const auto &watch : std::as_const(m_itemWatches))
        disconnect(watch);
    m_itemWatches.clear();
    releaseAll();
    m_items = items;
    // Never goes back to false: when the model is later taken away, wanted() refuses cells instead
    // of making them without their roles.
    m_byItems = m_byItems || items;
    readRoles();
    if (items) {
        // These changes shift which model row an index means. A row showing indexes 3 to 5 keeps
        // them when model row 0 is removed, but the values behind all three differ.
        const auto every = [this] { sync(Rewrite::Yes); };
        m_itemWatches = {
            connect(items, &QAbstractItemModel::dataChanged, this, &DynamicGridRow::rowsChanged),
            connect(items, &QAbstractItemModel::rowsInserted, this, every),
            connect(items, &QAbstractItemModel::rowsRemoved, this, every),
            connect(items, &QAbstractItemModel::rowsMoved, this, every),
            connect(items, &QAbstractItemModel::layoutChanged, this, every),
            connect(items, &QAbstractItemModel::modelReset, this,
                    [this] {
                        // A reset may bring other role names, so they are read before the cells
                        // are written.
                        readRoles();
                        sync(Rewrite::Yes);
                    }),
            connect(items, &QObject::destroyed, this, [this] { releaseAll(); }),
        };
    }
    Q_EMIT itemsChanged();
    sync();
}

void DynamicGridRow::setItemCount(int count)
{
    if (m_itemCount == count)
        return;
    m_itemCount = count;
    Q_EMIT itemCountChanged();
    sync();
}

void DynamicGridRow::setCrossAxisCount(int count)
{
    if (m_crossAxisCount == count)
        return;
    // Compares columns(), not the raw count, because it is clamped to at least 1: going from 0 to
    // 1 rebuilds nothing.
    const int before = columns();
    m_crossAxisCount = count;
    Q_EMIT crossAxisCountChanged();
    if (columns() == before)
        return;
    if (isComponentComplete()) {
        dropSlots();
        makeSlots();
    }
    placeSlots();
    sync();
}

void DynamicGridRow::setCrossAxisSpacing(qreal spacing)
{
    if (m_crossAxisSpacing == spacing)
        return;
    m_crossAxisSpacing = spacing;
    Q_EMIT crossAxisSpacingChanged();
    placeSlots();
}

void DynamicGridRow::setMainAxisSpacing(qreal spacing)
{
    if (m_mainAxisSpacing == spacing)
        return;
    const qreal before = gap();
    m_mainAxisSpacing = spacing;
    Q_EMIT mainAxisSpacingChanged();
    updateGap(before);
}

void DynamicGridRow::setCrossAxisAlignment(int alignment)
{
    if (m_crossAxisAlignment == alignment)
        return;
    m_crossAxisAlignment = alignment;
    Q_EMIT crossAxisAlignmentChanged();
    for (const Slot &slot : m_slots)
        placeCell(slot);
}

void DynamicGridRow::setRowIndex(int index)
{
    if (m_rowIndex == index)
        return;
    const qreal before = gap();
    m_rowIndex = index;
    Q_EMIT rowIndexChanged();
    updateGap(before);
    // The cells are reused, not made again: with 3 columns, going from row 1 to row 2 rewrites the
    // cells of 3, 4 and 5 with the values of 6, 7 and 8.
    sync(Rewrite::Yes);
}

void DynamicGridRow::componentComplete()
{
    QQuickItem::componentComplete();
    makeSlots();
    placeSlots();
    sync();
}

void DynamicGridRow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Slot widths depend on the width alone; the height is a result of the cells and needs no new
    // placing.
    if (newGeometry.width() != oldGeometry.width())
        placeSlots();
}

int DynamicGridRow::available() const
{
    // An itemCount that runs ahead of the model must not ask for rows past its end.
    return m_items ? std::min(m_itemCount, m_items->rowCount()) : m_itemCount;
}

bool DynamicGridRow::wanted(std::size_t slot) const
{
    // A row the view is taking away has the index -1. A row of a model's cells makes none
    // without one: they cannot be made without their roles.
    const int index = cellIndex(slot);
    // With 3 columns, rowIndex 2 and 8 available, slots 0 and 1 (indexes 6 and 7) are wanted and
    // slot 2 (index 8) is not.
    return m_builder && index >= 0 && index < available() && (m_items || !m_byItems);
}

void DynamicGridRow::makeSlots()
{
    const int count = columns();
    m_slots.resize(std::size_t(count));
    // Expects m_slots to be empty beforehand, since each box pointer is overwritten without
    // deleting an old one.
    for (Slot &slot : m_slots) {
        slot.box = new QQuickItem(this);
        slot.box->setObjectName(QStringLiteral("slot"));
    }
}

void DynamicGridRow::dropSlots()
{
    for (Slot &slot : m_slots) {
        // The box is the cell's QObject parent and takes it along when deleted, so the height
        // watch is cut first.
        release(slot);
        delete slot.box;
    }
    m_slots.clear();
    updateContentHeight();
}

void DynamicGridRow::sync(Rewrite rewrite)
{
    if (!isComponentComplete())
        return;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        if (!wanted(i)) {
            release(slot);
        } else if (slot.cell) {
            if (rewrite == Rewrite::Yes)
                write(slot.cell, cellIndex(i));
        } else if (making().contains(m_builder)) {
            // The component is in the middle of a creation further up the call stack; the slot
            // stays empty until the queued sync.
            scheduleSync();
        } else if (QQuickItem *cell = createCell(cellIndex(i), slot.box)) {
            slot.cell = cell;
            slot.heightWatch = connect(cell, &QQuickItem::heightChanged, this, &DynamicGridRow::updateContentHeight);
            placeCell(slot);
        }
    }
    updateContentHeight();
}

QQuickItem *DynamicGridRow::createCell(int index, QQuickItem *box)
{
    QQmlContext *context = m_builder->creationContext();
    if (!context)
        context = qmlContext(this);
    // Kept in a local so that the guard removes the same key even if m_builder changes during the
    // creation.
    const QQmlComponent *component = m_builder;
    making().insert(component);
    const auto done = qScopeGuard([component] { making().remove(component); });
    QObject *object = m_builder->beginCreate(context);
    auto *cell = qobject_cast<QQuickItem *>(object);
    if (!cell) {
        qCWarning(lcGridRow) << "cell" << index << "not made:" << m_builder->errorString();
        if (object) {
            // A begun creation has to be completed even for an object that is no item, before it
            // is deleted.
            m_builder->completeCreate();
            delete object;
        }
        return nullptr;
    }
    // Has to come between beginCreate() and completeCreate(): required properties need their
    // values before the creation ends, and valuesFor() needs the object to see which properties it
    // declares.
    m_builder->setInitialProperties(cell, valuesFor(cell, index));
    cell->setParent(box);
    cell->setParentItem(box);
    // Sized before its bindings run, so that what it lays out by its width (texts above
    // all) is laid out once.
    cell->setWidth(m_slotWidth);
    m_builder->completeCreate();
    return cell;
}

QVariantMap DynamicGridRow::valuesFor(const QObject *cell, int index, const QList<int> &roles) const
{
    QVariantMap values;
    const QMetaObject *type = cell->metaObject();
    // Left out when roles are given: a data change never alters a cell's index.
    if (roles.isEmpty() && type->indexOfProperty("index") >= 0)
        values.insert(QStringLiteral("index"), index);
    if (!m_items)
        return values;
    const QModelIndex row = m_items->index(index, 0);
    for (const auto &[role, name] : m_roles) {
        if ((roles.isEmpty() || roles.contains(role)) && type->indexOfProperty(name.constData()) >= 0)
            values.insert(QString::fromUtf8(name), m_items->data(row, role));
    }
    return values;
}

void DynamicGridRow::write(QQuickItem *cell, int index, const QList<int> &roles) const
{
    const QVariantMap values = valuesFor(cell, index, roles);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An unchanged value is left alone, so nothing bound to it is evaluated again.
        const QByteArray name = it.key().toUtf8();
        if (cell->property(name.constData()) != it.value())
            cell->setProperty(name.constData(), it.value());
    }
}

// An empty role list means that all roles changed. For a row showing 3 to 5, a change of rows 4 to
// 10 rewrites only slots 1 and 2.
void DynamicGridRow::rowsChanged(const QModelIndex &first, const QModelIndex &last, const QList<int> &roles)
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const int index = cellIndex(i);
        if (m_slots[i].cell && index >= first.row() && index <= last.row())
            write(m_slots[i].cell, index, roles);
    }
}

void DynamicGridRow::readRoles()
{
    m_roles.clear();
    if (!m_items)
        return;
    const QHash<int, QByteArray> names = m_items->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        m_roles.emplace_back(it.key(), it.value());
}

void DynamicGridRow::release(Slot &slot)
{
    disconnect(slot.heightWatch);
    QQuickItem *gone = slot.cell;
    slot.cell = nullptr;
    if (!gone)
        return;
    // Leaves the scene at once, but is deleted later so that a call still running inside the cell
    // can finish.
    gone->setParentItem(nullptr);
    gone->deleteLater();
}

void DynamicGridRow::scheduleSync()
{
    if (m_syncScheduled)
        return;
    // Several blocked slots share one queued sync. The flag is cleared before sync() runs so that
    // it can schedule another.
    m_syncScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_syncScheduled = false;
        sync();
    }, Qt::QueuedConnection);
}

void DynamicGridRow::releaseAll()
{
    for (Slot &slot : m_slots)
        release(slot);
    if (isComponentComplete())
        updateContentHeight();
}

void DynamicGridRow::placeSlots()
{
    const int count = columns();
    // With width 324, spacing 12 and 3 columns, a slot is (324 - 24) / 3 = 100 wide and the boxes
    // start at 0, 112 and 224. A row narrower than its spacing gives 0, not a negative width.
    const qreal slotWidth = std::max<qreal>(0, (width() - m_crossAxisSpacing * (count - 1)) / count);
    const bool changed = slotWidth != m_slotWidth;
    m_slotWidth = slotWidth;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        slot.box->setPosition(QPointF(qreal(i) * (slotWidth + m_crossAxisSpacing), gap()));
        slot.box->setSize(QSizeF(slotWidth, m_contentHeight));
        if (slot.cell)
            slot.cell->setWidth(slotWidth);
    }
    if (changed)
        Q_EMIT slotWidthChanged();
}

void DynamicGridRow::placeCell(const Slot &slot) const
{
    if (!slot.cell)
        return;
    // Top is the fallback for other flags. With a content height of 200 and a cell of 150, bottom
    // gives y = 50 and centre 25.
    qreal y = 0;
    if (m_crossAxisAlignment & Qt::AlignBottom)
        y = m_contentHeight - slot.cell->height();
    else if (m_crossAxisAlignment & Qt::AlignVCenter)
        y = (m_contentHeight - slot.cell->height()) / 2;
    slot.cell->setY(y);
}

void DynamicGridRow::updateContentHeight()
{
    qreal tallest = 0;
    for (const Slot &slot : m_slots) {
        if (slot.cell)
            tallest = std::max(tallest, slot.cell->height());
    }
    const bool changed = tallest != m_contentHeight;
    m_contentHeight = tallest;
    // Runs even when the height is unchanged, as a new box or a cell that changed its own height
    // still needs placing.
    for (const Slot &slot : m_slots) {
        slot.box->setHeight(tallest);
        placeCell(slot);
    }
    setImplicitHeight(gap() + tallest);
    if (changed)
        Q_EMIT contentHeightChanged();
}

void DynamicGridRow::updateGap(qreal before)
{
    // The first row has no gap, so a new spacing changes nothing there.
    if (gap() == before)
        return;
    Q_EMIT gapChanged();
    for (const Slot &slot : m_slots)
        slot.box->setY(gap());
    setImplicitHeight(gap() + m_contentHeight);
}
