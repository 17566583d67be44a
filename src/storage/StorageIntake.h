#pragma once
// The intake of the storage turns: after every successful block read of a storage turn
// the polling thread hands the words here, and the new entries of the sensor's ring go
// into the data store while a recording runs.
//
// Threads. The call runs on the polling thread only. It reads PollMode, and writes it
// only to end the recording it belongs to once the store is full; the GUI thread may set
// PollMode at any time. The store's own contract (DataStore.h) covers everything else it
// touches. The store it writes into is changed only while the polling thread is stopped.

#include <atomic>
#include <cstdint>
#include <span>

class TDataStore;

class TStorageIntake {
public:
    TStorageIntake(std::atomic<uint8_t>& pollMode, TDataStore& store)
        : pollMode(pollMode), store(&store) {}

    // Only while the polling thread is stopped.
    void SetStore(TDataStore& s) { store = &s; }

    // `words` are the registers 0..40099 of one block read, `distScale` the scale it gave.
    void operator()(std::span<const uint16_t> words, double distScale) const;

private:
    std::atomic<uint8_t>& pollMode;
    TDataStore* store;
};
