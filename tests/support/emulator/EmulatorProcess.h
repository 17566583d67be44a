#pragma once
// Runs sondrel-sensor-sim as a child process for tests that need a sensor on the
// other end of a real Modbus link (TCP on loopback, RTU on a pty).

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

class EmulatorProcess {
public:
    EmulatorProcess();
    ~EmulatorProcess();  // stops it
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    // Starts the emulator with `args` ("--tcp-port 0" is added unless the caller gives a
    // port or --no-tcp) and waits up to 5 s for READY. On failure returns false and
    // keeps the reason with the emulator's standard error in ErrorText().
    bool Start(const QStringList& args = {});
    // SIGTERM, then waits for the exit; idempotent.
    void Stop();
    // Stop, then Start with the same arguments on the same TCP port.
    bool Restart();

    uint16_t TcpPort() const { return tcpPort; }
    QString PtyPath() const { return ptyPath; }
    qint64 Pid() const;

    QString ErrorText() const { return error; }
    // Exit code of the run ended by the last Stop; -1 if it crashed or was killed.
    int ExitCode() const { return exitCode; }
    // $SONDREL_BIN_DIR/sondrel-sensor-sim, or the build tree's binary.
    static QString BinaryPath();

private:
    bool Fail(const QString& why);

    // Plain fork/exec rather than QProcess: ThreadSanitizer follows it, and the tests
    // that run the polling thread against the emulator are run under it.
    pid_t pid = 0;
    int stdoutFd = -1;
    QTemporaryDir scratch;  // the emulator's standard error goes to a file here
    QStringList arguments;
    uint16_t tcpPort = 0;
    QString ptyPath;
    QString error;
    int exitCode = -1;
};
