// The real-time monitor against the device emulator: the values it shows one answer
// after another, Stop and Exit during a run, the refusals before any request, the
// failures that end the loop, the identified device made the current one, and the
// window and the port afterwards.

#include "ExchangeFixture.h"
#include "link/DeviceSession.h"
#include "localization/LocGuru.h"
#include "programming/Form3.h"
#include "programming/SheetStorage.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QtTest>

using namespace slx;

namespace {

// Looks up string number n through LocGuru, so every expected message follows whichever
// translation is loaded rather than fixed wording.
QString text(int n)
{
    return oLocGuru().GetS(n);
}

// Builds one emulator real-time answer whose timestamp is always the same, which is why the tests
// expect "10/12/26" and "22:15:30" on screen; attenuation defaults to 0 and every other field
// keeps its default.
slxemu::RealTimeValues values(int level, quint8 attenuation = 0)
{
    slxemu::RealTimeValues v;
    v.at = QDateTime(QDate(2026, 12, 10), QTime(22, 15, 30));
    v.level = level;
    v.attenuation = attenuation;
    return v;
}

} // namespace

// Each test gets a fresh exchange fixture in init(), and cleanup() removes whatever windows
// remain.
class TestForm3 : public QObject {
    Q_OBJECT

    std::unique_ptr<slxtest::ExchangeFixture> fx;
    // QPointer turns null when the window deletes itself, which QTRY_VERIFY(!monitor) waits for
    // and which makes cleanup's delete a no-op.
    QPointer<Form2> sheet;
    QPointer<Form3> monitor;
    QStringList seen; // "level attenuation" of every answer shown

    // Stores the sheet fixture under the given serial, sets the current device's serial from it
    // (toInt() of an empty string gives 0), loads Form2 and registers it as "Form2" before showing
    // it.
    void openSheet(const QString &serial = "100123")
    {
        FitxaProgramacio f = fixtures::fitxa100123();
        f.MaskNumeroSerie = serial;
        fixtures::publica(f);
        QVERIFY(GrabaProgramacio(modulo1().ConexionBD, f));
        modulo1().NumeroSerieAparato = serial.toInt();
        sheet = new Form2;
        QVERIFY(sheet->Form_Load());
        FormRegistry::setInstance(QStringLiteral("Form2"), sheet);
        sheet->show();
    }
    // The recording connection is made after Form_Load, so `seen` holds only answers shown during
    // runs, each as the level text, one space and the attenuation text.
    void openMonitor()
    {
        monitor = new Form3;
        monitor->Form_Load();
        monitor->show();
        connect(monitor, &Form3::mostrado, this,
                [this] { seen << label("LbNivel")->text() + ' ' + label("LbAtenuador")->text(); });
    }
    // findChild returns nullptr for an unknown name, so a misspelt name crashes the test at the
    // call site.
    QLabel *label(const char *name) { return monitor->findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return monitor->findChild<QPushButton *>(QLatin1String(name)); }
    // Reads the emulator's current scenario and writes it back with only the identity serial and
    // the list of real-time answers replaced, so all other settings survive.
    void scenario(const QList<slxemu::RealTimeValues> &list, const QByteArray &serial = "100123")
    {
        slxemu::Scenario s = fx->link.emulator.scenario();
        s.identity.serial = serial;
        s.realTime = list;
        fx->link.emulator.setScenario(s);
    }
    // The bytes the PC sent after the real-time request.
    QByteArray afterRequest() const
    {
        // Everything the emulator has received so far; the marker is searched from the start and
        // its first occurrence wins.
        const QByteArray got = fx->link.emulator.received();
        const int at = got.indexOf(QByteArray::fromHex("020006090"
                                                       "30E"));
        // The marker is 6 bytes long, so this skips past it; with no request sent the result is
        // empty and any byte comparison fails.
        return at < 0 ? QByteArray() : got.mid(at + 6);
    }
    // The state every run must leave behind, whatever ended it: Run shown, Stop hidden, Exit and
    // Help usable, no loop running, port closed and no device session.
    void checkIdle()
    {
        QVERIFY(!button("SSCommandRun")->isHidden());
        QVERIFY(button("SSCommandStop")->isHidden());
        QVERIFY(button("SSCommandExit")->isEnabled());
        QVERIFY(button("SSCommandHelp")->isEnabled());
        QVERIFY(!monitor->ejecutando());
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY(!DeviceSession::running());
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<slxtest::ExchangeFixture>();
        QVERIFY(fx->ok);
        // `seen` is a member, so it would otherwise carry answers over from the previous test.
        seen.clear();
    }
    // The monitor goes before the sheet and the fixture goes last, so no window outlives the link
    // and emulator it uses.
    void cleanup()
    {
        delete monitor;
        if (sheet) {
            // The modified flag is shared state, so it is reset before the sheet is closed.
            modulo1().FitxaModificada = false;
            sheet->close();
            delete sheet;
        }
        fx.reset();
    }

