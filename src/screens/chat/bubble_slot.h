#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// A slot of a message bubble (the body, the reply quote, the reactions) that holds what a
/// screen puts there. It tells the natural width of its widest shown child as its implicit
/// width, and takes the height down to the lowest edge of its shown children, plus `gap`
/// below them when any shows. With `fillWidth` every child takes the slot's width.
///
/// A slot can also place its shown children itself (`arrangement`), with no script and no
/// anchors: `Column` one under another (its height their heights' sum, its implicit width
/// still the widest child's), `Row` side by side, each centred across the row as a centre
/// anchor would place it (its implicit width their widths' sum, its height the tallest's).
class BubbleSlot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool fillWidth READ fillWidth WRITE setFillWidth NOTIFY fillWidthChanged)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY gapChanged)
    Q_PROPERTY(Arrangement arrangement READ arrangement WRITE setArrangement NOTIFY arrangementChanged)

public:
    enum Arrangement { Free, Column, Row };
    Q_ENUM(Arrangement)

    explicit BubbleSlot(QQuickItem* parent = nullptr);

    bool fillWidth() const { return m_fillWidth; }
    void setFillWidth(bool fill);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    Arrangement arrangement() const { return m_arrangement; }
    void setArrangement(Arrangement arrangement);

signals:
    void fillWidthChanged();
    void gapChanged();
    void arrangementChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;
    void updatePolish() override;

private:
    void follow(QQuickItem* child);
    void measure();
    void arrange();
    void arrangeRow();
    void fill(QQuickItem* child);

    bool m_fillWidth = false;
    Arrangement m_arrangement = Free;
    qreal m_gap = 0;
};
