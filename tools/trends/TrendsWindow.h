#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string_view>

class QAction;
class QLabel;
class QMenu;
class QSettings;
class TTrendsRecording;
class TTrendsView;

// The trends window: the charts and bands of a recording (TTrendsView), a menu bar and a
// toolbar, and a status line: where the frames come from, how many there are, the checksum
// errors, and where a damaged capture stops, why a live input ended or that its device is
// away. With a live input the charts grow as frames arrive, redrawn a few times a second.
//
// From the desktop: a capture is opened from the menu (Ctrl+O), from the recent files or
// dropped on the window; the charts as shown are saved as a PNG or SVG image (Ctrl+S), never
// over the recording's input. The window opens at most 90% of the screen the first time, and
// as it was left after that (QSettings, rxp4417/rxp4417-trends.conf in the user's
// configuration folder).
class TTrendsWindow : public QMainWindow {
public:
    static constexpr int MAX_RECENT_FILES = 8;
    // The size the window would like on a screen large enough for it.
    static constexpr QSize PREFERRED_SIZE{1400, 900};

    explicit TTrendsWindow(QWidget* Parent = nullptr);
    ~TTrendsWindow() override;

    // The first size on a screen whose free area (the desktop's panels left out) is Available.
    static QSize FirstSize(const QSize& Available);

    // Shows Recording in place of the one shown; a file's recording goes to the recent files.
    void ShowRecording(std::unique_ptr<TTrendsRecording> Recording);
    // Reads the capture Path and shows it. Throws std::runtime_error saying why it cannot,
    // the recording shown staying.
    void OpenFile(const QString& Path);
    // Draws the charts as shown into Path: an SVG drawing for a name ending in .svg, a PNG
    // picture for any other. Throws std::runtime_error saying why it cannot.
    void SaveImage(const QString& Path);

    TTrendsView& View() { return *FView; }
    const TTrendsRecording& Recording() const { return *FRecording; }
    QString StatusText() const;
    QStringList RecentFiles() const;
    QAction& WholeRange() { return *FWholeRange; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    QAction* AddAction(QMenu* Menu, std::string_view Text, const QList<QKeySequence>& Keys,
                       std::function<void()> Act);
    void ChooseFile();
    void ChooseImage();
    void FillRecentMenu();
    void Remember(const QString& Path);
    void Forget(const QString& Path);
    // The placeholder, actions, recent files, title and status line for the recording shown.
    void ShowState();
    void Attach();
    void UpdateTitle();
    void UpdateStatus();
    static std::unique_ptr<QSettings> Settings();

    std::unique_ptr<TTrendsRecording> FRecording;
    QString FEnded;
    TTrendsView* FView;
    QAction* FWholeRange = nullptr;
    QAction* FSaveImage = nullptr;
    QMenu* FRecentMenu = nullptr;
    QLabel* FStatus;
    QTimer FRedraw;
};
