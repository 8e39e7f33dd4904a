// The simulator's run, called as its main calls it.

#include "SimRun.h"
#include "TimedCapture.h"
#include "TypicalPanel.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool WriteFile(const QString& Path, const std::string& Contents) {
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(Contents.data(), static_cast<qint64>(Contents.size())) ==
               static_cast<qint64>(Contents.size());
}

} // namespace

// A damaged capture is sent as far as it can be read, each damage said as it is met, and the
// run ends with status 1 as the decoder's does. A record timed past a century is sent straight
// after the one before it, not at once, and the schedule after it is not thrown off.
TEST(SimRun, ADamagedReplayIsSentAsFarAsItCanBeReadAndEndsWithStatusOne) {
    const auto frame = TypicalPanel().ToFrame();
    std::string capture(TTimedCapture::MAGIC);
    for (const std::uint64_t time : {std::uint64_t{1'000}, UINT64_MAX, std::uint64_t{3'000}}) {
        TTimedCapture::AppendRecord(capture, time, frame.data(), frame.size());
    }
    capture += std::string(5, '\0'); // a header cut short
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    TSimOptions options;
    options.ReplayPath = directory.filePath(QStringLiteral("damaged.capture"));
    ASSERT_TRUE(WriteFile(options.ReplayPath, capture));
    options.Output = TSimOptions::TOutput::File;
    options.OutputPath = directory.filePath(QStringLiteral("sent.capture"));
    options.Timed = true;

    QStringList messages;
    TSimRun run(options, [&messages](const QString& Message) { messages << Message; });
    EXPECT_EQ(run.Run(), TSimRun::ExitFailure);
    EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(),
              options.ReplayPath.toStdString() +
                  ": the record at byte 116 is timed more than 100 years into the recording\n" +
                  options.ReplayPath.toStdString() +
                  ": the capture ends inside a record header at byte 300\n240 bytes sent");

    QFile sent(options.OutputPath);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    const QByteArray bytes = sent.readAll();
    const TTimedCapture::TContents contents =
        TTimedCapture::Parse(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size()));
    EXPECT_EQ(contents.Problem, "");
    std::vector<std::uint64_t> times;
    for (const auto& record : contents.Records) {
        EXPECT_EQ(record.Bytes, std::vector<std::uint8_t>(frame.begin(), frame.end()));
        times.push_back(record.TimeUs);
    }
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 0, 2'000}));
}
