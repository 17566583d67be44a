// The data-storage tab on a real X server, without a sensor: its controls, the
// sampling-frequency text, Record's failure paths, the storage timer's live drawing fed
// by the intake hook, the capacity rule, playback, the chart gestures, the vertical
// scaling and the file dialogs. Recordings here are fed ring by ring by the test in
// place of the polling thread; tests against the emulator are in StorageUiRecordTest.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <thread>

#include "StorageTestSupport.h"
#include "StorageUiSupport.h"
#include "storage/ChartMath.h"
#include "storage/LiveDrawing.h"
#include "storage/StorageFiles.h"

namespace {

constexpr double kScale = 100.0 / 32768.0;

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A record with a slow wave, noise and now and then a gap-making NaN.
std::vector<float> MakeRecord(int64_t n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        v[std::size_t(i)] = float(20 + 8 * std::sin(i / 5000.0) + ((i * 7919) % 101) / 50.0);
    if (n > 5000) v[4321] = std::numeric_limits<float>::quiet_NaN();
    return v;
}

class StorageUi : public StorageWindow {
protected:
    // Opens `values` as a .bin file through the open dialog.
    void OpenRecord(const std::vector<float>& values) {
        const QString path = exeDir.filePath("record.bin");
        ASSERT_EQ(SaveDataStore(values.data(), int64_t(values.size()), path, TStorageFormat::Bin),
                  TFileStatus::Ok);
        Open(1, path);
        ASSERT_EQ(Store().StoreCount(), int32_t(values.size()));
    }

    // Record as the user starts it, with a stand-in that takes the queued register
    // writes as the polling thread would; nothing polls afterwards; the test feeds
    // the intake itself.
    void StartRecording() {
        form->DeviceLink->PollState.LinkKind = lkTcp;
        std::atomic<bool> done{false};
        std::vector<TPendingWrite> sent;
        std::thread poller([&] {
            while (!done) {
                for (const TPendingWrite& w : form->DeviceLink->PollState.Writes.Take())
                    sent.push_back(w);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        QTest::mouseClick(tab->BB_DS_Record, Qt::LeftButton);
        done = true;
        poller.join();
        const std::vector<TPendingWrite> configuration = {
            {26, uint16_t(tab->SE_DivX2->value())},
            {25, uint16_t(tab->CB_SourseEvent->currentIndex())},
            {16, 2}};
        EXPECT_EQ(sent, configuration);
        ASSERT_EQ(PollMode(), pmStorage);
    }
    // The sensor measures `n` more samples and a block read hands the ring to the hook.
    void Feed(int64_t n) {
        ring.Produce(n);
        form->DeviceLink->Opros_Contr->StorageIntake(ring.words, kScale);
    }
    // The same drawing on a store of the window's values, for comparison.
    void ExpectLiveChartsMatch(TLiveView& reference) {
        LiveDraw(reference, Store().D(), Store().StoreCount());
        EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries9), reference.Overview.Points));
        EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7), reference.Detail.Points));
        EXPECT_EQ(OverviewAxis(), QCPRange(reference.Overview.AxisMin, reference.Overview.AxisMax));
        EXPECT_EQ(DetailAxis(), QCPRange(reference.Detail.AxisMin, reference.Detail.AxisMax));
    }
    void DragDetail(Qt::MouseButton button, int fromX, int toX) {
        const int y = charts->DS_DinamicChart->height() / 2;
        QTest::mousePress(charts->DS_DinamicChart, button, {}, QPoint(fromX, y));
        QTest::mouseMove(charts->DS_DinamicChart, QPoint((fromX + toX) / 2, y));
        QTest::mouseMove(charts->DS_DinamicChart, QPoint(toX, y));
        QTest::mouseRelease(charts->DS_DinamicChart, button, {}, QPoint(toX, y));
    }
    void WheelDetail(int x, int delta) {
        QWidget* w = charts->DS_DinamicChart;
        const QPointF at(x, w->height() / 2);
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    }
    double DetailCoord(int px) { return charts->DS_DinamicChart->xAxis->pixelToCoord(px); }

    TFakeRing ring;
};

