#include "TimedCapture.h"
#include "TrendScenario.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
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
    QProcess process;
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
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Dir.path());
    process.setStandardInputFile(Stdin);
    process.start(QStringLiteral(RXP4417_TRENDS), Args);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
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
     QStringLiteral("rxp4417-trends: unrecognized option '--bogus'") + TryHelp},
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
    {"image_not_writable",
     {QStringLiteral("--png"), QStringLiteral("no/such/dir/x.png"), QStringLiteral("/dev/null")},
     QStringLiteral("rxp4417-trends: cannot write no/such/dir/x.png: ")},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrendsProgramFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<TFailureCase>& Info) {
                             return std::string(Info.param.Name);
                         });

} // namespace
