/*
 * Installs two handlers that append each warning or plain message to one ordered list, keeps the
 * handlers they replaced and restores them on destruction; the getters only filter that list.
 */
#include "support/MessageRecorder.h"

MessageRecorder::MessageRecorder() {
    previous = SetMessageHandlers({
        [this](const QString& t) { entries.append({true, t}); },
        [this](const QString& t) { entries.append({false, t}); },
    });
}

MessageRecorder::~MessageRecorder() { SetMessageHandlers(previous); }

QStringList MessageRecorder::Warnings() const {
    QStringList out;
    for (const auto& e : entries)
        if (e.Warning) out << e.Text;
    return out;
}

QStringList MessageRecorder::PlainMessages() const {
    QStringList out;
    for (const auto& e : entries)
        if (!e.Warning) out << e.Text;
    return out;
}
