#pragma once
// The connection settings: the file ConfigConnections.cfg (13 little-endian words), the
// serial line settings handed to the connect handler, the port-list text rules and the
// IP address text rules of the connection dialog. No widgets here.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct TComPort {
    uint8_t Port = 0;  // the n of COMn
    int32_t Speed = 0;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;    // 0 none, 1 odd, 2 even
    uint8_t StopBits = 0;  // 0 one, 1 one and a half, 2 two
    uint16_t TimeOut = 0;  // reply timeout, ms
    uint8_t SlaveAddr = 1;
};

// One port found on the machine.
struct TComList {
    uint8_t Port = 0;
    QString Name;  // display name
};

inline constexpr int ConnectionWordCount = 13;
using TConnectionWords = std::array<uint16_t, ConnectionWordCount>;

// Word meanings, in file order.
enum TConnectionWord {
    cwComPort = 0,
    cwSpeedIndex = 1,
    cwParity = 2,
    cwParityAgain = 3,  // written, never read back
    cwStopBits = 4,
    cwTimeOut = 5,
    cwSlaveAddr = 6,
    cwIp1 = 7,  // .. cwIp1 + 3
    cwTcpPort = 11,
    cwPage = 12,  // 0 serial, non-zero Ethernet
};

inline constexpr TConnectionWords DefaultConnectionWords = {0,   7,   0, 4,   0,   1000, 1,
                                                            192, 168, 1, 103, 502, 0};

// "1200" ... "921600", by speed index.
extern const QStringList SpeedList;
extern const QStringList ParityList;    // "Нет", "Нечетный", "Четный"
extern const QStringList StopBitsList;  // "1", "1.5", "2"

QString ConnectionFilePath();  // ConfigDir() + "ConfigConnections.cfg"

// Reads the first 13 words. False when the file is missing, shorter than 26 bytes or
// unreadable; `words` is then untouched.
bool ReadConnectionFile(const QString& path, TConnectionWords& words);
// Whether the dialog can show and use the words as they are: items for the list indices,
// octets up to 255, a COM number of one byte. Other words mean a damaged file.
bool ConnectionWordsUsable(const TConnectionWords& words);
// Replaces the file as a whole (written beside it, then renamed), so a failed write
// never leaves a truncated file behind.
bool WriteConnectionFile(const QString& path, const TConnectionWords& words);
// Creates the Config folder if missing (ignoring failure) and writes the defaults.
bool WriteDefaultConnectionFile(const QString& path);

// What the dialog's controls hold when "Ok" is pressed.
struct TConnectionChoice {
    QString PortItem;     // selected item of the port list ("COM5", "Select COM")
    int SpeedIndex = -1;  // -1: none chosen
    int ParityIndex = 0;
    int StopBitsIndex = 0;
    int TimeOut = 1000;
    int SlaveAddr = 1;
    QString IP;  // "192.168.001.103"
    int TcpPort = 502;
    int Page = 0;  // 0 serial, 1 Ethernet
};

// Turns the choice into the file's words, setting `comPort` field by field as it goes.
// Fails, with the fields set so far kept, on a speed not chosen or an IP octet that is
// not a number.
bool BuildConnectionWords(const TConnectionChoice& choice, TConnectionWords& words,
                          TComPort& comPort);

// "192.168.001.103" from four octets; the octets back from such a text.
QString IpText(const TConnectionWords& words);
bool IpOctets(const QString& ipText, std::array<uint16_t, 4>& octets);
// Normalises a typed address so that no octet exceeds 255, digit by digit, and tells
// where the caret goes after a correction (unchanged when nothing was corrected).
QString ClampIpText(const QString& ipText, int& caret);

// The port-list rules: a friendly name "Description (COM7)" yields port 7 and the
// display name "Description" (shortened to 26 characters + "..." when long); names
// without " (COM<digits>" or with a number outside 1..255 are skipped. Sorted by number.
QList<TComList> ParseFriendlyNames(const QStringList& friendlyNames);
// "COM7 Description" items of the list.
QStringList ComportItems(const QList<TComList>& ports);
// "COM7 Description" -> "COM7": "COM" and up to three digits that follow it.
QString ShortPortItem(const QString& item);
// True when port n's name marks the program's own USB virtual port.
bool IsVirtualPortName(const QList<TComList>& ports, int n);
