/*
 * Carries out the layer's backend calls with Qt widgets: one MainWidget per shown main window,
 * kept in widgets_ by handle, plus modal Qt dialogs for message boxes, file choices, overwrite
 * questions and dialog templates. GetMessageA calls waitForInput whenever its queue is empty. That
 * call drops the widgets of destroyed windows, repaints the rest from the layer's state, then
 * blocks in Qt's event loop. Each dialog is parented to its owner's widget when it has one.
 */
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/qt/dialog_widget.h"
#include "platform/qt/main_widget.h"
#include "platform/qt/window_kinds.h"

namespace qtbackend {

namespace {

// "Dem Files (*.dem)\0*.dem\0" as Qt's "Dem Files (*.dem)": the description
// with the patterns of each pair.
QStringList nameFilters(const char* filter) {
  QStringList filters;
  // Walks description/pattern pairs of NUL-terminated strings and stops at the empty string that
  // ends the list; a null filter gives no filters. For example, "Dems\0*.dem;*.asc\0" becomes
  // "Dems (*.dem *.asc)".
  for (const char* p = filter; p && *p;) {
    QString description = QString::fromLatin1(p);
    p += std::char_traits<char>::length(p) + 1;
    QString patterns = *p ? QString::fromLatin1(p) : QString();
    if (*p) p += std::char_traits<char>::length(p) + 1;
    patterns.replace(';', ' ');
    filters << (description.contains('(') ? description : description + " (" + patterns + ")");
  }
  return filters;
}

QMessageBox::Icon iconFor(UINT type) {
  // Only the icon bits are compared, so button flags in the low bits do not change the icon; any
  // other icon value shows none.
  switch (type & 0xF0) {
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

QtBackend::QtBackend() = default;
QtBackend::~QtBackend() = default;

MainWidget* QtBackend::widgetFor(HWND window) {
  // Hidden windows and dialogs get no widget. The first call for a shown main window creates its
  // widget and shows it.
  if (!platform::isVisible(window) || platform::isDialog(window)) return nullptr;
  auto& widget = widgets_[window];
  if (!widget) {
    widget = std::make_unique<MainWidget>(window);
    widget->show();
  }
  return widget.get();
}

void QtBackend::forgetClosedWindows() {
  for (auto it = widgets_.begin(); it != widgets_.end();)
    it = platform::isWindow(it->first) ? std::next(it) : widgets_.erase(it);
}

bool QtBackend::waitForInput() {
  // This must come first: showState reads the window record behind each handle, and a destroyed
  // window no longer has one.
  forgetClosedWindows();
  for (auto& [window, widget] : widgets_) widget->showState();
  // Blocks until Qt has an event. A menu choice, click or close turns into a posted message, which
  // ends GetMessageA's wait.
  QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return true;  // the user is there until the window closes
}

void QtBackend::present(HWND window) {
  if (MainWidget* widget = widgetFor(window)) widget->showState();
}

void QtBackend::cursorChanged() {
  for (auto& [window, widget] : widgets_) widget->showState();
  // Shown now: a long pass runs no event loop until it ends.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int QtBackend::messageBox(HWND owner, const char* text, const char* caption, UINT type) {
  // An owner with no widget gets an unparented box; checking count first keeps operator[] from
  // adding an empty entry. Only OK is offered, so the result is IDOK.
  QMessageBox box(iconFor(type), QString::fromLatin1(caption), QString::fromLatin1(text), QMessageBox::Ok,
                  widgets_.count(owner) ? widgets_[owner].get() : nullptr);
  makeModalDialog(box);
  box.exec();
  return IDOK;
}

std::string QtBackend::chooseFile(const OPENFILENAMEA& request, bool save) {
  QWidget* owner = widgets_.count(request.hwndOwner) ? widgets_[request.hwndOwner].get() : nullptr;
  QFileDialog dialog(owner, save ? "Save As" : "Open");
  makeModalDialog(dialog);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the layer asks, as the flags say
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode((request.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilters(nameFilters(request.lpstrFilter));
  dialog.setDirectory(QDir::current());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
  return dialog.selectedFiles().first().toStdString();
}

bool QtBackend::confirmOverwrite(HWND owner, const std::string& path) {
  QWidget* parent = widgets_.count(owner) ? widgets_[owner].get() : nullptr;
  // Only the last path component is shown, so "/data/a.dem" gives "a.dem". No is the default, so
  // Enter keeps the file.
  QString name = QString::fromStdString(path).section('/', -1);
  QMessageBox box(QMessageBox::Warning, "Confirm Save As", name + " already exists.\nDo you want to replace it?",
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  makeModalDialog(box);
  return box.exec() == QMessageBox::Yes;
}

void QtBackend::runDialog(HWND dialog) {
  QWidget* owner = widgets_.empty() ? nullptr : widgets_.begin()->second.get();
  DialogWidget widget(dialog, owner);
  // dialogs_ points at this stack object only while exec runs, and the entry is erased before the
  // widget goes out of scope.
  dialogs_[dialog] = &widget;
  widget.exec();
  dialogs_.erase(dialog);
}

void QtBackend::dialogEnded(HWND dialog) {
  if (auto found = dialogs_.find(dialog); found != dialogs_.end()) {
    // Hiding a QDialog ends the exec that runDialog is waiting in.
    found->second->hide();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // the window below repaints
  }
}

}  // namespace qtbackend
