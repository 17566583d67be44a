#pragma once
// A request to the kernel to keep the processors out of their deep idle states while
// it is held. A block read is hundreds of request/reply exchanges, and each one wakes
// this program and the device's link; on a machine whose idle cores take tens of
// microseconds to wake (virtual machines above all) that alone can stretch a read past
// the span of the sensor's ring. Only while held: it costs power.
//
// The kernel grants it to whoever may write /dev/cpu_dma_latency (root, or a udev rule
// for the user's group); without that the request is simply not held.

class TWakeLatencyRequest {
public:
    TWakeLatencyRequest() = default;
    ~TWakeLatencyRequest() { Release(); }
    TWakeLatencyRequest(const TWakeLatencyRequest&) = delete;
    TWakeLatencyRequest& operator=(const TWakeLatencyRequest&) = delete;

    // Asks for the shortest wake-up latency; true when the request is held (also when it
    // already was). Once refused it is not asked again: the refusal does not change.
    bool Hold();
    void Release();
    bool Held() const { return fd >= 0; }

private:
    int fd = -1;
    bool refused = false;
};
