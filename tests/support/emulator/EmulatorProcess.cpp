#include "EmulatorProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cstdio>

namespace {
constexpr int StartTimeoutMs = 5000;
constexpr int StopTimeoutMs = 5000;

bool HasOption(const QStringList& args, const QString& name) {
    for (const QString& a : args)
        if (a == name || a.startsWith(name + "=")) return true;
    return false;
}
}  // namespace

EmulatorProcess::EmulatorProcess() = default;

EmulatorProcess::~EmulatorProcess() { Stop(); }

QString EmulatorProcess::BinaryPath() {
    const QString dir = qEnvironmentVariable("SONDREL_BIN_DIR");
    if (!dir.isEmpty()) return dir + "/sondrel-sensor-sim";
    return QStringLiteral(SONDREL_SENSOR_SIM_PATH);
}

qint64 EmulatorProcess::Pid() const { return process ? process->processId() : 0; }

bool EmulatorProcess::Fail(const QString& why) {
    error = why;
    if (process) {
        process->kill();
        process->waitForFinished(StopTimeoutMs);
        QFile err(scratch.filePath("stderr.txt"));
        if (err.open(QIODevice::ReadOnly)) error += "\n" + QString::fromUtf8(err.readAll());
        process.reset();
    }
    std::fprintf(stderr, "EmulatorProcess: %s\n", qPrintable(error));
    return false;
}

bool EmulatorProcess::Start(const QStringList& args) {
    Stop();
    error.clear();
    tcpPort = 0;
    ptyPath.clear();
    arguments = args;
    if (!HasOption(arguments, "--tcp-port") && !HasOption(arguments, "--no-tcp"))
        arguments = QStringList{"--tcp-port", "0"} + arguments;

    process = std::make_unique<QProcess>();
    process->setProgram(BinaryPath());
    process->setArguments(arguments);
    // A file, not a pipe: nobody drains a pipe between calls, and a full one would stall it.
    process->setStandardErrorFile(scratch.filePath("stderr.txt"));
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted(StartTimeoutMs))
        return Fail("cannot start " + BinaryPath() + ": " + process->errorString());

    QDeadlineTimer deadline(StartTimeoutMs);
    for (;;) {
        while (!process->canReadLine()) {
            if (process->state() != QProcess::Running)
                return Fail(QString("exit code %1 before READY from %2 %3")
                                .arg(process->exitCode())
                                .arg(BinaryPath(), arguments.join(' ')));
            if (deadline.hasExpired())
                return Fail("no READY from " + BinaryPath() + " " + arguments.join(' '));
            process->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        }
        const QString line = QString::fromUtf8(process->readLine()).trimmed();
        if (line == "READY") return true;
        if (line.startsWith("TCP ")) tcpPort = static_cast<uint16_t>(line.mid(4).toUInt());
        if (line.startsWith("RTU ")) ptyPath = line.mid(4);
    }
}

void EmulatorProcess::Stop() {
    if (!process) return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(StopTimeoutMs)) {
            process->kill();
            process->waitForFinished(StopTimeoutMs);
        }
    }
    exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    process.reset();
}

bool EmulatorProcess::Restart() {
    QStringList args = arguments;
    if (tcpPort != 0) {
        // Same address for the clients: the emulator binds with SO_REUSEADDR.
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == "--tcp-port" && i + 1 < args.size())
                args[i + 1] = QString::number(tcpPort);
            else if (args[i].startsWith("--tcp-port="))
                args[i] = "--tcp-port=" + QString::number(tcpPort);
        }
    }
    return Start(args);
}
