// The distance read-out, the live chart Ch1 and the status bar SB1 of the main window,
// on a real X server. The register image and the poll flags are set by hand, as the
// polling thread would leave them, and the two refresh operations are called.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "app/Form1.h"
#include "app/StatusPanels.h"
#include "core/Paths.h"
#include "monitor/DistanceTab.h"
#include "monitor/MonitorWidgets.h"
#include "monitor/StatusLine.h"
#include "storage/StorageTab.h"

namespace {

// Builds a fresh TForm1 for each test while the program directory points at an empty temporary
// directory. Tests find widgets by object name and drive the form through its poll state, not a
// live device.
class MonitorUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        // The override is set before the form is built, so the form is created while it is in
        // force.
        SetExeDirOverride(programDir.path());
        form = std::make_unique<TForm1>();
    }
    void TearDown() override {
        // The form is destroyed before the override is cleared, so the override lasts the form's
        // whole lifetime.
        form.reset();
        SetExeDirOverride(QString());
    }
    // Only tests that grab pixels show the window; they wait until it is exposed before grabbing
    // anything.
    void Show() {
        form->resize(1400, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    template <typename W>
    W* Named(const char* name) const {
        return form->findChild<W*>(name);
    }
    void SetWord(uint16_t adr, uint16_t value) {
        // RegImage entries are atomics, written with store as the polling thread would write them.
        form->DeviceLink->PollState.RegImage[adr].store(value);
    }
    // What a successful read leaves: the words and the scale taken from word 5.
    void Read(uint16_t word5, uint16_t word6) {
        SetWord(5, word5);
        SetWord(6, word6);
        // The scale is word 5 / 32768, so Read(100, 16384) gives 16384 * 100 / 32768 = 50 mm.
        form->DeviceLink->PollState.DistScale = word5 / 32768.0;
        form->DeviceLink->PollState.LinkOk = true;
    }
    // SB1 panels by index: 0 is the connection state, 2 the error count and 3 the device text, as
    // the tests below check.
    QString PanelText(int index) const { return Named<TStatusPanels>("SB1")->Panel(index)->Text(); }

    QTemporaryDir programDir;
    std::unique_ptr<TForm1> form;
};

// Before any refresh the read-out is empty and the chart has one red, width-2 series with no
// points. The Y range is fixed at 0..1000, the X axis is date-time and there are no interactions.
// The legend box sits inside the read-out label, and the storage labels sit in GB_DS_Params on the
// data storage tab.
TEST_F(MonitorUi, StartsEmptyWithFixedAxisAndPlainChart) {
    auto* readout = Named<QLabel>("P_Distance");
    auto* chart = Named<QCustomPlot>("Ch1");
    auto* legend = Named<QCheckBox>("CB_Legend");
    ASSERT_TRUE(readout && chart && legend);
    EXPECT_EQ(readout->text(), "");
    EXPECT_EQ(legend->text(), "Значения");
    EXPECT_EQ(legend->parentWidget(), readout);
    EXPECT_FALSE(legend->isChecked());
    ASSERT_EQ(chart->graphCount(), 1);
    QCPGraph* series = chart->graph(0);
    EXPECT_EQ(series, form->TabSheet_Dis->Series1);
    EXPECT_EQ(series->name(), "Расстояние");
    EXPECT_EQ(series->dataCount(), 0);
    EXPECT_EQ(series->pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(series->pen().width(), 2);
    EXPECT_TRUE(series->adaptiveSampling());
    EXPECT_EQ(chart->yAxis->range(), QCPRange(0, 1000));
    EXPECT_FALSE(chart->legend->visible());
    EXPECT_EQ(chart->interactions(), QCP::Interactions());
    EXPECT_FALSE(chart->xAxis2->visible());
    EXPECT_FALSE(chart->yAxis2->visible());
    EXPECT_NE(dynamic_cast<QCPAxisTickerDateTime*>(chart->xAxis->ticker().data()), nullptr);

    auto* group = Named<QGroupBox>("GB_DS_Params");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), " Параметры:");
    EXPECT_TRUE(form->TabSheet_DataStorage->isAncestorOf(group));
    EXPECT_EQ(Named<QLabel>("Label62")->parentWidget(), group);
    EXPECT_EQ(Named<QLabel>("Label63")->parentWidget(), group);
    // The status line was drawn once at creation.
    EXPECT_EQ(PanelText(0), "Устройство отключено");
    EXPECT_EQ(PanelText(2), "Ошибки связи: 0");
}

