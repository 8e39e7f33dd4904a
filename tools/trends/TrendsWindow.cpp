#include "TrendsWindow.h"

#include "FailureHandler.h"
#include "TrendLoader.h"
#include "TrendStore.h"
#include "TrendTexts.h"
#include "TrendsExport.h"
#include "TrendsRecording.h"
#include "TrendsSource.h"
#include "TrendsView.h"
#include "Utf8Text.h"
#include "WallTime.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include <stdexcept>

namespace {

// Redraws of a growing recording at most this often.
constexpr int RedrawMs = 250;
// The share of the screen's free area the window takes at most the first time.
constexpr double ScreenShare = 0.9;

const QString GeometryKey = QStringLiteral("Window/Geometry");
const QString RecentKey = QStringLiteral("RecentFiles");

// The one local file a drag brings, if it brings one.
QString DraggedFile(const QMimeData* Data) {
    if (Data == nullptr || !Data->hasUrls() || Data->urls().size() != 1 ||
        !Data->urls().front().isLocalFile()) {
        return {};
    }
    return Data->urls().front().toLocalFile();
}

} // namespace

TTrendsWindow::TTrendsWindow(QWidget* Parent)
    : QMainWindow(Parent), FRecording(std::make_unique<TTrendsRecording>()),
      FView(new TTrendsView(FRecording->Store())), FStatus(new QLabel(this)) {
    // Where the screen is too small for every chart and band (or the font too large), the
    // view scrolls rather than being squeezed until its rows overlap.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(FView);
    setCentralWidget(scroll);
    setAcceptDrops(true);

    QMenu* file = menuBar()->addMenu(Text(TrendTexts::FileMenu));
    QAction* open = AddAction(file, TrendTexts::Open, QKeySequence::keyBindings(QKeySequence::Open),
                              [this] { ChooseFile(); });
    FSaveImage = AddAction(file, TrendTexts::SaveImage, {QKeySequence(Qt::CTRL | Qt::Key_S)},
                           [this] { ChooseImage(); });
    FRecentMenu = file->addMenu(Text(TrendTexts::RecentFiles));
    connect(FRecentMenu, &QMenu::aboutToShow, this,
            [this] { CatchAtQtBoundary([this] { FillRecentMenu(); }); });
    file->addSeparator();
    AddAction(file, TrendTexts::Quit, QKeySequence::keyBindings(QKeySequence::Quit),
              [this] { close(); });

    QMenu* view = menuBar()->addMenu(Text(TrendTexts::ViewMenu));
    FWholeRange = AddAction(view, TrendTexts::WholeRange, {QKeySequence(Qt::Key_Home)},
                            [this] { FView->ShowWholeRange(); });
    view->addSeparator();
    AddAction(view, TrendTexts::ZoomIn,
              {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
               QKeySequence(QKeySequence::ZoomIn)},
              [this] { FView->ZoomBy(TTrendsView::KEY_ZOOM); });
    AddAction(view, TrendTexts::ZoomOut,
              {QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)},
              [this] { FView->ZoomBy(1 / TTrendsView::KEY_ZOOM); });
    AddAction(view, TrendTexts::PanLeft, {QKeySequence(Qt::Key_Left)},
              [this] { FView->PanByShare(-TTrendsView::KEY_PAN); });
    AddAction(view, TrendTexts::PanRight, {QKeySequence(Qt::Key_Right)},
              [this] { FView->PanByShare(TTrendsView::KEY_PAN); });
    // Not a menu entry: it only cancels a band being drawn with the mouse.
    AddAction(nullptr, {}, {QKeySequence(Qt::Key_Escape)}, [this] { FView->CancelBand(); });

    QToolBar* tools = addToolBar(Text(TrendTexts::ViewMenu));
    tools->setMovable(false);
    tools->addAction(open);
    tools->addAction(FSaveImage);
    tools->addAction(FWholeRange);

    FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(FStatus, 1);

    FRedraw.setSingleShot(true);
    FRedraw.setInterval(RedrawMs);
    connect(&FRedraw, &QTimer::timeout, this, [this] {
        CatchAtQtBoundary([this] {
            FView->StoreGrew();
            UpdateStatus();
        });
    });

    if (!restoreGeometry(Settings()->value(GeometryKey).toByteArray())) {
        const QRect available = screen()->availableGeometry();
        resize(FirstSize(available.size()));
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    // The view shows the empty recording it was made with.
    ShowState();
    FillRecentMenu();
}

