#include "TrendsExport.h"

#include "TrendTexts.h"
#include "Utf8Text.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

QString TTrendsExport::SavePng(QWidget& View, const QString& File) {
    QImage image(View.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        View.render(&painter);
    }
    QImageWriter writer(File, "png");
    if (!writer.write(image)) {
        return writer.errorString();
    }
    return {};
}

QString TTrendsExport::SaveSvg(QWidget& View, const QString& File) {
    QFile file(File);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return file.errorString();
    }
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(View.size());
    // A pixel of the drawing is a CSS pixel, a 96th of an inch, as browsers take it.
    generator.setResolution(96);
    generator.setViewBox(QRect(QPoint(0, 0), View.size()));
    generator.setTitle(Text(TrendTexts::WindowTitle));
    {
        QPainter painter(&generator);
        View.render(&painter);
    }
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    return {};
}
