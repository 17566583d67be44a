#pragma once
// The two ways the program tells the user something: a warning box (caption "DId",
// warning icon) for failed user actions, and a plain message for input validation
// and memory trouble. The window layer installs the real dialogs at start-up; tests
// install a recorder so that nothing ever blocks on a modal box.

#include <QString>

#include <functional>

using TMessageHandler = std::function<void(const QString& text)>;

struct TMessageHandlers {
    TMessageHandler Warning;
    TMessageHandler Plain;
};

// Shows text in a message box with the caption "DId" and a warning icon.
void ShowWarningBox(const QString& text);
// Shows text in a plain message dialog.
void ShowPlainMessage(const QString& text);

// Replaces both handlers and returns the previous ones. An empty handler falls back
// to printing on stderr, which is what runs before any window exists.
TMessageHandlers SetMessageHandlers(TMessageHandlers handlers);
