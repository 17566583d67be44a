// The wake-up latency request of the block turns: held while it should be, given back
// when released, and refused quietly to a user the kernel does not let ask.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "link/WakeLatency.h"

namespace {

constexpr char Device[] = "/dev/cpu_dma_latency";

// The latency the kernel currently grants to all requests together, in microseconds.
std::optional<int32_t> GrantedLatency() {
    const int fd = open(Device, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    int32_t value = 0;
    const bool ok = read(fd, &value, sizeof value) == sizeof value;
    close(fd);
    return ok ? std::optional(value) : std::nullopt;
}

// Whether this process has the device open: the request lasts exactly that long. Other
// programs (tests running alongside) may hold requests of their own, so the latency the
// kernel grants says only that some request is held.
bool DeviceOpenHere() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == Device) return true;
    }
    return false;
}

TEST(WakeLatency, HeldUntilReleasedWhereTheSystemAllowsIt) {
    if (access(Device, W_OK) != 0) GTEST_SKIP() << Device << " is not writable here";
    {
        TWakeLatencyRequest request;
        EXPECT_FALSE(DeviceOpenHere());
        ASSERT_TRUE(request.Hold());
        EXPECT_TRUE(request.Held());
        EXPECT_TRUE(request.Hold());  // a second Hold keeps the one request
        EXPECT_TRUE(DeviceOpenHere());
        EXPECT_EQ(GrantedLatency(), 0);
        request.Release();
        EXPECT_FALSE(request.Held());
        EXPECT_FALSE(DeviceOpenHere());
        ASSERT_TRUE(request.Hold());
        EXPECT_TRUE(DeviceOpenHere());
    }
    // The destructor gives it back too.
    EXPECT_FALSE(DeviceOpenHere());
}

TEST(WakeLatency, RefusedQuietlyToAnUnprivilegedUser) {
    if (geteuid() != 0) {
        if (access(Device, W_OK) == 0) GTEST_SKIP() << "this user may write " << Device;
        TWakeLatencyRequest request;
        EXPECT_FALSE(request.Hold());
        EXPECT_FALSE(request.Held());
        return;
    }
    // As root: the refusal is shown by a child that gives up its privileges.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        TWakeLatencyRequest request;
        const bool refused = !request.Hold() && !request.Held() && !request.Hold();
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
