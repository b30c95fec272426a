// Drawing over Qt's painter: an HDC is a DeviceContext, an HBRUSH a
// BrushObject; both are owned by whoever made them.
#include "gdiobj.h"
#include "iconobj.h"
#include "wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

// Takes only the red, green and blue parts of the COLORREF, so the colour is always fully opaque.
QColor ColorOf(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

static COLORREF RefOf(const QColor &c) {
  return RGB(c.red(), c.green(), c.blue());
}

// Each colour is read from the application palette at the time of the call, so a palette change
// shows at the next call; an index not listed gives 0, which is black.
COLORREF GetSysColor(int index) {
  QPalette pal = QApplication::palette();
  switch (index) {
  case COLOR_WINDOW:
    return RefOf(pal.color(QPalette::Base));
  case COLOR_WINDOWTEXT:
    return RefOf(pal.color(QPalette::Text));
  case COLOR_HIGHLIGHT:
    return RefOf(pal.color(QPalette::Highlight));
  case COLOR_HIGHLIGHTTEXT:
    return RefOf(pal.color(QPalette::HighlightedText));
  case COLOR_BTNFACE:
    return RefOf(pal.color(QPalette::Button));
  default:
    return 0;
  }
}

// The handle is the BrushObject pointer itself; the caller frees it with DeleteObject.
HBRUSH CreateSolidBrush(COLORREF color) {
  return reinterpret_cast<HBRUSH>(new BrushObject{ColorOf(color)});
}

BOOL DeleteObject(HGDIOBJ obj) {
  if (!obj)
    return FALSE;
  // Every non-null handle is deleted as a BrushObject, so only handles from CreateSolidBrush may
  // be passed here.
  delete reinterpret_cast<BrushObject *>(obj);
  return TRUE;
}

QColor BrushColor(HBRUSH hbr) {
  return hbr ? reinterpret_cast<BrushObject *>(hbr)->color : QColor();
}

// A context from GetDC has no painter, so FillRect, DrawIcon and TextOut fail on it, while font
// metrics and the text settings still work.
DeviceContext *MakePaintDC(QWidget *widget, QPainter *painter) {
  auto *dc = new DeviceContext;
  dc->widget = widget;
  dc->painter = painter;
  dc->font = widget ? widget->font() : QApplication::font();
  return dc;
}

// A handle that names no window still gets a context, using the application font.
HDC GetDC(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return reinterpret_cast<HDC>(
      MakePaintDC(wnd ? wnd->widget.data() : nullptr, nullptr));
}

int ReleaseDC(HWND, HDC hdc) {
  delete reinterpret_cast<DeviceContext *>(hdc);
  // Deleting a null context does nothing; the result only says whether a context was given.
  return hdc ? 1 : 0;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *tm) {
  if (!hdc || !tm)
    return FALSE;
  QFontMetrics fm(reinterpret_cast<DeviceContext *>(hdc)->font);
  *tm = TEXTMETRIC{fm.height(), fm.ascent(), fm.descent(),
                   fm.averageCharWidth(), fm.maxWidth()};
  return TRUE;
}

int FillRect(HDC hdc, const RECT *rc, HBRUSH hbr) {
  auto *dc = reinterpret_cast<DeviceContext *>(hdc);
  if (!dc || !dc->painter || !rc || !hbr)
    return 0;
  // The right and bottom edges are exclusive: left 10 and right 30 give a width of 20.
  dc->painter->fillRect(
      QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top),
      BrushColor(hbr));
  return 1;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon) {
  auto *dc = reinterpret_cast<DeviceContext *>(hdc);
  const QPixmap *pixmap = IconPixmap(hIcon);
  if (!dc || !dc->painter || !pixmap)
    return FALSE;
  dc->painter->drawPixmap(QRect(x, y, 32, 32), *pixmap);
  return TRUE;
}

int SetBkMode(HDC hdc, int mode) {
  auto *dc = reinterpret_cast<DeviceContext *>(hdc);
  if (!dc)
    return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  auto *dc = reinterpret_cast<DeviceContext *>(hdc);
  if (!dc)
    return 0;
  COLORREF old = dc->textColor;
  dc->textColor = color;
  dc->textColorSet = true;
  return old;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int len) {
  auto *dc = reinterpret_cast<DeviceContext *>(hdc);
  if (!dc || !dc->painter || !text || len < 0)
    return FALSE;
  QPainter *p = dc->painter;
  // Saving and restoring keeps the caller's font, pen and background mode on the shared painter.
  p->save();
  p->setFont(dc->font);
  p->setPen(ColorOf(dc->textColor));
  // Any mode other than TRANSPARENT is drawn as opaque.
  p->setBackgroundMode(dc->bkMode == TRANSPARENT ? Qt::TransparentMode
                                                 : Qt::OpaqueMode);
  QFontMetrics fm(dc->font);
  // Qt places text by its baseline, so the font's ascent is added to y to put the top of the text
  // at y.
  p->drawText(QPoint(x, y + fm.ascent()), DisplayText(QByteArray(text, len)));
  p->restore();
  return TRUE;
}