TEST_F(StorageUi, ControlsCarryTheirCaptionsHintsAndRanges) {
    const struct {
        QAbstractButton* button;
        const char* text;
    } buttons[] = {
        {tab->BB_DS_Record, "Запись"},
        {tab->BB_DS_Stop, "Стоп"},
        {tab->BB_DS_Play, "Воспроизвести"},
        {tab->BB_DS_Pause, "Пауза"},
    };
    for (const auto& b : buttons) EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.text));
    EXPECT_EQ(tab->BB_SaveDataStorage->text(), "Сохранить как...");
    EXPECT_EQ(tab->BB_OpenDataStorage->text(), "Открыть....");
    EXPECT_EQ(tab->GB_DS_RecordPlay->title(), "Запись / Воспроизведение:");
    EXPECT_EQ(tab->GB_DS_Settings->title(), "Настройки записи:");
    EXPECT_EQ(tab->L_Fdiscr->parentWidget(), tab->GB_DS_Params);
    EXPECT_EQ(tab->TB_Speed->minimum(), 1);
    EXPECT_EQ(tab->TB_Speed->maximum(), 100);
    EXPECT_EQ(tab->TB_Speed->value(), 10);
    EXPECT_EQ(tab->SE_DivX2->minimum(), 0);
    EXPECT_EQ(tab->SE_DivX2->maximum(), 65535);
    EXPECT_EQ(tab->SE_DivX2->value(), 0);
    ASSERT_EQ(tab->CB_SourseEvent->count(), 2);
    EXPECT_EQ(tab->CB_SourseEvent->itemText(0), "Внутренний генератор датчика");
    EXPECT_EQ(tab->CB_SourseEvent->itemText(1), "Внешний сигнал SYNC");
    EXPECT_EQ(tab->CB_SourseEvent->currentIndex(), 0);
    EXPECT_EQ(tab->E_Fd->text(), "25000");
    EXPECT_EQ(tab->L_Fd->text(), "Частота генератора (Гц):");
    EXPECT_FALSE(tab->CB_OffVisualization->isChecked());
    EXPECT_EQ(tab->CB_OffVisualization->text(), "Отключить визуализацию при записи");
    EXPECT_EQ(tab->Tim_DS_Play->interval(), 1);
    EXPECT_FALSE(tab->Tim_DS_Play->isActive());
    EXPECT_EQ(tab->SD_DataStorage->nameFilters(),
              QStringList({"BIN File(.bin) (*.bin)", "Text File(.txt) (*.txt)",
                           "Excel(.csv) (*.csv)", "Wav File(.wav) (*.wav)"}));
    EXPECT_EQ(tab->SD_DataStorage->defaultSuffix(), "csv");
    EXPECT_EQ(tab->OD_DataStorage->nameFilters(),
              QStringList({"BIN File(.bin) (*.bin)", "Text File(.txt) (*.txt)"}));

    EXPECT_EQ(charts->CB_Auto_MinMax_DS_DinamicChart->text(), "Авто масштабирование высоты ");
    EXPECT_TRUE(charts->CB_Auto_MinMax_DS_DinamicChart->isChecked());
    EXPECT_EQ(charts->CB_SD_Legend->text(), "Значения");
    EXPECT_FALSE(charts->CB_SD_Legend->isChecked());
    EXPECT_EQ(charts->E_Max_DS_DinamicChart->text(), "100");
    EXPECT_EQ(charts->E_Min_DS_DinamicChart->text(), "0");
    EXPECT_EQ(charts->P_DS_Info1->width(), 92);
    EXPECT_EQ(charts->P_DS_Info1->text(), "");
    EXPECT_EQ(charts->DS_StaticChart->height(), 50);
    EXPECT_EQ(OverviewAxis(), QCPRange(0, 100000));
    EXPECT_EQ(charts->LineSeries7->pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(charts->LineSeries9->pen(), QPen(QColor(0, 255, 0), 2));
    EXPECT_EQ(charts->DS_StaticChart->interactions(), QCP::Interactions());
    // Every named control is found by its name.
    for (const char* name :
         {"BB_DS_Record", "TB_Speed", "CB_SourseEvent", "E_Fd", "L_Fd", "SE_DivX2",
          "CB_OffVisualization", "L_Fdiscr", "PB2", "DS_DinamicChart", "DS_StaticChart",
          "P_DS_Info1", "E_Max_DS_DinamicChart", "CB_SD_Legend", "SD_DataStorage"})
        EXPECT_NE(form->findChild<QObject*>(name), nullptr) << name;
}

