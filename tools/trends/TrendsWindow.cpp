#include "TrendsWindow.h"

#include "FailureHandler.h"
#include "TrendLoader.h"
#include "TrendStore.h"
#include "TrendTexts.h"
#include "TrendsSource.h"
#include "TrendsView.h"
#include "Utf8Text.h"
#include "WallTime.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Redraws of a growing recording at most this often.
constexpr int RedrawMs = 250;

} // namespace

TTrendsWindow::TTrendsWindow(const TTrendStore& Store, const TTrendLoader& Loader,
                             const QString& Source, QWidget* Parent)
    : QMainWindow(Parent), FStore(Store), FLoader(Loader), FSource(Source),
      FView(new TTrendsView(Store, this)), FStatus(new QLabel(this)) {
    setWindowTitle(Text(TrendTexts::WindowTitle) + QStringLiteral(" — ") + Source);
    setCentralWidget(FView);

    QToolBar* tools = addToolBar(Text(TrendTexts::WholeRange));
    tools->setMovable(false);
    FWholeRange = tools->addAction(Text(TrendTexts::WholeRange));
    FWholeRange->setShortcut(Qt::Key_Home);
    connect(FWholeRange, &QAction::triggered, this,
            [this] { CatchAtQtBoundary([this] { FView->ShowWholeRange(); }); });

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

    resize(1400, 900);
    UpdateStatus();
}

void TTrendsWindow::Attach(TTrendsSource& Source) {
    Source.OnBytes = [this] {
        if (!FRedraw.isActive()) {
            FRedraw.start();
        }
    };
    Source.OnEnded = [this](const QString& Why) {
        FEnded = Why;
        FRedraw.stop();
        FView->StoreGrew();
        UpdateStatus();
    };
}

QString TTrendsWindow::StatusText() const {
    QString text = FSource + QStringLiteral(" · ") + Text(TrendTexts::Frames) +
                   QStringLiteral(": ") + QString::number(FStore.Size()) + QStringLiteral(" · ") +
                   Text(TrendTexts::CrcErrors) + QStringLiteral(": ") +
                   QString::number(FLoader.Assembler().CrcErrorCount());
    const std::string problem = FLoader.Problem();
    if (!problem.empty()) {
        text += QStringLiteral(" · ") + Text(TrendTexts::Damaged);
        if (FStore.Size() > 0) {
            text += QStringLiteral(" (") + Text(TrendTexts::Until) + QStringLiteral(" ") +
                    QString::fromStdString(TWallTime::Format(FStore.TimeMs(FStore.Size() - 1))) +
                    QStringLiteral(")");
        }
        text += QStringLiteral(": ") + QString::fromStdString(problem);
    }
    if (!FEnded.isEmpty()) {
        text += QStringLiteral(" · ") + FEnded;
    }
    return text;
}

void TTrendsWindow::UpdateStatus() {
    FStatus->setText(StatusText());
}
