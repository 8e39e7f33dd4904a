#pragma once

#include <QImage>

class QEvent;
class QRegion;
class QWidget;

// Helpers of the widgets that keep pictures of themselves and copy them (TCheckBox,
// TStaticText, TValueEdit, the bitmask frame) instead of drawing themselves again.

// Whether Event changes how a widget looks, so that its pictures of itself are stale:
// its palette, font, style, enabled state, parent or direction. (Its window's activation
// reaches it as no change event: the pictures' backdrop key holds it.)
bool ChangesLook(const QEvent& Event);

// A picture with no transparent pixel, in the form that is copied onto the window as it
// is, without blending; its pixels are shared with any equal picture a widget keeps.
QImage OpaquePicture(const QImage& Picture);

// Paints Region of Widget from Picture, which covers the widget from its top left corner:
// all of it, or as much as is ever shown (the rest of Region is left). Where the widget
// paints into the window's backing store as an image of the picture's kind, the pieces
// are copied straight into it: setting up a painter for each widget on each frame costs
// more than the copy. Otherwise a painter copies them, piece by piece, since one copy of
// a large picture through a clip is handed out in slices to a thread pool, waking it on
// every frame.
void PaintFromPicture(QWidget& Widget, const QRegion& Region, const QImage& Picture);