TEST_F(StorageUi, SampleRateTextFollowsSourceAndDivider) {
    const struct {
        int source;
        int divider;
        const char* fd;
        const char* text;
    } cases[] = {
        {0, 0, "25000", "Частота дискретизации: 10000.000 Гц"},
        {0, 9, "25000", "Частота дискретизации: 1000.000 Гц"},
        {1, 4, "25000", "Частота дискретизации: 5000.000 Гц"},
        {1, 2, "1000,5", "Частота дискретизации: 333.500 Гц"},
        {1, 0, "abc", "Частота дискретизации: ???"},
        {0, 3, "abc", "Частота дискретизации: 2500.000 Гц"},
    };
    for (const auto& c : cases) {
        tab->E_Fd->setText(QString::fromUtf8(c.fd));
        tab->CB_SourseEvent->setCurrentIndex(c.source);
        tab->SE_DivX2->setValue(c.divider);
        tab->UpdateSampleRateText();
        EXPECT_EQ(tab->L_Fdiscr->text(), QString::fromUtf8(c.text)) << c.source << c.divider;
        EXPECT_EQ(tab->E_Fd->isVisible(), c.source == 1);
        EXPECT_EQ(tab->L_Fd->isVisible(), c.source == 1);
    }
    // E_Fd has no change event of its own: the text follows at the next settings change.
    tab->CB_SourseEvent->setCurrentIndex(1);
    tab->SE_DivX2->setValue(0);
    tab->E_Fd->setText("8000");
    EXPECT_EQ(tab->L_Fdiscr->text(), "Частота дискретизации: ???");
    tab->SE_DivX2->setValue(1);
    EXPECT_EQ(tab->L_Fdiscr->text(), "Частота дискретизации: 4000.000 Гц");
}

TEST_F(StorageUi, RecordNeedsALinkAndGivesUpAtTheFirstFailedWrite) {
    OpenRecord(MakeRecord(1000));
    // No link: nothing at all happens.
    QTest::mouseClick(tab->BB_DS_Record, Qt::LeftButton);
    EXPECT_EQ(form->DeviceLink->PollState.Writes.WriteMask(), 0);
    EXPECT_EQ(Store().StoreCount(), 1000);
    EXPECT_TRUE(messages.Entries().isEmpty());

    // A link whose polling thread takes nothing: the first write is never taken.
    form->DeviceLink->PollState.LinkKind = lkTcp;
    tab->SE_DivX2->setValue(7);
    QTest::mouseClick(tab->BB_DS_Record, Qt::LeftButton);
    EXPECT_EQ(messages.Entries(), (QList<MessageRecorder::Entry>{{true, MsgText[7]}}));
    const std::vector<TPendingWrite> queued = form->DeviceLink->PollState.Writes.Take();
    EXPECT_EQ(queued, (std::vector<TPendingWrite>{{26, 7}}));  // 25 and 16 never queued
    EXPECT_EQ(PollMode(), pmMonitor);
    EXPECT_EQ(Store().StoreCount(), 0);  // emptied before the sensor was asked
    EXPECT_FALSE(Store().IsRecording());
    EXPECT_TRUE(tab->BB_DS_Record->isEnabled());

    // A link that takes the two settings but never the buffering reset: the storage
    // turns it began with end again, and the reset stays queued.
    messages.Clear();
    std::vector<TPendingWrite> taken;
    QTimer poller;
    QObject::connect(&poller, &QTimer::timeout, [&] {
        for (const TPendingWrite& w : form->DeviceLink->PollState.Writes.Take()) {
            if (w.Reg == 16)
                form->DeviceLink->PollState.Writes.Add(w.Reg, w.Val);
            else
                taken.push_back(w);
        }
    });
    poller.start(5);
    QTest::mouseClick(tab->BB_DS_Record, Qt::LeftButton);
    poller.stop();
    EXPECT_EQ(messages.Entries(), (QList<MessageRecorder::Entry>{{true, MsgText[7]}}));
    EXPECT_EQ(taken, (std::vector<TPendingWrite>{{26, 7}, {25, 0}}));
    EXPECT_EQ(form->DeviceLink->PollState.Writes.Take(), (std::vector<TPendingWrite>{{16, 2}}));
    EXPECT_EQ(PollMode(), pmMonitor);
    EXPECT_FALSE(Store().IsRecording());
    EXPECT_TRUE(tab->BB_DS_Record->isEnabled());
}