TTrendsWindow::~TTrendsWindow() = default;

std::unique_ptr<QSettings> TTrendsWindow::Settings() {
    return std::make_unique<QSettings>(QStringLiteral("rxp4417"), QStringLiteral("rxp4417-trends"));
}

QSize TTrendsWindow::FirstSize(const QSize& Available) {
    return {std::min(PREFERRED_SIZE.width(), static_cast<int>(Available.width() * ScreenShare)),
            std::min(PREFERRED_SIZE.height(), static_cast<int>(Available.height() * ScreenShare))};
}

QAction* TTrendsWindow::AddAction(QMenu* Menu, std::string_view Label,
                                  const QList<QKeySequence>& Keys, std::function<void()> Act) {
    auto* action = new QAction(Text(Label), this);
    action->setShortcuts(Keys);
    connect(action, &QAction::triggered, this,
            [Act = std::move(Act)] { CatchAtQtBoundary([&] { Act(); }); });
    if (Menu != nullptr) {
        Menu->addAction(action);
    } else {
        addAction(action);
    }
    return action;
}

void TTrendsWindow::ShowRecording(std::unique_ptr<TTrendsRecording> Recording) {
    // The old recording goes once the view holds the new one.
    const std::unique_ptr<TTrendsRecording> shown = std::move(FRecording);
    FRecording = std::move(Recording);
    FEnded.clear();
    FRedraw.stop();
    FView->SetStore(FRecording->Store());
    ShowState();
}

void TTrendsWindow::ShowState() {
    if (!FRecording->Named()) {
        FView->SetPlaceholder(Text(TrendTexts::OpenACapture));
    } else {
        FView->SetPlaceholder(Text(FRecording->Source() != nullptr ? TrendTexts::WaitingForFrames
                                                                   : TrendTexts::NoFrames));
    }
    FSaveImage->setEnabled(FRecording->Named());
    Attach();
    if (!FRecording->Path().isEmpty()) {
        Remember(FRecording->Path());
    }
    UpdateTitle();
    UpdateStatus();
}

void TTrendsWindow::OpenFile(const QString& Path) {
    ShowRecording(TTrendsRecording::FromFile(Path));
}

void TTrendsWindow::SaveImage(const QString& Path) {
    const std::string name = Path.toStdString();
    const std::string refusal = FRecording->Guard().Refusal(name);
    if (!refusal.empty()) {
        throw std::runtime_error("refusing to write " + name + ": " + refusal);
    }
    const QString why = TTrendsExport::Save(*FView, Path, TTrendsExport::FormatOf(Path));
    if (!why.isEmpty()) {
        throw std::runtime_error("cannot write " + name + ": " + why.toStdString());
    }
}

void TTrendsWindow::ChooseFile() {
    const QStringList recent = RecentFiles();
    const QString folder = recent.isEmpty() ? QDir::homePath() : QFileInfo(recent.front()).path();
    const QString path = QFileDialog::getOpenFileName(this, Text(TrendTexts::OpenTitle), folder,
                                                      Text(TrendTexts::CaptureFilter));
    if (!path.isEmpty()) {
        OpenFile(path);
    }
}