    // Loading disables the sheet, copies the phone field into the shared state and starts the
    // labels at "---" and "0"; Exit re-enables the sheet.
    void loadSwitchesTheSheetOffAndPlacesTheMonitor()
    {
        openSheet();
        sheet->setTexto("MaskTelefono", "972000111");
        openMonitor();
        QVERIFY(!sheet->isEnabled());
        QCOMPARE(modulo1().TelefonoAparato, QString("972000111"));
        QCOMPARE(label("LbNivel")->text(), QString("---"));
        QCOMPARE(label("LbAtenuador")->text(), QString("0"));
        QCOMPARE(label("LabelNivel")->buddy(), label("LbNivel"));
        QCOMPARE(label("LabelAtenuador")->buddy(), label("LbAtenuador"));
        // Inside the sheet's upper right corner.
        const QRect s = sheet->frameGeometry(), m = monitor->frameGeometry();
        // The monitor's frame must start strictly below the sheet's top and end strictly left of
        // its right edge, each by less than 20 pixels.
        QVERIFY(m.top() > s.top() && m.right() < s.right() && m.top() - s.top() < 20 && s.right() - m.right() < 20);
        button("SSCommandExit")->click();
        // Waits, processing events, until the window has been deleted and the QPointer has
        // cleared.
        QTRY_VERIFY(!monitor);
        QVERIFY(sheet->isEnabled());
    }

    void valuesOneAnswerAfterAnother()
    {
        // Traced: 600 shows "60.0", 1200 with 25 shows "120.0 -25", 1201 shows "UP", 599 shows
        // "UND", the sensor flag shows "---", and mains with 900 and 5 shows "90.0 -60".
        slxemu::RealTimeValues sensor = values(700), mains = values(900, 5);
        sensor.sensor = 1;
        mains.mains = 1;
        scenario({values(600), values(1200, 25), values(1201), values(599), sensor, mains});
        openSheet();
        openMonitor();
        int shown = 0;
        // Runs after the recording connection from openMonitor, so `seen` already holds the
        // current answer; every answer is checked with Help, Exit and Run unavailable, and the
        // sixth one also checks the indicators and the progress bar before stopping.
        connect(monitor, &Form3::mostrado, this, [&] {
            QVERIFY(!button("SSCommandHelp")->isEnabled());
            QVERIFY(!button("SSCommandExit")->isEnabled());
            QVERIFY(button("SSCommandRun")->isHidden());
            if (++shown == 6) {
                QVERIFY(label("LbSensor")->isHidden());
                QVERIFY(!label("LbRed")->isHidden());
                QCOMPARE(monitor->findChild<QProgressBar *>("ProgressBar1")->value(), 40);
                monitor->SSCommandStop_Click();
            }
        });
        // Returns only when the loop has ended, so the assertions below see the finished run.
        monitor->SSCommandRun_Click();

        QCOMPARE(seen, (QStringList{"60.0   0", "120.0 -25", "UP   0", "UND   0", "---   0", "90.0 -60"}));
        QCOMPARE(label("LbFecha")->text(), QString("10/12/26"));
        QCOMPARE(label("LbHora")->text(), QString("22:15:30"));
        // Text 98 is shown in brackets for the 22:15 timestamp.
        QCOMPARE(label("LbNoche")->text(), "(" + text(98) + ")");
        // No CAN before the identification; after the request one ACK per answer shown, then one CAN.
        QVERIFY(fx->link.emulator.received().startsWith(QByteArray::fromHex("020006010306")));
        // QTRY because the final bytes may still be travelling to the emulator when Run returns.
        QTRY_COMPARE(afterRequest().toHex(), QByteArray("060606060606") + "18");
        QCOMPARE(fx->answers.shown().size(), 1); // the cable prompt
        checkIdle();
    }

