/*
 * Writes a PCM WAVE file with two passes over its header. CreateFile writes 44 bytes holding only
 * the four tags; WriteBlock appends the caller's sample bytes and counts them. CloseFile derives
 * the remaining format fields, seeks back to offset 0 and writes the full header. CreateFile must
 * come first, and CloseFile resets the open, write and size fields so another file can be created.
 */
#include "storage/MMWaveUtils.h"

#include <unistd.h>

#include <cstring>

#include "storage/FileIo.h"

using namespace storage_io;

void EncodeWaveHeader(uint8_t (&out)[WaveHeaderSize], const TWaveFormat& fmt, uint32_t dataSize) {
    std::memcpy(out + 0, "RIFF", 4);
    // The RIFF size counts everything after its own field: the 36 header bytes from offset 8 on,
    // plus the data.
    PutU32(out + 4, dataSize + 36);
    std::memcpy(out + 8, "WAVE", 4);
    std::memcpy(out + 12, "fmt ", 4);
    PutU32(out + 16, 16);
    PutU16(out + 20, fmt.wFormatTag);
    PutU16(out + 22, fmt.nChannels);
    PutU32(out + 24, fmt.nSamplesPerSec);
    PutU32(out + 28, fmt.nAvgBytesPerSec);
    PutU16(out + 32, fmt.nBlockAlign);
    PutU16(out + 34, fmt.wBitsPerSample);
    std::memcpy(out + 36, "data", 4);
    PutU32(out + 40, dataSize);
}

TMMWaveFile::TMMWaveFile() = default;

TMMWaveFile::~TMMWaveFile() { CloseFile(); }

int TMMWaveFile::CreateFile(const QString& FileName, uint32_t SamplesPerSec, uint16_t BitsPerSample,
                            uint16_t Channels) {
    if (FOpened) return 1;
    const int fd = OpenForWrite(FileName);
    if (fd < 0) return 2;
    FWaveFmt = {};
    FWaveFmt.nChannels = Channels;
    FWaveFmt.nSamplesPerSec = SamplesPerSec;
    FWaveFmt.wBitsPerSample = BitsPerSample;
    // The placeholder: tags only, zeros where sizes and format go.
    uint8_t header[WaveHeaderSize] = {};
    std::memcpy(header + 0, "RIFF", 4);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    std::memcpy(header + 36, "data", 4);
    if (WriteAll(fd, header, sizeof header) != sizeof header) {
        Close(fd);
        return 3;
    }
    FFile = fd;
    FOpened = true;
    FWrite = true;
    FDataSize = 0;
    return 0;
}

int TMMWaveFile::CloseFile() {
    if (!FOpened) return 2;
    int result = 0;
    if (FWrite) {
        FWaveFmt.wFormatTag = 1;  // PCM
        // Derived only at close: 2 channels of 16 bits give a block align of 4, and at 44100
        // samples per second 176400 bytes per second.
        FWaveFmt.nBlockAlign = uint16_t(FWaveFmt.nChannels * FWaveFmt.wBitsPerSample / 8);
        FWaveFmt.nAvgBytesPerSec = FWaveFmt.nSamplesPerSec * FWaveFmt.nBlockAlign;
        uint8_t header[WaveHeaderSize];
        EncodeWaveHeader(header, FWaveFmt, FDataSize);
        if (::lseek(FFile, 0, SEEK_SET) != 0 ||
            WriteAll(FFile, header, sizeof header) != sizeof header)
            result = 3;
    }
    // The descriptor is closed even after a failed header rewrite; a close error only sets the
    // result when nothing failed before.
    if (!Close(FFile) && result == 0) result = 3;
    FFile = -1;
    FOpened = false;
    FWrite = false;
    FDataSize = 0;
    return result;
}

uint32_t TMMWaveFile::WriteBlock(const void* Buffer, uint32_t Count) {
    if (!FOpened || !FWrite || Count == 0) return 0;
    // Both size fields are 32-bit, the RIFF one 36 above the data size.
    if (uint64_t(FDataSize) + Count > uint64_t(UINT32_MAX) - 36) return 0;
    const uint32_t written = uint32_t(WriteAll(FFile, Buffer, Count));
    FDataSize += written;
    return written;
}
