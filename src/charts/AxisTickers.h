#pragma once
// Axis tickers for the charts of stored data: whole-sample ticks for axes that count
// samples, and value ticks written in the program's decimal format. Both label their
// ticks themselves, so no label follows the locale of the process or of the chart.

#include <qcustomplot.h>

// Ticks on whole samples only: the step is a whole number of at least 1 (a record of
// two values reads "0 1 2", not "0 0,5 1 1,5 2"), sub ticks too fall on whole samples,
// and labels are plain integers without digit grouping.
class TSampleTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;
};

// Readable steps as the chart picks them, labelled with the decimal comma and as many
// decimals as the step needs ("0,2", "2,5", "100"), so that no two ticks read alike.
class TDecimalTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    int decimals = 0;  // of the step last chosen; the labels of one layout share it
};

// The axis counts samples / shows stored values.
void UseSampleTicks(QCPAxis* axis);
void UseDecimalTicks(QCPAxis* axis);