TEST_F(StorageUi, LiveDrawingFollowsTheRecordUntilTheStoreIsFull) {
    constexpr int32_t capacity = 400'000;
    tab->ReplaceDataStore(capacity);
    OpenRecord(MakeRecord(5000));  // replaced by the recording
    tab->Tim_DS_Play->start();
    StartRecording();
    EXPECT_FALSE(tab->Tim_DS_Play->isActive());
    EXPECT_FALSE(tab->BB_DS_Record->isEnabled());
    EXPECT_FALSE(charts->Series10->visible());
    EXPECT_EQ(Store().StoreCount(), 0);
    EXPECT_EQ(DetailAxis(), QCPRange(0, 10000));
    EXPECT_EQ(OverviewAxis(), QCPRange(0, 100000));
    EXPECT_EQ(charts->LineSeries9->dataCount(), 0);

    TLiveView reference;
    reference.ResetForRecording();
    // Ticks after growth by less than a detail span, by more, past an overview block,
    // and by more than a whole block at once (several reads between two ticks).
    const std::vector<std::vector<int64_t>> reads = {
        {3}, {4000}, {7000}, {39999}, {30000}, {39000}, {1}, {39000, 39000, 39000}, {50}};
    for (const std::vector<int64_t>& tick : reads) {
        for (int64_t n : tick) Feed(n);
        tab->Timer_DataStorageTimer();
        ExpectLiveChartsMatch(reference);
        EXPECT_EQ(tab->Label63->text(), "Количество записей: " + QString::number(ring.written));
        EXPECT_FALSE(form->DeviceLink->PollState.StorageTimerBusy.load());
    }
    // Without visualisation only the labels follow.
    tab->CB_OffVisualization->setChecked(true);
    const auto detail = PointsOf(charts->LineSeries7);
    const int32_t drawn = charts->DrawnCount();
    Feed(20000);
    tab->Timer_DataStorageTimer();
    EXPECT_EQ(charts->DrawnCount(), drawn);
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7), detail));
    EXPECT_EQ(tab->Label63->text(), "Количество записей: " + QString::number(ring.written));
    tab->CB_OffVisualization->setChecked(false);
    tab->Timer_DataStorageTimer();
    ExpectLiveChartsMatch(reference);

    // Play and Pause are ignored while recording.
    QTest::mouseClick(tab->BB_DS_Play, Qt::LeftButton);
    EXPECT_FALSE(tab->Tim_DS_Play->isActive());

    // The store fills: the entries up to the capacity are kept, the recording ends by
    // itself and the next tick shows the whole record.
    while (PollMode() == pmStorage) Feed(39'000);
    EXPECT_EQ(Store().StoreCount(), capacity);
    EXPECT_FALSE(tab->BB_DS_Record->isEnabled());
    tab->Timer_DataStorageTimer();
    EXPECT_TRUE(tab->BB_DS_Record->isEnabled());
    EXPECT_EQ(Store().AllocatedValues(), std::size_t(capacity));
    for (int64_t i = 0; i < capacity; ++i)
        ASSERT_EQ(Store().D()[i], TFakeRing::Expected(i, kScale)) << i;
    ExpectWholeRecordShown();
}

