// The TCP source against a real listening socket on the loopback interface, as a serial
// server beside the panel would serve the line.

#include "TcpSource.h"
#include "SerialTestApplication.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int WaitMs = 5000;

class TcpSourceTest : public testing::Test {
protected:
    void SetUp() override {
        TSerialTestApplication::TakeReportedFailures();
        TSerialTestApplication::TakeExceptionsThroughQt();
        ASSERT_TRUE(Server.listen(QHostAddress::LocalHost));
        Source.Host = QStringLiteral("127.0.0.1");
        Source.PortNumber = Server.serverPort();
        Source.OnRxChar = [this](QObject* Sender, int Count) {
            EXPECT_EQ(Sender, &Source);
            QByteArray bytes(Count + 64, '\0');
            const int copied = Source.ReadBytes(bytes.data(), static_cast<int>(bytes.size()));
            EXPECT_EQ(copied, Count) << "Count is every byte waiting";
            Received.append(bytes.left(copied));
        };
        Source.OnDeviceLost = [this](QObject* Sender) {
            EXPECT_EQ(Sender, &Source);
            EXPECT_FALSE(Source.Connected());
            ++Losses;
            if (ReopenOnLoss) {
                EXPECT_NO_THROW(Source.SetConnected(true));
            }
        };
    }

    void TearDown() override {
        EXPECT_EQ(TSerialTestApplication::TakeReportedFailures(), QStringList());
        EXPECT_EQ(TSerialTestApplication::TakeExceptionsThroughQt(), QStringList());
    }

    // Opens the source and takes the server's end of the connection.
    void Connect() {
        ASSERT_NO_THROW(Source.SetConnected(true));
        ASSERT_TRUE(Source.Connected());
        ASSERT_TRUE(Server.hasPendingConnections() || Server.waitForNewConnection(WaitMs));
        Peer.reset(Server.nextPendingConnection());
        ASSERT_NE(Peer, nullptr);
    }

    void Send(const QByteArray& Bytes) {
        ASSERT_EQ(Peer->write(Bytes), Bytes.size());
        ASSERT_TRUE(Peer->waitForBytesWritten(WaitMs));
    }

    bool WaitReceived(qsizetype Size) {
        return QTest::qWaitFor([&] { return Received.size() >= Size; }, WaitMs);
    }

    QTcpServer Server;
    std::unique_ptr<QTcpSocket> Peer;
    TTcpSource Source;
    QByteArray Received;
    int Losses = 0;
    bool ReopenOnLoss = false;
};

TEST_F(TcpSourceTest, EveryByteArrivesInOrderAndNothingGoesBack) {
    Connect();
    QByteArray sent;
    for (int round = 0; round < 30; ++round) {
        QByteArray chunk;
        for (int i = 0; i <= round * 9; ++i) {
            chunk.append(static_cast<char>((round * 31 + i) % 256));
        }
        Send(chunk);
        sent.append(chunk);
        if (round % 3 == 0) {
            QTest::qWait(0);
        }
    }
    ASSERT_TRUE(WaitReceived(sent.size()));
    EXPECT_EQ(Received, sent);

    // Closing ends the connection; the peer then reads its end, and nothing before it.
    Source.SetConnected(false);
    EXPECT_FALSE(Source.Connected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer->state() == QAbstractSocket::UnconnectedState; },
                                WaitMs));
    EXPECT_EQ(Peer->readAll(), QByteArray());
    EXPECT_EQ(Losses, 0) << "a close of our own is no loss";
}

TEST_F(TcpSourceTest, APeerThatClosesIsOneLossAfterItsLastBytesAndTheSourceOpensAgain) {
    Connect();
    const QByteArray last("\x49last bytes before the close", 28);
    Send(last);
    // Opened again from the loss itself: the loss must not be told twice, closing the new
    // connection.
    ReopenOnLoss = true;
    Peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Losses > 0; }, WaitMs));
    EXPECT_EQ(Received, last);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Losses, 1);
    ASSERT_TRUE(Source.Connected());

    ASSERT_TRUE(Server.hasPendingConnections() || Server.waitForNewConnection(WaitMs));
    Peer.reset(Server.nextPendingConnection());
    Received.clear();
    Send("again");
    ASSERT_TRUE(WaitReceived(5));
    EXPECT_EQ(Received, "again");
    EXPECT_TRUE(Source.Connected());
}

TEST_F(TcpSourceTest, AConnectionRefusedSaysWhereAndWhy) {
    const quint16 port = Server.serverPort();
    Server.close(); // nothing listens there any more
    try {
        Source.SetConnected(true);
        FAIL() << "the connection was refused";
    } catch (const std::runtime_error& Failure) {
        EXPECT_EQ(std::string(Failure.what()),
                  "cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
    }
    EXPECT_FALSE(Source.Connected());

    // The same from the event loop, when opening does not wait.
    std::string problem;
    Source.OnOpenFailed = [&](const std::string& Problem) { problem = Problem; };
    Source.BeginOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problem.empty(); }, WaitMs));
    EXPECT_EQ(problem,
              "cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
    EXPECT_FALSE(Source.Connected());
    EXPECT_EQ(Losses, 0);
}

TEST_F(TcpSourceTest, OpeningWithoutWaitingTellsWhenTheConnectionIsThere) {
    bool opened = false;
    Source.OnOpened = [&] { opened = Source.Connected(); };
    Source.BeginOpen();
    EXPECT_FALSE(Source.Connected()) << "opening does not wait";
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, WaitMs));
    ASSERT_TRUE(Server.hasPendingConnections() || Server.waitForNewConnection(WaitMs));
    Peer.reset(Server.nextPendingConnection());
    Send("bytes");
    ASSERT_TRUE(WaitReceived(5));
    EXPECT_EQ(Received, "bytes");
}

} // namespace
