#include "storage/StorageIntake.h"

#include "link/PollState.h"
#include "storage/DataStore.h"

void TStorageIntake::operator()(std::span<const uint16_t> words, double distScale) const {
    if (pollMode.load() != pmStorage) return;
    if (!store->StorageIntake(words, distScale).RecordingEnded) return;
    // The store is full: the next storage-timer tick performs Stop. Only this recording's
    // mode is ended; whatever the GUI has set meanwhile stays.
    uint8_t recording = pmStorage;
    pollMode.compare_exchange_strong(recording, pmMonitor);
}
