#pragma once
// The main window on its data-storage tab, for the storage window tests: waiting while
// the GUI thread's events run, working the file dialogs and the connection dialog by
// control names, and reading the chart series back as decimation points.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/Form1.h"
#include "app/PageControl.h"
#include "core/Paths.h"
#include "link/ConfigConection.h"
#include "storage/Decimation.h"
#include "storage/StorageChartPanel.h"
#include "storage/StorageChartWidgets.h"
#include "storage/StorageTab.h"
#include "support/ConnectDialogDriver.h"
#include "support/MessageRecorder.h"
#include "support/WaitUntil.h"

// What a series holds, as (x, y) points.
inline std::vector<TChartPoint> PointsOf(const TStorageGraph* series) {
    std::vector<TChartPoint> out;
    for (const QCPGraphData& p : *series->data()) out.push_back({p.key, p.value});
    return out;
}

// Equal point by point, NaN gaps included.
inline bool SamePoints(const std::vector<TChartPoint>& a, const std::vector<TChartPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].X != b[i].X) return false;
        if (std::isnan(a[i].Y) != std::isnan(b[i].Y)) return false;
        if (!std::isnan(a[i].Y) && a[i].Y != b[i].Y) return false;
    }
    return true;
}

// The points the plain decimation gives for from..to of the window's store.
inline std::vector<TChartPoint> PlainPoints(const TDataStore& store, int64_t from, int64_t to) {
    std::vector<TChartPoint> out;
    FillDecimatedPlain(out, store.D(), store.StoreCount(), from, to);
    return out;
}

class StorageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(exeDir.isValid());
        SetExeDirOverride(exeDir.path());
        form = std::make_unique<TForm1>();
        connection = std::make_unique<TForm5>(form.get());
        form->Form5 = connection.get();
        form->resize(1400, 900);
        form->show();
        tab = form->TabSheet_DataStorage;
        form->PageControl1->setCurrentWidget(tab);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        charts = tab->P_DS_Charts;
    }
    void TearDown() override {
        connection.reset();
        form.reset();
        SetExeDirOverride({});
    }

    // Runs `dialog` modally through `press` and, once it shows, picks filter
    // `filterIndex` (1-based) and `file`, then accepts (or rejects when `file` is empty).
    void WorkFileDialog(QFileDialog* dialog, const std::function<void()>& press, int filterIndex,
                        const QString& file) {
        QTimer driver;
        bool answered = false;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // A question box of the dialog's own would wait for ever: fail instead.
            QWidget* modal = QApplication::activeModalWidget();
            if (answered && modal && modal != dialog && qobject_cast<QMessageBox*>(modal)) {
                ADD_FAILURE() << "file dialog asked: "
                              << qobject_cast<QMessageBox*>(modal)->text().toStdString();
                qobject_cast<QMessageBox*>(modal)->reject();
                dialog->reject();
                return;
            }
            if (answered || !dialog->isVisible()) return;
            answered = true;
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectNameFilter(dialog->nameFilters().value(filterIndex - 1));
            dialog->selectFile(file);
            // selectFile leaves the name field alone while it has the focus, as it may
            // from an earlier use: the full name is typed in as a user would.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (name)
                name->setText(file);
            else
                ADD_FAILURE() << "the file dialog has no name field";
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog checks the name
        });
        driver.start(5);
        press();
        EXPECT_TRUE(answered);
    }
    void Save(int filterIndex, const QString& file) {
        WorkFileDialog(
            tab->SD_DataStorage,
            [&] { QTest::mouseClick(tab->BB_SaveDataStorage, Qt::LeftButton); }, filterIndex, file);
    }
    void Open(int filterIndex, const QString& file) {
        WorkFileDialog(
            tab->OD_DataStorage,
            [&] { QTest::mouseClick(tab->BB_OpenDataStorage, Qt::LeftButton); }, filterIndex, file);
    }

    // Connects through the connection dialog's Ethernet page.
    void ConnectTcp(uint16_t port) {
        PressConnect([port](QWidget* d) { AnswerTcp(d, port); });
    }
    // Connects through the serial page to COM`com`.
    void ConnectRtu(int com) {
        PressConnect([com](QWidget* d) {
            d->findChild<QTabWidget*>("PC_Connect")
                ->setCurrentWidget(d->findChild<QWidget*>("TS_Uart"));
            auto* ports = d->findChild<TPortComboBox*>("SelComPort");
            ports->showPopup();
            ports->setCurrentIndex(
                ports->findText(QStringLiteral("COM%1 ").arg(com), Qt::MatchStartsWith));
            ports->hidePopup();
            d->findChild<QComboBox*>("SelSpeed")->setCurrentText("115200");
            QTest::mouseClick(d->findChild<QPushButton*>("B_UART_Ok"), Qt::LeftButton);
        });
    }
    void PressConnect(const std::function<void(QWidget*)>& answer) {
        ASSERT_TRUE(::PressConnect(form->TB_Connect, connection.get(), answer));
        ASSERT_TRUE(form->LinkConnected());
    }
    void Disconnect() {
        if (form->LinkConnected()) QTest::mouseClick(form->TB_Connect, Qt::LeftButton);
    }

    // The view after Stop or Open: both series over the whole record, both bottom axes
    // 0..StoreCount, the marker over all of it, centred.
    void ExpectWholeRecordShown() {
        const int32_t n = Store().StoreCount();
        EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries9), PlainPoints(Store(), 0, n)));
        EXPECT_TRUE(SamePoints(PointsOf(charts->LineSeries7), PlainPoints(Store(), 0, n)));
        EXPECT_EQ(OverviewAxis(), QCPRange(0, n));
        EXPECT_EQ(DetailAxis(), QCPRange(0, n));
        EXPECT_TRUE(charts->Series10->visible());
        EXPECT_EQ(charts->Series10->X(), n / 2.0);
        const QCPAxis* x = charts->DS_StaticChart->xAxis;
        EXPECT_EQ(charts->Series10->HalfWidth(),
                  int(std::round(x->coordToPixel(n)) - std::round(x->coordToPixel(0))) / 2);
    }
    TDataStore& Store() { return *tab->DataStore; }
    uint8_t PollMode() { return form->DeviceLink->PollState.PollMode.load(); }
    QCPRange DetailAxis() { return charts->DS_DinamicChart->xAxis->range(); }
    QCPRange OverviewAxis() { return charts->DS_StaticChart->xAxis->range(); }

    QTemporaryDir exeDir;
    MessageRecorder messages;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm5> connection;
    TStorageTab* tab = nullptr;
    TStorageChartPanel* charts = nullptr;
};
