// The frame receiver fed byte strings, and the small link helpers that need no line.

#include "link/FrameReceiver.h"
#include "link/Link.h"
#include "link/LinkTimings.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using slx::FrameReceiver;
using Result = FrameReceiver::Result;

Q_DECLARE_METATYPE(FrameReceiver::Result)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestReceiver : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void longestFrame();
    void refusedLengthStoresNothing_data();
    void refusedLengthStoresNothing();
    void reiniciaTimer();
    void esperaBlocksEvents();
    void timingDefaults();
};

// Each row gives a byte string, the result expected, how many bytes had been fed when that result
// came, and the frame expected at the start of the buffer. The frame is empty where nothing is
// compared.
void TestReceiver::frames_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Result>("result");
    QTest::addColumn<int>("consumed"); // bytes fed when the result came
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("identification request") << hex("020006010306") << Result::Complete << 6 << hex("020006010306");
    QTest::newRow("real-time request") << hex("02000609030e") << Result::Complete << 6 << hex("02000609030e");
    QTest::newRow("5-byte frame") << hex("020005aaad") << Result::Complete << 5 << hex("020005aaad");
    QTest::newRow("identification answer")
        << hex("020010012a040a303030313233010335") << Result::Complete << 16 << hex("020010012a040a303030313233010335");
    // The bytes ahead of the first STX are skipped. The count of 17 includes them, and the frame
    // stored still starts at buffer[0].
    QTest::newRow("noise before STX") << hex("55aa00ff13030006010306020006010306") << Result::Complete << 17
                                      << hex("020006010306");
    QTest::newRow("STX inside the frame is data")
        << hex("02000702020306") << Result::Complete << 7 << hex("02000702020306");
    QTest::newRow("check covers STX and ETX") << hex("020006010307") << Result::BadCheck << 6 << QByteArray();
    QTest::newRow("ETX not checked") << hex("020006017772") << Result::Complete << 6 << hex("020006017772");
    // Rows with a refused length end on the third byte, the last length byte, before any data is
    // read.
    QTest::newRow("length 4") << hex("02000401") << Result::BadLength << 3 << QByteArray();
    QTest::newRow("length 514") << hex("020202") << Result::BadLength << 3 << QByteArray();
    QTest::newRow("length negative") << hex("02ffff") << Result::BadLength << 3 << QByteArray();
    // A frame cut short leaves the receiver still waiting after its last byte.
    QTest::newRow("incomplete") << hex("02000601") << Result::NeedMore << 4 << QByteArray();
}

void TestReceiver::frames()
{
    QFETCH(QByteArray, input);
    QFETCH(Result, result);
    QFETCH(int, consumed);
    QFETCH(QByteArray, frame);
    // The buffer is filled with 0xEE first, so the constructor's clearing of byte 0 (checked
    // below) stands out, as does any byte the receiver writes.
    FrameReceiver::Buffer buffer;
    buffer.fill(0xEE);
    FrameReceiver rx(buffer);
    QCOMPARE(int(buffer[0]), 0);
    Result r = Result::NeedMore;
    int fed = 0;
    // Bytes are fed one at a time until the first result other than NeedMore. fed then counts the
    // bytes that took.
    for (char c : input) {
        r = rx.feed(quint8(c));
        ++fed;
        if (r != Result::NeedMore)
            break;
    }
    QCOMPARE(r, result);
    QCOMPARE(fed, consumed);
    if (!frame.isEmpty())
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer.data()), frame.size()), frame);
    // A finished receive ignores what follows.
    if (r != Result::NeedMore) {
        const FrameReceiver::Buffer after = buffer;
        // Once finished, a further STX returns the same result and leaves the buffer as it was:
        // the receiver does not start over by itself.
        QCOMPARE(rx.feed(0x02), r);
        QVERIFY(after == buffer);
    }
}

// Builds the largest length accepted: 0x0201 = 513 bytes. That is STX, two length bytes, 508 data
// bytes, ETX and the check, which lands at buffer[512].
void TestReceiver::longestFrame()
{
    FrameReceiver::Buffer buffer{};
    FrameReceiver rx(buffer);
    QByteArray f;
    f.append('\x02').append('\x02').append('\x01');
    for (int i = 3; i < 511; ++i)
        f.append(char(i & 0xFF));
    f.append('\x03');
    // The check is the XOR of every byte before it, STX and ETX included, as the "check covers STX
    // and ETX" row also requires.
    quint8 x = 0;
    for (char c : f)
        x ^= quint8(c);
    f.append(char(x));
    QCOMPARE(f.size(), 513);
    Result r = Result::NeedMore;
    for (char c : f)
        r = rx.feed(quint8(c));
    QCOMPARE(r, Result::Complete);
    QCOMPARE(int(buffer[512]), int(x));
    QCOMPARE(rx.declaredLength(), 513);
}

