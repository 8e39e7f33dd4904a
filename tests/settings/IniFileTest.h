#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A settings file in a temporary folder, written and read back byte for byte.
class IniFileTest : public testing::Test {
protected:
    QString Path() const { return FDir.filePath(QStringLiteral("rxp4417-monitor.ini")); }

    void Put(const QByteArray& Bytes) const {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(Bytes), Bytes.size());
    }

    QByteArray Contents() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir FDir;
};
