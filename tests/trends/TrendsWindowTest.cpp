#include "TrendsWindow.h"
#include "ColourContrast.h"
#include "ErrorBoxes.h"
#include "LiveProgram.h"
#include "PseudoTerminal.h"
#include "TimedCapture.h"
#include "TrendBandView.h"
#include "TrendBands.h"
#include "TrendChartView.h"
#include "TrendLoader.h"
#include "TrendScenario.h"
#include "TrendStore.h"
#include "TrendsExport.h"
#include "TrendsRecording.h"
#include "TrendsView.h"
#include "TypicalPanel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QValueAxis>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace TrendScenario;

void Feed(TTrendLoader& Loader, const std::string& Capture) {
    Loader.FeedCapture(reinterpret_cast<const std::uint8_t*>(Capture.data()), Capture.size());
    Loader.EndCapture();
}

// Times are some 1.7e12 ms: a double holds them to a fraction of a microsecond.
constexpr double Tolerance = 0.001;

// The time at which frame Index of the scenario came.
double TimeOf(int Index) {
    return static_cast<double>(Start() + Index * SPACING_MS);
}

double Seconds(std::int64_t FrameIndex) {
    return static_cast<double>(FrameIndex * SPACING_MS) / 1000;
}

// The scenario in a view on the offscreen screen, in a Russian locale.
class TrendsViewTest : public testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Feed(FLoader, TimedCapture());
        FView = std::make_unique<TTrendsView>(FStore);
        FView->resize(1200, 800);
        FView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QWidget* Plot(int Chart) const {
        return FView->findChildren<TTrendChartView*>().at(Chart)->viewport();
    }
    void Wheel(QWidget* Target, int X, int Notches) {
        const QPointF at(X, Target->height() / 2.0);
        QWheelEvent wheel(at, Target->mapToGlobal(at), {}, {0, 120 * Notches}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Target, &wheel);
    }
    void Drag(QWidget* Target, int FromX, int ToX, Qt::MouseButton Button,
              Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        const int y = Target->height() / 2;
        QTest::mousePress(Target, Button, Modifiers, QPoint(FromX, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(ToX, y), Target->mapToGlobal(QPointF(ToX, y)),
                         Qt::NoButton, Button, Modifiers);
        QCoreApplication::sendEvent(Target, &move);
        QTest::mouseRelease(Target, Button, Modifiers, QPoint(ToX, y));
    }

    TTrendStore FStore;
    TTrendLoader FLoader{FStore};
    std::unique_ptr<TTrendsView> FView;
};

TEST_F(TrendsViewTest, TheChartsHoldTheScenariosValuesAtTheirTimes) {
    const TTrendChartView& zones = FView->Chart(1);
    const auto& zone3 = zones.Points(2);
    ASSERT_FALSE(zone3.empty());
    const auto lowest =
        std::min_element(zone3.begin(), zone3.end(), [](auto A, auto B) { return A.y() < B.y(); });
    EXPECT_DOUBLE_EQ(lowest->y(), 5.0);
    EXPECT_DOUBLE_EQ(lowest->x(), Seconds(SAG_FROM));
    for (const int zone : {0, 1, 3, 4, 5}) {
        for (const QPointF& point : zones.Points(zone)) {
            ASSERT_DOUBLE_EQ(point.y(), 6.5) << "zone " << zone + 1;
        }
    }
    for (const QPointF& point : FView->Chart(0).Points(0)) {
        ASSERT_DOUBLE_EQ(point.y(), 248 / 18.0);
    }
    EXPECT_DOUBLE_EQ(FView->Chart(2).Points(0).front().y(), 80);
    EXPECT_DOUBLE_EQ(FView->Chart(3).Points(0).front().y(), 21);
    // The value axis takes in the sag.
    EXPECT_LT(zones.ValueAxis().min(), 5.0);
    EXPECT_GT(zones.ValueAxis().max(), 6.5);
}

