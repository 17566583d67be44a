// Start-up cost of the plug-ins: ScanPlugins (load, GetModuleInfo, Initialize of every
// library) over a folder with Topmira and four test plug-ins, against an empty folder,
// each the median of 10 runs in the same process. Unloading is not timed. As in the
// program, Qt Widgets is already loaded and its application exists.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "plugins/PluginCore.h"

namespace {

double ScanMs(TPluginHost& host, const QString& folder) {
    const auto t0 = std::chrono::steady_clock::now();
    host.ScanPlugins(folder);
    const auto t1 = std::chrono::steady_clock::now();
    host.FreePlugins();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    return (ms[(n - 1) / 2] + ms[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir empty, full;
    const char* fixtures[] = {"Recorder", "Partial", "ThrowInInfo", "ThrowInInit"};
    bool copied = QFile::copy(QStringLiteral(TOPMIRA_LIBRARY), full.filePath("libTopmira.so"));
    for (const char* f : fixtures)
        copied &= QFile::copy(QStringLiteral(PLUGIN_FIXTURE_DIR "/lib%1.so").arg(QLatin1String(f)),
                              full.filePath(QStringLiteral("lib%1.so").arg(QLatin1String(f))));
    if (!copied) {
        std::fprintf(stderr, "cannot set up the plug-in folder\n");
        return 1;
    }

    T3DXYField work, normalized;
    TPluginHost host(work, normalized);
    constexpr int runs = 10;
    // Alternating keeps a drift of the machine from favouring one side.
    std::vector<double> none, five;
    for (int i = 0; i < runs; ++i) {
        none.push_back(ScanMs(host, empty.path()));
        five.push_back(ScanMs(host, full.path()));
    }
    host.ScanPlugins(full.path());
    const std::size_t loaded = host.Modules().size();
    host.FreePlugins();

    std::printf("plug-in loading at start-up (ScanPlugins: load, GetModuleInfo, Initialize)\n");
    std::printf("  empty folder                        : median %7.3f ms  (first %7.3f ms)\n",
                Median(none), none.front());
    std::printf("  Topmira + 4 test plug-ins (%zu listed): median %7.3f ms  (first %7.3f ms)\n",
                loaded, Median(five), five.front());
    std::printf("  added by the plug-ins               : median %7.3f ms  (goal <= 50 ms)\n",
                Median(five) - Median(none));
    return 0;
}
