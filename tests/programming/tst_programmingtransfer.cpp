// The programming read and write without a window, against the device emulator: the
// read hands back the device's block decoded for its firmware, every failed receive
// with the receiver's own text; the write leaves the sheet and the given clock in the
// device, gives the device's answer, and a sheet that cannot be encoded sends nothing.

#include "ExchangeFixture.h"
#include "link/DeviceSession.h"
#include "programming/ProgrammingExchange.h"
#include "programming/ProgrammingTransfer.h"

#include <QtTest>

using namespace slx;

// Runs ProgrammingTransfer's read (lee) and write (EnviarProgramacion) over a DeviceSession
// against the emulated device of ExchangeFixture, with no window. init builds a fresh fixture for
// every test. Each test describes the device with fx->device, may plant a fault or a command
// handler in the emulator, and only then calls open(), so the session meets the device as set up.
// The checks read what the emulator logged: requests, writes, received bytes, and the stored
// programming and clock. cleanup finishes the session before dropping the fixture it talks
// through.
class TestProgrammingTransfer : public QObject {
    Q_OBJECT

    std::unique_ptr<slxtest::ExchangeFixture> fx;
    std::unique_ptr<DeviceSession> session;

    // A session opened without a window on the identified device.
    bool open()
    {
        SessionOptions o;
        // The link settings are read from the shared modulo1() state, which the fixture has
        // prepared.
        o.enlace = ajustesEnlace(modulo1());
        o.sendCan = false;
        session = std::make_unique<DeviceSession>(o);
        // Only the Ready outcome counts as open, and any other outcome fails the caller's QVERIFY.
        return session->open() == DeviceSession::Outcome::Ready;
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture per test keeps faults, handlers and logs from carrying over between tests.
        // A fixture that is not ok stops the test here.
        fx = std::make_unique<slxtest::ExchangeFixture>();
        QVERIFY(fx->ok);
    }
    void cleanup()
    {
        // The session is finished and released before the fixture, because it talks through the
        // fixture's link.
        if (session)
            session->finish();
        session.reset();
        fx.reset();
    }