TEST_F(StorageUi, StoreFilledDuringATickStillGetsItsStop) {
    tab->ReplaceDataStore(50'000);
    StartRecording();
    Feed(30'000);
    // The polling thread fills the store while the tick runs: it finds the handler
    // busy and arms nothing.
    form->StoreCountSource = [this] {
        if (PollMode() == pmStorage) {
            Feed(39'000);
            EXPECT_TRUE(form->DeviceLink->PollState.StorageTimerBusy.load());
        }
        return Store().StoreCount();
    };
    tab->Timer_DataStorage->stop();
    tab->Timer_DataStorageTimer();
    EXPECT_EQ(PollMode(), pmMonitor);
    EXPECT_TRUE(tab->Timer_DataStorage->isActive());
    ASSERT_TRUE(WaitUntil([&] { return tab->BB_DS_Record->isEnabled(); }));
    EXPECT_EQ(Store().AllocatedValues(), 50'000u);
    ExpectWholeRecordShown();
}

// A storage tick armed by the last storage turn may come after Stop or while the next
// Record configures the sensor: it must neither reset the view nor cancel the recording.
TEST_F(StorageUi, LateStorageTicksChangeNothing) {
    tab->ReplaceDataStore(200'000);
    tab->Timer_DataStorage->setInterval(1);
    tab->Timer_DataStorage->start();  // comes during the configuration
    StartRecording();
    EXPECT_TRUE(Store().IsRecording());
    EXPECT_FALSE(tab->BB_DS_Record->isEnabled());
    Feed(30'000);
    tab->Timer_DataStorageTimer();
    QTest::mouseClick(tab->BB_DS_Stop, Qt::LeftButton);
    DragDetail(Qt::LeftButton, 200, 400);
    const QCPRange zoomed = DetailAxis();
    tab->Timer_DataStorageTimer();
    EXPECT_EQ(DetailAxis(), zoomed);
    EXPECT_TRUE(tab->BB_DS_Record->isEnabled());
}

TEST_F(StorageUi, ChartGesturesAreIgnoredWhileRecording) {
    tab->ReplaceDataStore(1'000'000);
    StartRecording();
    for (int i = 0; i < 5; ++i) {
        Feed(30'000);
        tab->Timer_DataStorageTimer();
    }
    charts->P_DS_Info1->setText("-");
    const auto detail = PointsOf(charts->LineSeries7);
    const auto overview = PointsOf(charts->LineSeries9);
    const QCPRange detailAxis = DetailAxis(), overviewAxis = OverviewAxis();
    const double markerX = charts->Series10->X();
    DragDetail(Qt::LeftButton, 200, 500);
    DragDetail(Qt::LeftButton, 500, 200);
    DragDetail(Qt::RightButton, 600, 300);
    WheelDetail(300, -240);
    QTest::mouseMove(charts->DS_DinamicChart, QPoint(320, 100));
    QTest::mouseClick(charts->DS_StaticChart, Qt::LeftButton, {}, QPoint(400, 20));
    charts->DS_StaticChart->resize(charts->DS_StaticChart->width() - 50, 50);
    Pump(20);
    EXPECT_EQ(DetailAxis(), detailAxis);
    EXPECT_EQ(OverviewAxis(), overviewAxis);
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7), detail));
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries9), overview));
    EXPECT_EQ(charts->Series10->X(), markerX);
    EXPECT_FALSE(charts->Series10->visible());
    EXPECT_EQ(charts->P_DS_Info1->text(), "-");
}

TEST_F(StorageUi, OpenShowsTheWholeRecordAndPlaybackRunsToItsEnd) {
    const std::vector<float> values = MakeRecord(123'457);
    OpenRecord(values);
    EXPECT_TRUE(messages.Entries().isEmpty());
    EXPECT_EQ(tab->Label63->text(), "Количество записей: 123457");
    EXPECT_EQ(tab->PB2->value(), 0);
    ExpectWholeRecordShown();

    // Jump to the start, zoom to a narrow window there, then play at full speed.
    QTest::mouseClick(charts->DS_StaticChart, Qt::LeftButton, {}, QPoint(0, 25));
    EXPECT_EQ(charts->Series10->X(), 0);
    const double h = 123'457 / 2.0;
    EXPECT_EQ(DetailAxis(), QCPRange(-h, h));  // the window keeps its width
    tab->TB_Speed->setValue(100);
    QTest::mouseClick(tab->BB_DS_Play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !tab->Tim_DS_Play->isActive(); }));
    EXPECT_EQ(charts->Series10->X(), 123'457);  // stops exactly at the overview maximum
    EXPECT_NEAR(DetailAxis().lower, 123'457 - h, 1e-6);
    EXPECT_NEAR(DetailAxis().upper, 123'457 + h, 1e-6);
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7),
                           PlainPoints(Store(), TruncIndex(123'457 - h), TruncIndex(123'457 + h))));
    EXPECT_EQ(tab->Label63->text(), "Количество записей: 123457");

    // Slow playback from the middle, paused after a few ticks.
    tab->TB_Speed->setValue(3);
    QTest::mouseClick(charts->DS_StaticChart, Qt::LeftButton, {},
                      QPoint(charts->DS_StaticChart->width() / 2, 25));
    const double start = charts->Series10->X();
    QTest::mouseClick(tab->BB_DS_Play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return charts->Series10->X() >= start + 30; }));
    QTest::mouseClick(tab->BB_DS_Pause, Qt::LeftButton);
    EXPECT_FALSE(tab->Tim_DS_Play->isActive());
    const double moved = charts->Series10->X() - start;
    EXPECT_GT(moved, 0);
    EXPECT_NEAR(std::fmod(moved, 3.0), 0.0, 1e-6);  // 3 samples per tick at speed 3
    EXPECT_EQ(tab->Label63->text(),
              "Количество записей: " + QString::number(TruncIndex(charts->Series10->X())));

    // Stop returns to the whole record with the marker in its middle.
    QTest::mouseClick(tab->BB_DS_Play, Qt::LeftButton);
    QTest::mouseClick(tab->BB_DS_Stop, Qt::LeftButton);
    EXPECT_FALSE(tab->Tim_DS_Play->isActive());
    EXPECT_EQ(form->focusWidget(), tab->BB_DS_Stop);
    ExpectWholeRecordShown();
}

