#pragma once

#include "MainForm.h"
#include "MessageBox.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}

// Runs the event loop until Value() equals Expected, for at most TimeoutMs; a failure says
// what it read last. (Qt Test's own waiting checks record their failures where GoogleTest
// never looks, and return from the test as if it had passed.)
template <typename TRead, typename TValue>
::testing::AssertionResult Becomes(TRead Value, const TValue& Expected, int TimeoutMs = 5000) {
    if (QTest::qWaitFor([&] { return Value() == Expected; }, TimeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "still " << ::testing::PrintToString(Value()) << " after " << TimeoutMs
           << " ms, expected " << ::testing::PrintToString(Expected);
}

struct TStatusFields;

// A frame's bytes, as the panel sends them.
std::vector<std::uint8_t> FrameOf(const TStatusFields& Fields);

// A valid status frame whose panel clock reads Hours:Minutes:Seconds on 01/02/2026, and that
// moment as the window's clock box writes it.
QByteArray FrameAt(int Hours, int Minutes, int Seconds);
QString TimeText(int Hours, int Minutes, int Seconds);

// The whole of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& Path);

// Makes the settings file hold exactly Contents, or removes it when Contents is null.
::testing::AssertionResult PutSettingsFile(const char* Contents);

// A monitor window in a temporary working directory, with a port list the test
// chooses and every message box recorded instead of shown.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window and runs its creation handler as start-up does.
    void CreateWindow();
    void CreateWindowWith(TForm1::TPortLister Lister, const QString& NamedPort = {});
    // Feeds raw bytes into the assembler as the receive handler does.
    void Feed(const std::vector<std::uint8_t>& Bytes);

    QTemporaryDir WorkDir;
    QStringList Ports;
    std::vector<TMessageBoxRequest> Boxes;
    std::unique_ptr<TForm1> Form;
};
