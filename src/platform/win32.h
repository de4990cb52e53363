// The one header the program includes for the Windows API.
//
// The Windows GUI build (TARNWICK_NATIVE_WIN32) takes the real <windows.h>.
// Every other build (Linux GUI, tests, the command line) gets the subset the
// program calls, declared here with the real numeric values and implemented in
// src/platform/. Keep this list to what the program actually uses.
#pragma once

#if defined(TARNWICK_NATIVE_WIN32)

#include <windows.h>
#include <commdlg.h>

#else

#include <cstdint>

#define WINAPI
#define CALLBACK

// Without TARNWICK_NATIVE_WIN32, these types are defined with the sizes the program relies on:
// LONG and DWORD are exactly 32 bits, and the pointer-sized ones follow intptr_t.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
// WPARAM and LPARAM are pointer-sized, so a message can carry a pointer or a packed pair of words.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef BOOL* LPBOOL;

#define TRUE 1
#define FALSE 0

// Each handle is a pointer to its own incomplete struct, so handle kinds cannot be mixed without a
// cast; the layer defines the structs.
#define TARNWICK_DECLARE_HANDLE(name) \
  struct name##__;                    \
  typedef struct name##__* name
TARNWICK_DECLARE_HANDLE(HWND);
TARNWICK_DECLARE_HANDLE(HINSTANCE);
TARNWICK_DECLARE_HANDLE(HDC);
TARNWICK_DECLARE_HANDLE(HMENU);
TARNWICK_DECLARE_HANDLE(HBRUSH);
TARNWICK_DECLARE_HANDLE(HPEN);
TARNWICK_DECLARE_HANDLE(HFONT);
TARNWICK_DECLARE_HANDLE(HICON);
TARNWICK_DECLARE_HANDLE(HCURSOR);
#undef TARNWICK_DECLARE_HANDLE
// A module handle is the same type as an instance handle, as GetModuleHandleA's result is passed
// to WinMain.
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;
typedef void* HANDLE;

// This is the all-ones pointer value; it is distinct from null, which is a valid-looking zero
// handle.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// LOWORD(0x0002FFFF) is 0xFFFF and HIWORD(0x0002FFFF) is 2.
#define LOWORD(l) ((WORD)(((UINT_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((UINT_PTR)(l)) >> 16) & 0xffff))
// Each half is cut to 16 bits, so MAKELPARAM(-1, 2) is 0x0002FFFF; a negative coordinate comes
// back only by reading LOWORD as a signed short.
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKEINTRESOURCEA(i) ((LPSTR)(UINT_PTR)((WORD)(i)))
// Any value below 65536 counts as an integer resource id rather than a string pointer.
#define IS_INTRESOURCE(r) ((((UINT_PTR)(r)) >> 16) == 0)
// Red is in the low byte, so RGB(255, 128, 0) is 0x0080FF.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))

// The right and bottom edges are exclusive, as heldPosition's clamp assumes.
struct RECT {
  LONG left, top, right, bottom;
};
typedef RECT* LPRECT;
struct POINT {
  LONG x, y;
};
typedef POINT* LPPOINT;

// PostMessageA fills only hwnd, message, wParam and lParam; time and pt stay zero.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// Every window procedure is called directly by SendMessageA, DispatchMessageA and CreateWindowExA.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// RegisterClassExA rejects the class unless cbSize equals sizeof this struct and both the
// procedure and the name are set.
struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
// Of these fields, chooseFile reads hwndOwner, lpstrFilter and Flags. lpstrFilter is a list of
// NUL-terminated description/pattern pairs ended by an empty string.
struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;

// Messages.
#define WM_CREATE 0x0001
// The values match the real API, so code written for either build passes the same numbers.
#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_INITDIALOG 0x0110
#define EM_LIMITTEXT 0x00C5
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define MK_LBUTTON 0x0001

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
// WS_CAPTION includes WS_BORDER's bit, so the layer tests (style & WS_CAPTION) == WS_CAPTION to
// require both bits.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define SW_SHOWDEFAULT 10
#define SW_SHOW 5

// Resources, icons and cursors.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// This has the same value as IDI_APPLICATION; which function loads it decides what it means.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDOK 1
#define IDCANCEL 2

// Menus.
#define MF_UNCHECKED 0x00000000L
// MF_UNCHECKED and MF_BYCOMMAND are both zero: an unchecked, by-command request is just 0.
#define MF_BYCOMMAND 0x00000000L
#define MF_CHECKED 0x00000008L

// Message boxes.
#define MB_OK 0x00000000L
// Icon types occupy bits 4 to 7; iconFor masks the type with 0xF0 to find them.
#define MB_ICONEXCLAMATION 0x00000030L

// GDI.
#define BLACK_BRUSH 4
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_LEFT 0
#define TA_TOP 0
#define TA_NOUPDATECP 0
#define TA_CENTER 6
#define TA_BASELINE 24
#define PS_SOLID 0
#define R2_NOTXORPEN 10
#define R2_COPYPEN 13
#define FW_NORMAL 400
#define FW_BOLD 700
#define CLR_INVALID 0xFFFFFFFF

// Common dialogs.
#define OFN_HIDEREADONLY 0x00000004
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_PATHMUSTEXIST 0x00000800
// With this flag, chooseFile only lets the user pick an existing file.
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

// Dialog controls.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

// Files.
#define GENERIC_WRITE 0x40000000L
#define CREATE_ALWAYS 2
#define FILE_ATTRIBUTE_NORMAL 0x00000080

// Window and message loop.
WORD WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
// The window's frame is x, y, width and height, and its client size is derived from them. Creating
// a window with a parent is not implemented.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
BOOL WINAPI UpdateWindow(HWND window);
// Returns FALSE only for WM_QUIT, so a loop that runs while the result is TRUE ends after
// PostQuitMessage. A filter is not implemented.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The message is only queued; it is delivered when GetMessageA returns it and DispatchMessageA
// calls the procedure.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI DestroyWindow(HWND window);
void WINAPI PostQuitMessage(int exitCode);
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
HMENU WINAPI GetMenu(HWND window);
// Returns the item's previous state, MF_CHECKED or MF_UNCHECKED.
DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI SetCursor(HCURSOR cursor);

// Mouse.
HWND WINAPI SetCapture(HWND window);
BOOL WINAPI ReleaseCapture(void);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
// While a clip is active, the layer clamps the mouse positions it reports to the rectangle.
BOOL WINAPI ClipCursor(const RECT* rect);

// Drawing.
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
HGDIOBJ WINAPI GetStockObject(int object);
HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL WINAPI LineTo(HDC dc, int x, int y);
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour);
int WINAPI SetROP2(HDC dc, int mode);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
int WINAPI SetBkMode(HDC dc, int mode);
UINT WINAPI SetTextAlign(HDC dc, UINT align);
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
int WINAPI lstrlenA(LPCSTR text);

// Dialogs and message boxes.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn);
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check);
BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Files.
HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                          HANDLE templateFile);
BOOL WINAPI CloseHandle(HANDLE handle);

// The program defines WinMain; the Linux main() calls it with the quoted command line.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

#endif
