#pragma once
// Byte-level helpers of the model files: a writer that builds the file under a temporary
// name beside it and puts it in place only when every byte is out (a failed save never
// leaves half a model under the user's name), a reader of regular files, and the
// little-endian field encoding.

#include <QByteArray>
#include <QString>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace modelio {

// One progress call, where the window has given one.
inline void Report(const std::function<void(int64_t)>& f, int64_t value) {
    if (f) f(value);
}

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void PutF32(uint8_t* p, float v) { PutU32(p, std::bit_cast<uint32_t>(v)); }
inline uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline float GetF32(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }

class TSafeFileWriter {
public:
    // Creates the temporary file in the target's folder; Ok() tells whether that worked.
    explicit TSafeFileWriter(const QString& fileName);
    // Without a successful Commit the temporary file is removed.
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // False once anything has failed; later calls then do nothing.
    bool Ok() const { return fd >= 0; }

    // Room for `n` bytes (n <= BufferBytes) at the end of the output, to be filled at
    // once; null after a failure.
    uint8_t* Room(std::size_t n);
    void Write(const void* data, std::size_t n);
    // Bytes handed over so far.
    uint64_t Size() const { return flushed + used; }
    // Overwrites bytes already handed over (a count known only at the end).
    void Patch(uint64_t offset, const void* data, std::size_t n);

    // Flushes, closes and renames the file over the target. False on any failure, the
    // target then untouched.
    bool Commit();

    static constexpr std::size_t BufferBytes = std::size_t(4) << 20;

private:
    void Flush();
    void Fail();

    QString target;
    QByteArray tempName;
    int fd = -1;
    std::unique_ptr<uint8_t[]> buffer;
    std::size_t used = 0;
    uint64_t flushed = 0;
};

class TFileReader {
public:
    // Opens a regular file for reading (a folder or a device is refused).
    explicit TFileReader(const QString& fileName);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    bool Ok() const { return fd >= 0; }
    uint64_t Size() const { return size; }
    // Reads up to `n` bytes; fewer only at the end of the file. Sets Error() on a failure.
    std::size_t Read(void* data, std::size_t n);
    bool Error() const { return error; }

private:
    int fd = -1;
    uint64_t size = 0;
    bool error = false;
};

}  // namespace modelio
