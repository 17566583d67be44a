#pragma once
// Replaces the warning-box and plain-message functions for the life of the object
// and keeps what would have been shown, in order.

#include "core/Messages.h"

#include <QString>
#include <QStringList>

class MessageRecorder {
public:
    struct Entry {
        bool Warning;  // true: warning box; false: plain message
        QString Text;
        bool operator==(const Entry&) const = default;
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const QList<Entry>& Entries() const { return entries; }
    QStringList Warnings() const;
    QStringList PlainMessages() const;
    void Clear() { entries.clear(); }

private:
    QList<Entry> entries;
    TMessageHandlers previous;
};