TEST_F(TrendsViewTest, TheAlarmBandStartsWhereTheAlarmStarts) {
    const std::vector<std::uint64_t>& columns = FView->Bands().Columns();
    ASSERT_EQ(static_cast<int>(columns.size()), FView->PlotWidth());
    const auto alarmed = [](std::uint64_t Bands) {
        return TTrendBands::Has(Bands, TTrendBands::Alarm(2));
    };
    const auto first = std::find_if(columns.begin(), columns.end(), alarmed);
    const auto last = std::find_if(columns.rbegin(), columns.rend(), alarmed);
    ASSERT_NE(first, columns.end());
    const int start = FView->XOf(TimeOf(ALARM_FROM));
    // Held until the frame that clears it.
    const int end = FView->XOf(TimeOf(ALARM_TO + 1));
    EXPECT_EQ(FView->PlotLeft() + (first - columns.begin()), start);
    EXPECT_EQ(FView->PlotLeft() + (columns.rend() - last) - 1, end);
    EXPECT_TRUE(std::none_of(columns.begin(), columns.end(), [](std::uint64_t Bands) {
        return TTrendBands::Has(Bands, TTrendBands::Alarm(1));
    }));

    // And so it is drawn: the alarm lane of zone 3 is painted from that pixel, not before.
    const QImage image = FView->grab().toImage();
    const TTrendBandView* bands = FView->findChild<TTrendBandView*>();
    const int y = bands->y() + bands->LaneTop(2, 2) + 1;
    const QRgb ground = image.pixel(start - 3, y);
    EXPECT_EQ(image.pixel(start - 1, y), ground);
    EXPECT_NE(image.pixel(start, y), ground);
    EXPECT_NE(image.pixel(end, y), ground);
    EXPECT_EQ(image.pixel(end + 1, y), image.pixel(end + 3, y));
    EXPECT_NE(image.pixel(end + 1, y), image.pixel(end, y));
}

TEST_F(TrendsViewTest, TheWheelZoomsAboutThePointerDragPansABandZoomsIn) {
    EXPECT_TRUE(FView->FollowsTheWholeRange());
    EXPECT_EQ(FView->FromMs(), TimeOf(0));
    EXPECT_EQ(FView->ToMs(), TimeOf(FRAMES - 1) + 1);
    QWidget* plot = Plot(1);
    const int x = FView->PlotLeft() + FView->PlotWidth() / 4;

    const double anchor = FView->TimeAt(x);
    const double span = FView->ToMs() - FView->FromMs();
    Wheel(plot, x, 2);
    EXPECT_FALSE(FView->FollowsTheWholeRange());
    EXPECT_NEAR(FView->ToMs() - FView->FromMs(), span * 0.64, Tolerance);
    EXPECT_NEAR(FView->TimeAt(x), anchor, Tolerance);
    Wheel(plot, x, -2);
    EXPECT_NEAR(FView->ToMs() - FView->FromMs(), span, Tolerance);

    // Dragging right by 100 pixels shows what was 100 pixels to the left.
    const double from = FView->FromMs();
    const double pixelMs = (FView->ToMs() - FView->FromMs()) / FView->PlotWidth();
    Drag(plot, x, x + 100, Qt::LeftButton);
    EXPECT_NEAR(FView->FromMs(), from - 100 * pixelMs, Tolerance);

    // A band drawn with the right button, or with Shift, is the new span; on the bands too.
    for (const auto& [target, button, modifiers] :
         {std::tuple{plot, Qt::RightButton, Qt::KeyboardModifiers()},
          std::tuple{Plot(3), Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier)},
          std::tuple{static_cast<QWidget*>(FView->findChild<TTrendBandView*>()), Qt::RightButton,
                     Qt::KeyboardModifiers()}}) {
        const double left = FView->TimeAt(x);
        const double right = FView->TimeAt(x + 301);
        Drag(target, x + 300, x, button, modifiers);
        EXPECT_NEAR(FView->FromMs(), left, Tolerance);
        EXPECT_NEAR(FView->ToMs(), right, Tolerance);
    }

    // No zoom narrower than a second.
    for (int i = 0; i < 40; ++i) {
        Wheel(plot, x, 1);
    }
    EXPECT_NEAR(FView->ToMs() - FView->FromMs(), TTrendsView::MIN_SPAN_MS, Tolerance);

    FView->ShowWholeRange();
    EXPECT_TRUE(FView->FollowsTheWholeRange());
    EXPECT_EQ(FView->FromMs(), TimeOf(0));
}