void TTrendsWindow::ChooseImage() {
    const QString png = Text(TrendTexts::PngFilter);
    const QString svg = Text(TrendTexts::SvgFilter);
    const QString& input = FRecording->Path();
    const QString suggested = input.isEmpty() ? QDir::home().filePath(QStringLiteral("trends.png"))
                                              : QFileInfo(input).path() + QLatin1Char('/') +
                                                    QFileInfo(input).completeBaseName() +
                                                    QStringLiteral(".png");
    // The dialog adds the suffix itself, so that the question about replacing a file is asked
    // about the name that is written: "report" with PNG chosen asks about report.png.
    QFileDialog dialog(this, Text(TrendTexts::SaveTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({png, svg});
    dialog.selectFile(suggested);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, svg](const QString& Filter) {
        CatchAtQtBoundary([&] {
            dialog.setDefaultSuffix(Filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
        });
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().front();
    SaveImage(path);
}

QStringList TTrendsWindow::RecentFiles() const {
    return Settings()->value(RecentKey).toStringList();
}

void TTrendsWindow::Remember(const QString& Path) {
    QStringList recent = RecentFiles();
    const QString path = QFileInfo(Path).absoluteFilePath();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > MAX_RECENT_FILES) {
        recent.removeLast();
    }
    Settings()->setValue(RecentKey, recent);
    FillRecentMenu();
}

void TTrendsWindow::Forget(const QString& Path) {
    QStringList recent = RecentFiles();
    recent.removeAll(Path);
    Settings()->setValue(RecentKey, recent);
    FillRecentMenu();
}

void TTrendsWindow::FillRecentMenu() {
    FRecentMenu->clear();
    const QStringList recent = RecentFiles();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QString label = QFileInfo(path).fileName();
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = FRecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        entry->setToolTip(path);
        entry->setStatusTip(path);
        connect(entry, &QAction::triggered, this, [this, path] {
            CatchAtQtBoundary([&] {
                try {
                    OpenFile(path);
                } catch (...) {
                    // Gone or unreadable: out of the list, and said why.
                    Forget(path);
                    throw;
                }
            });
        });
    }
    if (!recent.isEmpty()) {
        FRecentMenu->addSeparator();
        FRecentMenu->addAction(Text(TrendTexts::ClearRecentFiles), this, [this] {
            CatchAtQtBoundary([this] {
                Settings()->remove(RecentKey);
                FillRecentMenu();
            });
        });
    }
    FRecentMenu->setEnabled(!recent.isEmpty());
}

void TTrendsWindow::Attach() {
    TTrendsSource* source = FRecording->Source();
    if (source == nullptr) {
        return;
    }
    source->OnBytes = [this] {
        if (!FRedraw.isActive()) {
            FRedraw.start();
        }
    };
    source->OnEnded = [this](const QString& Why) {
        FEnded = Why;
        FRedraw.stop();
        FView->StoreGrew();
        UpdateStatus();
    };
    source->OnLost = [this] { UpdateStatus(); };
    source->OnBack = [this] { UpdateStatus(); };
}

void TTrendsWindow::UpdateTitle() {
    QString title = Text(TrendTexts::WindowTitle);
    if (FRecording->Named()) {
        title += QStringLiteral(" — ") + FRecording->Name();
    }
    setWindowTitle(title);
}

QString TTrendsWindow::StatusText() const {
    if (!FRecording->Named()) {
        return {};
    }
    const TTrendStore& store = FRecording->Store();
    const TTrendLoader& loader = FRecording->Loader();
    QString text = FRecording->Name() + QStringLiteral(" · ") + Text(TrendTexts::Frames) +
                   QStringLiteral(": ") + QString::number(store.Size()) + QStringLiteral(" · ") +
                   Text(TrendTexts::CrcErrors) + QStringLiteral(": ") +
                   QString::number(loader.Assembler().CrcErrorCount());
    const std::string problem = loader.Problem();
    if (!problem.empty()) {
        text += QStringLiteral(" · ") + Text(TrendTexts::Damaged);
        if (store.Size() > 0) {
            text += QStringLiteral(" (") + Text(TrendTexts::Until) + QStringLiteral(" ") +
                    QString::fromStdString(TWallTime::Format(store.TimeMs(store.Size() - 1))) +
                    QStringLiteral(")");
        }
        text += QStringLiteral(": ") + QString::fromStdString(problem);
    }
    if (FRecording->Source() != nullptr && FRecording->Source()->Lost()) {
        text += QStringLiteral(" · ") + Text(TrendTexts::DeviceLost);
    }
    if (!FEnded.isEmpty()) {
        text += QStringLiteral(" · ") + FEnded;
    }
    return text;
}

void TTrendsWindow::UpdateStatus() {
    FStatus->setText(StatusText());
}

void TTrendsWindow::closeEvent(QCloseEvent* Event) {
    CatchAtQtBoundary([&] { Settings()->setValue(GeometryKey, saveGeometry()); });
    QMainWindow::closeEvent(Event);
}

void TTrendsWindow::dragEnterEvent(QDragEnterEvent* Event) {
    if (!DraggedFile(Event->mimeData()).isEmpty()) {
        Event->acceptProposedAction();
    }
}

void TTrendsWindow::dropEvent(QDropEvent* Event) {
    const QString path = DraggedFile(Event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    Event->acceptProposedAction();
    // Read once the drop is over: the file may be large, or an error box may be shown, and the
    // program the file was dragged from waits until the drop returns.
    QTimer::singleShot(0, this, [this, path] { CatchAtQtBoundary([&] { OpenFile(path); }); });
}
