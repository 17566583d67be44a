#pragma once
// Thin POSIX file helpers for the storage files: whole-buffer writes and reads that
// retry interrupted and partial transfers, and little-endian field encoding.

#include <QString>
#include <cstddef>
#include <cstdint>

namespace storage_io {

// open(2) with the name encoded as the file system expects; -1 on failure.
int OpenForWrite(const QString& fileName);
int OpenForRead(const QString& fileName);

// Writes all `size` bytes; returns how many were written before an error.
std::size_t WriteAll(int fd, const void* data, std::size_t size);
// Reads until `size` bytes, end of file or an error; returns the bytes read and
// sets `error` on an error.
std::size_t ReadAll(int fd, void* data, std::size_t size, bool& error);
// Closes; false when the close reported an error (a late write failure).
bool Close(int fd);

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace storage_io
