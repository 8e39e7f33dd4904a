#include "TrendsProgram.h"
#include "LiveProgram.h"
#include "TimedCapture.h"
#include "TrendScenario.h"
#include "TrendsCommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the built program in Dir, on the offscreen platform unless Environment says otherwise.
TRun RunTrends(const QTemporaryDir& Dir, const QStringList& Args,
               const QStringList& Environment = {}, const QString& Stdin = QProcess::nullDevice()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A session's own runtime folder, which Qt expects (a test may run where there is none).
    const QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QString& entry : Environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0) {
            environment.remove(entry);
        } else {
            environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
    }
    const TLiveProgram::TEnd end = TLiveProgram::Run(
        QStringLiteral(RXP4417_TRENDS), Args,
        {.Environment = environment, .WorkingDirectory = Dir.path(), .StandardInput = Stdin});
    return {end.Exit, QString::fromStdString(end.Output), QString::fromStdString(end.Errors)};
}

QString Write(const QTemporaryDir& Dir, const QString& Name, const std::string& Bytes) {
    QFile file(Dir.filePath(Name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return file.fileName();
}

// Not blank: many pixels off the ground and several colours.
void ExpectDrawn(const QImage& Image) {
    QSet<QRgb> colours;
    qsizetype marked = 0;
    const QRgb ground = Image.pixel(0, 0);
    for (int y = 0; y < Image.height(); y += 2) {
        for (int x = 0; x < Image.width(); x += 2) {
            const QRgb pixel = Image.pixel(x, y);
            colours.insert(pixel);
            marked += pixel != ground;
        }
    }
    EXPECT_GE(colours.size(), 8);
    EXPECT_GT(marked, Image.width() * Image.height() / 4 / 10);
}

TEST(TrendsProgram, DrawsAPngAndAnSvgOfTheSizeAskedWithoutADisplay) {
    const QTemporaryDir dir;
    const QString capture =
        Write(dir, QStringLiteral("morning.capture"), TrendScenario::TimedCapture());
    // No display to be had, and a platform that would need one.
    const TRun run = RunTrends(dir,
                               {QStringLiteral("--png"), QStringLiteral("morning.png"),
                                QStringLiteral("--svg"), QStringLiteral("morning.svg"),
                                QStringLiteral("--size"), QStringLiteral("900x700"), capture},
                               {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                QStringLiteral("QT_QPA_PLATFORM=xcb")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage image(dir.filePath(QStringLiteral("morning.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(900, 700));
    ExpectDrawn(image);
    const QSvgRenderer svg(dir.filePath(QStringLiteral("morning.svg")));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 900, 700));
    QImage drawn(900, 700, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        QSvgRenderer(dir.filePath(QStringLiteral("morning.svg"))).render(&painter);
    }
    ExpectDrawn(drawn);
}

TEST(TrendsProgram, ReadsStandardInputGivenAsDash) {
    const QTemporaryDir dir;
    const QString capture =
        Write(dir, QStringLiteral("morning.capture"), TrendScenario::TimedCapture());
    const TRun run =
        RunTrends(dir,
                  {QStringLiteral("--png"), QStringLiteral("in.png"), QStringLiteral("--size"),
                   QStringLiteral("600x500"), QStringLiteral("-")},
                  {}, capture);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage fromInput(dir.filePath(QStringLiteral("in.png")));
    ExpectDrawn(fromInput);
    ASSERT_EQ(RunTrends(dir, {QStringLiteral("--png"), QStringLiteral("file.png"),
                              QStringLiteral("--size"), QStringLiteral("600x500"), capture})
                  .ExitCode,
              0);
    EXPECT_EQ(fromInput, QImage(dir.filePath(QStringLiteral("file.png"))));
}

TEST(TrendsProgram, FromAndToNarrowTheImage) {
    const QTemporaryDir dir;
    const QString capture =
        Write(dir, QStringLiteral("morning.capture"), TrendScenario::TimedCapture());
    const QStringList size = {QStringLiteral("--size"), QStringLiteral("600x500")};
    ASSERT_EQ(
        RunTrends(dir,
                  QStringList{QStringLiteral("--png"), QStringLiteral("whole.png"), capture} + size)
            .ExitCode,
        0);
    for (const QStringList& span :
         {QStringList{QStringLiteral("--from"), QStringLiteral("08:30:15")},
          QStringList{QStringLiteral("--from"), QStringLiteral("2024-03-15T08:30:15"),
                      QStringLiteral("--to"), QStringLiteral("08:30:25")}}) {
        SCOPED_TRACE(span.join(QLatin1Char(' ')).toStdString());
        const TRun run = RunTrends(
            dir, QStringList{QStringLiteral("--png"), QStringLiteral("part.png"), capture} + size +
                     span);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        const QImage part(dir.filePath(QStringLiteral("part.png")));
        ExpectDrawn(part);
        EXPECT_NE(part, QImage(dir.filePath(QStringLiteral("whole.png"))));
    }
    const TRun backwards = RunTrends(
        dir, {QStringLiteral("--png"), QStringLiteral("x.png"), QStringLiteral("--from"),
              QStringLiteral("08:31"), QStringLiteral("--to"), QStringLiteral("08:30"), capture});
    EXPECT_EQ(backwards.ExitCode, 2);
    EXPECT_EQ(backwards.Err, QStringLiteral("rxp4417-trends: --from must come before --to\n"
                                            "Try 'rxp4417-trends --help'.\n"));
}

TEST(TrendsProgram, ADamagedCaptureIsDrawnAsFarAsItGoesAndSaysWhere) {
    const QTemporaryDir dir;
    const std::string whole = TrendScenario::TimedCapture();
    const std::size_t cut = TTimedCapture::MAGIC.size() + 100 * (12 + 80) + 50;
    Write(dir, QStringLiteral("cut.capture"), whole.substr(0, cut));
    const TRun run = RunTrends(
        dir, {QStringLiteral("--png"), QStringLiteral("cut.png"), QStringLiteral("cut.capture")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, QStringLiteral("rxp4417-trends: cut.capture: the record at byte 9224 is "
                                      "cut short: 38 of 80 bytes\n"));
    ExpectDrawn(QImage(dir.filePath(QStringLiteral("cut.png"))));
}

QByteArray Contents(const QString& Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ways an image's name can name the capture being drawn, or another capture: each is
// refused before anything is written, and the file stays as it was.
struct TGuardCase {
    const char* Name = "";
    QStringList Args = {}; // in the folder that holds week.capture and other.capture
    QString Stdin = {};    // a file in the folder, or empty for /dev/null
    QString Refused = {};  // the name refused, as given
    QString Why = {};
};

class TrendsProgramGuard : public testing::TestWithParam<TGuardCase> {};

TEST_P(TrendsProgramGuard, RefusesToWriteOverACapture) {
    const QTemporaryDir dir;
    const std::string capture = TrendScenario::TimedCapture();
    const QString week = Write(dir, QStringLiteral("week.capture"), capture);
    Write(dir, QStringLiteral("other.capture"), capture);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(week, dir.filePath(QStringLiteral("link.png"))));
    ASSERT_EQ(::link(QFile::encodeName(week).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("hard.png"))).constData()),
              0);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System);
    const TGuardCase& c = GetParam();
    const TRun run = RunTrends(dir, c.Args, {},
                               c.Stdin.isEmpty() ? QProcess::nullDevice() : dir.filePath(c.Stdin));
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, QStringLiteral("rxp4417-trends: refusing to write ") + c.Refused +
                           QStringLiteral(": ") + c.Why + QStringLiteral("\n"));
    EXPECT_EQ(Contents(week).toStdString(), capture);
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("other.capture"))).toStdString(), capture);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.png"))).isSymLink());
    // Nothing else written either: not the other image, not a temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), before);
}

