#pragma once
// The real message dialogs behind ShowWarningBox and ShowPlainMessage.

// Installs them; call once the application object exists.
void InstallMessageDialogs();
