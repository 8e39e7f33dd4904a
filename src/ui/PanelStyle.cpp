#include "PanelStyle.h"

#include "ValueEdit.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QPointer>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Fusion's picture of a group box's frame, and how it places it: the edges 6 pixels wide,
// below the title (or the check box) and 3 pixels more.
const QString GroupBoxFramePicture =
    QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
constexpr int GroupBoxFrameEdge = 6;
constexpr int GroupBoxFrameTopMargin = 3;

} // namespace

TPanelStyle* TPanelStyle::Instance() {
    // Made again for an application made again (tests make one after another).
    static QPointer<TPanelStyle> style;
    if (style == nullptr) {
        style = new TPanelStyle;
        // Given no base style, the proxy makes one of its own when first drawing, of the
        // style the application starts with, and keeps it: the value boxes and group boxes
        // draw all of themselves with that one, whatever style the application is given
        // later.
        style->setParent(qApp);
    }
    return style;
}

void TPanelStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option,
                                QPainter* Painter, const QWidget* Widget) const {
    if (Element == PE_PanelLineEdit) {
        if (const auto* edit = dynamic_cast<const TValueEdit*>(Widget)) {
            edit->DrawPanel(*baseStyle(), *Option, *Painter);
            return;
        }
    }
    if (Element == PE_FrameGroupBox && baseStyle()->name() == QLatin1String("fusion")) {
        DrawGroupBoxFrame(*Option, *Painter, Widget);
        return;
    }
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
}

void TPanelStyle::DrawGroupBoxFrame(const QStyleOption& Option, QPainter& Painter,
                                    const QWidget* Widget) const {
    if (FGroupBoxFrame.isNull()) {
        QImageReader reader(GroupBoxFramePicture, "png");
        reader.setAutoDetectImageFormat(false);
        FGroupBoxFrame = QPixmap::fromImage(reader.read());
    }
    const auto* box = qobject_cast<const QGroupBox*>(Widget);
    const bool untitled = box != nullptr && !box->isCheckable() && box->title().isEmpty();
    const int title = untitled ? 0
                               : std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                                          Option.fontMetrics.height());
    const QMargins edges(GroupBoxFrameEdge, GroupBoxFrameEdge, GroupBoxFrameEdge,
                         GroupBoxFrameEdge);
    qDrawBorderPixmap(&Painter, Option.rect.adjusted(0, title + GroupBoxFrameTopMargin, 0, 0),
                      edges, FGroupBoxFrame);
}
