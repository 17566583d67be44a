#include "link/WakeLatency.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr char DevicePath[] = "/dev/cpu_dma_latency";
// Microseconds a processor may take to wake: none, so no idle state deeper than polling.
constexpr int32_t NoLatency = 0;

}  // namespace

bool TWakeLatencyRequest::Hold() {
    if (fd >= 0) return true;
    if (refused) return false;
    const int f = open(DevicePath, O_WRONLY | O_CLOEXEC);
    if (f < 0) {
        refused = true;
        return false;
    }
    // The request lasts while the file stays open.
    if (write(f, &NoLatency, sizeof NoLatency) != sizeof NoLatency) {
        close(f);
        refused = true;
        return false;
    }
    fd = f;
    return true;
}

void TWakeLatencyRequest::Release() {
    if (fd < 0) return;
    close(fd);
    fd = -1;
}