const QString TheInput = QStringLiteral("it is the capture being read");

const TGuardCase GuardCases[] = {
    {.Name = "same_name",
     .Args = {"--png", "week.capture", "week.capture"},
     .Refused = "week.capture",
     .Why = TheInput},
    {.Name = "relative_name",
     .Args = {"--svg", "sub/../week.capture", "./week.capture"},
     .Refused = "sub/../week.capture",
     .Why = TheInput},
    {.Name = "symbolic_link",
     .Args = {"--png", "link.png", "week.capture"},
     .Refused = "link.png",
     .Why = TheInput},
    {.Name = "hard_link",
     .Args = {"--png", "fine.png", "--svg", "hard.png", "week.capture"},
     .Refused = "hard.png",
     .Why = TheInput},
    {.Name = "standard_input_redirected_from_it",
     .Args = {"--png", "week.capture", "-"},
     .Stdin = "week.capture",
     .Refused = "week.capture",
     .Why = TheInput},
    {.Name = "the_images_name_forgotten",
     .Args = {"--png", "week.capture"},
     .Refused = "week.capture",
     .Why = "it holds a timed capture"},
    {.Name = "another_capture",
     .Args = {"--png", "other.capture", "week.capture"},
     .Refused = "other.capture",
     .Why = "it holds a timed capture"},
};

