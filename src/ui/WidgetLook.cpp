#include "WidgetLook.h"

#include <QWidget>

TWidgetLook TWidgetLook::Of(const QWidget& Widget) {
    return {Widget.size(),
            Widget.devicePixelRatioF(),
            Widget.palette().cacheKey(),
            Widget.font(),
            Widget.isEnabled(),
            Widget.isActiveWindow(),
            Widget.layoutDirection(),
            Widget.style(),
            TGroupBox::BackdropKey(&Widget)};
}
