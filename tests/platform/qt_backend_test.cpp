// The Qt backend on Qt's offscreen platform: menu choices and check marks,
// mouse messages and the cursor clip, and dialog 102 built from its template.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QMessageBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "state/app_state.h"
#include "app/main_window.h"
#include "resources/resource.h"
#include "platform/dialogs/resources.h"
#include "platform/headless/headless.h"
#include "platform/qt/dialog_widget.h"
#include "platform/qt/qt_backend.h"

namespace {

// Each test starts from reset headless and application state, with this Qt backend installed. It
// then creates and shows the main window and finds the QMainWindow the backend made for it.
// TearDown undoes this in the reverse order.
class QtBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    resetAppState();
    // The backend is installed before createMainWindow. The lookup below then asserts that a
    // QMainWindow came out of that creation.
    platform::setBackend(&backend);
    window = createMainWindow(GetModuleHandleA(nullptr));
    ShowWindow(window, SW_SHOWDEFAULT);
    // The last QMainWindow among the top-level widgets is kept.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMainWindow*>(w)) mainWidget = m;
    ASSERT_NE(mainWidget, nullptr);
    // Messages posted while the window was created and shown are dropped, so lastPosted sees only
    // what the test itself caused.
    headless::dropQueuedMessages();
  }
  void TearDown() override {
    DestroyWindow(window);
    backend.waitForInput();  // forgets the closed window
    // The backend is removed only after the wait that lets it forget the destroyed window.
    platform::setBackend(nullptr);
    headless::reset();
  }
  // This searches the bar's own actions and one level of their menus for an action whose data
  // equals the command id. It returns nullptr when none matches.
  QAction* action(UINT id) {
    for (QAction* bar : mainWidget->menuBar()->actions()) {
      if (bar->data().toUInt() == id) return bar;
      if (bar->menu())
        for (QAction* a : bar->menu()->actions())
          if (a->data().toUInt() == id) return a;
    }
    return nullptr;
  }
  // This reads the newest queued message, so a test calls it only after something has been posted.
  MSG lastPosted() { return headless::queuedMessages().back(); }

  qtbackend::QtBackend backend;
  HWND window = nullptr;
  QMainWindow* mainWidget = nullptr;
};

}  // namespace

// Triggering each menu action must post WM_COMMAND with the item's id as wParam. Check marks set
// through the Win32 menu calls must reach the Qt actions by the time present is called.
TEST_F(QtBackendTest, MenuItemsPostTheirIdsAndShowTheChecks) {
  QStringList bar;
  for (QAction* a : mainWidget->menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{"&File", "&AreaType", "&Redraw"}));
  EXPECT_TRUE(action(IDM_RECTANGLE)->isChecked());  // as WM_CREATE checked it
  EXPECT_FALSE(action(IDM_CIRCLE)->isChecked());
  for (UINT id : {IDM_OPEN, IDM_EXIT, IDM_RECTANGLE, IDM_CIRCLE, IDM_REDRAW}) {
    ASSERT_NE(action(id), nullptr) << id;
    action(id)->trigger();
    EXPECT_EQ(lastPosted().message, UINT(WM_COMMAND));
    EXPECT_EQ(lastPosted().wParam, WPARAM(id));
  }
  CheckMenuItem(GetMenu(window), IDM_CIRCLE, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(GetMenu(window), IDM_RECTANGLE, MF_BYCOMMAND | MF_UNCHECKED);
  // The two CheckMenuItem changes are asserted on the Qt actions only after this present.
  backend.present(window);
  EXPECT_TRUE(action(IDM_CIRCLE)->isChecked());
  EXPECT_FALSE(action(IDM_RECTANGLE)->isChecked());
}

