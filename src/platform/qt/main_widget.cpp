#include "platform/qt/main_widget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <map>
#include <memory>

#include "platform/backend.h"
#include "platform/qt/window_kinds.h"

namespace qtbackend {

// The client area: the framebuffer shown as it is, and the mouse.
class MainWidget::Client : public QWidget {
 public:
  explicit Client(HWND window) : window_(window) {
    platform::Framebuffer picture = platform::framebuffer(window);
    setFixedSize(picture.width, picture.height);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void showFramebuffer() {
    // 0x00BBGGRR read as 0xAARRGGBB is blue and red swapped: rgbSwapped
    // turns the copy into Qt's order in one pass.
    platform::Framebuffer frame = platform::framebuffer(window_);
    QImage picture(reinterpret_cast<const uchar*>(frame.pixels), frame.width, frame.height, frame.width * 4,
                   QImage::Format_RGB32);
    image_ = picture.rgbSwapped();
    repaint();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) post(WM_LBUTTONDOWN, MK_LBUTTON, event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) post(WM_LBUTTONUP, 0, event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    holdInsideClip(event);
    post(WM_MOUSEMOVE, (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0, event);
  }

 private:
  void post(UINT message, WPARAM buttons, QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    PostMessageA(window_, message, buttons, platform::heldPosition(window_, at.x(), at.y()));
  }
  // ClipCursor: the pointer goes back inside the rectangle (screen
  // coordinates of our window's frame, as the program computed them).
  void holdInsideClip(QMouseEvent* event) {
    RECT clip;
    if (!platform::cursorClip(&clip)) return;
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    QPoint at = event->position().toPoint() + QPoint(origin.x, origin.y);
    int x = std::max<int>(clip.left, std::min<int>(at.x(), clip.right - 1));
    int y = std::max<int>(clip.top, std::min<int>(at.y(), clip.bottom - 1));
    if (x != at.x() || y != at.y()) QCursor::setPos(mapToGlobal(QPoint(x - origin.x, y - origin.y)));
  }
  HWND window_;
  QImage image_;
};

MainWidget::MainWidget(HWND window) : window_(window), client_(new Client(window)) {
  setWindowTitle(QString::fromLatin1(platform::windowTitle(window).c_str()));
  setWindowFlags(kMainWindowFlags);
  setCentralWidget(client_);
  buildMenu();
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // no resizing, no maximise
  move(0, 0);
}

// CreateWindowExA's (0, 0) is the outer window's corner: a window manager
// must put the frame and title bar there, not the client area (Qt places the
// client, which leaves the title bar above the screen). The frame is known
// only once the window manager has framed the window: until then, or for two
// seconds where none frames it (then frame and client are one), the frame's
// corner is checked and moved there once.
void MainWidget::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  auto* timer = new QTimer(this);
  auto checks = std::make_shared<int>(0);
  connect(timer, &QTimer::timeout, this, [this, timer, checks] {
    bool framed = frameGeometry() != geometry();
    if (pos() != QPoint(0, 0)) move(0, 0);  // a window's pos() and move() are its frame's
    if (framed || ++*checks == 40) timer->deleteLater();
  });
  timer->start(50);
}

void MainWidget::buildMenu() {
  HWND window = window_;
  auto command = [window](UINT id) { return [window, id] { PostMessageA(window, WM_COMMAND, id, 0); }; };
  for (const platform::MenuEntry& top : platform::menuBar(window_)) {
    QString text = QString::fromLatin1(top.text.c_str());
    if (top.id != 0) {  // a command on the bar itself
      menuBar()->addAction(text, command(top.id))->setData(top.id);
      continue;
    }
    QMenu* menu = menuBar()->addMenu(text);
    for (const platform::MenuEntry& item : top.items) {
      QAction* action = menu->addAction(QString::fromLatin1(item.text.c_str()), command(item.id));
      action->setData(item.id);
    }
  }
}

void MainWidget::showState() {
  client_->showFramebuffer();
  std::map<UINT, bool> checked;
  for (const platform::MenuEntry& top : platform::menuBar(window_))
    for (const platform::MenuEntry& item : top.items) checked[item.id] = item.checked;
  for (QAction* bar : menuBar()->actions()) {
    QList<QAction*> actions = bar->menu() ? bar->menu()->actions() : QList<QAction*>{};
    for (QAction* action : actions)
      if (auto found = checked.find(action->data().toUInt()); found != checked.end()) {
        action->setCheckable(found->second);
        action->setChecked(found->second);
      }
  }
  bool waiting = platform::cursorKind() == platform::CursorKind::Wait;
  client_->setCursor(waiting ? Qt::WaitCursor : Qt::ArrowCursor);
}

void MainWidget::closeEvent(QCloseEvent* event) {
  // The window procedure decides: it destroys the window, or not.
  event->ignore();
  PostMessageA(window_, WM_CLOSE, 0, 0);
}

}  // namespace qtbackend
