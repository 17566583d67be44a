// Monitor turns per second over loopback TCP with the main window's real refresh running
// (grid values, distance read-out, chart, status line), and how long the GUI thread keeps
// an event waiting meanwhile: a second thread posts a time-stamped event every 2 ms and
// the receiver notes the delay at delivery. Also the CPU used by the program and by the
// emulator. Run on an X server (xvfb-run). Prints figures, asserts nothing.
//
//   bench_link [seconds]   (default 5)

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/Form1.h"
#include "core/Paths.h"
#include "link/ConfigConection.h"
#include "link/ConnectionSettings.h"
#include "link/ModBus.h"
#include "support/emulator/EmulatorProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

class StampEvent : public QEvent {
public:
    static QEvent::Type Kind() {
        static const int kind = QEvent::registerEventType();
        return QEvent::Type(kind);
    }
    explicit StampEvent(Clock::time_point posted) : QEvent(Kind()), Posted(posted) {}
    const Clock::time_point Posted;
};

class LatencyProbe : public QObject {
public:
    std::vector<double> DelaysMs;
    bool event(QEvent* e) override {
        if (e->type() != StampEvent::Kind()) return QObject::event(e);
        const auto posted = static_cast<StampEvent*>(e)->Posted;
        DelaysMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
        return true;
    }
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// User + system time of another process, from /proc/<pid>/stat.
double ProcessCpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Figures {
    double TurnsPerSecond = 0;
    double RefreshesPerSecond = 0;
    std::vector<double> Delays;
    double OwnCpu = 0;  // fraction of one core
    double EmulatorCpu = 0;
};

// Runs the message loop for `seconds` while a second thread posts stamped events.
Figures Measure(TOprosContr& thread, int seconds, qint64 emulatorPid,
                const std::atomic<int>& refreshes) {
    LatencyProbe probe;
    std::atomic<bool> posting{true};
    std::thread poster([&] {
        while (posting) {
            QCoreApplication::postEvent(&probe, new StampEvent(Clock::now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const uint64_t turns0 = thread.Turns();
    const int refreshes0 = refreshes.load();
    const double cpu0 = CpuSeconds(), emu0 = ProcessCpuSeconds(emulatorPid);
    QElapsedTimer wall;
    wall.start();
    Pump(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    Figures f;
    f.TurnsPerSecond = double(thread.Turns() - turns0) / elapsed;
    f.RefreshesPerSecond = double(refreshes.load() - refreshes0) / elapsed;
    f.OwnCpu = (CpuSeconds() - cpu0) / elapsed;
    f.EmulatorCpu = (ProcessCpuSeconds(emulatorPid) - emu0) / elapsed;
    posting = false;
    poster.join();
    Pump(20);  // the last events posted
    f.Delays = probe.DelaysMs;
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf("%s\n", name);
    std::printf("  monitor turns/s        %8.1f  (refreshes/s %.1f)\n", f.TurnsPerSecond,
                f.RefreshesPerSecond);
    std::printf("  GUI event latency ms   p50 %.2f  p95 %.2f  p99 %.2f  max %.2f  (%zu events)\n",
                Percentile(f.Delays, 0.5), Percentile(f.Delays, 0.95), Percentile(f.Delays, 0.99),
                Percentile(f.Delays, 1.0), f.Delays.size());
    std::printf("  CPU (of one core)      Sondrel %.0f %%, emulator %.0f %%\n", 100 * f.OwnCpu,
                100 * f.EmulatorCpu);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir exeDir;
    SetExeDirOverride(exeDir.path());

    EmulatorProcess emu;
    if (!emu.Start()) {
        std::printf("emulator did not start: %s\n", qPrintable(emu.ErrorText()));
        return 1;
    }
    // Settings that point the dialog at the emulator, Ethernet page shown.
    QDir().mkpath(ConfigDir());
    WriteConnectionFile(ConnectionFilePath(),
                        {0, 7, 0, 0, 0, 1000, 1, 127, 0, 0, 1, emu.TcpPort(), 1});

    TForm1 form;
    TForm5 dialog(&form);
    form.Form5 = &dialog;
    form.showMaximized();
    Pump(500);

    // Connect through the dialog as a user would: it opens, "Ok" on the Ethernet page.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (dialog.isVisible()) dialog.B_Ethernet_Ok->click();
    });
    answer.start(10);
    form.TB_Connect->click();
    answer.stop();
    if (!form.LinkConnected()) {
        std::printf("did not connect\n");
        return 1;
    }
    TOprosContr& thread = *form.DeviceLink->Opros_Contr;
    std::atomic<int> refreshes{0};
    // Count and time the two calls without changing what they do (hooks change only
    // while the thread is stopped).
    form.DeviceLink->StopPolling();
    double refreshMs = 0, statusMs = 0;
    const TGuiCall refresh = thread.RefreshDistanceView;
    const TGuiCall status = thread.UpdateStatusLine;
    thread.RefreshDistanceView = [&refreshes, &refreshMs, refresh] {
        const auto t0 = Clock::now();
        refresh();
        refreshMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++refreshes;
    };
    thread.UpdateStatusLine = [&statusMs, status] {
        const auto t0 = Clock::now();
        status();
        statusMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    thread.Start();
    Pump(1000);  // warm-up: chart fills, connections settle

    // Other work on the machine competes with the GUI thread and the X server for the
    // cores; the load average tells how quiet it was.
    QFile loadAvg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadAvg.open(QIODevice::ReadOnly) ? loadAvg.readLine().trimmed() : "?";
    std::printf(
        "link bench: %d s per figure, emulator on 127.0.0.1:%u, polling thread nice %d, "
        "%d cores, load average %s\n",
        seconds, emu.TcpPort(), thread.GrantedNice(), QThread::idealThreadCount(),
        load.constData());
    refreshMs = statusMs = 0;
    const int counted0 = refreshes.load();
    Print("main window maximised, real refresh (grid, read-out, chart, status line)",
          Measure(thread, seconds, emu.Pid(), refreshes));
    const int counted = std::max(1, refreshes.load() - counted0);
    std::printf(
        "  per turn on the GUI thread: RefreshDistanceView %.2f ms, UpdateStatusLine %.2f ms\n",
        refreshMs / counted, statusMs / counted);

    // The same link without any GUI work per turn, for scale.
    form.DeviceLink->StopPolling();
    thread.RefreshDistanceView = nullptr;
    thread.UpdateStatusLine = nullptr;
    thread.Start();
    Pump(300);
    Print("no synchronised calls (the link and the thread alone, for scale)",
          Measure(thread, seconds, emu.Pid(), refreshes));

    form.DeviceLink->StopPolling();
    form.close();
    TCP_Disconnect();
    emu.Stop();
    SetExeDirOverride({});
    return 0;
}
