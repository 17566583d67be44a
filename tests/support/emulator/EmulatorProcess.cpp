/*
 * Runs the sensor simulator as a child process for tests. Start forks and execs it with standard
 * output on a pipe and standard error in a scratch file, then reads output lines until READY,
 * keeping the TCP port and RTU path announced before it. Stop sends SIGTERM, falls back to SIGKILL
 * after a timeout, and reaps the child. Fail kills and reaps, closes the pipe, appends the
 * captured standard error to the message and prints it. Start calls Stop first, so one object
 * holds at most one child. Restart reruns the last arguments with the announced port pinned.
 */
#include "support/emulator/EmulatorProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr int StartTimeoutMs = 5000;
constexpr int StopTimeoutMs = 5000;

// Matches both the "--tcp-port 0" and "--tcp-port=0" forms.
bool HasOption(const QStringList& args, const QString& name) {
    for (const QString& a : args)
        if (a == name || a.startsWith(name + "=")) return true;
    return false;
}

// Waits up to `ms` for the child; returns its status, or nullopt if it still runs.
bool WaitChild(pid_t pid, int ms, int& status) {
    // Returns true once the child is reaped, or when waitpid fails with anything but EINTR, which
    // leaves status unchanged. Returns false if the child still runs at the deadline. It polls
    // every 5 ms.
    QDeadlineTimer deadline(ms);
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
}  // namespace

EmulatorProcess::EmulatorProcess() = default;

EmulatorProcess::~EmulatorProcess() { Stop(); }

QString EmulatorProcess::BinaryPath() {
    // SONDREL_BIN_DIR, when set, overrides the path fixed at build time.
    const QString dir = qEnvironmentVariable("SONDREL_BIN_DIR");
    if (!dir.isEmpty()) return dir + "/sondrel-sensor-sim";
    return QStringLiteral(SONDREL_SENSOR_SIM_PATH);
}

qint64 EmulatorProcess::Pid() const { return pid; }

// Always returns false so callers can write return Fail(...). The standard error file is read
// after the child is gone, so it holds all of that output.
bool EmulatorProcess::Fail(const QString& why) {
    error = why;
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        WaitChild(pid, StopTimeoutMs, status);
        pid = 0;
    }
    if (stdoutFd >= 0) close(stdoutFd);
    stdoutFd = -1;
    QFile err(scratch.filePath("stderr.txt"));
    if (err.open(QIODevice::ReadOnly)) error += "\n" + QString::fromUtf8(err.readAll());
    std::fprintf(stderr, "EmulatorProcess: %s\n", qPrintable(error));
    return false;
}

bool EmulatorProcess::Start(const QStringList& args) {
    Stop();
    error.clear();
    tcpPort = 0;
    ptyPath.clear();
    arguments = args;
    // Port 0 by default lets the emulator choose a free port and report it on a "TCP " line;
    // "--no-tcp" suppresses the option.
    if (!HasOption(arguments, "--tcp-port") && !HasOption(arguments, "--no-tcp"))
        arguments = QStringList{"--tcp-port", "0"} + arguments;

    // Everything the child needs is prepared before fork: after it, only exec.
    const std::string program = BinaryPath().toStdString();
    const std::string errPath = scratch.filePath("stderr.txt").toStdString();
    std::vector<std::string> argStore{program};
    for (const QString& a : arguments) argStore.push_back(a.toStdString());
    std::vector<char*> argv;
    // argv points into argStore's strings, which must stay alive until execv.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Both pipe ends close on exec. In the child, dup2 gives standard output a copy without that
    // flag, so only the copy survives into the emulator.
    if (pipe2(out, O_CLOEXEC) != 0) return Fail("pipe: " + QString::fromLocal8Bit(strerror(errno)));
    // A file, not a pipe, for standard error: nobody drains it between calls.
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // If the test died before prctl took effect, the child would already have a new parent and the
    // death signal would never come, so the child exits instead.
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // A test that crashes leaves no emulator behind: it goes with the test.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        if (errFd >= 0) dup2(errFd, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        // If exec fails, the parent sees the pipe close before READY and reports exit code 127.
        _exit(127);
    }
    // The parent closes its write end so that a read returns 0 once the child's copy closes.
    close(out[1]);
    if (errFd >= 0) close(errFd);
    stdoutFd = out[0];
    if (pid < 0) {
        pid = 0;
        return Fail("fork: " + QString::fromLocal8Bit(strerror(errno)));
    }

    QDeadlineTimer deadline(StartTimeoutMs);
    std::string pending;
    for (;;) {
        // A partial line waits in pending for more bytes. TCP and RTU lines count only before
        // READY, and anything after READY stays unread in the pipe.
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            const QString line = QString::fromStdString(pending.substr(0, eol)).trimmed();
            pending.erase(0, eol + 1);
            if (line == "READY") return true;
            if (line.startsWith("TCP ")) tcpPort = static_cast<uint16_t>(line.mid(4).toUInt());
            if (line.startsWith("RTU ")) ptyPath = line.mid(4);
        }
        if (deadline.hasExpired())
            return Fail("no READY from " + BinaryPath() + " " + arguments.join(' '));
        pollfd p{stdoutFd, POLLIN, 0};
        // At least 1 ms, because 0 would make poll return at once and a negative value would wait
        // forever.
        const int ready = poll(&p, 1, static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR) continue;
        // A poll timeout loops back to the deadline check.
        if (ready <= 0) continue;
        char buf[512];
        const ssize_t got = read(stdoutFd, buf, sizeof buf);
        if (got > 0) {
            pending.append(buf, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // End of output before READY: the emulator has exited.
        int status = 0;
        WaitChild(pid, StopTimeoutMs, status);
        pid = 0;
        return Fail(QString("exit code %1 before READY from %2 %3")
                        .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                        .arg(BinaryPath(), arguments.join(' ')));
    }
}

void EmulatorProcess::Stop() {
    if (pid <= 0) return;
    int status = 0;
    kill(pid, SIGTERM);
    if (!WaitChild(pid, StopTimeoutMs, status)) {
        kill(pid, SIGKILL);
        WaitChild(pid, StopTimeoutMs, status);
    }
    // A child ended by a signal, including the SIGTERM above, gets -1.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid = 0;
    if (stdoutFd >= 0) close(stdoutFd);
    stdoutFd = -1;
}

bool EmulatorProcess::Restart() {
    QStringList args = arguments;
    // With the announced port fixed in the arguments, clients reconnect to the same address.
    // Without an announced port, the arguments run unchanged.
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
