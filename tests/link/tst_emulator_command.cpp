// The emulator started as a command, the way a person tries the program without a
// device: it prints its port, makes the link, and the program identifies it there.

#include "TestSupport.h"
#include "link/Link.h"
#include "link/LinkTimings.h"
#include "base/DataFolder.h"
#include "base/Modulo1.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>

class TestEmulatorCommand : public QObject {
    Q_OBJECT

private slots:
    void identifiesOverItsLink()
    {
        slxtest::Answers answers;
        slxtest::DataHome home;
        // linkTimings() is global state, so resetLinkTimings() at the end puts the value back for
        // later tests.
        slx::linkTimings().segundoEsperaMs = 20;
        // A name of its own: the serial port locks by the name of the device.
        const QString link = home.file(QStringLiteral("ttySLX%1").arg(QCoreApplication::applicationPid()));
        QProcess emulator;
        // These arguments come back in the identification checked below: serial "000456" as
        // numeroSerie 456, firmware "3.3" as version, and type 4 as tipo.
        emulator.start(QStringLiteral(SLX_EMULATOR_COMMAND),
                       {QStringLiteral("--link"), link, QStringLiteral("--serial"), QStringLiteral("000456"),
                        QStringLiteral("--firmware"), QStringLiteral("3.3"), QStringLiteral("--type"),
                        QStringLiteral("4"), QStringLiteral("--quiet")});
        QVERIFY(emulator.waitForStarted());
        // The emulator prints its port only once it runs, and it makes the link asynchronously, so
        // both are awaited, for up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(emulator.canReadLine() && QFileInfo(link).isSymLink(), 30000);
        // The first line on standard output is the pseudo-terminal's path, which the link must
        // point to.
        const QString pty = QString::fromLocal8Bit(emulator.readLine()).trimmed();
        QVERIFY(pty.startsWith(QStringLiteral("/dev/pts/")));
        QCOMPARE(QFileInfo(link).symLinkTarget(), pty);

        // Writing the link as COM1 in slx90.ini, with PuertoSerie set to 1, makes port 1 open the
        // emulator's pseudo-terminal instead of real hardware.
        QVERIFY(slx::GrabaIni(QStringLiteral("Ports"), QStringLiteral("COM1"), link,
                              slx::DataFolder::file(QStringLiteral("slx90.ini"))));
        slx::modulo1().PuertoSerie = 1;
        slx::SerialControl &port = slx::MSComm1();
        QVERIFY2(port.setCommPort(1) && port.setSettings(QStringLiteral("19200,n,8,1")) && port.setPortOpen(true),
                 qPrintable(port.errorString()));
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.setInterval(30000); // the device answers: only a hang reaches it
        // CAN goes out before the request, the same order as the 0x18 preceding the identification
        // request in the emulator's own test.
        slx::EnviaControl(slx::MSComm1(), slx::CAN);
        slx::DemanaIdentificacio(slx::MSComm1());
        slx::Identificacion id;
        // The watchdog's timeout gives receiveIdentification a bound on how long it waits for the
        // answer.
        QCOMPARE(slx::receiveIdentification(port, slx::modulo1().BufferTrama, &watchdog, &id),
                 slx::FrameResult::Received);
        QCOMPARE(int(id.tipo), 4);
        QCOMPARE(id.version, QStringLiteral("3.3"));
        QCOMPARE(id.numeroSerie, 456);
        slx::MSComm1().setPortOpen(false);

        ::kill(pid_t(emulator.processId()), SIGTERM);
        QVERIFY(emulator.waitForFinished(30000));
        QCOMPARE(emulator.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink()); // the link goes with it
        QVERIFY(answers.texts().isEmpty());
        slx::resetLinkTimings();
    }

    // Exit code 2 and a message naming the file and the key path are expected, with nothing on
    // standard output.
    void refusesABadScenario()
    {
        // A mistyped key names itself instead of being ignored.
        slxtest::DataHome home;
        const QString file = home.file(QStringLiteral("scenario.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // "erasure" differs from the recognised key "erasures", so the parse has to fail at
        // totals.erasure.
        f.write(R"({"identity": {"serial": "000456"}, "totals": {"erasure": 1}})");
        f.close();
        QProcess emulator;
        emulator.start(QStringLiteral(SLX_EMULATOR_COMMAND), {QStringLiteral("--scenario"), file});
        QVERIFY(emulator.waitForFinished(30000));
        QCOMPARE(emulator.exitCode(), 2);
        QCOMPARE(QString::fromLocal8Bit(emulator.readAllStandardError()).trimmed(),
                 file + QStringLiteral(": totals.erasure: unknown key"));
        QVERIFY(emulator.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(TestEmulatorCommand)
#include "tst_emulator_command.moc"