TEST_F(MonitorUi, DistanceCaptionAndChartFollowRegisterSix) {
    Read(100, 16384);
    // After one refresh the caption and the single point both read 50 mm, and the Y axis is set to
    // 0..word 5.
    form->RefreshDistanceView();
    EXPECT_EQ(Named<QLabel>("P_Distance")->text(), "50.00000 мм");
    QCPGraph* series = form->TabSheet_Dis->Series1;
    ASSERT_EQ(series->dataCount(), 1);
    EXPECT_DOUBLE_EQ(series->data()->constBegin()->value, 50.0);
    EXPECT_EQ(form->TabSheet_Dis->Ch1->yAxis->range(), QCPRange(0, 100));
    // The point's key is the refresh's wall-clock time.
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // Five seconds of slack covers a slow machine between the refresh and this check.
    EXPECT_NEAR(series->data()->constBegin()->key, now, 5.0);

    // 200 points at most; the oldest leaves first. Word 6 counts the refreshes.
    for (uint16_t i = 1; i <= 200; ++i) {
        Read(100, i);
        form->RefreshDistanceView();
    }
    // 201 refreshes into a 200-point window drop the first 50 mm point. Word 6 = 1..200 is left in
    // order, that is 1*100/32768 up to 200*100/32768 mm.
    ASSERT_EQ(series->dataCount(), 200);
    ASSERT_EQ(form->TabSheet_Dis->DistanceHistory.Count(), 200);
    EXPECT_DOUBLE_EQ(series->data()->constBegin()->value, 1 * 100 / 32768.0);
    EXPECT_DOUBLE_EQ((series->data()->constEnd() - 1)->value, 200 * 100 / 32768.0);
    int i = 1;
    for (auto it = series->data()->constBegin(); it != series->data()->constEnd(); ++it, ++i)
        EXPECT_DOUBLE_EQ(it->value, i * 100 / 32768.0) << i;

    // No scale yet: everything reads 0.
    Read(0, 16384);
    // With word 5 = 0 the scale is zero, so the caption and the axis top are both 0 whatever word
    // 6 holds.
    form->RefreshDistanceView();
    EXPECT_EQ(Named<QLabel>("P_Distance")->text(), "0.00000 мм");
    EXPECT_EQ(form->TabSheet_Dis->Ch1->yAxis->range().lower, 0);
    EXPECT_NEAR(form->TabSheet_Dis->Ch1->yAxis->range().upper, 0, 1e-6);
}

// The low byte of word 0 picks the model: 4 gives RZ2, 3 gives RZ1, 6 gives RZ4. Words 4 and 5
// fill in the numbers. Low byte 7, and 0x0300 whose 3 is only in the high byte, give the
// unknown-device text.
TEST_F(MonitorUi, DeviceTextInLastPanel) {
    struct Case {
        uint16_t word0, word4, word5;
        const char* text;
    } cases[] = {
        {0x0204, 100, 50, "Устройство: RZ2-100/50  "}, {0x0003, 20, 10, "Устройство: RZ1-20/10  "},
        {0x0006, 0, 1000, "Устройство: RZ4-0/1000  "}, {0x0007, 100, 50, "Неизвесное устройство"},
        {0x0300, 100, 50, "Неизвесное устройство"},
    };
    for (const Case& c : cases) {
        SetWord(0, c.word0);
        SetWord(4, c.word4);
        SetWord(5, c.word5);
        // Only word registers are set here, with no scale or link flag, yet RefreshDistanceView
        // still rewrites panel 3.
        form->RefreshDistanceView();
        EXPECT_EQ(PanelText(3), QString::fromUtf8(c.text)) << c.word0;
    }
}

