/*
 * Turns values into mark texts and draws the marks over a graph's line once the base class has
 * drawn it, each as a pale box with a stem down to its point.
 */
#include "charts/ValueMarkGraph.h"

#include <cmath>

#include "core/NumberFormat.h"

QString ValueMarkText(double value) {
    QString text = DecimalFormat.FormatFixed(value, 3);
    const qsizetype separator = text.indexOf(QChar(DecimalFormat.DecimalSeparator));
    // NAN and INF texts have no separator and are returned unchanged.
    if (separator < 0) return text;
    qsizetype end = text.size();
    while (end > separator && text[end - 1] == u'0') --end;
    if (end == separator + 1) --end;
    text.truncate(end);
    return text;
}

void TValueMarkGraph::draw(QCPPainter* painter) {
    QCPGraph::draw(painter);
    if (!marksVisible || mDataContainer->isEmpty()) return;
    const QCPRange keys = keyAxis()->range();
    const QFontMetrics metrics(painter->font());
    QRectF previous;
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The walk stops at the first key past the visible range; points with a NaN value are gaps and
    // get no mark.
    for (auto it = mDataContainer->findBegin(keys.lower); it != mDataContainer->constEnd(); ++it) {
        if (it->key > keys.upper) break;
        if (std::isnan(it->value)) continue;  // a gap in the record
        const QString text = ValueMarkText(it->value);
        const QPointF at = coordsToPixels(it->key, it->value);
        const qreal w = metrics.horizontalAdvance(text) + 6;
        const qreal h = metrics.height() + 2;
        const QRectF box(at.x() - w / 2, at.y() - h - 6, w, h);
        // A mark is tested only against the last mark drawn; a skipped mark does not move
        // `previous`, so the next one is tested against the same box.
        if (!previous.isNull() && box.intersects(previous)) continue;
        previous = box;
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(at, QPointF(at.x(), box.bottom()));
        painter->setBrush(QColor(255, 255, 225));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, text);
    }
}
