// Draws what the program draws, call for call, on a real window DC and reads
// the pixels back: built against the real <windows.h> it shows what Windows'
// GDI does (under Wine), built against our layer what ours does. The two
// outputs must be the same, line for line (tests/e2e/gdi_compare.sh).
//
// Each case starts on a cleared square, draws, and prints the pixels that are
// not the background as "x,y RRGGBB", row by row. Text is printed as facts of
// its ink that do not depend on the font: where the baseline and the
// alignment put it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/win32.h"
#if !defined(TARNWICK_NATIVE_WIN32)
#include "platform/headless/headless.h"
#endif

namespace {

constexpr int kSize = 120;  // every case lies in [0, kSize) x [0, kSize)
constexpr COLORREF kBlack = 0, kRed = 0x0000FF;

HWND window;

COLORREF pixelAt(HDC dc, int x, int y) {
#if defined(TARNWICK_NATIVE_WIN32)
  return GetPixel(dc, x, y) & 0xFFFFFF;
#else
  (void)dc;
  return headless::pixel(window, x, y);
#endif
}

void clear(COLORREF background) {
  HDC dc = GetDC(window);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, kSize, kSize};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(window, dc);
}

// Runs `draw` on a fresh DC over a cleared square, then prints what differs
// from the background.
void drawCase(const std::string& name, COLORREF background, const std::function<void(HDC)>& draw) {
  clear(background);
  HDC dc = GetDC(window);
  draw(dc);
  std::printf("case %s\n", name.c_str());
  int count = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (COLORREF c = pixelAt(dc, x, y); c != background) {
        std::printf("%d,%d %02X%02X%02X\n", x, y, unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                    unsigned((c >> 16) & 0xFF));
        ++count;
      }
  std::printf("%d pixels\n", count);
  ReleaseDC(window, dc);
}

// Drawn once and twice under R2_NOTXORPEN with the default pen and brush, as
// the drag draws its band: twice must leave no trace.
void invertedCase(const std::string& name, const std::function<void(HDC)>& draw) {
  for (int times : {1, 2})
    drawCase(name + " x" + std::to_string(times), 0x336699, [&](HDC dc) {
      SetROP2(dc, R2_NOTXORPEN);
      for (int i = 0; i < times; ++i) draw(dc);
    });
}

std::string numbers(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) {
    if (!text.empty()) text += ' ';
    text += std::to_string(v);
  }
  return text;
}

// The map's frame: a black box with a 3-pixel red outline.
void frame(HDC dc, int left, int top, int right, int bottom) {
  HBRUSH brush = CreateSolidBrush(kBlack);
  HPEN pen = CreatePen(PS_SOLID, 3, kRed);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Rectangle(dc, left, top, right, bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// The rubber band: four segments, each leaving out its end point.
void band(HDC dc, int ax, int ay, int cx, int cy) {
  MoveToEx(dc, ax, ay, nullptr), LineTo(dc, cx, ay);
  MoveToEx(dc, cx, ay, nullptr), LineTo(dc, cx, cy);
  MoveToEx(dc, cx, cy, nullptr), LineTo(dc, ax, cy);
  MoveToEx(dc, ax, cy, nullptr), LineTo(dc, ax, ay);
}

// Where the ink of `text` lies against the point it was drawn at.
void textCase(const std::string& name, int height, bool italic, UINT align, int x, int y, const char* text) {
  clear(kBlack);
  HDC dc = GetDC(window);
  SetTextColor(dc, 0xFFFFFF);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, align);
  HFONT font = CreateFontA(height, 0, 0, 0, 700, italic, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  HGDIOBJ old = SelectObject(dc, font);
  TextOutA(dc, x, y, text, lstrlenA(text));
  int left = kSize, right = -1, top = kSize, bottom = -1;
  for (int py = 0; py < kSize; ++py)
    for (int px = 0; px < kSize; ++px)
      if (pixelAt(dc, px, py) != kBlack) {
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
      }
  std::printf("case %s\n", name.c_str());
  if ((align & TA_BASELINE) == TA_BASELINE) {
    std::printf("ink ends %s the baseline\n", bottom == y - 1 ? "on the row above" : "away from");
    int centre2 = left + right - 2 * x;  // twice the ink's offset from x
    std::printf("ink %s x\n", centre2 >= -4 && centre2 <= 4 ? "centred on" : "off centre from");
  } else {
    std::printf("ink %s the cell's top left corner\n",
                left >= x && left <= x + 3 && top > y && top < y + height ? "right below" : "away from");
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(window, dc);
}

LRESULT CALLBACK probeProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(w, message, wParam, lParam);
}

}  // namespace

int main() {
#if !defined(TARNWICK_NATIVE_WIN32)
  headless::reset();
#endif
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = probeProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "gdiProbe";
  RegisterClassExA(&wc);
  window = CreateWindowExA(0, "gdiProbe", "GDI probe", WS_CAPTION | WS_SYSMENU, 0, 0, 960, 740, nullptr, nullptr,
                           instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);

  struct Box {
    int left, top, right, bottom;
  };
  for (Box b : {Box{20, 20, 100, 90}, Box{21, 21, 100, 91}, Box{20, 20, 23, 23}, Box{20, 20, 22, 22}})
    drawCase("frame " + numbers({b.left, b.top, b.right, b.bottom}), kBlack,
             [&](HDC dc) { frame(dc, b.left, b.top, b.right, b.bottom); });

  drawCase("pixels", kBlack, [](HDC dc) {
    COLORREF colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFEFEFE, 0x325000, 0x123456};
    for (int i = 0; i < 6; ++i) SetPixel(dc, 10 + 7 * i, 20 + 3 * i, colours[i]);
    SetPixel(dc, -1, 5, 0xFFFFFF);
  });

  struct Drag {
    int ax, ay, cx, cy;
  };
  for (Drag d : {Drag{30, 30, 90, 70}, Drag{90, 70, 30, 30}, Drag{40, 40, 40, 80}, Drag{50, 50, 51, 51},
                 Drag{60, 60, 60, 60}})
    invertedCase("band " + numbers({d.ax, d.ay}) + " to " + numbers({d.cx, d.cy}),
                 [&](HDC dc) { band(dc, d.ax, d.ay, d.cx, d.cy); });
  for (Box b : {Box{60, 60, 60, 60}, Box{59, 59, 61, 61}, Box{58, 58, 62, 62}, Box{57, 57, 63, 63},
                Box{53, 53, 67, 67}, Box{52, 52, 68, 68}, Box{40, 40, 80, 80}, Box{30, 40, 71, 61},
                Box{30, 40, 70, 60}, Box{10, 10, 110, 110}})
    invertedCase("ellipse " + numbers({b.left, b.top, b.right, b.bottom}),
                 [&](HDC dc) { Ellipse(dc, b.left, b.top, b.right, b.bottom); });
  // Every circle the band can draw up to a radius of 30, and the odd boxes
  // between them.
  for (int r = 0; r <= 30; ++r)
    for (int odd : {0, 1})
      drawCase("circle " + numbers({60 - r, 60 - r, 60 + r + odd, 60 + r + odd}), 0x336699, [&](HDC dc) {
        SetROP2(dc, R2_NOTXORPEN);
        Ellipse(dc, 60 - r, 60 - r, 60 + r + odd, 60 + r + odd);
      });

  textCase("title text", 30, true, TA_CENTER | TA_BASELINE, 60, 60, "THE");
  textCase("row text", 18, false, 0, 10, 10, "HEL");

  DestroyWindow(window);
  return 0;
}