    void readDecodesTheDevicesBlock_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("correction");
        // From 4.0 the block carries the global-correction byte; below, the copy holds 0.
        QTest::newRow("4.1") << "4.1" << 1;
        QTest::newRow("3.2") << "3.2" << 0;
    }
    void readDecodesTheDevicesBlock()
    {
        QFETCH(QString, version);
        QFETCH(int, correction);
        // The version text is split at fixed places: "4.1" gives major 4 from left(1) and minor 1
        // from mid(2). This works only for a one-digit major.
        fx->device("100123", quint8(version.left(1).toInt()), quint8(version.mid(2).toInt()), fixtures::bloque100123());
        QVERIFY(open());
        const Resultado<ProgramacioRebuda> copia = ProgrammingTransfer(*session).lee(version);
        QVERIFY(copia);
        // One request, 02 00 06 04 03 03.
        const QList<QByteArray> requests = fx->requests(0x04);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].toHex(), QByteArray("020006040303"));
        QCOMPARE(copia->Version, version);
        QCOMPARE(copia->HorarioAparato[0][0], QString("17:00"));
        QCOMPARE(copia->HorarioAparato[1][1], QString("--:--"));
        QCOMPARE(copia->HoraEmpiezaNocheAparato, QString("22:00"));
        QCOMPARE(int(copia->NivelDiaLocalAparato), 95);
        QCOMPARE(copia->TiempoAtenuacionAparato, qint16(120));
        QCOMPARE(int(copia->TLeqAparato), 15);
        // The language comes back as its display name, not as the option value.
        QCOMPARE(copia->IdiomaAparato, nombreIdioma(OpcionIdioma::Catalan));
        QCOMPARE(copia->InhabilDiaEmpiezaAparato[1], QString("31/12/08"));
        QCOMPARE(copia->InhabilHoraTerminaAparato[1], QString("09:00"));
        QCOMPARE(int(copia->CorreccionGlobalAparato), correction);
    }

    void aFailedReadCarriesTheReceiversText_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("texto");
        QTest::newRow("bad check") << int(slxemu::Fault::WrongCheck) << 62;
        QTest::newRow("silence") << int(slxemu::Fault::Silence) << 31;
        // A whole frame, shorter than the firmware's block.
        QTest::newRow("short") << int(slxemu::Fault::LengthOutOfRange) << 62;
    }
    void aFailedReadCarriesTheReceiversText()
    {
        QFETCH(int, fault);
        QFETCH(int, texto);
        fx->device("100123", 4, 1, fixtures::bloque100123());
        slxemu::FaultPlan plan;
        plan.kind = slxemu::Fault(fault);
        plan.command = 0x04;
        // The length is set alongside the fault so that the short row gets a whole frame still
        // shorter than the 4.1 block.
        plan.length = 100;
        fx->link.emulator.setFault(plan);
        QVERIFY(open());
        const Resultado<ProgramacioRebuda> copia = ProgrammingTransfer(*session).lee(QStringLiteral("4.1"));
        QVERIFY(!copia);
        // The failure carries the receiver's own text number unchanged: 62 for a bad check or a
        // short frame, 31 for silence.
        QCOMPARE(copia.error().texto, texto);
        QCOMPARE(fx->requests(0x04).size(), 1);
    }

    void writeLeavesTheSheetAndTheClockInTheDevice_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<QByteArray>("block");
        // For 4.1 the frame is 377 bytes and carries the whole fixture block.
        QTest::newRow("4.1") << "4.1" << 377 << fixtures::bloque100123();
        // Below 3.3, Leq125ms is sent as 2; no global-correction byte.
        QByteArray old = fixtures::bloque100123().left(364);
        old[345] = 2;
        QTest::newRow("3.2") << "3.2" << 376 << old;
    }
    void writeLeavesTheSheetAndTheClockInTheDevice()
    {
        QFETCH(QString, version);
        QFETCH(int, frameSize);
        QFETCH(QByteArray, block);
        fx->device("100123", quint8(version.left(1).toInt()), quint8(version.mid(2).toInt()));
        QVERIFY(open());
        FitxaProgramacio f = fixtures::fitxa100123();
        f.MaskVersion = version;
        // The clock is far from the present, so the emulator's clock can equal it only if the
        // write set it.
        const QDateTime reloj(QDate(2027, 3, 28), QTime(1, 59, 30));
        const Resultado<quint8> r = ProgrammingTransfer(*session).EnviarProgramacion(f, version, reloj);
        QVERIFY(r);
        QCOMPARE(*r, kEscrituraAceptada);
        const QList<QByteArray> writes = fx->link.emulator.writes();
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes[0].size(), frameSize);
        // Only the block's length of the stored programming is compared. The comparison is in hex,
        // so a failure shows readable bytes.
        QCOMPARE(fx->link.emulator.programming().left(block.size()).toHex(), block.toHex());
        QCOMPARE(fx->link.emulator.scenario().clock, reloj);
    }

    void writeGivesTheDevicesAnswer_data()
    {
        QTest::addColumn<int>("answer"); // -1: silence
        QTest::addColumn<int>("result");
        QTest::newRow("ACK") << 0x06 << int(kEscrituraAceptada);
        QTest::newRow("NAK") << 0x15 << int(kEscrituraRechazada);
        QTest::newRow("any other byte") << 0x41 << int(kEscrituraRechazada);
        QTest::newRow("silence") << -1 << int(kEscrituraSinRespuesta);
    }
    void writeGivesTheDevicesAnswer()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        fx->device("100123", 4, 1);
        if (answer >= 0) {
            fx->link.emulator.setCommand(
                0x08, [answer](slxemu::Session &s, quint8, const QByteArray &, const QByteArray &frame) {
                    s.keepWrite(frame);
                    s.sendAnswerByte(quint8(answer));
                });
        } else {
            // With no answer, a Silence fault on the write command leaves the PC waiting until it
            // gives up.
            slxemu::FaultPlan plan;
            plan.kind = slxemu::Fault::Silence;
            plan.command = 0x08;
            fx->link.emulator.setFault(plan);
        }
        QVERIFY(open());
        const Resultado<quint8> r =
            ProgrammingTransfer(*session).EnviarProgramacion(fixtures::fitxa100123(), QStringLiteral("4.1"));
        QVERIFY(r);
        // Refusal and silence are not failures of the call: r holds a value, and the device's
        // outcome is that value.
        QCOMPARE(int(*r), result);
        // Exactly one write goes out in every case, so there is no resend after a NAK or after
        // silence.
        QCOMPARE(fx->link.emulator.writes().size(), 1);
    }

    void aSheetThatCannotBeEncodedSendsNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Both rows give fields that cannot be encoded: an empty level, and a time with blanks in
        // it.
        QTest::newRow("empty level") << "MaskDiaLocal"
                                     << "";
        QTest::newRow("incomplete night end") << "MaskTerminaNoche"
                                              << "0_:__";
    }
    void aSheetThatCannotBeEncodedSendsNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        fx->device("100123", 4, 1);
        QVERIFY(open());
        FitxaProgramacio f = fixtures::fitxa100123();
        if (field == "MaskDiaLocal")
            f.MaskDiaLocal = value;
        else
            f.MaskTerminaNoche = value;
        // A snapshot of what the device has received so far, to compare after the CAN below.
        const QByteArray before = fx->link.emulator.received();
        const Resultado<quint8> r = ProgrammingTransfer(*session).EnviarProgramacion(f, QStringLiteral("4.1"));
        QVERIFY(!r);
        // The field goes with the failure, for the window to name and focus it.
        QCOMPARE(r.error().detail, field);
        // Nothing went out: a byte sent now is the next one the device gets.
        EnviaControl(MSComm1(), CAN);
        // The wait lasts up to 30 s, and the CAN must be the only byte added since the snapshot.
        QTRY_COMPARE_WITH_TIMEOUT(fx->link.emulator.received(), before + char(CAN), 30000);
        QVERIFY(fx->link.emulator.writes().isEmpty());
    }
};

QTEST_MAIN(TestProgrammingTransfer)
#include "tst_programmingtransfer.moc"
