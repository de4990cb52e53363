// What the window manager is told of our windows, as Windows' styles have
// them: the main window (WS_CAPTION | WS_SYSMENU) and every modal dialog
// show a title and a close box only, no minimise or maximise box. Without
// CustomizeWindowHint, Qt would ask the window manager for all of them.
#pragma once

#include <QDialog>

namespace qtbackend {

constexpr Qt::WindowFlags kCloseBoxOnly =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kMainWindowFlags = Qt::Window | kCloseBoxOnly;

// Modal for the whole program; Qt centres it on its parent, the main window.
inline void makeModalDialog(QDialog& dialog) {
  dialog.setWindowFlags(Qt::Dialog | kCloseBoxOnly);
  dialog.setWindowModality(Qt::ApplicationModal);
}

}  // namespace qtbackend
