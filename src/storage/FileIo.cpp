/*
 * Wraps open, read, write and close on raw descriptors for the storage files, retrying each call
 * that fails with EINTR. The open helpers encode the Qt file name for the file system and refuse
 * an empty encoding. The transfer loops keep going after partial transfers, so a caller learns of
 * a failure by comparing the returned count with the size it asked for.
 */
#include "storage/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace storage_io {

int OpenForWrite(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty()) return -1;
    int fd;
    do fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenForRead(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty()) return -1;
    int fd;
    do fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

std::size_t WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero return from write is treated like an error and ends the loop, so it cannot spin
        // without progress.
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

std::size_t ReadAll(int fd, void* data, std::size_t size, bool& error) {
    char* p = static_cast<char*>(data);
    std::size_t done = 0;
    error = false;
    while (done < size) {
        const ssize_t n = ::read(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = true;
            break;
        }
        // Zero from read is end of file: the count comes back short while error stays false, which
        // tells a truncated file from a failed read.
        if (n == 0) break;
        done += std::size_t(n);
    }
    return done;
}

bool Close(int fd) {
    // Linux releases the descriptor even when close reports EINTR; never retry.
    return ::close(fd) == 0;
}

}  // namespace storage_io
