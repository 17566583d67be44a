// The emulator as a program: its command line, its exit on signals, the COM link,
// and the fixture other tests start it with.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "support/emulator/EmulatorProcess.h"
#include "WireClient.h"

namespace {

// Runs the emulator binary as a whole program and checks its observable behaviour: the help text,
// exit codes for bad options, clean exits on SIGTERM, SIGINT and SIGHUP with removal of the COM
// symlink, refusal to overwrite a regular file at the link path, and the `EmulatorProcess`
// fixture. `ProgramRun` holds one finished run's exit code and both output streams, filled by
// `RunEmulator`. The signal and file tests use a private temporary directory as the link
// directory. The fixture tests also check that a restart keeps the TCP port and that the new
// process answers over both TCP and the RTU pty.
struct ProgramRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Waits up to 5 s. On timeout the process is killed and an empty run with exit code -1 is
// returned, so a hung emulator fails the caller's checks instead of blocking.
ProgramRun RunEmulator(const QStringList& args) {
    QProcess p;
    p.start(EmulatorProcess::BinaryPath(), args);
    ProgramRun r;
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash or kill is also reported as -1, which keeps it apart from any real exit code.
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(EmulatorProgram, HelpAndBadOptions) {
    const ProgramRun help = RunEmulator({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith("Usage: sondrel-sensor-sim")) << help.Out.toStdString();
    // Each option must appear followed by a space, so a longer option name sharing the prefix does
    // not count as documenting it.
    for (const char* option :
         {"--tcp-port", "--no-tcp", "--rtu", "--link-dir", "--com", "--slave", "--base-clock-hz",
          "--sync-hz", "--delay-ms", "--delay-every", "--drop-every", "--corrupt-every",
          "--stall-at-ms", "--stall-ms", "--disconnect-at-ms", "--fault-origin", "--help"})
        EXPECT_TRUE(help.Out.contains(QString(option) + " ")) << option << " is not documented";

    // Each argument list must make the program exit with code 2, write something to stderr and
    // never print READY.
    const QList<QStringList> bad = {
        {"--tcp-port", "0", "--slave", "abc"},
        {"--tcp-port", "99999"},
        {"--tcp-port", "0", "--drop-every", "0"},
        {"--tcp-port", "0", "--verbose"},
        {"--tcp-port", "0", "--base-clock-hz", "0"},
        {"--tcp-port", "0", "--stall-ms", "100"},
        {"--no-tcp"},
    };
    for (const QStringList& args : bad) {
        const ProgramRun r = RunEmulator(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.Err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(r.Out.contains("READY")) << args.join(' ').toStdString();
    }
}

TEST(EmulatorProgram, StopSignalsExitCleanlyAndRemoveTheLink) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("ports/COM5");
    // The same start, link check and stop are repeated for each of the three signals.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // A link left by a killed run is replaced.
        QDir().mkpath(dir.filePath("ports"));
        QFile::remove(link);
        // A dangling symlink, like one a killed run would leave, is put at the link path before
        // each start.
        ASSERT_TRUE(QFile::link("/nonexistent/pts/99", link));

        QProcess p;
        p.start(EmulatorProcess::BinaryPath(),
                {"--tcp-port", "0", "--rtu", "--link-dir", dir.filePath("ports"), "--com", "5"});
        ASSERT_TRUE(p.waitForStarted(5000));
        QString out;
        // Stdout is read until READY appears or 5 s pass without new output.
        while (!out.contains("READY") && p.waitForReadyRead(5000))
            out += QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_TRUE(out.contains("READY")) << p.readAllStandardError().toStdString();
        // The pty path is the text after "RTU " up to the end of that line.
        const QString pty = out.section("RTU ", 1).section('\n', 0, 0);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), pty);

        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}

// A regular file sits where the link would go. The emulator must exit with code 1 before READY and
// leave the file's contents unchanged.
TEST(EmulatorProgram, NeverReplacesARealFileWithTheLink) {
    QTemporaryDir dir;
    QFile file(dir.filePath("COM2"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    const ProgramRun r =
        RunEmulator({"--tcp-port", "0", "--rtu", "--link-dir", dir.path(), "--com", "2"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_FALSE(r.Out.contains("READY"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}

// Starts with RTU so that both the TCP port and the pty path can be checked across the restart.
TEST(EmulatorFixture, RestartKeepsTheTcpPort) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--rtu"})) << emu.ErrorText().toStdString();
    const uint16_t port = emu.TcpPort();
    const qint64 pid = emu.Pid();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(QFileInfo(emu.PtyPath()).exists());
    uint16_t word = 0;
    {
        ModbusPtr tcp = ConnectTcp(port);
        ASSERT_TRUE(tcp);
        EXPECT_EQ(modbus_read_registers(tcp.get(), 0, 1, &word), 1);
        // The same connection, left open across the restart, fails cleanly afterwards.
        ASSERT_TRUE(emu.Restart()) << emu.ErrorText().toStdString();
        EXPECT_EQ(emu.ExitCode(), 0);
        // The old connection's read must return -1 after the restart, since it belonged to the
        // stopped process.
        EXPECT_EQ(modbus_read_registers(tcp.get(), 0, 1, &word), -1);
    }
    // The restarted process must be a new pid on the same port, reachable by a fresh TCP
    // connection and over the pty.
    EXPECT_EQ(emu.TcpPort(), port);
    EXPECT_NE(emu.Pid(), pid);
    ModbusPtr tcp = ConnectTcp(port);
    ASSERT_TRUE(tcp);
    EXPECT_EQ(modbus_read_registers(tcp.get(), 0, 1, &word), 1);
    ModbusPtr rtu = ConnectRtu(emu.PtyPath());
    ASSERT_TRUE(rtu);
    EXPECT_EQ(modbus_read_registers(rtu.get(), 0, 1, &word), 1);
    EXPECT_EQ(word, 0x0104);

    emu.Stop();
    emu.Stop();  // idempotent
    EXPECT_EQ(emu.ExitCode(), 0);
}

// A failed start keeps the emulator's complaint in `ErrorText` and leaves `Pid` at 0.
TEST(EmulatorFixture, StartFailureCarriesTheReason) {
    EmulatorProcess emu;
    EXPECT_FALSE(emu.Start({"--slave", "0"}));
    EXPECT_TRUE(emu.ErrorText().contains("--slave")) << emu.ErrorText().toStdString();
    EXPECT_EQ(emu.Pid(), 0);
}

}  // namespace
