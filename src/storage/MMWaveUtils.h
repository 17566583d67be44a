#pragma once
// TMMWaveFile: writes an uncompressed PCM RIFF/WAVE file. While the file is being
// written its 44-byte header holds only the four tags; CloseFile fills in the format
// block and the sizes, so the samples stream out without knowing their number.

#include <QString>
#include <cstdint>

// The 16-byte format block of a WAVE file.
struct TWaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
};

inline constexpr int WaveHeaderSize = 44;

// The 44 header bytes for a format block and a data size, little-endian.
void EncodeWaveHeader(uint8_t (&out)[WaveHeaderSize], const TWaveFormat& fmt, uint32_t dataSize);

class TMMWaveFile {
public:
    TMMWaveFile();   // Create: all fields cleared
    ~TMMWaveFile();  // Destroy: CloseFile
    TMMWaveFile(const TMMWaveFile&) = delete;
    TMMWaveFile& operator=(const TMMWaveFile&) = delete;

    // 0 done; 1 a file is already open; 2 the file cannot be created; 3 the
    // placeholder header cannot be written in full (the file is then closed).
    int CreateFile(const QString& FileName, uint32_t SamplesPerSec, uint16_t BitsPerSample,
                   uint16_t Channels);
    // For a file being written, rewrites the header from FWaveFmt and FDataSize, then
    // closes. 0 done; 2 no file open; 3 the header could not be rewritten in full or
    // the close reported a write error.
    int CloseFile();
    // Appends Count bytes of samples; returns the bytes written (less on a write
    // error), 0 when no file is open for writing or Count is 0. Refuses (0) a block
    // that would take the data past what the 32-bit size fields can describe.
    uint32_t WriteBlock(const void* Buffer, uint32_t Count);

    const TWaveFormat& WaveFormat() const { return FWaveFmt; }
    uint32_t DataSize() const { return FDataSize; }
    bool Opened() const { return FOpened; }

private:
    TWaveFormat FWaveFmt;
    int32_t FFile = -1;
    bool FOpened = false;
    bool FWrite = false;
    uint32_t FDataSize = 0;
};