TEST_F(TrendsViewTest, TheCrosshairTellsEveryValueAndStateInTheWindowsTexts) {
    QWidget* plot = Plot(0);
    const int x = FView->XOf(TimeOf(SAG_FROM + 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 40), plot->mapToGlobal(QPointF(x, 40)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    const QString text = FView->ShownTooltip();
    EXPECT_TRUE(text.startsWith(QStringLiteral("2024-03-15 08:30:20.500\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nЗона 3: Норма, Тревога, 5,0\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nНапряжение питания (В): 13,8\n")))
        << text.toStdString();
    EXPECT_EQ(text, FView->TooltipAt(x));
    // Left again, or pressed, it goes.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
    EXPECT_EQ(FView->ShownTooltip(), QString());

    // Off the recording there is nothing to tell.
    FView->SetRange(TimeOf(FRAMES) + 60000, TimeOf(FRAMES) + 120000);
    EXPECT_EQ(FView->TooltipAt(x), QString());
    FView->SetRange(TimeOf(0) - 120000, TimeOf(0) - 60000);
    EXPECT_EQ(FView->TooltipAt(x), QString());
}

TEST_F(TrendsViewTest, TheLegendHidesAndShowsAZone) {
    const TTrendChartView& zones = FView->Chart(1);
    const QList<QLegendMarker*> markers = zones.chart()->legend()->markers();
    ASSERT_EQ(markers.size(), 6);
    // Zone 3's line is drawn in its legend colour.
    const QRgb colour = markers[2]->brush().color().rgb();
    const auto drawn = [&] {
        const QImage image = const_cast<TTrendChartView&>(zones).grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = FView->PlotLeft(); x < image.width(); ++x) {
                if (image.pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(drawn());
    const double low = zones.ValueAxis().min();
    emit markers[2]->clicked();
    EXPECT_FALSE(zones.SeriesVisible(2));
    EXPECT_FALSE(drawn());
    EXPECT_TRUE(markers[2]->isVisible());
    // Without zone 3 the value axis no longer makes room for its sag.
    EXPECT_GT(zones.ValueAxis().min(), low);
    emit markers[2]->clicked();
    EXPECT_TRUE(zones.SeriesVisible(2));
    EXPECT_TRUE(drawn());
    EXPECT_EQ(zones.ValueAxis().min(), low);
}

TEST_F(TrendsViewTest, ChartsBandsAndTheCrosshairAreNamedForAScreenReader) {
    const QStringList titles = {
        QStringLiteral("Напряжение питания (В)"), QStringLiteral("Напряжение зон (В)"),
        QStringLiteral("Уровень сигнала (%)"), QStringLiteral("Температура (°C)")};
    for (int chart = 0; chart < TTrendsView::CHART_COUNT; ++chart) {
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(
            FView->findChildren<TTrendChartView*>().at(chart));
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->text(QAccessible::Name), titles[chart]);
    }
    QAccessibleInterface* bands =
        QAccessible::queryAccessibleInterface(FView->findChild<TTrendBandView*>());
    EXPECT_EQ(bands->text(QAccessible::Name), QStringLiteral("Состояния зон и неисправности"));
    EXPECT_TRUE(bands->text(QAccessible::Description).contains(QStringLiteral("Нет сети 220В")));

    QWidget* plot = Plot(0);
    const int x = FView->XOf(TimeOf(SAG_FROM + 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 40), plot->mapToGlobal(QPointF(x, 40)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    ASSERT_FALSE(FView->ShownTooltip().isEmpty());
    QLabel* tip = nullptr;
    for (QLabel* label : FView->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == FView->ShownTooltip()) {
            tip = label;
        }
    }
    ASSERT_NE(tip, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(tip);
    EXPECT_EQ(read->text(QAccessible::Name), FView->ShownTooltip());
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("Значения в точке перекрестия"));
}

// A light and a dark palette: the texts, grounds and grid follow its roles, and every line
// and band stands out from the ground.
TEST_F(TrendsViewTest, ThePaletteColoursTheTextsAndGroundsAndTheLinesStandOut) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(35, 38, 41));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(20, 22, 24));
    dark.setColor(QPalette::AlternateBase, QColor(40, 44, 48));
    dark.setColor(QPalette::Text, QColor(225, 225, 225));
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, QColor(10, 10, 10));
    light.setColor(QPalette::Base, QColor(255, 255, 250));
    light.setColor(QPalette::AlternateBase, QColor(245, 245, 240));
    light.setColor(QPalette::Text, QColor(0, 0, 0));
    const struct {
        const char* Name;
        QPalette Palette;
    } cases[] = {{.Name = "dark", .Palette = dark}, {.Name = "light", .Palette = light}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FView->setPalette(c.Palette);
        const QColor base = c.Palette.color(QPalette::Base);
        const QColor text = c.Palette.color(QPalette::WindowText);
        const QImage image = FView->grab().toImage();
        const auto share = [&](const QRect& Area, const QColor& Colour) {
            int same = 0;
            for (int y = Area.top(); y <= Area.bottom(); ++y) {
                for (int x = Area.left(); x <= Area.right(); ++x) {
                    same += QColor(image.pixel(x, y)) == Colour;
                }
            }
            return static_cast<double>(same) / (Area.width() * Area.height());
        };
        for (int chart = 0; chart < TTrendsView::CHART_COUNT; ++chart) {
            const TTrendChartView& view = FView->Chart(chart);
            const QRect plot = view.chart()->plotArea().toRect().translated(view.pos());
            EXPECT_GT(share(plot.adjusted(2, 2, -2, -2), base), 0.8) << chart;
            // Left of the plot: the window's colour, the name and the value labels in its text's.
            const QRect gutter(view.x(), view.y(), FView->PlotLeft() - 2, view.height());
            EXPECT_GT(share(gutter, c.Palette.color(QPalette::Window)), 0.5) << chart;
            EXPECT_GT(share(gutter, text), 0.0) << chart;
            EXPECT_EQ(view.ValueAxis().labelsBrush().color(), text);
            for (int series = 0; series < (chart == 1 ? 6 : 1); ++series) {
                EXPECT_GE(TColourContrast::Ratio(view.SeriesColour(series), base),
                          TColourContrast::GRAPHICS)
                    << chart << " " << series;
            }
        }
        for (QLegendMarker* marker : FView->Chart(1).chart()->legend()->markers()) {
            EXPECT_EQ(marker->labelBrush().color(), text);
        }
        const TTrendBandView& bands = FView->Bands();
        for (const auto band : {TTrendBandView::TBand::Short, TTrendBandView::TBand::Open,
                                TTrendBandView::TBand::Alarm, TTrendBandView::TBand::Bypass,
                                TTrendBandView::TBand::Trouble}) {
            EXPECT_GE(TColourContrast::Ratio(bands.BandColour(band), base),
                      TColourContrast::GRAPHICS);
        }
        // A trouble row that is never on: the plot's ground, the label's text in the gutter.
        const QRect row = bands.TroubleRow(2).translated(bands.pos());
        EXPECT_GT(share(QRect(FView->PlotLeft() + 2, row.top() + 1, FView->PlotWidth() - 4,
                              row.height() - 2),
                        base),
                  0.8);
        EXPECT_GT(share(QRect(row.left(), row.top(), FView->PlotLeft() - 2, row.height()), text),
                  0.0);
    }
}