void TestReceiver::refusedLengthStoresNothing_data()
{
    QTest::addColumn<int>("length");
    // These are lengths just outside the accepted range of 5 to 513 (0, 1, 4, 514), plus values
    // around the top bit and the top of 16 bits.
    for (int l : {0, 1, 4, 514, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF})
        QTest::addRow("%d", l) << l;
}

void TestReceiver::refusedLengthStoresNothing()
{
    QFETCH(int, length);
    FrameReceiver::Buffer buffer;
    buffer.fill(0xEE);
    FrameReceiver rx(buffer);
    // The length goes in high byte first, as in the frames above.
    rx.feed(0x02);
    rx.feed(quint8(length >> 8));
    QCOMPARE(rx.feed(quint8(length & 0xFF)), Result::BadLength);
    // After the refusal, 600 more bytes (more than a whole frame) must not reach the buffer: every
    // byte from index 3 on keeps its 0xEE.
    for (int i = 0; i < 600; ++i)
        rx.feed(quint8(i));
    for (int i = 3; i < FrameReceiver::kBufferSize; ++i)
        QCOMPARE(int(buffer[i]), 0xEE);
}

void TestReceiver::reiniciaTimer()
{
    QTimer t;
    t.setSingleShot(true);
    t.setInterval(200);
    t.start();
    // After 120 ms of the 200 ms interval, 80 ms remain. A restart must give the full 200 again,
    // and the check leaves 10 ms of timer slack (190).
    QTest::qWait(120);
    QElapsedTimer since;
    since.start();
    slx::ReiniciaTimer(&t);
    QVERIFY(t.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!t.isActive(), 30000);
    QVERIFY(since.elapsed() >= 190); // the whole interval again, not the 80 ms left
}

void TestReceiver::esperaBlocksEvents()
{
    // segundoEsperaMs is the length of one of Espera's seconds, so Espera(3) here should take at
    // least 150 ms.
    slx::linkTimings().segundoEsperaMs = 50;
    bool ran = false;
    // This zero-time single shot is queued before the wait. Since Espera runs no event loop, the
    // shot stays pending until QTRY_VERIFY below runs it.
    QTimer::singleShot(0, [&] { ran = true; });
    QElapsedTimer t;
    t.start();
    slx::Espera(3);
    const qint64 took = t.elapsed();
    QVERIFY(!ran); // no window event ran during the wait
    QVERIFY2(took >= 150, qPrintable(QString::number(took))); // three of the table's seconds
    // The table's second, not the clock's: one longer than the clock's shows it.
    slx::linkTimings().segundoEsperaMs = 1200;
    t.restart();
    slx::Espera(1);
    QVERIFY2(t.elapsed() >= 1200, qPrintable(QString::number(t.elapsed())));
    // No wait at all: with a second of ten minutes any wait would show.
    slx::linkTimings().segundoEsperaMs = 600000;
    t.restart();
    // Zero and negative counts return at once.
    slx::Espera(0);
    slx::Espera(-2);
    QVERIFY(t.elapsed() < 600000);
    QTRY_VERIFY(ran);
    // resetLinkTimings puts back the defaults, so the changes above do not reach later tests.
    slx::resetLinkTimings();
    QCOMPARE(slx::linkTimings().segundoEsperaMs, 1000);
    QCOMPARE(slx::linkTimings().respuestaModemMs, 60000);
    QCOMPARE(slx::linkTimings().vigilanteMs, 5000);
}

void TestReceiver::timingDefaults()
{
    // The program runs with the device's own timings; only tests shorten them.
    slx::linkTimings().vigilanteIncidenciasMs = 1;
    // The field was spoiled just before, so that its comparison proves the reset writes it rather
    // than finding it untouched.
    slx::resetLinkTimings();
    const slx::LinkTimings &t = slx::linkTimings();
    QCOMPARE(t.segundoEsperaMs, 1000);
    QCOMPARE(t.respuestaModemMs, 60000);
    QCOMPARE(t.vigilanteMs, 5000);
    QCOMPARE(t.vigilanteIncidenciasMs, 15000);
    QCOMPARE(t.pausaEscrituraMs, 50);
    QCOMPARE(t.pausaTiempoRealMs, 50);
    QCOMPARE(t.relojMs, 1000);
    QCOMPARE(t.respuestaEscrituraMs, 10000);
}

QTEST_MAIN(TestReceiver)
#include "tst_receiver.moc"