TEST_F(StorageUi, DetailGesturesZoomUndoPanJumpAndReadOut) {
    OpenRecord(MakeRecord(1'000'000));
    // Left drag to the right: zoom to the dragged span, bounds truncated.
    const int64_t a = TruncIndex(DetailCoord(200)), b = TruncIndex(DetailCoord(500));
    DragDetail(Qt::LeftButton, 200, 500);
    EXPECT_EQ(DetailAxis(), QCPRange(a, b));
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7), PlainPoints(Store(), a, b)));
    EXPECT_TRUE(charts->Series10->visible());
    EXPECT_EQ(charts->Series10->X(), a + (b - a) / 2.0);
    const int halfWidth = charts->Series10->HalfWidth();
    EXPECT_GT(halfWidth, 0);

    // Right drag: the window moves along, refilled and followed by the marker at the end.
    const double shift = DetailCoord(600) - DetailCoord(300);
    DragDetail(Qt::RightButton, 600, 300);
    const QCPRange panned = DetailAxis();
    EXPECT_NEAR(panned.lower, a + shift, 1e-6 * shift);
    EXPECT_NEAR(panned.size(), double(b - a), 1e-6);
    const TIndexRange r = DetailRange(panned.lower, panned.upper);
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7), PlainPoints(Store(), r.From, r.To)));
    EXPECT_EQ(charts->Series10->X(), r.Middle());
    EXPECT_EQ(charts->Series10->HalfWidth(), halfWidth);

    // The wheel zooms, inverted: towards the user narrows the window, away widens it.
    WheelDetail(300, -120);
    const QCPRange narrowed = DetailAxis();
    EXPECT_LT(narrowed.size(), panned.size());
    EXPECT_EQ(narrowed.lower, std::trunc(narrowed.lower));
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7),
                           PlainPoints(Store(), int64_t(narrowed.lower), int64_t(narrowed.upper))));
    WheelDetail(300, 240);
    EXPECT_GT(DetailAxis().size(), narrowed.size());

    // Read-out: axis values under the mouse. The wheel's replot is still queued and will
    // lay the axes out anew (the width of the tick labels moves the axis rect); done
    // first, the read-out and the expectation see one layout. The move is delivered
    // directly: with the event loop running, the pointer of another program on the
    // same display could move over the chart and write its own read-out.
    charts->DS_DinamicChart->replot(QCustomPlot::rpImmediateRefresh);
    const QPoint at(333, charts->DS_DinamicChart->height() / 3);
    QMouseEvent move(QEvent::MouseMove, at, charts->DS_DinamicChart->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(charts->DS_DinamicChart, &move);
    EXPECT_EQ(
        charts->P_DS_Info1->text(),
        ReadoutText(DetailCoord(at.x()), charts->DS_DinamicChart->yAxis->pixelToCoord(at.y())));

    // A left click on the overview centres the window there; other buttons do nothing.
    const QCPRange before = DetailAxis();
    QTest::mouseClick(charts->DS_StaticChart, Qt::RightButton, {}, QPoint(100, 25));
    EXPECT_EQ(DetailAxis(), before);
    const double clicked = charts->DS_StaticChart->xAxis->pixelToCoord(100);
    QTest::mouseClick(charts->DS_StaticChart, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_EQ(charts->Series10->X(), std::trunc(clicked));
    EXPECT_NEAR(DetailAxis().center(), std::trunc(clicked), 1e-6);
    EXPECT_NEAR(DetailAxis().size(), before.size(), 1e-6);

    // Left drag to the left: back to the whole record.
    DragDetail(Qt::LeftButton, 500, 200);
    EXPECT_EQ(DetailAxis(), QCPRange(0, 1'000'000));
    EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7), PlainPoints(Store(), 0, 1'000'000)));
    EXPECT_EQ(charts->Series10->X(), 500'000);
}