// Nothing is laid out in fixed pixels that a larger font would overlap.
TEST_F(TrendsViewTest, TheRowsAndTheGutterGrowWithTheFont) {
    for (const int points : {9, 12, 20}) {
        SCOPED_TRACE(points);
        QFont font = FView->font();
        font.setPointSize(points);
        FView->setFont(font);
        const QFontMetrics metrics(font);
        const TTrendBandView& bands = FView->Bands();
        for (int zone = 0; zone < 6; ++zone) {
            EXPECT_GE(bands.ZoneRow(zone).height(), metrics.height());
        }
        for (int bit = 0; bit < 10; ++bit) {
            EXPECT_GE(bands.TroubleRow(bit).height(), metrics.height());
        }
        EXPECT_LE(bands.ZoneRow(5).bottom(), bands.TroubleRow(0).top());
        EXPECT_LE(bands.TroubleRow(9).bottom() + metrics.height(), bands.sizeHint().height());
        EXPECT_GE(FView->PlotLeft(),
                  metrics.horizontalAdvance(QStringLiteral("Системное время не установлено")));
        // The zones' chart holds its name and a legend row for each zone, in a smaller font.
        EXPECT_GE(FView->Chart(1).minimumHeight(),
                  metrics.height() + 6 * metrics.height() * 8 / 10);
    }
}

TEST(TrendsWindow, NoLineRunsAcrossAGap) {
    TStatusFields fields = TypicalPanel();
    fields.SupplyVoltage = 216;
    const std::int64_t start = Start();
    TTrendStore store;
    for (std::int64_t i = 0; i < 20; ++i) {
        if (i == 10) {
            store.MarkGap();
        }
        fields.SupplyVoltage = static_cast<std::uint8_t>(i < 10 ? 216 : 225);
        store.Append(start + (i < 10 ? i : i + 80) * 1000, fields.ToFrame().data());
    }
    TTrendsView view(store);
    view.resize(1200, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const TTrendChartView& supply = view.Chart(0);
    const QImage image = const_cast<TTrendChartView&>(supply).grab().toImage();
    const QRgb line = supply.SeriesColour(0).rgb();
    const auto drawn = [&](int X) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(X, y) == line) {
                return true;
            }
        }
        return false;
    };
    const int before = view.XOf(static_cast<double>(start + 9000));
    const int after = view.XOf(static_cast<double>(start + 90000));
    EXPECT_TRUE(drawn(before - 5));
    EXPECT_TRUE(drawn(after + 5));
    for (int x = before + 2; x < after - 1; ++x) {
        ASSERT_FALSE(drawn(x)) << "a line at " << x << " between " << before << " and " << after;
    }
    // Nor is a state held, nor a frame told of, within it.
    EXPECT_EQ(view.TooltipAt((before + after) / 2), QString());
}

