/*
 * Keeps the process-wide pair of message handlers behind a mutex. Each Show call takes a copy of
 * its handler under the lock and calls it with the lock released, printing to stderr with the
 * "DId" prefix when the handler is empty.
 */
#include "core/Messages.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

QMutex handlersLock;
TMessageHandlers handlers;

void PrintToStderr(const char* kind, const QString& text) {
    std::fprintf(stderr, "DId %s: %s\n", kind, text.toUtf8().constData());
}

// Returning a copy lets the handler run without the lock held, so a handler may itself call
// SetMessageHandlers.
TMessageHandler Current(TMessageHandler TMessageHandlers::*which) {
    QMutexLocker lock(&handlersLock);
    return handlers.*which;
}

}  // namespace

void ShowWarningBox(const QString& text) {
    if (auto h = Current(&TMessageHandlers::Warning))
        h(text);
    else
        PrintToStderr("warning", text);
}

void ShowPlainMessage(const QString& text) {
    if (auto h = Current(&TMessageHandlers::Plain))
        h(text);
    else
        PrintToStderr("message", text);
}

TMessageHandlers SetMessageHandlers(TMessageHandlers next) {
    QMutexLocker lock(&handlersLock);
    // After the swap `next` holds the old handlers, which are returned.
    std::swap(handlers, next);
    return next;
}
