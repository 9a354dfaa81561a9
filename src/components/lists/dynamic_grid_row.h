#pragma once

// One row of DynamicHeightGridView: `crossAxisCount` equal slots, `crossAxisSpacing` apart,
// as tall as the tallest cell; every row but the first has `mainAxisSpacing` above it.
// Slot c holds the cell for index rowIndex * crossAxisCount + c while that is below
// itemCount. With `delegates` (a DelegateModel) the cells are its items, so they declare
// their model's roles as required properties; else `builder` makes them, given `index`.
// The slots are plain items placed here, and the row's height follows its cells' heights
// without a binding per slot: a screen of cards builds several rows at once.

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

class DynamicGridRow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *builder READ builder WRITE setBuilder NOTIFY builderChanged)
    Q_PROPERTY(QObject *delegates READ delegates WRITE setDelegates NOTIFY delegatesChanged)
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

    QObject *delegates() const { return m_delegates; }
    void setDelegates(QObject *delegates);
    Q_SIGNAL void delegatesChanged();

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
        QMetaObject::Connection goneWatch;
    };

    int cellIndex(std::size_t slot) const { return m_rowIndex * columns() + int(slot); }
    bool wanted(std::size_t slot) const;
    void makeSlots();
    void dropSlots();
    // Makes the cells now wanted and releases the ones no longer wanted.
    void sync();
    void syncSlot(Slot &slot, std::size_t index);
    QQuickItem *createCell(int index, QQuickItem *box);
    void release(Slot &slot);
    void placeSlots();
    void placeCell(const Slot &slot) const;
    void updateContentHeight();
    void updateGap(qreal before);
    // A model reset takes the delegates' cells away; they are made anew on the next turn of
    // the event loop, once the reset is through.
    void scheduleRemake();
    void releaseDelegates();

    QPointer<QQmlComponent> m_builder;
    QPointer<QObject> m_delegates;
    int m_itemCount{0};
    int m_crossAxisCount{1};
    qreal m_crossAxisSpacing{12};
    qreal m_mainAxisSpacing{12};
    int m_crossAxisAlignment{Qt::AlignTop};
    int m_rowIndex{0};
    qreal m_contentHeight{0};
    qreal m_slotWidth{0};
    bool m_remakeScheduled{false};
    std::vector<Slot> m_slots;
};
