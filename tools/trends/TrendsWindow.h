#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>

class QAction;
class QLabel;
class TTrendLoader;
class TTrendsSource;
class TTrendStore;
class TTrendsView;

// The trends window: the charts and bands of a recording (TTrendsView), a "whole range"
// button (also the Home key), and a status line: where the frames come from, how many
// there are, the checksum errors, and where a damaged capture stops or why a live input
// ended. With a live input the charts grow as frames arrive, redrawn a few times a second.
class TTrendsWindow : public QMainWindow {
public:
    // Source: the file or device, as the status line names it.
    TTrendsWindow(const TTrendStore& Store, const TTrendLoader& Loader, const QString& Source,
                  QWidget* Parent = nullptr);

    TTrendsView& View() { return *FView; }
    // Takes the live input's news: bytes fed, the input's end.
    void Attach(TTrendsSource& Source);
    QString StatusText() const;
    QAction& WholeRange() { return *FWholeRange; }

private:
    void UpdateStatus();

    const TTrendStore& FStore;
    const TTrendLoader& FLoader;
    QString FSource;
    QString FEnded;
    TTrendsView* FView;
    QAction* FWholeRange;
    QLabel* FStatus;
    QTimer FRedraw;
};
