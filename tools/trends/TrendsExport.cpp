#include "TrendsExport.h"

#include "FileReplacement.h"
#include "TrendTexts.h"
#include "Utf8Text.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

#include <cerrno>
#include <cstring>

TTrendsExport::TFormat TTrendsExport::FormatOf(const QString& File) {
    return File.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? TFormat::Svg : TFormat::Png;
}

QString TTrendsExport::Save(QWidget& View, const QString& File, TFormat Format) {
    if (Format == TFormat::Svg) {
        return Write(File, Svg(View));
    }
    QString problem;
    const QByteArray png = Png(View, problem);
    // A picture that could not be encoded leaves the old file as it was.
    return problem.isEmpty() ? Write(File, png) : problem;
}

QByteArray TTrendsExport::Png(QWidget& View, QString& Problem) {
    QImage image(View.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        View.render(&painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        Problem = writer.errorString();
    }
    return bytes;
}

QByteArray TTrendsExport::Svg(QWidget& View) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(View.size());
    // A pixel of the drawing is a CSS pixel, a 96th of an inch, as browsers take it.
    generator.setResolution(96);
    generator.setViewBox(QRect(QPoint(0, 0), View.size()));
    generator.setTitle(Text(TrendTexts::WindowTitle));
    {
        QPainter painter(&generator);
        View.render(&painter);
    }
    return bytes;
}

QString TTrendsExport::Write(const QString& File, const QByteArray& Contents) {
    const QFileInfo info(File);
    if (info.exists() && !info.isFile()) {
        // Not a file to replace (/dev/stdout, a pipe): written as it is.
        QFile out(File);
        if (!out.open(QIODevice::WriteOnly) || out.write(Contents) != Contents.size() ||
            !out.flush()) {
            return out.errorString();
        }
        return {};
    }
    errno = 0;
    if (!ReplaceFile(File, Contents)) {
        return errno != 0 ? QString::fromUtf8(std::strerror(errno))
                          : QStringLiteral("the file cannot be replaced");
    }
    return {};
}