TEST(TrendsWindow, ZoomedIntoASilenceTheValueAxesHoldTheLinesCrossingIt) {
    // Five frames a second apart, ten minutes of nothing, five frames with other values.
    TStatusFields before = TypicalPanel();
    before.SupplyVoltage = 216; // 12.0 V
    before.GsmLevel = 80;
    before.Temperature = 21;
    TStatusFields after = before;
    after.SupplyVoltage = 225; // 12.5 V
    after.GsmLevel = 60;
    after.Temperature = 25;
    const std::int64_t start = Start();
    constexpr std::int64_t AfterMs = 10 * 60000;
    TTrendStore store;
    for (std::int64_t i = 0; i < 5; ++i) {
        store.Append(start + i * 1000, before.ToFrame().data());
    }
    for (std::int64_t i = 0; i < 5; ++i) {
        store.Append(start + AfterMs + i * 1000, after.ToFrame().data());
    }
    TTrendsView view(store);
    view.resize(1200, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetRange(static_cast<double>(start + 60000), static_cast<double>(start + 120000));

    // Per chart the values of the frames on either side of the span.
    const struct {
        int Chart;
        double Before;
        double After;
    } cases[] = {{0, 12.0, 12.5}, {1, 6.5, 6.5}, {2, 80, 60}, {3, 21, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chart);
        const QValueAxis& axis = view.Chart(c.Chart).ValueAxis();
        EXPECT_LE(axis.min(), std::min(c.Before, c.After));
        EXPECT_GE(axis.max(), std::max(c.Before, c.After));
    }
}

// A capture written into a folder of the test's own.
class TrendsWindowTest : public testing::Test {
protected:
    QString Write(const QString& Name, const std::string& Bytes) {
        QFile file(FDir.filePath(Name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
        return file.fileName();
    }

    QTemporaryDir FDir;
};

TEST_F(TrendsWindowTest, ADamagedCaptureShowsWhatItCouldReadAndSaysWhereItStopped) {
    const std::string whole = TimedCapture();
    const std::size_t cut = TTimedCapture::MAGIC.size() + 100 * (12 + 80) + 50;
    const QString path = Write(QStringLiteral("cut.capture"), whole.substr(0, cut));
    TTrendsWindow window;
    window.OpenFile(path);
    EXPECT_EQ(window.Recording().Store().Size(), 100u);
    EXPECT_EQ(window.StatusText(),
              path + QStringLiteral(" · Кадров: 100 · Ошибок CRC: 0 · Запись повреждена, "
                                    "показано прочитанное (до 2024-03-15 08:30:49.500): the "
                                    "record at byte 9224 is cut short: 38 of 80 bytes"));
    EXPECT_EQ(window.View().ToMs(), static_cast<double>(Start() + 99 * SPACING_MS + 1));
}

TEST_F(TrendsWindowTest, TheHomeKeyAndTheButtonShowTheWholeRange) {
    TTrendsWindow window;
    window.OpenFile(Write(QStringLiteral("morning.capture"), TimedCapture()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const double whole = window.View().ToMs() - window.View().FromMs();
    window.View().SetRange(TimeOf(10), TimeOf(20));
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_TRUE(window.View().FollowsTheWholeRange());
    EXPECT_EQ(window.View().ToMs() - window.View().FromMs(), whole);

    window.View().SetRange(TimeOf(10), TimeOf(20));
    QWidget* button = window.findChild<QToolBar*>()->widgetForAction(&window.WholeRange());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(window.View().FollowsTheWholeRange());
}

TEST_F(TrendsWindowTest, TheKeysZoomAboutTheCrosshairOrTheMiddlePanAndCancelABand) {
    TTrendsWindow window;
    window.OpenFile(Write(QStringLiteral("morning.capture"), TimedCapture()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TTrendsView& view = window.View();
    const double from = view.FromMs();
    const double to = view.ToMs();
    const double span = to - from;

    // No crosshair: about the middle.
    QTest::keyClick(&window, Qt::Key_Plus);
    EXPECT_NEAR(view.ToMs() - view.FromMs(), span * TTrendsView::KEY_ZOOM, Tolerance);
    EXPECT_NEAR((view.FromMs() + view.ToMs()) / 2, (from + to) / 2, Tolerance);
    QTest::keyClick(&window, Qt::Key_Minus);
    EXPECT_NEAR(view.ToMs() - view.FromMs(), span, Tolerance);
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_NEAR(view.FromMs(), from + span * TTrendsView::KEY_PAN, Tolerance);
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_NEAR(view.FromMs(), from, Tolerance);

    // With the crosshair: about it, which keeps its time and tells what lies under it.
    QWidget* plot = view.findChildren<TTrendChartView*>().at(0)->viewport();
    const int x = view.PlotLeft() + view.PlotWidth() / 5;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 20), plot->mapToGlobal(QPointF(x, 20)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    const double at = view.TimeAt(x);
    const QString before = view.ShownTooltip();
    ASSERT_FALSE(before.isEmpty());
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&window, Qt::Key_Plus);
    }
    EXPECT_NEAR(view.TimeAt(x), at, Tolerance);
    // Home puts another moment under the crosshair, and its texts say so at once.
    view.PanByShare(0.5);
    EXPECT_NE(view.ShownTooltip(), before);
    EXPECT_EQ(view.ShownTooltip(), view.TooltipAt(x));
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(view.ShownTooltip(), before);

    // A band drawn with the right button and given up with Escape zooms nowhere.
    const double shownFrom = view.FromMs();
    QTest::mousePress(plot, Qt::RightButton, {}, QPoint(x, 20));
    QMouseEvent drag(QEvent::MouseMove, QPointF(x + 200, 20),
                     plot->mapToGlobal(QPointF(x + 200, 20)), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &drag);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseRelease(plot, Qt::RightButton, {}, QPoint(x + 200, 20));
    EXPECT_EQ(view.FromMs(), shownFrom);
    EXPECT_TRUE(view.FollowsTheWholeRange());
}

TEST_F(TrendsWindowTest, OpensFilesFromTheRecentListAndByDroppingAndForgetsAGoneOne) {
    const QString morning = Write(QStringLiteral("morning.capture"), TimedCapture());
    const QString raw = Write(QStringLiteral("raw & more.bin"), RawCapture());
    TTrendsWindow window;
    // Empty, it says what to do.
    EXPECT_EQ(window.View().Placeholder(),
              QStringLiteral("Откройте запись: Файл → Открыть (Ctrl+O), или перетащите её в окно"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Тренды RXP4417"));
    window.OpenFile(morning);
    EXPECT_EQ(window.View().Placeholder(), QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Тренды RXP4417 — ") + morning);

    // Dropped on the window.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(raw)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Read after the drop has returned, not while the program dragged from waits for it.
    EXPECT_EQ(window.Recording().Path(), morning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Recording().Path() == raw; }, 5000));
    EXPECT_FALSE(window.Recording().Loader().Timed());
    EXPECT_EQ(window.RecentFiles().mid(0, 2), (QStringList{raw, morning}));

    // A recent file that has gone: said, and out of the list; the recording shown stays.
    QFile::remove(morning);
    QMenu* recent = window.findChild<QMenu*>();
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (menu->title() == QStringLiteral("&Недавние файлы")) {
            recent = menu;
        }
    }
    emit recent->aboutToShow();
    ASSERT_GE(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->text(), QStringLiteral("&1 raw && more.bin"));
    ExpectErrorBox(QStringLiteral("cannot open ") + morning +
                   QStringLiteral(": No such file or directory."));
    recent->actions()[1]->trigger();
    EXPECT_TRUE(ExpectedErrorBoxesShown());
    EXPECT_FALSE(window.RecentFiles().contains(morning));
    EXPECT_EQ(window.Recording().Path(), raw);

    // Only a regular file is read, and nothing else is even opened: a FIFO would hold the
    // window for ever, and opening a serial line raises its modem lines.
    const QString fifo = FDir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    TPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    struct TCase {
        const char* Name;
        QString Path;
        std::string Problem;
    };
    for (const TCase& each : {
             TCase{.Name = "FIFO", .Path = fifo, .Problem = "is a FIFO, not a regular file"},
             TCase{.Name = "terminal",
             .Path = terminal.Path(),
             .Problem = "is a character device, not a regular file"},
         }) {
        SCOPED_TRACE(each.Name);
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(inotify_add_watch(opens, QFile::encodeName(each.Path).constData(), IN_OPEN), 0);
        try {
            window.OpenFile(each.Path);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& Error) {
            EXPECT_EQ(std::string(Error.what()),
                      "cannot open " + each.Path.toStdString() + ": " + each.Problem);
        }
        char event[sizeof(inotify_event) + NAME_MAX + 1];
        EXPECT_LT(::read(opens, event, sizeof event), 0) << "the file was opened";
        ::close(opens);
        EXPECT_EQ(window.Recording().Path(), raw);
    }
}

TEST_F(TrendsWindowTest, SavesTheChartsAsShownButNeverOverTheirInput) {
    const QString morning = Write(QStringLiteral("morning.capture"), TimedCapture());
    TTrendsWindow window;
    window.resize(1000, 800);
    window.OpenFile(morning);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SaveImage(FDir.filePath(QStringLiteral("shown.png")));
    const QImage png(FDir.filePath(QStringLiteral("shown.png")));
    EXPECT_EQ(png.size(), window.View().size());
    EXPECT_EQ(png, window.View().grab().toImage().convertToFormat(png.format()));
    window.SaveImage(FDir.filePath(QStringLiteral("shown.SVG")));
    EXPECT_TRUE(QSvgRenderer(FDir.filePath(QStringLiteral("shown.SVG"))).isValid());

    const QByteArray capture = TimedCapture().c_str();
    for (const QString& name :
         {morning, FDir.filePath(QStringLiteral("./../") + QFileInfo(FDir.path()).fileName() +
                                 QStringLiteral("/morning.capture"))}) {
        try {
            window.SaveImage(name);
            ADD_FAILURE() << "written over " << name.toStdString();
        } catch (const std::runtime_error& Error) {
            EXPECT_EQ(std::string(Error.what()),
                      "refusing to write " + name.toStdString() + ": it is the capture being read");
        }
    }
    QFile kept(morning);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), TimedCapture());
}

// A name typed without its ending is asked about as the file it becomes: "report" with PNG
// chosen is report.png, and an existing one is not replaced unasked.
TEST_F(TrendsWindowTest, SavingAsANameWithoutItsEndingAsksBeforeReplacingTheImage) {
    const QString old = Write(QStringLiteral("report.png"), "the old image");
    TTrendsWindow window;
    window.OpenFile(Write(QStringLiteral("morning.capture"), TimedCapture()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction* save = nullptr;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("&Сохранить изображение…")) {
            save = action;
        }
    }
    ASSERT_NE(save, nullptr);

    QString asked;
    bool typed = false;
    // Whatever happens, no dialog is left waiting for a user.
    QTimer rescue;
    rescue.setInterval(5000);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal->reject();
        }
    });
    rescue.start();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(FDir.path());
        name->setText(QStringLiteral("report"));
        typed = true;
        // The question comes inside accept(): answered No, the dialog stays, then cancelled.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->reject();
            }
        });
        static_cast<QDialog*>(dialog)->accept();
        // Still open after the No: cancelled. Closed without a question: left as it is.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    save->trigger();
    rescue.stop();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(asked.contains(QStringLiteral("report.png"))) << asked.toStdString();
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old image"));
}

