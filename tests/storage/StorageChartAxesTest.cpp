// The axes of the storage charts as drawn: ticks on whole samples along the bottom,
// the program's decimal comma on the value axes, and value axes that agree with the
// scale fields from the start.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <cmath>
#include <vector>

#include "core/NumberFormat.h"
#include "storage/StorageChartPanel.h"
#include "storage/StorageChartWidgets.h"

namespace {

class StorageChartAxes : public ::testing::Test {
protected:
    void SetUp() override {
        panel.StoreView = [this] {
            return TStoreView{values.data(), int64_t(values.size()), nullptr};
        };
        panel.Recording = [] { return false; };
        panel.resize(900, 400);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // The ticks and labels of an axis as the chart lays it out now.
    struct Ticks {
        QVector<double> at;
        QVector<QString> labels;
    };
    static Ticks TicksOf(QCPAxis* axis) {
        axis->parentPlot()->replot(QCustomPlot::rpImmediateRefresh);
        return {axis->tickVector(), axis->tickVectorLabels()};
    }
    static std::string Joined(const QVector<QString>& labels) {
        return QStringList(labels.begin(), labels.end()).join(u' ').toStdString();
    }
    // Whole samples only, each labelled once with its own number.
    static void ExpectSampleTicks(QCPAxis* axis) {
        const Ticks t = TicksOf(axis);
        SCOPED_TRACE(Joined(t.labels));
        ASSERT_FALSE(t.at.isEmpty());
        ASSERT_EQ(t.at.size(), t.labels.size());
        for (qsizetype i = 0; i < t.at.size(); ++i) {
            EXPECT_EQ(t.at[i], std::round(t.at[i]));
            EXPECT_EQ(t.labels[i], QString::number(qint64(std::llround(t.at[i]))));
        }
        // The axis keeps its sub ticks to itself; its ticker hands them out.
        QVector<double> ticks, subTicks;
        axis->ticker()->generate(axis->range(), QLocale::c(), 'g', 6, ticks, &subTicks, nullptr);
        for (double at : subTicks) EXPECT_EQ(at, std::round(at)) << "sub tick";
    }
    // Labels in the program's decimal format that read back to their ticks, no two alike.
    static void ExpectDecimalTicks(QCPAxis* axis) {
        const Ticks t = TicksOf(axis);
        SCOPED_TRACE(Joined(t.labels));
        ASSERT_GE(t.at.size(), 2);
        const double step = t.at[1] - t.at[0];
        QSet<QString> seen;
        for (qsizetype i = 0; i < t.at.size(); ++i) {
            double read = 0;
            EXPECT_TRUE(DecimalFormat.TryParse(t.labels[i], read)) << t.labels[i].toStdString();
            EXPECT_NEAR(read, t.at[i], step * 1e-6);
            EXPECT_FALSE(seen.contains(t.labels[i])) << t.labels[i].toStdString();
            seen.insert(t.labels[i]);
        }
    }

    std::vector<float> values;
    TStorageChartPanel panel;
};

TEST_F(StorageChartAxes, ValueAxesShowTheScaleFieldsBeforeAnyRecord) {
    ASSERT_EQ(panel.E_Min_DS_DinamicChart->text(), "0");
    ASSERT_EQ(panel.E_Max_DS_DinamicChart->text(), "100");
    EXPECT_EQ(panel.DS_DinamicChart->yAxis->range(), QCPRange(0, 100));
    EXPECT_EQ(panel.DS_StaticChart->yAxis->range(), QCPRange(0, 100));
    const Ticks t = TicksOf(panel.DS_DinamicChart->yAxis);
    EXPECT_EQ(t.labels.front(), "0");
    EXPECT_EQ(t.labels.back(), "100");

    // Opening an empty record has nothing to scale to: the axes stay as they were.
    panel.ShowWholeRecord();
    EXPECT_EQ(panel.DS_DinamicChart->yAxis->range(), QCPRange(0, 100));
    // Fixed scaling from the untouched fields changes nothing either.
    panel.CB_Auto_MinMax_DS_DinamicChart->setChecked(false);
    EXPECT_EQ(panel.DS_DinamicChart->yAxis->range(), QCPRange(0, 100));
    EXPECT_EQ(panel.DS_StaticChart->yAxis->range(), QCPRange(0, 100));
}

TEST_F(StorageChartAxes, SampleAxesTickOnWholeSamples) {
    // A record of two values, shown whole: 0..2 on both bottom axes.
    values = {1.0f, 2.0f};
    panel.ShowWholeRecord();
    for (QCPAxis* x : {panel.DS_DinamicChart->xAxis, panel.DS_StaticChart->xAxis}) {
        EXPECT_EQ(Joined(TicksOf(x).labels), "0 1 2");
        ExpectSampleTicks(x);
    }

    const QCPRange ranges[] = {{0, 1},   {0, 3},        {0, 7},       {3, 5.5},
                               {-2, 2},  {0, 12},       {0, 26},      {1e6, 1e6 + 4},
                               {0, 250}, {0, 1.5768e8}, {-1000, 1000}};
    for (const QCPRange& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.lower << ".." << r.upper);
        for (QCPAxis* x : {panel.DS_DinamicChart->xAxis, panel.DS_StaticChart->xAxis}) {
            x->setRange(r);
            ExpectSampleTicks(x);
        }
    }
}

TEST_F(StorageChartAxes, ValueAxesUseTheDecimalComma) {
    QCPAxis* y = panel.DS_DinamicChart->yAxis;
    const QCPRange ranges[] = {{0, 1},         {-0.3, 0.3},   {0.1, 0.7},   {99.99, 100.01},
                               {12.34, 12.36}, {-1500, 2500}, {0, 0.00025}, {-7.5, -2.5}};
    for (const QCPRange& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.lower << ".." << r.upper);
        y->setRange(r);
        ExpectDecimalTicks(y);
    }
    y->setRange(0, 1);
    EXPECT_EQ(Joined(TicksOf(y).labels), "0,0 0,2 0,4 0,6 0,8 1,0");

    // Auto scaled to a record.
    values = {0.25f, 0.5f, 0.75f, 1.25f};
    panel.ShowWholeRecord();
    ExpectDecimalTicks(y);
    EXPECT_TRUE(Joined(TicksOf(y).labels).find(',') != std::string::npos);
}

}  // namespace
