// What device contexts and brushes stand for inside the layer.
#pragma once

#include "gdi.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

class QPainter;

struct DeviceContext {
  QPointer<QWidget> widget;
  QPainter *painter = nullptr; // set while a widget paints
  QFont font;
  int bkMode = OPAQUE;
  COLORREF textColor = 0;
  bool textColorSet = false;
};

struct BrushObject {
  QColor color;
};

// A device context for one paint of widget with painter; the caller owns it.
DeviceContext *MakePaintDC(QWidget *widget, QPainter *painter);
QColor ColorOf(COLORREF color);
// The colour of a brush; invalid for 0 or a handle that is not a brush.
QColor BrushColor(HBRUSH hbr);
