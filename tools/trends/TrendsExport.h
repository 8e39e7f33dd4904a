#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Draws a widget as it stands (the trends view, at its size) into an image file, for
// reports: a PNG picture or an SVG drawing. The file is replaced whole or not at all: the
// image is drawn first, then written to a temporary file beside the old one and renamed over
// it (a symbolic link is followed; ReplaceFile). Each returns an empty text, or why the file
// could not be written.
class TTrendsExport {
public:
    enum class TFormat { Png, Svg };

    // By the name's ending: ".svg" (in any case) an SVG drawing, anything else a PNG picture.
    static TFormat FormatOf(const QString& File);

    static QString Save(QWidget& View, const QString& File, TFormat Format);

private:
    // The picture, or Problem saying why it could not be encoded.
    static QByteArray Png(QWidget& View, QString& Problem);
    static QByteArray Svg(QWidget& View);
    static QString Write(const QString& File, const QByteArray& Contents);
};
