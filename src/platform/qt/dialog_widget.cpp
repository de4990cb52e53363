#include "platform/qt/dialog_widget.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/backend.h"
#include "platform/dialogs/control_styles.h"
#include "platform/dialogs/resources.h"
#include "platform/qt/window_kinds.h"

namespace qtbackend {

namespace {

using namespace platform::styles;
constexpr int kWidestShownLimit = 8;  // more is no field sized to its characters

// The template's dialog units were laid out for its face. Windows' "MS Sans
// Serif" is no font a Linux desktop has, and fontconfig would hand us its
// default sans, which runs much wider: the texts would overrun their
// controls. Arial has its metrics; fontconfig finds Arial's metric twin
// (Liberation Sans) under that name.
QFont dialogFont(const platform::DialogTemplate& t) {
  QString face = QString::fromLatin1(t.fontFace.c_str());
  if (face.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 || face.startsWith("MS Shell Dlg")) face = "Arial";
  QFont font(face);
  font.setPointSize(t.fontSize);
  return font;
}

}  // namespace

DialogWidget::DialogWidget(HWND dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
  const platform::DialogTemplate* t = platform::findDialogTemplate(platform::dialogTemplateId(dialog));
  setWindowTitle(QString::fromLatin1(platform::windowTitle(dialog).c_str()));
  makeModalDialog(*this);
  if (!t) return;
  setFont(dialogFont(*t));

  std::vector<QWidget*> placed;
  for (const platform::DialogControl& c : t->controls) {
    QString text = QString::fromLatin1(c.text.c_str());
    QWidget* widget = nullptr;
    DWORD type = c.style & kTypeMask;
    int id = c.id;
    if (c.className == "Static") {
      auto* label = new QLabel(text, this);
      // As Windows draws a static text: from the top, left or centred.
      label->setAlignment(Qt::AlignTop | ((c.style & kSsCenter) ? Qt::AlignHCenter : Qt::AlignLeft));
      widget = label;
    } else if (c.className == "Edit") {
      auto* edit = new QLineEdit(this);
      if (c.style & kEsNumber)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
      edit->setMaxLength(textLimit(id));
      if (c.style & kEsCenter) edit->setAlignment(Qt::AlignCenter);
      connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& typed) {
        platform::typeInto(dialog_, id, typed.toStdString());
        showItems();
      });
      widget = edit;
    } else if (type == kBsGroupBox) {
      widget = new QGroupBox(text, this);
    } else if (type == kBsAutoRadioButton) {
      auto* radio = new QRadioButton(text, this);
      connect(radio, &QRadioButton::clicked, this, [this, id] { click(id); });
      widget = radio;
    } else {
      auto* button = new QPushButton(text, this);
      button->setAutoDefault(false);
      button->setDefault(type == kBsDefPushButton);
      connect(button, &QPushButton::clicked, this, [this, id] { click(id); });
      widget = button;
    }
    if (type == kBsGroupBox) widget->lower();  // a frame behind the buttons it groups
    if (id != -1) widgets_[id] = widget;  // -1: a text nobody changes
    placed.push_back(widget);
  }
  fitBaseUnits(*t, placed);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const platform::DialogControl& c = t->controls[i];
    QRect rect = toPixels(c.x, c.y, c.width, c.height);
    // A field that does not scroll takes only what its width shows, and the
    // program limits it to that (EM_LIMITTEXT); our frame and margins leave
    // the template's width too narrow for it: it grows to the right.
    auto* edit = qobject_cast<QLineEdit*>(placed[i]);
    if (edit && !(c.style & kEsAutoHScroll) && edit->maxLength() <= kWidestShownLimit)
      rect.setWidth(std::max(rect.width(), editWidthFor(*edit, edit->maxLength())));
    placed[i]->setGeometry(rect);
  }
  setFixedSize(toPixels(0, 0, t->width, t->height).size());
  showItems();
}

// The average width of the alphabet and the font's height are the dialog
// base units, as Windows takes them. A face with other proportions than the
// one the template was made for can still overrun a control: the horizontal
// unit then widens, all controls alike, until each text fits the part of its
// rectangle that no control to its right covers (the template lets
// "Approx. " run under the count beside it; its text must stop before).
void DialogWidget::fitBaseUnits(const platform::DialogTemplate& t, const std::vector<QWidget*>& widgets) {
  QFontMetrics metrics(font());
  QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  baseX_ = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
  baseY_ = metrics.height();
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    const platform::DialogControl& c = t.controls[i];
    int units = c.width;
    bool frame = qobject_cast<const QGroupBox*>(widgets[i]) != nullptr;  // holds controls; its text is on top
    for (const platform::DialogControl& other : t.controls) {
      if (frame) break;
      bool sameRow = other.y < c.y + c.height && c.y < other.y + other.height;
      if (sameRow && other.x > c.x && other.x < c.x + units) units = other.x - c.x;
    }
    int needed = textWidthFor(*widgets[i]);
    if (units > 0 && needed > 0) baseX_ = std::max(baseX_, 4.0 * needed / units);
  }
}

// The pixels a control's text needs across, with what the style draws
// beside it (a radio's circle, a button's bevel); 0 for a field.
int DialogWidget::textWidthFor(const QWidget& widget) const {
  QFontMetrics metrics(font());
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return metrics.horizontalAdvance(label->text().trimmed());
  if (auto* group = qobject_cast<const QGroupBox*>(&widget))
    return metrics.horizontalAdvance(group->title()) + 2 * metrics.averageCharWidth();
  if (auto* radio = qobject_cast<const QRadioButton*>(&widget)) return radio->sizeHint().width();
  if (auto* button = qobject_cast<const QPushButton*>(&widget)) {
    int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return metrics.horizontalAdvance(button->text()) + 2 * (margin + frame);
  }
  return 0;
}

// The widest `digits` digits inside the field's frame and its text margins
// (QLineEdit keeps two pixels each side).
int DialogWidget::editWidthFor(const QLineEdit& edit, int digits) const {
  int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
  return QFontMetrics(font()).horizontalAdvance(QString(digits, '0')) + 2 * frame + 4;
}

QRect DialogWidget::toPixels(int x, int y, int width, int height) const {
  auto px = [this](int v) { return static_cast<int>(std::lround(v * baseX_ / 4)); };
  auto py = [this](int v) { return v * baseY_ / 8; };
  return QRect(px(x), py(y), px(width), py(height));
}

int DialogWidget::textLimit(int id) const {
  for (const platform::DialogItemState& item : platform::dialogItems(dialog_))
    if (item.id == id) return item.textLimit;
  return 32767;
}

void DialogWidget::click(int id) {
  platform::clickButton(dialog_, id);
  INT_PTR result = 0;
  if (platform::dialogHasEnded(dialog_, &result)) return done(static_cast<int>(result));
  showItems();
}

void DialogWidget::reject() {
  if (!platform::dialogHasEnded(dialog_, nullptr)) platform::clickButton(dialog_, IDCANCEL);
  done(IDCANCEL);
}

void DialogWidget::showItems() {
  for (const platform::DialogItemState& item : platform::dialogItems(dialog_)) {
    auto found = widgets_.find(item.id);
    if (found == widgets_.end()) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(found->second)) {
      if (edit->text().toStdString() != item.text) edit->setText(QString::fromLatin1(item.text.c_str()));
    } else if (auto* label = qobject_cast<QLabel*>(found->second)) {
      label->setText(QString::fromLatin1(item.text.c_str()));
    } else if (auto* radio = qobject_cast<QRadioButton*>(found->second)) {
      radio->setChecked(item.checked);
    }
  }
}

}  // namespace qtbackend