// The connection state is read from TB_Connect's caption, where MsgStr[1] means connected. When
// connected, LinkOk picks the linked or no-link text. When disconnected, TurnDone picks the off
// text once set and the finishing-poll text before that.
TEST_F(MonitorUi, StatusLineTextsFollowConnectionAndFlags) {
    struct Case {
        bool connected, linkOk, turnDone;
        const char* panel0;
    } cases[] = {
        {true, true, true, "Устройство подключено"},
        {true, false, true, "Нет связи"},
        {false, true, true, "Устройство отключено"},
        {false, true, false, "Завершение опроса"},
    };
    for (const Case& c : cases) {
        form->TB_Connect->setText(c.connected ? MsgStr[1] : MsgStr[0]);
        form->DeviceLink->PollState.LinkOk = c.linkOk;
        form->DeviceLink->PollState.TurnDone = c.turnDone;
        form->UpdateStatusLine();
        EXPECT_EQ(PanelText(0), QString::fromUtf8(c.panel0));
    }
    // Panel 2 shows ErrCount, and Label62 shows word 13 times ten in Hz, so 250 gives 2500.
    // Label63 shows what StoreCountSource returns; it captures stored by reference, so each change
    // to stored shows in the next update.
    form->DeviceLink->PollState.ErrCount = 17;
    SetWord(13, 250);
    int32_t stored = 42;
    form->StoreCountSource = [&stored] { return stored; };
    form->UpdateStatusLine();
    EXPECT_EQ(PanelText(2), "Ошибки связи: 17");
    EXPECT_EQ(Named<QLabel>("Label62")->text(), "Текущ. частота измерения: 2500 Гц");
    EXPECT_EQ(Named<QLabel>("Label63")->text(), "Количество записей: 42");
    SetWord(13, 0);
    stored = 0;
    form->UpdateStatusLine();
    EXPECT_EQ(Named<QLabel>("Label62")->text(), "Текущ. частота измерения: 0 Гц");
    EXPECT_EQ(Named<QLabel>("Label63")->text(), "Количество записей: 0");
}

// Whether `image` has a pixel of exactly `color` inside `area`.
bool HasColor(const QImage& image, const QRect& area, QColor color) {
    // Exact RGB match with alpha ignored; both bounds are inclusive, as QRect's right() and
    // bottom() are.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb()) return true;
    return false;
}

