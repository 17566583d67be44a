// Sustained recording: the main window records from the sensor emulator over loopback
// TCP, live drawing on, for a fixed time at one emulator sample rate after another, and
// checks every stored value against the emulator's signal. The ring holds 40000
// entries, so at 1 MHz it spans 40 ms: a polling turn that comes later than that loses
// samples, and the check shows it. Prints each rate tried and the highest that lost
// nothing.
//
//   bench_storage_sustained [--seconds S] [--rates R1,R2,...] [--drawing on|off]
//
// Without --rates it starts at 1 MHz and doubles while nothing is lost (up to what the
// store holds for the duration), or halves until nothing is lost. Runs on the X server
// in DISPLAY, or off screen without one.

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/Form1.h"
#include "app/PageControl.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "link/ConfigConection.h"
#include "link/ModBus.h"
#include "sensor_emulator/SampleSignal.h"
#include "storage/DataStore.h"
#include "storage/StorageTab.h"
#include "support/ConnectDialogDriver.h"
#include "support/emulator/EmulatorProcess.h"

namespace {

constexpr double kScale = 100.0 / 32768.0;  // the emulator's range: 100 mm
constexpr int EmulatorNice = -10;

using Clock = std::chrono::steady_clock;

void PumpFor(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

struct TTrial {
    double Rate = 0;
    bool Started = false;
    int64_t Count = 0;
    int64_t FirstWrong = -1;  // first stored value that is not its sample, -1: none
    double Seconds = 0;
    uint64_t Turns = 0;
    uint32_t Errors = 0;
    bool EmulatorNiced = false;
    int PollerNice = 0;
    bool FastWake = false;
    double LongestIntake = 0;  // s in the store's intake, the longest one
    double LongestGap = 0;     // s between two block reads of the recording
    double LongestGapAt = 0;   // s after Record
    double FirstRead = 0;      // s from Record to the first block read
    bool Lossless() const { return Started && FirstWrong < 0 && Count > 0; }
};

int64_t FirstWrongValue(const TDataStore& store) {
    const float* d = store.D();
    for (int64_t i = 0; i < store.StoreCount(); ++i) {
        const float want = float(double(sensorsim::SampleValue(uint64_t(i))) * kScale);
        if (std::memcmp(&d[i], &want, 4) != 0) return i;
    }
    return -1;
}

// Works the connection dialog: Ethernet page, loopback, the emulator's port.
bool ConnectTcp(TForm1& form, TForm5& dialog, uint16_t port) {
    return PressConnect(form.TB_Connect, &dialog, [port](QWidget* d) { AnswerTcp(d, port); }) &&
           form.LinkConnected();
}

bool Drawing = true;

TTrial RunTrial(double rate, double seconds) {
    TTrial t;
    t.Rate = rate;
    EmulatorProcess emu;
    if (!emu.Start({"--base-clock-hz", QString::number(rate, 'f', 0)})) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(emu.ErrorText()));
        return t;
    }
    // The emulator stands in for the sensor, which has a processor of its own: on a
    // machine this small it must not queue behind the window's drawing.
    if (setpriority(PRIO_PROCESS, id_t(emu.Pid()), EmulatorNice) == 0) t.EmulatorNiced = true;
    {
        TForm1 form;
        TForm5 dialog(&form);
        form.Form5 = &dialog;
        form.resize(1400, 900);
        form.show();
        TStorageTab& tab = *form.TabSheet_DataStorage;
        TOprosContr& thread = *form.DeviceLink->Opros_Contr;
        const TPollState& state = form.DeviceLink->PollState;
        form.PageControl1->setCurrentWidget(&tab);
        tab.CB_OffVisualization->setChecked(!Drawing);
        // Times the block reads of the storage turns; set before the thread starts.
        std::vector<double> intakes;
        intakes.reserve(1 << 20);
        const auto origin = Clock::now();
        double longestIntake = 0;
        const TIntake intake = thread.StorageIntake;
        thread.StorageIntake = [&](std::span<const uint16_t> words, double scale) {
            if (thread.FastWakeHeld()) t.FastWake = true;
            if (state.PollMode.load() == pmStorage && intakes.size() < intakes.capacity())
                intakes.push_back(std::chrono::duration<double>(Clock::now() - origin).count());
            const auto t0 = Clock::now();
            intake(words, scale);
            longestIntake =
                std::max(longestIntake, std::chrono::duration<double>(Clock::now() - t0).count());
        };
        if (ConnectTcp(form, dialog, emu.TcpPort())) {
            PumpFor(0.3);
            const uint64_t turns = thread.Turns();
            const auto start = Clock::now();
            tab.BB_DS_Record->click();
            t.Started = state.PollMode.load() == pmStorage;
            // A store that fills ends the recording by itself; the trial ends with it.
            const auto end = start + std::chrono::duration<double>(seconds);
            while (Clock::now() < end && state.PollMode.load() == pmStorage) {
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
            tab.BB_DS_Stop->click();
            t.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
            t.Turns = thread.Turns() - turns;
            t.PollerNice = thread.GrantedNice();
            t.LongestIntake = longestIntake;
            t.Errors = state.ErrCount.load();
            t.Count = tab.DataStore->StoreCount();
            t.FirstWrong = FirstWrongValue(*tab.DataStore);
            form.TB_Connect->click();  // disconnect
            for (std::size_t i = 1; i < intakes.size(); ++i) {
                const double gap = intakes[i] - intakes[i - 1];
                if (gap > t.LongestGap) {
                    t.LongestGap = gap;
                    t.LongestGapAt =
                        intakes[i - 1] - std::chrono::duration<double>(start - origin).count();
                }
            }
            if (!intakes.empty())
                t.FirstRead = intakes[0] - std::chrono::duration<double>(start - origin).count();
        }
        TCP_Disconnect();
    }
    emu.Stop();
    return t;
}

void Print(const TTrial& t) {
    if (!t.Started) {
        std::printf("%10.0f Hz: recording did not start\n", t.Rate);
        return;
    }
    std::printf(
        "%10.0f Hz: %6.1f s, %11lld values (%.0f per s), %6llu turns (%.2f ms per turn), "
        "%u link errors: %s",
        t.Rate, t.Seconds, static_cast<long long>(t.Count), t.Count / t.Seconds,
        static_cast<unsigned long long>(t.Turns), t.Turns ? t.Seconds * 1000 / t.Turns : 0.0,
        t.Errors, t.Lossless() ? "nothing lost" : "LOST");
    if (!t.EmulatorNiced) std::printf(" [emulator at normal priority]");
    std::printf(" [polling thread at nice %d%s, longest intake %.2f ms]", t.PollerNice,
                t.FastWake ? ", processors kept awake" : "", t.LongestIntake * 1000);
    std::printf(
        "\n              first read %.1f ms after Record; longest gap between reads "
        "%.1f ms, %.2f s in; the ring spans %.1f ms",
        t.FirstRead * 1000, t.LongestGap * 1000, t.LongestGapAt,
        TDataStore::RingEntries / t.Rate * 1000);
    if (t.FirstWrong >= 0)
        std::printf(" (first wrong value at sample %lld)", static_cast<long long>(t.FirstWrong));
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    double seconds = 30;
    std::vector<double> rates;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--drawing") == 0) {
            Drawing = std::strcmp(argv[i + 1], "off") != 0;
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--rates") == 0) {
            for (const QString& r : QString::fromLocal8Bit(argv[i + 1]).split(u','))
                rates.push_back(r.toDouble());
        }
    }
    if (seconds <= 0) return 2;

    QTemporaryDir exeDir;
    SetExeDirOverride(exeDir.path());
    // A message box would stop the run; what it would say is printed instead.
    SetMessageHandlers({[](const QString& s) { std::printf("message: %s\n", qPrintable(s)); },
                        [](const QString& s) { std::printf("message: %s\n", qPrintable(s)); }});

    // The store holds StoreCapacity values: faster rates would fill it before the end.
    const double maxRate = TDataStore::StoreCapacity / seconds;
    std::printf(
        "sustained recording over TCP, live drawing %s, %.0f s per rate (store "
        "limit %.0f Hz)\n",
        Drawing ? "on" : "off", seconds, maxRate);
    double best = 0;
    if (!rates.empty()) {
        for (double r : rates) {
            const TTrial t = RunTrial(r, seconds);
            Print(t);
            if (t.Lossless()) best = std::max(best, r);
        }
    } else {
        double r = 1e6;
        TTrial t = RunTrial(r, seconds);
        Print(t);
        if (t.Lossless()) {
            best = r;
            while (r < maxRate) {
                r = std::min(r * 2, std::floor(maxRate / 1000) * 1000);
                t = RunTrial(r, seconds);
                Print(t);
                if (!t.Lossless()) break;
                best = r;
            }
        } else {
            while (r > 1000) {
                r /= 2;
                t = RunTrial(r, seconds);
                Print(t);
                if (t.Lossless()) {
                    best = r;
                    break;
                }
            }
        }
    }
    std::printf("highest rate without loss: %.0f Hz (goal >= 1000000 Hz)\n", best);
    return 0;
}
