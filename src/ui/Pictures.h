#pragma once

#include <QImage>
#include <QPoint>

class QRegion;
class QWidget;

// Helpers of the widgets that keep pictures of themselves and copy them (TCheckBox,
// TStaticText, TValueEdit, TGroupBox) instead of drawing themselves again.

// A picture with no transparent pixel, in the form that is copied onto the window as it
// is, without blending; its pixels are shared with any equal picture a widget keeps.
QImage OpaquePicture(const QImage& Picture);

// Paints Region of Widget from Picture, in which the widget's top left corner lies at
// Origin: all of the widget, or as much as is ever shown (the rest of Region is left),
// as a picture of the widget itself does at (0, 0), or of what lies beneath it. Where the widget
// paints into the window's backing store as an image of the picture's kind, the pieces
// are copied straight into it: setting up a painter for each widget on each frame costs
// more than the copy. Otherwise a painter copies them, piece by piece, since one copy of
// a large picture through a clip is handed out in slices to a thread pool, waking it on
// every frame.
void PaintFromPicture(QWidget& Widget, const QRegion& Region, const QImage& Picture,
                      QPoint Origin = QPoint(0, 0));