// Whether `image` has a pixel within `tolerance` of `color` in every channel.
bool HasNear(const QImage& image, const QRect& area, QColor color, int tolerance) {
    // Uses a per-channel tolerance, because smoothed glyph pixels rarely hit the exact text
    // colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) <= tolerance &&
                std::abs(p.green() - color.green()) <= tolerance &&
                std::abs(p.blue() - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

// Panel 0 draws a bar image picked by state (1 connected, 2 no link, 0 otherwise) at its top-left.
// Its text is drawn on the state's background colour, centred on x = 116. Panel 1 shows the status
// icon.
TEST_F(MonitorUi, StatusPanelsAreDrawnWithBarTextColoursAndIcon) {
    Show();
    TStatusPanels* bar = Named<TStatusPanels>("SB1");
    struct Case {
        bool connected, linkOk;
        int image;
        QColor background, text;
    } cases[] = {
        {true, true, 1, QColor(0, 255, 0), Qt::black},
        {true, false, 2, QColor(255, 0, 0), Qt::black},
        {false, true, 0, QColor(128, 128, 128), Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        form->TB_Connect->setText(c.connected ? MsgStr[1] : MsgStr[0]);
        form->DeviceLink->PollState.LinkOk = c.linkOk;
        form->UpdateStatusLine();
        TStatusPanel* panel = bar->Panel(0);
        const QImage shot = panel->grab().toImage();
        const QImage expectedBar = DrawStatusBarImage(c.image);
        // The sample points below lie inside the bar image, so the shot must be at least that
        // wide.
        ASSERT_GE(shot.width(), StatusBarImageWidth);
        // The bar at the top-left corner, left of the centred text.
        for (const QPoint at : {QPoint(2, 3), QPoint(10, 8), QPoint(StatusBarImageWidth - 3, 12)})
            EXPECT_EQ(shot.pixelColor(at), expectedBar.pixelColor(at)) << at.x() << "," << at.y();
        // The text sits on its background colour, centred on x = 116.
        const QFontMetrics metrics(bar->font());
        const int w = metrics.horizontalAdvance(panel->Text());
        // For a text 100 pixels wide the rectangle spans x = 66..165.
        const QRect text(116 - w / 2, 1, w, metrics.height() - 1);
        EXPECT_TRUE(HasColor(shot, text, c.background));
        // Glyph edges are smoothed; their cores come close to the text colour.
        EXPECT_TRUE(HasNear(shot, text, c.text, 60));
        // The pixel two left of the text must still match the bar image, so the text background
        // must not cover it.
        EXPECT_EQ(shot.pixelColor(116 - w / 2 - 2, 8), expectedBar.pixelColor(116 - w / 2 - 2, 8));
    }
    const QImage icon = DrawStatusIcon();
    const QImage shot = bar->Panel(1)->grab().toImage();
    // Opaque icon pixels land unchanged at the panel's top-left corner.
    int compared = 0;
    // Only fully opaque icon pixels are compared, since partly clear ones blend with what lies
    // behind them. Requiring more than 20 such pixels stops a nearly empty icon from passing.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (icon.pixelColor(x, y).alpha() == 255) {
                EXPECT_EQ(shot.pixelColor(x, y), icon.pixelColor(x, y)) << x << "," << y;
                ++compared;
            }
    EXPECT_GT(compared, 20);
}

// With word 5 = 1000, word 6 runs 8000..20000 in steps of 3000, giving five distinct points. Marks
// are found by their pale fill 255,255,225, so that colour alone shows that marks were drawn.
TEST_F(MonitorUi, ValueMarksShowExactlyWhileTicked) {
    Show();
    for (uint16_t i = 0; i < 5; ++i) {
        Read(1000, uint16_t(8000 + 3000 * i));
        form->RefreshDistanceView();
        QTest::qWait(20);  // distinct times, so the points spread along the axis
    }
    auto* legend = Named<QCheckBox>("CB_Legend");
    const QColor markFill(255, 255, 225);
    const auto marksDrawn = [&] {
        form->TabSheet_Dis->Ch1->replot();
        const QImage shot = form->TabSheet_Dis->Ch1->grab().toImage();
        return HasColor(shot, shot.rect(), markFill);
    };
    EXPECT_FALSE(marksDrawn());
    // Each click at x = 8, mid-height, toggles the box, and each toggle must switch the series'
    // marks and what the next replot draws.
    QTest::mouseClick(legend, Qt::LeftButton, {}, QPoint(8, legend->height() / 2));
    ASSERT_TRUE(legend->isChecked());
    EXPECT_TRUE(form->TabSheet_Dis->Series1->MarksVisible());
    EXPECT_TRUE(marksDrawn());
    QTest::mouseClick(legend, Qt::LeftButton, {}, QPoint(8, legend->height() / 2));
    EXPECT_FALSE(form->TabSheet_Dis->Series1->MarksVisible());
    EXPECT_FALSE(marksDrawn());
}

TEST_F(MonitorUi, MarkTexts) {
    // Trailing zeros are dropped and a comma is the decimal separator: 0.1234 becomes 0,123, and
    // -0.0001 becomes a plain 0 with no minus sign.
    EXPECT_EQ(ValueMarkText(50.0), "50");
    EXPECT_EQ(ValueMarkText(12.5), "12,5");
    EXPECT_EQ(ValueMarkText(0.1234), "0,123");
    EXPECT_EQ(ValueMarkText(-0.0001), "0");
}

// Fills the chart with 120 points of a sine around 25 mm (word 5 = 50, word 6 = 16384 ± 8000, so
// about ±12.2 mm). It then checks the connected text, the device text and the red series.
TEST_F(MonitorUi, ScreenshotWithValues) {
    Show();
    form->TB_Connect->setText(MsgStr[1]);
    SetWord(0, 0x0204);
    SetWord(4, 100);
    SetWord(13, 250);
    SetWord(17, 1250);
    SetWord(71, 235);
    for (int i = 0; i < 120; ++i) {
        Read(50, uint16_t(16384 + 8000 * std::sin(i / 10.0)));
        form->RefreshDistanceView();
        QTest::qWait(5);
    }
    form->UpdateStatusLine();
    form->TabSheet_Dis->Ch1->replot();
    QTest::qWait(50);
    const QImage shot = form->grab().toImage();
    EXPECT_EQ(PanelText(0), "Устройство подключено");
    EXPECT_EQ(PanelText(3), "Устройство: RZ2-100/50  ");
    // The red line is on the chart.
    const QImage chart = form->TabSheet_Dis->Ch1->grab().toImage();
    EXPECT_TRUE(HasColor(chart, chart.rect(), QColor(255, 0, 0)));
    // The whole-window shot is saved only when this environment variable is set and not empty;
    // otherwise the test only checks.
    const QByteArray path = qgetenv("SONDREL_SCREENSHOT");
    if (!path.isEmpty()) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
    }
}

}  // namespace
