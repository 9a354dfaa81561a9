#include "dynamic_grid_row.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>

Q_LOGGING_CATEGORY(lcGridRow, "kavul.grid_row")

namespace {

// The DelegateModel attached object of one of its items, for `inPersistedItems`. The
// model's own class may be a QML-declared one derived from DelegateModel.
QObject *delegateAttached(QObject *model, QObject *cell)
{
    for (const QMetaObject *type = model->metaObject(); type; type = type->superClass()) {
        if (const QQmlAttachedPropertiesFunc attach = qmlAttachedPropertiesFunction(model, type))
            return qmlAttachedPropertiesObject(cell, attach, false);
    }
    return nullptr;
}

} // namespace

DynamicGridRow::DynamicGridRow(QQuickItem *parent)
    : QQuickItem(parent)
{
}

DynamicGridRow::~DynamicGridRow()
{
    // A cell of the delegates stays until handed back (it is not the row's child); the
    // builder's cells go with their slots.
    releaseDelegates();
}

void DynamicGridRow::setBuilder(QQmlComponent *builder)
{
    if (m_builder == builder)
        return;
    m_builder = builder;
    Q_EMIT builderChanged();
    sync();
}

void DynamicGridRow::setDelegates(QObject *delegates)
{
    if (m_delegates == delegates)
        return;
    // The cells of the delegates before are handed back to them.
    releaseDelegates();
    m_delegates = delegates;
    Q_EMIT delegatesChanged();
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
    sync();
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
    if (newGeometry.width() != oldGeometry.width())
        placeSlots();
}

bool DynamicGridRow::wanted(std::size_t slot) const
{
    return (m_delegates || m_builder) && cellIndex(slot) < m_itemCount;
}

void DynamicGridRow::makeSlots()
{
    const int count = columns();
    m_slots.resize(std::size_t(count));
    for (Slot &slot : m_slots) {
        slot.box = new QQuickItem(this);
        slot.box->setObjectName(QStringLiteral("slot"));
    }
}

void DynamicGridRow::dropSlots()
{
    for (Slot &slot : m_slots) {
        release(slot);
        delete slot.box;
    }
    m_slots.clear();
    updateContentHeight();
}

void DynamicGridRow::sync()
{
    if (!isComponentComplete())
        return;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        syncSlot(m_slots[i], i);
    updateContentHeight();
}

void DynamicGridRow::syncSlot(Slot &slot, std::size_t index)
{
    const bool want = wanted(index);
    if (want && !slot.cell) {
        QQuickItem *cell = createCell(cellIndex(index), slot.box);
        if (!cell)
            return;
        slot.cell = cell;
        slot.heightWatch = connect(cell, &QQuickItem::heightChanged, this, &DynamicGridRow::updateContentHeight);
        if (cell->parent() != slot.box)
            slot.goneWatch = connect(cell, &QObject::destroyed, this, &DynamicGridRow::scheduleRemake);
        cell->setWidth(m_slotWidth);
        placeCell(slot);
    } else if (!want && slot.cell) {
        release(slot);
    }
}

QQuickItem *DynamicGridRow::createCell(int index, QQuickItem *box)
{
    if (m_delegates) {
        QJSEngine *engine = qjsEngine(this);
        QObject *items = m_delegates->property("items").value<QObject *>();
        if (!engine || !items)
            return nullptr;
        QJSValue group = engine->toScriptValue(items);
        const QJSValue made = group.property(QStringLiteral("create")).callWithInstance(group, {QJSValue(index)});
        auto *cell = qobject_cast<QQuickItem *>(made.toQObject());
        if (made.isError())
            qCWarning(lcGridRow) << "cell" << index << "not made:" << made.toString();
        if (cell)
            cell->setParentItem(box);
        return cell;
    }

    QQmlContext *context = m_builder->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject *object = m_builder->beginCreate(context);
    auto *cell = qobject_cast<QQuickItem *>(object);
    if (!cell) {
        qCWarning(lcGridRow) << "cell" << index << "not made:" << m_builder->errorString();
        if (object) {
            m_builder->completeCreate();
            delete object;
        }
        return nullptr;
    }
    m_builder->setInitialProperties(cell, {{QStringLiteral("index"), index}});
    cell->setParent(box);
    cell->setParentItem(box);
    // Sized before its bindings run, so that what it lays out by its width (texts above
    // all) is laid out once.
    cell->setWidth(m_slotWidth);
    m_builder->completeCreate();
    return cell;
}

void DynamicGridRow::release(Slot &slot)
{
    disconnect(slot.heightWatch);
    disconnect(slot.goneWatch);
    QQuickItem *gone = slot.cell;
    slot.cell = nullptr;
    if (!gone)
        return;
    if (gone->parent() == slot.box) {
        gone->setParentItem(nullptr);
        gone->deleteLater();
    } else if (m_delegates) {
        if (QObject *attached = delegateAttached(m_delegates, gone))
            attached->setProperty("inPersistedItems", false);
    }
}

void DynamicGridRow::placeSlots()
{
    const int count = columns();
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
    if (gap() == before)
        return;
    Q_EMIT gapChanged();
    for (const Slot &slot : m_slots)
        slot.box->setY(gap());
    setImplicitHeight(gap() + m_contentHeight);
}

void DynamicGridRow::releaseDelegates()
{
    for (Slot &slot : m_slots) {
        if (slot.cell && slot.cell->parent() != slot.box)
            release(slot);
    }
}

void DynamicGridRow::scheduleRemake()
{
    if (m_remakeScheduled || !m_delegates)
        return;
    m_remakeScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_remakeScheduled = false;
        sync();
    }, Qt::QueuedConnection);
}
