// The emulator's own framing, pinned on the literal byte strings of the protocol,
// and the emulator answering over its pseudo-terminal to a plain file descriptor.

#include "DeviceFrame.h"
#include "Emulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class TestEmulator : public QObject {
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("identification request") << 0x01 << QByteArray() << QByteArray::fromHex("020006010306");
        QTest::newRow("totals request") << 0x02 << QByteArray() << QByteArray::fromHex("020006020305");
        QTest::newRow("event dates request") << 0x03 << QByteArray() << QByteArray::fromHex("020006030304");
        QTest::newRow("programming request") << 0x04 << QByteArray() << QByteArray::fromHex("020006040303");
        QTest::newRow("real-time request") << 0x09 << QByteArray() << QByteArray::fromHex("02000609030e");
        // The answer's ten data bytes plus the six framing bytes give the length 0x0010 = 16, the
        // second and third bytes of the expected frame.
        QTest::newRow("identification answer") << 0x01
                                               << QByteArray("\x2A\x04\x0A"
                                                             "000123\x01",
                                                             10)
                                               << QByteArray::fromHex("020010012a040a303030313233010335");
    }

    void encode()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        // The frame's check byte is the XOR of every byte before it. Here 02^00^06^01^03 = 06, and
        // the length 0x0006 counts all six bytes.
        QCOMPARE(slxemu::encodeFrame(quint8(command), data), frame);
        slxemu::RequestParser p;
        slxemu::RequestParser::Event e = slxemu::RequestParser::Event::None;
        // Only the event returned for the last byte is kept, so a complete frame must be reported
        // exactly when its check byte arrives.
        for (char c : frame)
            e = p.feed(quint8(c));
        QCOMPARE(e, slxemu::RequestParser::Event::Frame);
        QCOMPARE(p.frame(), frame);
    }

    void controlBytesAndBadFrames()
    {
        slxemu::RequestParser p;
        // A lone 0x18 outside a frame is reported as a control byte at once, not buffered.
        QCOMPARE(p.feed(0x18), slxemu::RequestParser::Event::Control);
        QCOMPARE(int(p.control()), 0x18);
        slxemu::RequestParser::Event e = slxemu::RequestParser::Event::None;
        // This is the identification request with its check byte changed from 06 to 07, so the XOR
        // no longer matches.
        for (char c : QByteArray::fromHex("020006010307"))
            e = p.feed(quint8(c));
        QCOMPARE(e, slxemu::RequestParser::Event::BadFrame);
        // The length field 0xFFFF is rejected as soon as its second byte arrives, and the parser
        // is left outside any frame.
        p.feed(0x02);
        p.feed(0xFF);
        QCOMPARE(p.feed(0xFF), slxemu::RequestParser::Event::BadFrame);
        QVERIFY(!p.inFrame());
    }

    void answersOverThePty()
    {
        QTemporaryDir dir;
        slxemu::Emulator emu;
        QString error;
        QVERIFY2(emu.start(&error), qPrintable(error));
        // The process id in the name keeps concurrent test runs from sharing one link.
        const QString link = dir.filePath(QStringLiteral("ttySLX%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(emu.makeLink(link, &error));
        QCOMPARE(QFileInfo(link).symLinkTarget(), emu.slavePath());
        QVERIFY(emu.makeLink(link, &error)); // an old link is replaced

        const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        // Raw mode stops the terminal driver from translating or buffering the binary bytes.
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
        // The control byte 0x18 followed by an identification request, 7 bytes in all.
        const QByteArray request = QByteArray::fromHex("18020006010306");
        QCOMPARE(::write(fd, request.constData(), size_t(request.size())), ssize_t(request.size()));
        QByteArray answer;
        // A read can return part of the answer, so reading goes on until the 16 bytes that the
        // answer's length field announces have arrived.
        while (answer.size() < 16) {
            pollfd p{fd, POLLIN, 0};
            QVERIFY(::poll(&p, 1, 30000) > 0);
            char buf[64];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            QVERIFY(n > 0);
            answer.append(buf, int(n));
        }
        ::close(fd);
        QCOMPARE(answer, QByteArray::fromHex("020010012a040a303030313233010335"));
        // QTRY_COMPARE keeps polling, because the emulator's record of the traffic may lag behind
        // the bytes already seen on the line.
        QTRY_COMPARE(emu.received(), request);
        QTRY_COMPARE(emu.sent(), answer);

        // Every byte both ways is in the log with its time.
        int fromPc = 0, toPc = 0;
        for (const auto &e : emu.log()) {
            fromPc += e.kind == slxemu::LogEntry::FromPc;
            toPc += e.kind == slxemu::LogEntry::ToPc;
            QVERIFY(!e.clock.isEmpty());
        }
        // The log has one entry per byte: 7 from the request and 16 from the answer.
        QCOMPARE(fromPc, 7);
        QCOMPARE(toPc, 16);
        emu.stop();
        QVERIFY(!emu.running());
    }
};

// The application object has no GUI but still runs the event loop that the QTRY macros and
// applicationPid() need.
QTEST_GUILESS_MAIN(TestEmulator)
#include "tst_emulator.moc"
