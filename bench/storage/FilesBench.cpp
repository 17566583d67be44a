// The storage files with a full store: .bin save and open against `cp` of the same
// file, .txt and .csv export throughput, and the WAV export. Files go to a temporary
// folder under /tmp and are deleted as soon as they have been measured.

#include <sys/statvfs.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "storage/StorageFiles.h"

namespace {

// Space open to unprivileged users: f_bavail blocks times f_frsize bytes. A failed statvfs returns
// -1, which is below the 8 GB limit, so main stops.
double FreeGB(const char* path) {
    struct statvfs s {};
    if (statvfs(path, &s) != 0) return -1;
    return double(s.f_bavail) * double(s.f_frsize) / 1e9;
}

// The exit status of sync is ignored; it only flushes written pages to disk.
void Sync() { std::system("sync"); }

// A failed cp is reported, but its time is still returned and enters the figures.
double CopySeconds(const QString& from, const QString& to) {
    const QByteArray cmd = "cp '" + QFile::encodeName(from) + "' '" + QFile::encodeName(to) + "'";
    return bench::Seconds([&] {
        if (std::system(cmd.constData()) != 0) std::printf("cp failed\n");
    });
}

const char* StatusName(TFileStatus s) { return s == TFileStatus::Ok ? "ok" : "FAILED"; }

}  // namespace

int main() {
    const double free = FreeGB("/tmp");
    std::printf("free on /tmp: %.1f GB\n", free);
    if (free < 8) {
        std::printf("needs about 8 GB free on /tmp; nothing measured\n");
        return 1;
    }
    QTemporaryDir dir(QDir::tempPath() + "/sondrel-storage-bench-XXXXXX");
    if (!dir.isValid()) return 1;
    const QString bin = dir.filePath("store.bin"), copy = dir.filePath("copy.bin");

    TDataStore store;
    const int64_t n = TDataStore::StoreCapacity;
    if (!bench::FillStore(store, n)) {
        std::printf("not enough memory\n");
        return 1;
    }
    // The size is taken as 4 bytes per value. For example, 157,680,000 values give about 630.7 MB,
    // which is the basis of every MB/s figure.
    const double mb = 4.0 * double(n) / 1e6;
    std::printf("store: %lld values, %.1f MB as .bin\n", static_cast<long long>(n), mb);

    // Save, cp, Open, each after the page cache has been written back so none pays for
    // another; several rounds, as the figures of a shared virtual machine wander.
    constexpr int Rounds = 5;
    std::vector<double> save, cp, open;
    TFileStatus status{};
    bool ok = true;
    // Within a round, cp copies the file just saved and Open reads it back. The file is removed at
    // the end, so every save writes a new file.
    for (int r = 0; r < Rounds; ++r) {
        Sync();
        save.push_back(bench::Seconds([&] {
            status = SaveDataStore(store.D(), store.StoreCount(), bin, TStorageFormat::Bin);
        }));
        ok = ok && status == TFileStatus::Ok;
        Sync();
        cp.push_back(CopySeconds(bin, copy));
        QFile::remove(copy);
        Sync();
        open.push_back(
            bench::Seconds([&] { status = OpenDataStore(store, bin, TStorageFormat::Bin); }));
        // Open must bring back all n values. A failure in any round marks the whole comparison
        // FAILED.
        ok = ok && status == TFileStatus::Ok && store.StoreCount() == n;
        QFile::remove(bin);
    }
    // The row sorts its own copy: t[0] is the best, and t[Rounds / 2] = t[2] is the median of
    // five.
    auto row = [&](const char* name, std::vector<double> t) {
        std::sort(t.begin(), t.end());
        std::printf("%-10s best %6.3f s (%5.0f MB/s)  median %6.3f s (%5.0f MB/s)\n", name, t[0],
                    mb / t[0], t[Rounds / 2], mb / t[Rounds / 2]);
        return std::pair{t[0], t[Rounds / 2]};
    };
    const auto [saveBest, saveMedian] = row(".bin save", save);
    const auto [cpBest, cpMedian] = row("cp", cp);
    const auto [openBest, openMedian] = row(".bin open", open);
    // Each ratio is cp's time over ours, so a value above 1 means faster than cp.
    std::printf(
        "relative to cp (goal >= 0.8x): save %.2fx best, %.2fx median; open %.2fx best, "
        "%.2fx median (open includes the block summary)  %s\n",
        cpBest / saveBest, cpMedian / saveMedian, cpBest / openBest, cpMedian / openMedian,
        ok ? "ok" : "FAILED");
    Sync();

    for (TStorageFormat f : {TStorageFormat::Txt, TStorageFormat::Csv}) {
        const QString path = dir.filePath(f == TStorageFormat::Txt ? "store.txt" : "store.csv");
        const double t =
            bench::Seconds([&] { status = SaveDataStore(store.D(), store.StoreCount(), path, f); });
        // Text output has no fixed size per value, so the throughput uses the real file size.
        const double bytes = double(QFileInfo(path).size());
        std::printf("%s export %7.3f s  %7.0f MB/s  (%.0f MB)  %s\n",
                    f == TStorageFormat::Txt ? ".txt" : ".csv", t, bytes / 1e6 / t, bytes / 1e6,
                    StatusName(status));
        QFile::remove(path);
        Sync();
    }

    const QString wav = dir.filePath("store.wav");
    // The WAV export is measured once, and the file is removed right after.
    const double t = bench::Seconds(
        [&] { status = SaveDataStore(store.D(), store.StoreCount(), wav, TStorageFormat::Wav); });
    std::printf(".wav export %7.3f s  (%.0f MB)  %s\n", t, double(QFileInfo(wav).size()) / 1e6,
                StatusName(status));
    QFile::remove(wav);
    return 0;
}