TEST_F(TrendsWindowTest, APictureThatCannotBeEncodedLeavesTheOldImage) {
    // Nothing to draw: the encoder refuses an empty picture.
    QWidget empty;
    empty.resize(0, 0);
    const QString old = Write(QStringLiteral("old.png"), "the old image");
    EXPECT_FALSE(TTrendsExport::Save(empty, old, TTrendsExport::TFormat::Png).isEmpty());
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old image"));
}

TEST_F(TrendsWindowTest, TheFirstSizeFitsTheScreenAndTheSizeLeftIsKept) {
    // The offscreen screen is 800 x 600, smaller than the window would like.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(available.width(), TTrendsWindow::PREFERRED_SIZE.width());
    QSettings(QStringLiteral("rxp4417"), QStringLiteral("rxp4417-trends")).clear();
    QSize left;
    {
        TTrendsWindow window;
        window.OpenFile(Write(QStringLiteral("morning.capture"), TimedCapture()));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_LE(window.width(), available.width() * 9 / 10);
        EXPECT_LE(window.height(), available.height() * 9 / 10);
        EXPECT_TRUE(available.contains(window.geometry())) << window.geometry().x();
        window.resize(640, 500);
        window.move(available.topLeft() + QPoint(20, 30));
        left = window.size();
        window.close();
    }
    TTrendsWindow again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.size(), left);
    // A screen larger than the window would like gives it its size.
    EXPECT_EQ(TTrendsWindow::FirstSize({3840, 2100}), TTrendsWindow::PREFERRED_SIZE);
    EXPECT_EQ(TTrendsWindow::FirstSize({1280, 1000}), QSize(1152, 900));
}

