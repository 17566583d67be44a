#pragma once
// Controls, timers and dialogs carry the names tests and style sheets find them by.

#include <QLatin1String>
#include <QObject>
#include <QTimer>

template <typename T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// A stopped timer of `parent` with its name and interval.
inline QTimer* NamedTimer(QObject* parent, const char* name, int intervalMs) {
    auto* timer = Named(new QTimer(parent), name);
    timer->setInterval(intervalMs);
    return timer;
}
