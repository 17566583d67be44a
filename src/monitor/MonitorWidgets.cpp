#include "monitor/MonitorWidgets.h"

#include <QLinearGradient>
#include <QPainter>

#include "charts/ChartSetup.h"
#include "monitor/StatusLine.h"

namespace {

QColor ToColor(const TRgb& rgb) { return QColor(rgb.R, rgb.G, rgb.B); }

// The bars' base colours, lighter at the top as a raised strip.
QColor BarColor(int index) {
    switch (index) {
        case 1:
            return QColor(0, 200, 0);
        case 2:
            return QColor(210, 0, 0);
        default:
            return QColor(128, 128, 128);
    }
}

}  // namespace

QImage DrawStatusBarImage(int index) {
    QImage image(StatusBarImageWidth, StatusBarImageHeight, QImage::Format_ARGB32_Premultiplied);
    const QColor base = BarColor(index);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, StatusBarImageHeight);
    shade.setColorAt(0.0, base.lighter(150));
    shade.setColorAt(0.5, base);
    shade.setColorAt(1.0, base.darker(130));
    p.fillRect(image.rect(), shade);
    p.setPen(base.darker(170));
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage DrawStatusIcon() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Sensor housing at the top, a red beam down to a surface line.
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(QColor(70, 110, 190));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 5), 1.5, 1.5);
    p.setPen(QPen(QColor(230, 20, 20), 1.6));
    p.drawLine(QPointF(6, 7), QPointF(8, 13));
    p.drawLine(QPointF(8, 13), QPointF(11, 7));
    p.setPen(QPen(QColor(60, 60, 60), 1.4));
    p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
    return image;
}

void PaintStatusPanel0(QPainter& painter, const QRect& rect, const QString& text) {
    // Drawn once each; the three bars never change.
    static const QImage bars[3] = {DrawStatusBarImage(0), DrawStatusBarImage(1),
                                   DrawStatusBarImage(2)};
    const TPanel0Look look = Panel0Look(text);
    painter.drawImage(rect.topLeft(), bars[look.BarImage]);
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(text);
    const QRect textRect(Panel0TextX(rect.left(), w), Panel0TextY(rect.top()), w, metrics.height());
    painter.fillRect(textRect, ToColor(look.Background));
    painter.setPen(ToColor(look.Text));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void PaintStatusPanel1(QPainter& painter, const QRect& rect) {
    static const QImage icon = DrawStatusIcon();
    painter.drawImage(rect.topLeft(), icon);
}

TDistanceGraph* SetupDistanceChart(QCustomPlot* chart) {
    auto* series = new TDistanceGraph(chart->xAxis, chart->yAxis);
    series->setName(QStringLiteral("Расстояние"));
    SetupLineSeries(series, QPen(QColor(255, 0, 0), 2));
    SetupFastChart(chart);

    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss.zzz"));
    ticker->setDateTimeSpec(Qt::LocalTime);
    chart->xAxis->setTicker(ticker);
    chart->yAxis->setRange(0, 1000);
    return series;
}

void AppendDistancePoint(QCustomPlot* chart, QCPGraph* series, double key, double mm,
                         bool dropOldest, double axisMax) {
    QSharedPointer<QCPGraphDataContainer> data = series->data();
    // Removing the first key removes the first point only, even when a later point
    // shares its key.
    if (dropOldest && !data->isEmpty()) data->remove(data->constBegin()->key);
    data->add(QCPGraphData(key, mm));
    // A zero range (no scale word yet) cannot be an axis range: keep a sliver above 0.
    chart->yAxis->setRange(0, axisMax > 0 ? axisMax : 1e-9);
    const QCPGraphData& first = *data->constBegin();
    const double last = (data->constEnd() - 1)->key;
    // A single point still gets a visible span of time around it.
    chart->xAxis->setRange(first.key, last > first.key ? last : first.key + 1);
    // The repaint is queued: refreshes that come faster than the screen share one.
    chart->replot(QCustomPlot::rpQueuedReplot);
}