INSTANTIATE_TEST_SUITE_P(Names, TrendsProgramGuard, testing::ValuesIn(GuardCases),
                         [](const testing::TestParamInfo<TGuardCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(TrendsProgram, NoFrameToDrawIsSaidAndNoImageWritten) {
    const QTemporaryDir dir;
    Write(dir, QStringLiteral("morning.capture"), TrendScenario::TimedCapture());
    Write(dir, QStringLiteral("empty.capture"), {});
    Write(dir, QStringLiteral("header.capture"), std::string(TTimedCapture::MAGIC));
    const struct {
        const char* Name;
        QStringList Args;
        QString Message;
    } cases[] = {
        {.Name = "an_empty_file",
         .Args = {"empty.capture"},
         .Message = "rxp4417-trends: no frame in empty.capture\n"},
        {.Name = "a_timed_capture_without_records",
         .Args = {"header.capture"},
         .Message = "rxp4417-trends: no frame in header.capture\n"},
        {.Name = "nothing_on_standard_input",
         .Args = {},
         .Message = "rxp4417-trends: no frame in standard input\n"},
        {.Name = "a_span_after_the_last_frame",
         .Args = {"--from", "09:00", "morning.capture"},
         .Message = "rxp4417-trends: no frame in morning.capture from 2024-03-15 09:00:00.000 "
                    "to its end\n"},
        {.Name = "a_span_before_the_first_frame",
         .Args = {"--from", "2024-03-15T08:00", "--to", "08:29:59", "morning.capture"},
         .Message = "rxp4417-trends: no frame in morning.capture from 2024-03-15 08:00:00.000 "
                    "to 2024-03-15 08:29:59.000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunTrends(dir, QStringList{"--png", "x.png", "--svg", "x.svg"} + c.Args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, c.Message);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.png"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.svg"))));
    }
}

TEST(TrendsProgram, AnImageIsReplacedWholeThroughALinkOrNotAtAll) {
    const QTemporaryDir dir;
    Write(dir, QStringLiteral("morning.capture"), TrendScenario::TimedCapture());
    Write(dir, QStringLiteral("old.png"), "an old picture");
    ASSERT_TRUE(QFile::link(QStringLiteral("old.png"), dir.filePath(QStringLiteral("shown.png"))));
    const TRun run = RunTrends(dir, {"--png", "shown.png", "--size", "600x500", "morning.capture"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("shown.png"))).isSymLink());
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("old.png"))).size(), QSize(600, 500));

    // A folder that is not there, a file made read-only: said, and nothing left behind.
    Write(dir, QStringLiteral("kept.png"), "kept");
    QFile::setPermissions(dir.filePath(QStringLiteral("kept.png")), QFile::ReadOwner);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System);
    for (const QString& image : {QStringLiteral("no/such/dir/x.png"), QStringLiteral("kept.png")}) {
        SCOPED_TRACE(image.toStdString());
        const TRun failed = RunTrends(dir, {"--png", image, "morning.capture"});
        EXPECT_EQ(failed.ExitCode, 2);
        EXPECT_TRUE(failed.Err.startsWith(QStringLiteral("rxp4417-trends: cannot write ") + image +
                                          QStringLiteral(": ")))
            << failed.Err.toStdString();
    }
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("kept.png"))), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), before);
}

TEST(TrendsProgram, WithoutAFileOnlyAPipeOrAFileOnStandardInputIsRead) {
    using TInput = TTrendsProgram::TInput;
    const QTemporaryDir dir;
    const QString file = Write(dir, QStringLiteral("morning.capture"), "x");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int regular = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    const auto command = [](std::vector<const char*> Args) {
        Args.insert(Args.begin(), "rxp4417-trends");
        return TTrendsCommandLine::Parse(static_cast<int>(Args.size()), Args.data());
    };
    const struct {
        const char* Name;
        TTrendsCommandLine Command;
        int Stdin;
        TInput Input;
    } cases[] = {
        {.Name = "a_desktop_start", .Command = command({}), .Stdin = null, .Input = TInput::None},
        {.Name = "a_pipe",
         .Command = command({}),
         .Stdin = pipeEnds[0],
         .Input = TInput::StandardInput},
        {.Name = "a_redirected_file",
         .Command = command({}),
         .Stdin = regular,
         .Input = TInput::StandardInput},
        {.Name = "a_dash",
         .Command = command({"-"}),
         .Stdin = null,
         .Input = TInput::StandardInput},
        {.Name = "an_image",
         .Command = command({"--png", "x.png"}),
         .Stdin = null,
         .Input = TInput::StandardInput},
        {.Name = "a_file",
         .Command = command({"a.capture"}),
         .Stdin = pipeEnds[0],
         .Input = TInput::File},
        {.Name = "a_port",
         .Command = command({"--port", "ttyUSB0"}),
         .Stdin = pipeEnds[0],
         .Input = TInput::Port},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Command.Action, TTrendsCommandLine::TAction::Run);
        EXPECT_EQ(TTrendsProgram::InputOf(c.Command, c.Stdin), c.Input);
    }
    for (const int fd : {pipeEnds[0], pipeEnds[1], null, regular}) {
        ::close(fd);
    }
}

