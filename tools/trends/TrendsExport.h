#pragma once

#include <QString>

class QWidget;

// Draws a widget as it stands (the trends view, at its size) into an image file, for
// reports: a PNG picture or an SVG drawing. Each returns an empty text, or why the file could
// not be written.
class TTrendsExport {
public:
    static QString SavePng(QWidget& View, const QString& File);
    static QString SaveSvg(QWidget& View, const QString& File);
};
