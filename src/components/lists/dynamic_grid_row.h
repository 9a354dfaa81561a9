#pragma once

// One row of DynamicHeightGridView: `crossAxisCount` equal slots, `crossAxisSpacing` apart,
// as tall as the tallest cell; every row but the first has `mainAxisSpacing` above it.
// Slot c holds the cell for index rowIndex * crossAxisCount + c while that is below
// itemCount (and below the model's row count, with `items`). `builder` makes every cell,
// given `index`; with `items` (a list model) a cell's properties named after the model's
// roles also hold that row's values (a cell declares the roles it shows as required
// properties), and follow the model: changed rows are written again, and after rows are
// inserted, removed or moved, or the model is reset, every cell takes the values of the row
// at its index. The cells are the row's own, so no change of the model can take one away.
// The slots are plain items placed here, and the row's height follows its cells' heights
// without a binding per slot: a screen of cards builds several rows at once.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

class DynamicGridRow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *builder READ builder WRITE setBuilder NOTIFY builderChanged)
    // A list model. Typed QObject: the engine does not always convert a typed model for a
    // property of a model class (rows made while a count binding is evaluated got null).
    Q_PROPERTY(QObject *items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged)
    Q_PROPERTY(int crossAxisCount READ crossAxisCount WRITE setCrossAxisCount NOTIFY crossAxisCountChanged)
    Q_PROPERTY(qreal crossAxisSpacing READ crossAxisSpacing WRITE setCrossAxisSpacing NOTIFY crossAxisSpacingChanged)
    Q_PROPERTY(qreal mainAxisSpacing READ mainAxisSpacing WRITE setMainAxisSpacing NOTIFY mainAxisSpacingChanged)
    Q_PROPERTY(int crossAxisAlignment READ crossAxisAlignment WRITE setCrossAxisAlignment NOTIFY crossAxisAlignmentChanged)
    Q_PROPERTY(int rowIndex READ rowIndex WRITE setRowIndex NOTIFY rowIndexChanged)
    Q_PROPERTY(int columns READ columns NOTIFY crossAxisCountChanged)
    Q_PROPERTY(qreal gap READ gap NOTIFY gapChanged)
    Q_PROPERTY(qreal slotWidth READ slotWidth NOTIFY slotWidthChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)

public:
    explicit DynamicGridRow(QQuickItem *parent = nullptr);
    ~DynamicGridRow() override;

    QQmlComponent *builder() const { return m_builder; }
    void setBuilder(QQmlComponent *builder);
    Q_SIGNAL void builderChanged();

    QObject *items() const { return m_items; }
    void setItems(QObject *items);
    Q_SIGNAL void itemsChanged();

    int itemCount() const { return m_itemCount; }
    void setItemCount(int count);
    Q_SIGNAL void itemCountChanged();

    int crossAxisCount() const { return m_crossAxisCount; }
    void setCrossAxisCount(int count);
    Q_SIGNAL void crossAxisCountChanged();

    qreal crossAxisSpacing() const { return m_crossAxisSpacing; }
    void setCrossAxisSpacing(qreal spacing);
    Q_SIGNAL void crossAxisSpacingChanged();

    qreal mainAxisSpacing() const { return m_mainAxisSpacing; }
    void setMainAxisSpacing(qreal spacing);
    Q_SIGNAL void mainAxisSpacingChanged();

    int crossAxisAlignment() const { return m_crossAxisAlignment; }
    void setCrossAxisAlignment(int alignment);
    Q_SIGNAL void crossAxisAlignmentChanged();

    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int index);
    Q_SIGNAL void rowIndexChanged();

    int columns() const { return std::max(1, m_crossAxisCount); }
    qreal gap() const { return m_rowIndex > 0 ? m_mainAxisSpacing : 0; }
    Q_SIGNAL void gapChanged();
    qreal slotWidth() const { return m_slotWidth; }
    Q_SIGNAL void slotWidthChanged();
    qreal contentHeight() const { return m_contentHeight; }
    Q_SIGNAL void contentHeightChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Slot
    {
        QQuickItem *box{nullptr};
        QPointer<QQuickItem> cell;
        QMetaObject::Connection heightWatch;
    };
    enum class Rewrite { No, Yes };

    int cellIndex(std::size_t slot) const { return m_rowIndex * columns() + int(slot); }
    // The number of cells the row may show: itemCount, and no more than the model holds.
    int available() const;
    bool wanted(std::size_t slot) const;
    void makeSlots();
    void dropSlots();
    // Makes the cells now wanted and releases the ones no longer wanted; with Rewrite::Yes
    // the cells kept take the values of their index again.
    void sync(Rewrite rewrite = Rewrite::No);
    QQuickItem *createCell(int index, QQuickItem *box);
    // The values a cell of `index` is given: `index` and the model's roles it has properties
    // for; with `roles` not empty, only those roles.
    QVariantMap valuesFor(const QObject *cell, int index, const QList<int> &roles = {}) const;
    void write(QQuickItem *cell, int index, const QList<int> &roles = {}) const;
    // A cell that cannot be made now is made on the next turn of the event loop.
    void scheduleSync();
    void release(Slot &slot);
    void releaseAll();
    void placeSlots();
    void placeCell(const Slot &slot) const;
    void updateContentHeight();
    void updateGap(qreal before);
    void rowsChanged(const QModelIndex &first, const QModelIndex &last, const QList<int> &roles);
    void readRoles();

    QPointer<QQmlComponent> m_builder;
    QPointer<QAbstractItemModel> m_items;
    QList<QMetaObject::Connection> m_itemWatches;
    // The model's roles by name, read when it is set or reset.
    std::vector<std::pair<int, QByteArray>> m_roles;
    int m_itemCount{0};
    int m_crossAxisCount{1};
    qreal m_crossAxisSpacing{12};
    qreal m_mainAxisSpacing{12};
    int m_crossAxisAlignment{Qt::AlignTop};
    int m_rowIndex{0};
    qreal m_contentHeight{0};
    qreal m_slotWidth{0};
    bool m_syncScheduled{false};
    // Set once the row was given a model.
    bool m_byItems{false};
    std::vector<Slot> m_slots;
};
