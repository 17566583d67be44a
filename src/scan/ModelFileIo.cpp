/*
 * Moves model bytes between memory and disk with plain POSIX calls. TSafeFileWriter gathers output
 * in a 4 MiB buffer and flushes it to a hidden temporary file beside the target. Patch can
 * overwrite bytes already handed over, and Commit closes the file and renames it over the target.
 * Any failure deletes the temporary file and stops later writes. TFileReader accepts only regular
 * files and reads their size once, at open.
 */
#include "scan/ModelFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace modelio {

namespace {

// Shared by every writer in the process, so two writers of one target in one process draw
// different temporary names.
std::atomic<unsigned> tempCounter{0};

// Retries a write cut short by a signal; a return of 0 counts as failure, so the loop cannot spin
// forever.
bool WriteFully(int fd, const uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const QString& fileName) : target(fileName) {
    if (fileName.isEmpty()) return;
    const QFileInfo info(fileName);
    // For "/data/model.srs" and process 4711 this gives "/data/.model.srs.4711-"; the file stays
    // in the target's folder, so the final rename stays within one file system.
    const QString base = info.path() + QStringLiteral("/.") + info.fileName() + u'.' +
                         QString::number(::getpid()) + u'-';
    // Two saves of one name at once (a backup beside a user's save) each get their own.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(base + QString::number(tempCounter++) + QStringLiteral(".tmp"));
        do fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        // O_EXCL makes a taken name fail with EEXIST, which moves on to the next counter value;
        // any other error ends the attempts.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        tempName.clear();
        return;
    }
    buffer = std::make_unique_for_overwrite<uint8_t[]>(BufferBytes);
}

TSafeFileWriter::~TSafeFileWriter() { Fail(); }

void TSafeFileWriter::Fail() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!tempName.isEmpty()) ::unlink(tempName.constData());
    tempName.clear();
    used = 0;
}

void TSafeFileWriter::Flush() {
    if (fd < 0 || used == 0) return;
    if (!WriteFully(fd, buffer.get(), used)) {
        Fail();
        return;
    }
    flushed += used;
    used = 0;
}

uint8_t* TSafeFileWriter::Room(std::size_t n) {
    if (fd < 0 || n > BufferBytes) return nullptr;
    if (used + n > BufferBytes) Flush();
    if (fd < 0) return nullptr;
    // The pointer holds only until the next Room, Write, Patch or Commit, because a flush refills
    // the buffer from its start.
    uint8_t* at = buffer.get() + used;
    used += n;
    return at;
}

void TSafeFileWriter::Write(const void* data, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0 && fd >= 0) {
        const std::size_t part = n < BufferBytes ? n : BufferBytes;
        if (uint8_t* room = Room(part)) std::memcpy(room, p, part);
        p += part;
        n -= part;
    }
}

void TSafeFileWriter::Patch(uint64_t offset, const void* data, std::size_t n) {
    if (fd < 0) return;
    if (offset + n > Size()) {
        Fail();
        return;
    }
    // Buffered bytes go out first, so pwrite finds them on disk and a later flush cannot overwrite
    // the patch; pwrite leaves the file offset alone, so appending carries on at the end.
    Flush();
    if (fd < 0) return;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, off_t(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            Fail();
            return;
        }
        p += w;
        n -= std::size_t(w);
        offset += uint64_t(w);
    }
}

bool TSafeFileWriter::Commit() {
    Flush();
    if (fd < 0) return false;
    // close reports late write errors (a full disk on some file systems).
    const bool closed = ::close(fd) == 0;
    // Cleared before Fail so the descriptor is not closed a second time; Fail then only deletes
    // the temporary file.
    fd = -1;
    if (!closed || ::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        Fail();
        return false;
    }
    tempName.clear();
    return true;
}

TFileReader::TFileReader(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty()) return;
    do fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return;
    }
    size = uint64_t(st.st_size);
}

TFileReader::~TFileReader() {
    if (fd >= 0) ::close(fd);
}

std::size_t TFileReader::Read(void* data, std::size_t n) {
    if (fd < 0) return 0;
    auto* p = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) error = true;
        if (r <= 0) break;
        done += std::size_t(r);
    }
    return done;
}

}  // namespace modelio