// A press posts WM_LBUTTONDOWN with the client position packed as MAKELPARAM(x, y). Under a clip,
// positions are held inside it: the right and bottom edges are exclusive. So a move to (500, 10)
// becomes (299, 60), and a release at (20, 30) becomes (50, 60).
TEST_F(QtBackendTest, MouseMessagesCarryClientPositionsHeldInsideTheClip) {
  QWidget* client = mainWidget->centralWidget();
  EXPECT_EQ(client->size(), QSize(954, 696));
  QTest::mousePress(client, Qt::LeftButton, {}, QPoint(100, 200));
  EXPECT_EQ(lastPosted().message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(lastPosted().wParam, WPARAM(MK_LBUTTON));
  EXPECT_EQ(lastPosted().lParam, MAKELPARAM(100, 200));
  // A clip of client (50, 60) to (300, 400), in screen coordinates as the program sets it.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT clip{origin.x + 50, origin.y + 60, origin.x + 300, origin.y + 400};
  ClipCursor(&clip);
  // The event is built by hand to carry the left button as held during a move. wParam must then
  // still report MK_LBUTTON while Qt's button is NoButton.
  QMouseEvent move(QEvent::MouseMove, QPointF(500, 10), client->mapToGlobal(QPointF(500, 10)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(client, &move);
  EXPECT_EQ(lastPosted().message, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(lastPosted().wParam, WPARAM(MK_LBUTTON));
  EXPECT_EQ(lastPosted().lParam, MAKELPARAM(299, 60));
  QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(20, 30));
  EXPECT_EQ(lastPosted().message, UINT(WM_LBUTTONUP));
  EXPECT_EQ(lastPosted().lParam, MAKELPARAM(50, 60));
  // The clip is released, so no later test inherits it.
  ClipCursor(nullptr);
}

namespace {

// These are the low-word ids of each WM_COMMAND the dialog procedure saw. runExportDialog clears
// them before each run.
std::vector<WPARAM> commands;
// On WM_INITDIALOG it checks the Comma radio button, puts 68 in the columns field and limits the
// remove field to two characters. Each WM_COMMAND is recorded, and OK or Cancel ends the dialog
// with its own id as the result. Other messages return FALSE.
INT_PTR CALLBACK recordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    CheckRadioButton(dialog, IDC_COMMA, IDC_SPACE, IDC_COMMA);
    SetDlgItemInt(dialog, IDC_COLS, 68, FALSE);
    SendDlgItemMessageA(dialog, IDC_REMOVE, EM_LIMITTEXT, 2, 0);  // as the export dialog limits it
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  commands.push_back(LOWORD(wParam));
  if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

// Runs dialog 102 with `act` done on its widget once it is up.
INT_PTR runExportDialog(std::function<void(qtbackend::DialogWidget*)> act) {
  commands.clear();
  // A zero-delay timer fires only once DialogBoxParamA's modal loop runs events, so by then the
  // dialog is the active modal widget. An ASSERT inside the lambda leaves only the lambda.
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<qtbackend::DialogWidget*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
  // This returns whatever EndDialog was given, IDOK or IDCANCEL.
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), nullptr, recordingDialogProc, 0);
}

}  // namespace

// The dialog's title and size must match the template converted to pixels. Every control with an
// id must have a widget at its converted rectangle. Typing and keys must then behave as the Win32
// dialog does, and both OK and Cancel must close it.
TEST_F(QtBackendTest, ExportDialogIsBuiltFromItsTemplate) {
  const platform::DialogTemplate* t = platform::findDialogTemplate(IDD_EXPORT);
  ASSERT_NE(t, nullptr);
  INT_PTR result = runExportDialog([t](qtbackend::DialogWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Write File As");
    EXPECT_EQ(dialog->size(), dialog->toPixels(0, 0, t->width, t->height).size());
    for (const platform::DialogControl& c : t->controls) {
      // Controls whose id is -1 are not looked for.
      if (c.id == -1) continue;
      QWidget* control = nullptr;
      QRect rect = dialog->toPixels(c.x, c.y, c.width, c.height);
      for (QWidget* w : dialog->findChildren<QWidget*>()) {
        bool widerField = qobject_cast<QLineEdit*>(w) && w->pos() == rect.topLeft() && w->height() == rect.height() &&
                          w->width() >= rect.width();  // grown to the right to hold its digits
        // The last matching widget is kept; the test only asks that there is one.
        if (w->geometry() == rect || widerField) control = w;
      }
      EXPECT_NE(control, nullptr) << c.text;
    }
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Of "a1x23", the letters are refused and 1 and 2 are taken. 3 is refused by the two-character
    // limit, leaving "12".
    QTest::keyClicks(edit, "a1x23");  // letters refused; the two digits EM_LIMITTEXT allows
    EXPECT_EQ(edit->text(), "12");
    // Return ends the dialog through the default button, so the result and the last recorded
    // command are both IDOK.
    QTest::keyClick(edit, Qt::Key_Return);  // OK is the default button
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(commands.back(), WPARAM(IDOK));

  // In a second run, clicking Space records IDC_SPACE and Escape records IDCANCEL. The list must
  // hold exactly these two, so nothing else in the dialog sent WM_COMMAND.
  result = runExportDialog([](qtbackend::DialogWidget* dialog) {
    QRadioButton* space = nullptr;
    for (auto* r : dialog->findChildren<QRadioButton*>())
      if (r->text().startsWith("Space")) space = r;
    ASSERT_NE(space, nullptr);
    QTest::mouseClick(space, Qt::LeftButton);
    EXPECT_TRUE(space->isChecked());
    QTest::keyClick(dialog, Qt::Key_Escape);  // Esc is Cancel
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDC_SPACE, IDCANCEL}));
}

namespace {

// Where a control's text is drawn, in the dialog's pixels: a label's by its
// alignment; a button's, radio button's or field's is its whole control.
QRect textRect(QWidget* control) {
  // A label's text box is its trimmed text's width by the font's line height, placed by the
  // label's alignment inside its contents rectangle. It is then moved by the label's position into
  // the dialog's coordinates.
  QFontMetrics metrics(control->font());
  if (auto* label = qobject_cast<QLabel*>(control)) {
    QSize size(metrics.horizontalAdvance(label->text().trimmed()), metrics.height());
    QRect inside = QStyle::alignedRect(Qt::LeftToRight, label->alignment(), size, label->contentsRect());
    return inside.translated(label->pos());
  }
  // A group box's title box is what its style reports for the label sub-control, set up from the
  // group's own state and title.
  if (auto* group = qobject_cast<QGroupBox*>(control)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    return title.translated(group->pos());
  }
  return control->geometry();
}

// How wide and high a control must be to show its text whole.
QSize neededSize(QWidget* control) {
  // A label needs its trimmed text. A group box needs its title plus two average character widths.
  // A field needs two zeros inside its frame on both sides, plus 4 for its margins. Any other
  // control needs its size hint with the height capped at its own, so only its width can fail the
  // check.
  QFontMetrics metrics(control->font());
  if (auto* label = qobject_cast<QLabel*>(control))
    return {metrics.horizontalAdvance(label->text().trimmed()), metrics.height()};
  if (auto* group = qobject_cast<QGroupBox*>(control))
    return {metrics.horizontalAdvance(group->title()) + 2 * metrics.averageCharWidth(), metrics.height()};
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // The widest two digits, inside the frame and the field's own margins.
    int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    return {metrics.horizontalAdvance("00") + 2 * frame + 4, metrics.height() + 2 * frame};
  }
  return control->sizeHint().boundedTo(QSize(QWIDGETSIZE_MAX, control->height()));
}

}  // namespace

// Every visible direct child must be at least as large as neededSize says. No two text boxes may
// touch: growing one box by a pixel to the right and below before the intersection test makes
// adjacent boxes count. Each pair is checked both ways round.
TEST_F(QtBackendTest, ExportDialogTextsFitTheirControls) {
  runExportDialog([](qtbackend::DialogWidget* dialog) {
    QList<QWidget*> controls = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
      if (!control->isVisibleTo(dialog)) continue;
      std::string name = control->metaObject()->className();
      if (auto* label = qobject_cast<QLabel*>(control)) name += " \"" + label->text().toStdString() + "\"";
      if (auto* button = qobject_cast<QAbstractButton*>(control)) name += " \"" + button->text().toStdString() + "\"";
      QSize needed = neededSize(control);
      EXPECT_LE(needed.width(), control->width()) << name << " is cut";
      EXPECT_LE(needed.height(), control->height()) << name << " is cut";
      // No text touches another's: a pixel at least between them.
      for (QWidget* other : controls) {
        if (other == control || !other->isVisibleTo(dialog)) continue;
        QRect mine = textRect(control), theirs = textRect(other);
        EXPECT_FALSE(mine.adjusted(0, 0, 1, 1).intersects(theirs)) << name << " touches "
                                                                  << other->metaObject()->className();
      }
    }
    // Escape closes the dialog, so runExportDialog can return.
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
}

// MB_ICONEXCLAMATION must show the Warning icon. The caption and text, trailing spaces included,
// must arrive unchanged, and Return on the box returns IDOK.
TEST_F(QtBackendTest, MessageBoxShowsCaptionTextIconAndOk) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle(), text = box->text(), icon = box->icon();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(MessageBoxA(window, "Invalid or missing data in file.  ", "Error", MB_OK | MB_ICONEXCLAMATION), IDOK);
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(text, "Invalid or missing data in file.  ");
  EXPECT_EQ(icon, QMessageBox::Warning);
}

// OFN_FILEMUSTEXIST must make the dialog accept only existing files. The filter's display name
// must become the name filter. Rejecting returns FALSE and leaves the path buffer as it was.
TEST_F(QtBackendTest, FileDialogsHonourTheirFlags) {
  char path[260] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = "Dem Files (*.dem)\0*.dem\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  ofn.lpstrDefExt = "dem";
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);  // a missing file is refused
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Dem Files (*.dem)"});
    dialog->reject();
  });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(path, "");

  // Save: an existing file is asked about; "No" keeps the dialog, whose cancel chooses nothing.
  std::string existing = (QDir::tempPath() + "/tarnwick-qt-existing.csv").toStdString();
  // An empty file is made so that choosing it triggers the overwrite prompt.
  std::fclose(std::fopen(existing.c_str(), "w"));
  ofn.lpstrFilter = "CSV Files (*.csv)\0*.csv\0";
  ofn.lpstrDefExt = "csv";
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  QString asked;
  int dialogs = 0;
  // This handles whatever modal is up, then re-arms itself to run again. The first file dialog
  // selects the existing file and accepts, and the prompt is answered No. The file dialog that
  // returns is the second one; it is rejected, and the chain stops there.
  std::function<void()> act = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      asked = box->text();
      box->button(QMessageBox::No)->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      EXPECT_EQ(dialog->windowTitle(), "Save As");
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      if (dialogs++ == 0) {
        dialog->selectFile(QString::fromStdString(existing));
        static_cast<QDialog*>(dialog)->accept();  // as the Save button
      } else {
        dialog->reject();
        return;
      }
    }
    // If neither kind of modal is up yet, this just waits for the next turn of the event loop.
    QTimer::singleShot(0, act);
  };
  QTimer::singleShot(0, act);
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_TRUE(asked.contains("already exists")) << asked.toStdString();
  // Two file dialogs prove that "No" brought the dialog back instead of ending the call.
  EXPECT_EQ(dialogs, 2);
  std::remove(existing.c_str());
}

int main(int argc, char** argv) {
  // The offscreen platform must be set before QApplication is constructed, since the platform is
  // chosen then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