TEST_F(StorageUi, VerticalScalingAndValueMarks) {
    OpenRecord(MakeRecord(300'000));  // values about 12 .. 30
    QCustomPlot* detail = charts->DS_DinamicChart;
    QCustomPlot* overview = charts->DS_StaticChart;
    const QCPRange autoRange = detail->yAxis->range();
    EXPECT_GT(autoRange.lower, 10);
    EXPECT_LT(autoRange.upper, 32);
    // With auto scaling, the limit edits change no axis.
    charts->E_Max_DS_DinamicChart->setText("5");
    charts->E_Min_DS_DinamicChart->setText("1");
    EXPECT_EQ(detail->yAxis->range(), autoRange);

    // Fixing the axes at a maximum below the current minimum is refused, and then the
    // minimum is not set either.
    const QCPRange overviewAuto = overview->yAxis->range();
    charts->CB_Auto_MinMax_DS_DinamicChart->setChecked(false);
    EXPECT_EQ(detail->yAxis->range(), autoRange);
    EXPECT_EQ(overview->yAxis->range(), overviewAuto);

    const struct {
        QLineEdit* edit;
        const char* text;
        double lower, upper;
        const char* minText;
        const char* maxText;
    } steps[] = {
        {charts->E_Max_DS_DinamicChart, "100", autoRange.lower, 100, "1", "100"},
        {charts->E_Min_DS_DinamicChart, "0", 0, 100, "0", "100"},
        // A minimum above the maximum is copied into the maximum: the limits meet.
        {charts->E_Min_DS_DinamicChart, "150", 150, 150, "150", "150"},
        {charts->E_Max_DS_DinamicChart, "200,5", 150, 200.5, "150", "200,5"},
        // A text that does not parse counts as 0.
        {charts->E_Min_DS_DinamicChart, "abc", 0, 200.5, "abc", "200,5"},
    };
    for (const auto& s : steps) {
        s.edit->setText(s.text);
        SCOPED_TRACE(s.text);
        EXPECT_EQ(charts->E_Min_DS_DinamicChart->text(), s.minText);
        EXPECT_EQ(charts->E_Max_DS_DinamicChart->text(), s.maxText);
        for (QCustomPlot* chart : {detail, overview}) {
            EXPECT_DOUBLE_EQ(chart->yAxis->range().lower, s.lower);
            EXPECT_NEAR(chart->yAxis->range().upper, s.upper, 1e-6);
        }
        EXPECT_NEAR(charts->Series10->Y(), (s.lower + s.upper) / 2, 1e-6);
    }
    // Back to automatic: both axes follow the points again.
    charts->CB_Auto_MinMax_DS_DinamicChart->setChecked(true);
    EXPECT_EQ(detail->yAxis->range(), autoRange);

    charts->CB_SD_Legend->setChecked(true);
    EXPECT_TRUE(charts->LineSeries7->MarksVisible());
    // Zoomed in far enough for marks to be drawn without overlapping.
    DragDetail(Qt::LeftButton, 300, 320);
    EXPECT_FALSE(detail->grab().isNull());
    charts->CB_SD_Legend->setChecked(false);
    EXPECT_FALSE(charts->LineSeries7->MarksVisible());
}

TEST_F(StorageUi, FilesThroughTheDialogs) {
    // A text file as the text export writes it opens into the store.
    const QString text = exeDir.filePath("values.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12,30000\r\n-0,50000\r\n7,00000\r\n");
    }
    Open(2, text);
    ASSERT_EQ(Store().StoreCount(), 3);
    EXPECT_EQ(Store().D()[0], 12.3f);
    EXPECT_EQ(Store().D()[1], -0.5f);
    EXPECT_EQ(tab->Label63->text(), "Количество записей: 3");

    // "Excel(.csv)" with the name data.txt writes data.csv.
    Save(3, exeDir.filePath("data.txt"));
    EXPECT_FALSE(QFile::exists(exeDir.filePath("data.txt")));
    EXPECT_EQ(ReadAll(exeDir.filePath("data.csv")), "0;12,30000;\r\n1;-0,50000;\r\n2;7,00000;\r\n");
    EXPECT_EQ(tab->SD_DataStorage->selectedFiles().value(0), exeDir.filePath("data.csv"));
    EXPECT_EQ(tab->PB2->value(), 0);

    // Cancelling either dialog changes nothing.
    Open(1, QString());
    Save(1, QString());
    EXPECT_EQ(Store().StoreCount(), 3);
    EXPECT_TRUE(messages.Entries().isEmpty());

    // .bin round trip, bit for bit.
    const std::vector<float> values = MakeRecord(70'001);
    OpenRecord(values);
    Save(1, exeDir.filePath("copy.wav"));  // the filter wins over the typed extension
    OpenRecord(MakeRecord(10));
    Open(1, exeDir.filePath("copy.bin"));
    ASSERT_EQ(Store().StoreCount(), 70'001);
    EXPECT_EQ(std::memcmp(Store().D(), values.data(), values.size() * 4), 0);
    ExpectWholeRecordShown();

    // A name the file system refuses: the save is reported, the store untouched.
    ASSERT_TRUE(QDir(exeDir.path()).mkdir("taken.bin"));
    Save(1, exeDir.filePath("taken.txt"));
    EXPECT_EQ(messages.Warnings(), QStringList{MsgText[27]});
    messages.Clear();

    // A line that does not convert: read error, the store and the charts empty.
    const QString bad = exeDir.filePath("bad.txt");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,00000\r\nabc\r\n");
    }
    Open(2, bad);
    EXPECT_EQ(messages.Warnings(), QStringList{MsgText[8]});
    EXPECT_EQ(Store().StoreCount(), 0);
    EXPECT_EQ(charts->LineSeries7->dataCount(), 0);
    EXPECT_EQ(charts->LineSeries9->dataCount(), 0);
    EXPECT_EQ(tab->Label63->text(), "Количество записей: 0");
}

TEST_F(StorageUi, ClearAndOpenEndARecordingFirst) {
    tab->ReplaceDataStore(400'000);
    StartRecording();
    Feed(30'000);
    tab->Timer_DataStorageTimer();
    tab->ClearDataStore();
    EXPECT_EQ(PollMode(), pmMonitor);
    EXPECT_FALSE(Store().IsRecording());
    EXPECT_EQ(Store().StoreCount(), 0);
    EXPECT_EQ(Store().D(), nullptr);
    EXPECT_TRUE(tab->BB_DS_Record->isEnabled());
    EXPECT_EQ(charts->LineSeries7->dataCount(), 0);
    EXPECT_EQ(charts->LineSeries9->dataCount(), 0);
    EXPECT_EQ(charts->Series10->X(), 0);
    Feed(100);  // an intake that comes late finds nothing to do
    EXPECT_EQ(Store().StoreCount(), 0);

    StartRecording();
    Feed(30'000);
    const std::vector<float> values = MakeRecord(12'345);
    OpenRecord(values);
    EXPECT_EQ(PollMode(), pmMonitor);
    EXPECT_TRUE(tab->BB_DS_Record->isEnabled());
    Feed(100);
    EXPECT_EQ(Store().StoreCount(), 12'345);
    EXPECT_EQ(std::memcmp(Store().D(), values.data(), values.size() * 4), 0);
    ExpectWholeRecordShown();
}

}  // namespace