    void stopWhileWaitingEndsWithOneCanAndNoAck()
    {
        // The pause falls at byte 8 of the third answer frame, after two answers have been shown.
        scenario({values(650), values(660), values(670)});
        slxemu::FaultPlan plan;
        plan.kind = slxemu::Fault::PauseMidFrame;
        plan.command = 0x09;
        plan.frame = 3;
        plan.at = 8;
        // Neither the rest of the answer nor the watchdog comes before the test ends: only
        // the Stop can end the wait, however late it comes.
        plan.pauseMs = 600000;
        fx->link.emulator.setFault(plan);
        // The watchdog is lengthened as well, so it cannot end the wait first.
        linkTimings().vigilanteMs = 600000;
        openSheet();
        openMonitor();
        connect(monitor, &Form3::mostrado, this, [&] {
            // Stop is posted 150 ms later, so it lands while the loop is blocked inside the paused
            // third frame.
            if (seen.size() == 2)
                QTimer::singleShot(150, monitor, [this] { monitor->SSCommandStop_Click(); });
        });
        monitor->SSCommandRun_Click();
        // The third answer arrived after Stop: not shown, not acknowledged.
        QCOMPARE(seen, (QStringList{"65.0   0", "66.0   0"}));
        // Two ACKs for the two answers shown, then one CAN.
        QTRY_COMPARE(afterRequest().toHex(), QByteArray("0606") + "18");
        checkIdle();
    }