TEST_F(TrendsWindowTest, ALostDeviceIsSaidInTheStatusLineNotInABox) {
    TPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    auto recording = std::make_unique<TTrendsRecording>(terminal.Path());
    std::string problem;
    ASSERT_TRUE(recording->OpenPort(terminal.Path(), problem)) << problem;
    const TTrendStore& store = recording->Store();
    TTrendsWindow window;
    window.ShowRecording(std::move(recording));
    window.show();
    EXPECT_EQ(window.View().Placeholder(), QStringLiteral("Ожидание кадров"));

    const auto frames = Frames();
    for (int i = 0; i < 5; ++i) {
        const auto& frame = frames[static_cast<std::size_t>(i)];
        ASSERT_TRUE(terminal.Write(QByteArray(reinterpret_cast<const char*>(frame.data()), 80)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return store.Size() == static_cast<std::size_t>(i + 1); }, 5000));
    }
    // The charts follow the frames that came, a moment later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.View().ToMs() > static_cast<double>(store.TimeMs(4)); }, 5000));
    EXPECT_TRUE(window.View().FollowsTheWholeRange());
    EXPECT_FALSE(window.View().Chart(0).Points(0).empty());
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral(" · Кадров: 5 · ")));

    // An unexpected error box fails the test (TrendsTestMain).
    terminal.CloseMaster();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window.StatusText().endsWith(
                QStringLiteral(" · Устройство отключено, ожидание его возвращения"));
        },
        5000))
        << window.StatusText().toStdString();
    EXPECT_EQ(store.Size(), 5u);
}