TEST(TrendsProgram, HelpAndVersion) {
    const QTemporaryDir dir;
    const TRun help = RunTrends(dir, {QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: rxp4417-trends [OPTION]... [FILE]\n")));
    for (const QString& line : help.Out.split(QLatin1Char('\n'))) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
    }
    for (const char* option : {"--port DEVICE", "--png FILE", "--svg FILE", "--size WxH",
                               "--from TIME", "--to TIME", "--version"}) {
        EXPECT_TRUE(help.Out.contains(QLatin1String(option))) << option;
    }
    EXPECT_EQ(RunTrends(dir, {QStringLiteral("-h")}).Out, help.Out);
    const TRun version = RunTrends(dir, {QStringLiteral("--version")});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, QStringLiteral("rxp4417-trends " RXP4417_VERSION "\n"));
}

struct TFailureCase {
    const char* Name;
    QStringList Args;
    QString Message; // the first line on standard error, or all of it
};

class TrendsProgramFailure : public testing::TestWithParam<TFailureCase> {};

TEST_P(TrendsProgramFailure, ExitsWithStatus2AndSaysWhy) {
    const QTemporaryDir dir; // holds no file, so every name in it is missing
    const TRun run = RunTrends(dir, GetParam().Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, QString());
    EXPECT_TRUE(run.Err.startsWith(GetParam().Message)) << run.Err.toStdString();
}

const QString TryHelp = QStringLiteral("\nTry 'rxp4417-trends --help'.\n");

const TFailureCase FailureCases[] = {
    {"missing_file",
     {QStringLiteral("morning.capture")},
     QStringLiteral("rxp4417-trends: cannot open morning.capture: No such file or directory\n")},
    {"directory",
     {QStringLiteral("--png"), QStringLiteral("x.png"), QStringLiteral(".")},
     QStringLiteral("rxp4417-trends: cannot read .: Is a directory\n")},
    {"unknown_option",
     {QStringLiteral("--bogus")},
     QStringLiteral("rxp4417-trends: unknown option '--bogus'") + TryHelp},
    {"two_files",
     {QStringLiteral("a"), QStringLiteral("b")},
     QStringLiteral("rxp4417-trends: more than one input file") + TryHelp},
    {"port_and_file",
     {QStringLiteral("--port"), QStringLiteral("ttyUSB0"), QStringLiteral("a")},
     QStringLiteral("rxp4417-trends: --port reads the port; it takes no input file") + TryHelp},
    {"port_and_image",
     {QStringLiteral("--port"), QStringLiteral("ttyUSB0"), QStringLiteral("--png"),
      QStringLiteral("x.png")},
     QStringLiteral("rxp4417-trends: --png and --svg draw a capture, not a live port") + TryHelp},
    {"size_without_height",
     {QStringLiteral("--size"), QStringLiteral("800")},
     QStringLiteral("rxp4417-trends: invalid --size '800': give WIDTHxHEIGHT in pixels, each "
                    "200..16384") +
         TryHelp},
    {"size_too_small",
     {QStringLiteral("--size"), QStringLiteral("100x100")},
     QStringLiteral("rxp4417-trends: invalid --size '100x100'")},
    {"from_not_a_time",
     {QStringLiteral("--from"), QStringLiteral("noon")},
     QStringLiteral("rxp4417-trends: invalid --from 'noon': give YYYY-MM-DDTHH:MM[:SS] or "
                    "HH:MM[:SS]") +
         TryHelp},
    {"to_out_of_range",
     {QStringLiteral("--to"), QStringLiteral("25:00")},
     QStringLiteral("rxp4417-trends: invalid --to '25:00'")},
    {"empty_file_name",
     {QStringLiteral("")},
     QStringLiteral("rxp4417-trends: the input file name is empty")},
    {"port_missing",
     {QStringLiteral("--port"), QStringLiteral("/nonexistent/ttyUSB9")},
     QStringLiteral("rxp4417-trends: cannot open /nonexistent/ttyUSB9: ")},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrendsProgramFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<TFailureCase>& Info) {
                             return std::string(Info.param.Name);
                         });

} // namespace
