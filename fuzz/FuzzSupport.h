#pragma once
// What the harnesses share: a check that stops the run under either main (libFuzzer
// keeps the input that tripped it), an in-memory file the readers open by its name, and
// a reader of the leading bytes that steer a harness.

#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

// Active in every build type: the harness's checks are its oracle, not debug aids.
#define FUZZ_CHECK(cond) ((cond) ? void(0) : ::fuzz::Fail(#cond, __FILE__, __LINE__))

// A file in memory: the readers under test open it by name as they would a file on disk,
// with no disk traffic and nothing left behind.
class TMemFile {
public:
    TMemFile(const uint8_t* data = nullptr, std::size_t size = 0) {
        fd = ::memfd_create("sondrel-fuzz", MFD_CLOEXEC);
        FUZZ_CHECK(fd >= 0);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, data + done, size - done);
            FUZZ_CHECK(n > 0);
            done += std::size_t(n);
        }
    }
    ~TMemFile() { ::close(fd); }
    TMemFile(const TMemFile&) = delete;
    TMemFile& operator=(const TMemFile&) = delete;

    QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

    // The whole content as it is now, whoever wrote it.
    QByteArray Bytes() const {
        QByteArray out;
        char buf[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, buf, sizeof buf, at);
            FUZZ_CHECK(n >= 0);
            if (n == 0) break;
            out.append(buf, n);
            at += n;
        }
        return out;
    }

private:
    int fd = -1;
};

// Takes steering bytes from the front of the input; an exhausted input gives zeros.
class TInput {
public:
    TInput(const uint8_t* data, std::size_t size) : p(data), end(data + size) {}
    uint8_t Byte() { return p < end ? *p++ : 0; }
    uint16_t Word() {
        const uint16_t low = Byte();
        return uint16_t(low | Byte() << 8);
    }
    // Up to `n` bytes as they come.
    QByteArray Take(std::size_t n) {
        const std::size_t k = std::min<std::size_t>(n, std::size_t(end - p));
        QByteArray out(reinterpret_cast<const char*>(p), qsizetype(k));
        p += k;
        return out;
    }
    QByteArray Rest() { return Take(std::size_t(end - p)); }
    bool Empty() const { return p >= end; }
    // Text as a control would hold it: the bytes as UTF-8, or as raw UTF-16 code units,
    // which reach lone surrogates and look-alike digits that UTF-8 decoding would hide.
    static QString Text(const QByteArray& bytes, bool utf16) {
        if (!utf16) return QString::fromUtf8(bytes);
        QString out(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
        return out;
    }

private:
    const uint8_t* p;
    const uint8_t* end;
};

}  // namespace fuzz