// The adapter unplugged and plugged in again, as the simulator's pseudo-terminal under a link
// name removed and made again: said once, opened again by itself, the gap in the recording.
TEST_F(TrendsWindowTest, APortRemovedAndMadeAgainIsOpenedAgainAndTheGapShown) {
    const QString simulator = QStringLiteral(RXP4417_SIM);
    const QString link = FDir.filePath(QStringLiteral("line"));
    auto first =
        std::make_unique<TLiveProgram>(simulator, QStringList{"--interval", "100", "--link", link});
    ASSERT_FALSE(first->FirstLine().isEmpty());
    auto recording = std::make_unique<TTrendsRecording>(link);
    std::string problem;
    ASSERT_TRUE(recording->OpenPort(link, problem)) << problem;
    const TTrendStore& store = recording->Store();
    TTrendsWindow window;
    window.ShowRecording(std::move(recording));
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.Size() >= 3; }, 10000));

    first->Signal(SIGTERM);
    EXPECT_EQ(first->Finish(), 0);
    first.reset();
    const QString lost = QStringLiteral(" · Устройство отключено, ожидание его возвращения");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.StatusText().endsWith(lost); }, 5000))
        << window.StatusText().toStdString();
    const std::size_t before = store.Size();

    // Tried again and again while it is away; no error box (TrendsTestMain fails on one).
    TLiveProgram second(simulator, {"--interval", "100", "--link", link});
    ASSERT_FALSE(second.FirstLine().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.Size() >= before + 3; }, 10000))
        << window.StatusText().toStdString();
    EXPECT_FALSE(window.StatusText().contains(lost)) << window.StatusText().toStdString();
    EXPECT_EQ(window.StatusText().count(QStringLiteral("Устройство отключено")), 0);
    EXPECT_TRUE(store.FollowsGap(before));
    for (std::size_t frame = 1; frame < store.Size(); ++frame) {
        EXPECT_EQ(store.FollowsGap(frame), frame == before) << frame;
    }
    // The charts go on following the line.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.View().ToMs() > static_cast<double>(store.TimeMs(before + 2)); },
        5000));
}

TEST_F(TrendsWindowTest, ReadsAPipeAsTheBytesCome) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    auto recording = std::make_unique<TTrendsRecording>(QStringLiteral("standard input"));
    recording->Watch(pipeEnds[0]);
    const TTrendStore& store = recording->Store();
    TTrendsWindow window;
    window.ShowRecording(std::move(recording));

    const std::string capture = TimedCapture();
    const std::size_t half = capture.size() / 2;
    ASSERT_EQ(write(pipeEnds[1], capture.data(), half), static_cast<ssize_t>(half));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.Size() >= FRAMES / 2 - 1; }, 5000));
    EXPECT_LT(store.Size(), static_cast<std::size_t>(FRAMES));
    ASSERT_EQ(write(pipeEnds[1], capture.data() + half, capture.size() - half),
              static_cast<ssize_t>(capture.size() - half));
    close(pipeEnds[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.Size() == FRAMES; }, 5000));
    EXPECT_TRUE(window.Recording().Loader().Timed());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.View().ToMs() == static_cast<double>(store.TimeMs(FRAMES - 1) + 1); },
        5000));
    EXPECT_EQ(window.StatusText(), QStringLiteral("standard input · Кадров: 120 · Ошибок CRC: 0"));
    close(pipeEnds[0]);
}

} // namespace