    void failuresEndTheLoop_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("message");
        // A wrong check and an out-of-range length both give message 62; silence gives 31.
        QTest::newRow("bad check") << int(slxemu::Fault::WrongCheck) << 62;
        QTest::newRow("silence") << int(slxemu::Fault::Silence) << 31;
        QTest::newRow("short frame") << int(slxemu::Fault::LengthOutOfRange) << 62;
    }
    // The fault hits frame 2, so the first answer is shown and acknowledged before the failure
    // ends the loop with a critical message, leaving exactly one ACK followed by the CAN.
    void failuresEndTheLoop()
    {
        QFETCH(int, fault);
        QFETCH(int, message);
        scenario({values(650)});
        slxemu::FaultPlan plan;
        plan.kind = slxemu::Fault(fault);
        plan.command = 0x09;
        plan.frame = 2;
        plan.length = 19; // a whole frame of 19 bytes
        fx->link.emulator.setFault(plan);
        openSheet();
        openMonitor();
        monitor->SSCommandRun_Click();
        QCOMPARE(seen, QStringList{"65.0   0"});
        QCOMPARE(fx->answers.texts().last(), text(message));
        QCOMPARE(fx->answers.shown().last().icon, ui::Icon::Critical);
        QTRY_COMPARE(afterRequest().toHex(), QByteArray("06") + "18");
        checkIdle();
    }

    void bytesThatFormNoDateKeepTheLoopGoing()
    {
        slxemu::RealTimeValues bad = values(650);
        // These patched bytes give the first answer a timestamp that forms no valid date, yet it
        // is still shown, with dashes.
        bad.patch = {{4, 31}, {5, 2}, {7, 25}};
        scenario({bad, values(660)});
        openSheet();
        openMonitor();
        QStringList dates;
        connect(monitor, &Form3::mostrado, this, [&] {
            dates << label("LbFecha")->text() + ' ' + label("LbHora")->text();
            if (dates.size() == 2)
                monitor->SSCommandStop_Click();
        });
        monitor->SSCommandRun_Click();
        // The second, unpatched answer restores the real date and time, so one bad answer does not
        // stop the loop.
        QCOMPARE(dates, (QStringList{"--/--/-- --:--:--", "10/12/26 22:15:30"}));
        checkIdle();
    }

    void refusalsBeforeAnyRequest_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("sheetSerial");
        QTest::addColumn<int>("message");
        // Another device serial and an empty serial field both give message 63; device type 3
        // instead of 42 gives 30.
        QTest::newRow("another device") << QByteArray("204567") << 42 << "100123" << 63;
        QTest::newRow("serial field no number") << QByteArray("100123") << 42 << "" << 63;
        QTest::newRow("not an SLX-90") << QByteArray("100123") << 3 << "100123" << 30;
    }
    // The refusal comes after the cable prompt (text 15) and identification, but before any
    // real-time request, so no CAN is sent and nothing is shown.
    void refusalsBeforeAnyRequest()
    {
        QFETCH(QByteArray, device);
        QFETCH(int, type);
        QFETCH(QString, sheetSerial);
        QFETCH(int, message);
        scenario({values(650)}, device);
        slxemu::Scenario s = fx->link.emulator.scenario();
        s.identity.type = quint8(type);
        fx->link.emulator.setScenario(s);
        openSheet();
        // The serial field is changed after the sheet has loaded, so the empty row checks a field
        // with no number in it.
        sheet->setTexto("MaskNumeroSerie", sheetSerial);
        openMonitor();
        monitor->SSCommandRun_Click();
        QCOMPARE(fx->answers.texts(), (QStringList{text(15), text(message)}));
        QCOMPARE(fx->answers.shown().last().icon, ui::Icon::Critical);
        QCOMPARE(fx->requests(0x09).size(), 0);
        QVERIFY(!fx->link.emulator.received().contains(char(0x18)));
        QVERIFY(seen.isEmpty());
        checkIdle();
    }

    // The device a run identifies becomes the current one (serial number, type, mode and
    // version): refused as another device than the sheet's, or watched as the sheet's
    // device while the shared state held another one (the incidents window moved on).
    void theIdentifiedDeviceBecomesTheCurrentOne_data()
    {
        QTest::addColumn<QString>("sheetSerial");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("watched"); // its values shown (then Stop)
        QTest::newRow("another device than the sheet's") << "100123" << QStringList{text(15), text(63)} << false;
        QTest::newRow("the sheet's device") << "204567" << QStringList{text(15)} << true;
    }
    void theIdentifiedDeviceBecomesTheCurrentOne()
    {
        QFETCH(QString, sheetSerial);
        QFETCH(QStringList, texts);
        QFETCH(bool, watched);
        scenario({values(650)}, "204567");
        // The identified device's values end up in the shared state as version "3.5", type 4 and
        // mode 0, as the checks below show.
        fx->device("204567", 3, 5, {}, 4, 0);
        openSheet(sheetSerial);
        // Device 100123, as an exchange with it left the shared state.
        Modulo1 &m = modulo1();
        m.NumeroSerieAparato = 100123;
        m.VersionAparato = QStringLiteral("4.1");
        m.TipoAparato = 42;
        m.ModoAparato = 1;
        openMonitor();
        // Stopping on the first answer gives exactly one shown answer in the watched row.
        connect(monitor, &Form3::mostrado, this, [this] { monitor->SSCommandStop_Click(); });
        monitor->SSCommandRun_Click();
        QCOMPARE(fx->answers.texts(), texts);
        QCOMPARE(seen.size(), watched ? 1 : 0);
        QCOMPARE(m.NumeroSerieAparato, 204567);
        QCOMPARE(m.TipoAparato, quint8(4));
        QCOMPARE(m.ModoAparato, quint8(0));
        QCOMPARE(m.VersionAparato, QString("3.5"));
        // In both rows the shared state ends up holding the device that was identified, not the
        // 100123 set above.
        checkIdle();
    }

    void exitDuringARunClosesWhenItEnds_data()
    {
        QTest::addColumn<int>("how");
        // Row 0 presses Stop and then Exit; row 1 closes the window; row 2 presses Escape.
        QTest::newRow("exit after stop") << 0;
        QTest::newRow("frame") << 1;
        QTest::newRow("escape") << 2;
    }
    // Rows 1 and 2 never press Stop, so closing the window and pressing Escape must themselves end
    // the loop, since the test waits for the monitor to disappear.
    void exitDuringARunClosesWhenItEnds()
    {
        QFETCH(int, how);
        scenario({values(650)});
        openSheet();
        openMonitor();
        connect(monitor, &Form3::mostrado, this, [&] {
            if (seen.size() != 2)
                return;
            if (how == 0) {
                button("SSCommandStop")->click();
                button("SSCommandExit")->click();
            } else if (how == 1) {
                monitor->close();
            } else {
                QTest::keyClick(monitor, Qt::Key_Escape);
            }
            // Nothing closes under the running handler.
            QVERIFY(monitor && monitor->isVisible());
            // A close request during a run only sets this flag; the window closes once
            // SSCommandRun_Click has returned.
            QVERIFY(monitor->SalirAlTerminar);
        });
        monitor->SSCommandRun_Click();
        QTRY_VERIFY(!monitor);
        QVERIFY(sheet->isEnabled());
        // The run still ends with a CAN, whichever way the exit was asked for.
        QTRY_COMPARE(afterRequest().right(1).toHex(), QByteArray("18"));
        QVERIFY(!MSComm1().PortOpen());
    }

    void cancelAndAPortThatCannotBeOpened()
    {
        openSheet();
        openMonitor();
        // Queues Cancel as the reply to the cable prompt, so the run ends before the port is
        // opened.
        fx->answers.then(int(ui::vbCancel));
        monitor->SSCommandRun_Click();
        QCOMPARE(fx->answers.texts(), QStringList{text(15)});
        checkIdle();

        // Points the port setting at a path that does not exist, so the second run fails on
        // opening it.
        QVERIFY(GrabaIni("Ports", "COM1", "/dev/slx90-no-such-port", DataFolder::file("slx90.ini")));
        monitor->SSCommandRun_Click();
        // Three messages across both runs: the first prompt, the second prompt, then the critical
        // error naming the path.
        QCOMPARE(fx->answers.shown().size(), 3);
        QVERIFY(fx->answers.texts().last().contains("/dev/slx90-no-such-port"));
        QCOMPARE(fx->answers.shown().last().icon, ui::Icon::Critical);
        checkIdle();
    }

    void modemCallKept()
    {
        slxemu::ModemConfig modem;
        modem.enabled = true;
        modem.connectDelayMs = slxtest::LinkFixture::kModemAnswerMs;
        modem.echo = false; // an echo must come within the second of the tests' time: the dial's own test has room
        modem.guardMs = 10;
        fx->link.emulator.setModem(modem);
        // Connection type 1 sends the run through the modem, as the dial line counted below shows.
        modulo1().TipoConexion = 1;
        scenario({values(650)});
        openSheet();
        sheet->setTexto("MaskTelefono", "972000111");
        openMonitor();
        connect(monitor, &Form3::mostrado, this, [&] { monitor->SSCommandStop_Click(); });
        // OK answers text 33; No answers text 112, and with that reply the call stays up and the
        // port stays open after the run.
        fx->answers.then(int(ui::vbOK)).then(int(ui::vbNo));
        monitor->SSCommandRun_Click();
        QCOMPARE(fx->answers.texts(), (QStringList{text(33), text(112)}));
        QVERIFY(modulo1().ModemConectado && MSComm1().PortOpen());
        QCOMPARE(fx->link.emulator.modemLines().size(), 1);
    }

    void stopDuringTheDialSaysNothing()
    {
        // The modem never answers: only Stop ends the dial, and the person who pressed it
        // is told nothing.
        slxemu::ModemConfig modem;
        modem.enabled = true;
        // An empty result means the modem never reports a connection; the modem response wait is
        // lengthened below so that it cannot end the dial first.
        modem.result = QByteArray();
        modem.echo = false; // an echo must come within the second of the tests' time: the dial's own test has room
        modem.guardMs = 10;
        fx->link.emulator.setModem(modem);
        linkTimings().respuestaModemMs = 600000;
        modulo1().TipoConexion = 1;
        openSheet();
        sheet->setTexto("MaskTelefono", "972000111");
        openMonitor();
        QTimer stop;
        stop.setInterval(5);
        // The monitor is the context object, so the connection dies with the window; the timer
        // polls every 5 ms until the dial line has reached the emulator, then presses Stop once.
        connect(&stop, &QTimer::timeout, monitor, [&] {
            if (!fx->link.emulator.modemLines().isEmpty()) {
                button("SSCommandStop")->click();
                stop.stop();
            }
        });
        stop.start();
        fx->answers.then(int(ui::vbOK));
        monitor->SSCommandRun_Click();
        // Only the prompt was shown: stopping the dial produces no message of its own.
        QCOMPARE(fx->answers.texts(), QStringList{text(33)});
        QCOMPARE(fx->link.emulator.modemLines().size(), 1);
        QVERIFY(!modulo1().ModemConectado);
        checkIdle();
    }

    void noSheetWindow()
    {
        // The text export loads the monitor alone: nothing of a sheet is read.
        modulo1().TelefonoAparato = "123";
        openMonitor();
        // The phone value is left untouched because no sheet exists to copy it from.
        QCOMPARE(modulo1().TelefonoAparato, QString("123"));
        // Lists any text in the monitor's widgets that has no entry in the fixture's language
        // database.
        const QStringList missing = slxtest::missingTranslations({monitor.data()}, fx->link.home.file("Language.db"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(" | ")));
        button("SSCommandExit")->click();
        QTRY_VERIFY(!monitor);
    }
};

// Runs every private slot in order, with init() before each one and cleanup() after it.
QTEST_MAIN(TestForm3)
#include "tst_form3.moc"
