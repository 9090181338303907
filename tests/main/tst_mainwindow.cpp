// The main window's commands and its two dialogs, on real widgets.

#include "FicherosDanados.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "base/FormRegistry.h"
#include "base/Modulo1.h"
#include "base/TextoPropio.h"
#include "base/Ventanas.h"
#include "link/DeviceSession.h"
#include "link/SerialControl.h"
#include "link/SystemPort.h"
#include "localization/LocGuru.h"
#include "localization/NativeCatalogue.h"
#include "main/Arranque.h"
#include "main/Form1.h"
#include "main/Form4.h"
#include "main/Form7.h"
#include "main/RegistroVentanas.h"
#include "programming/Form2.h"
#include "programming/SheetStorage.h"
#include "reports/Form9.h"
#include "widgets/HelpWindow.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slx;
using slxtest::cuenta;
using slxtest::escribeIni;

namespace {

// Drives the main window, its link settings dialog (Form4) and its language dialog (Form7) through
// real clicks and key presses, then checks the shared module state from modulo1(), the settings
// file and the database. Before each test the fixture writes kIni as the settings file and opens
// the main window; after each it closes it, so every test starts from port 3, modem link, pulse
// dialling, prefix 9 and language 1034. Message boxes, input boxes and file dialogs go through
// slxtest::Answers, which records each request and hands back the answers queued with then().
// FormRegistry holds the one instance of each window, so tests that replace or delete windows must
// leave the registry as the next test expects.
const QByteArray kIni = "[Configuration]\r\nSerialPort=3\r\nUser=Pie anterior\r\nLanguage=1034\r\nModem=1\r\n"
                        "TonePulse=0\r\nDialCode=9\r\nModemSpeed=19200\r\n";

// Reads a key of the [Configuration] section of the settings file in use; a key that is absent
// reads as an empty string.
QString ini(const QString &key)
{
    return LeerIni("Configuration", key, "", ficheroIni());
}

// Returns the TUsuario column of the Configuracion row; when the query yields no row the value is
// invalid and reads as an empty string, which the Cancel test relies on.
QString usuarioGuardado()
{
    QSqlQuery q(modulo1().ConexionBD);
    q.exec("SELECT TUsuario FROM Configuracion");
    q.next();
    return q.value(0).toString();
}

// Clicks an option button on its indicator, where a person clicks (the middle of a
// wide button may lie beyond its text, outside the part that takes clicks).
void clickOption(QRadioButton *option)
{
    // Eight pixels from the left edge lands on the round indicator, at half the button's height.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

// A pseudo-terminal: a serial line's device file that exists, for the link settings.
class Pty {
public:
    // posix_openpt opens the master side, then grantpt and unlockpt make the slave usable, and
    // ptsname names the slave's device file; if any step fails the path stays empty and ok()
    // reports false.
    Pty()
        : m_fd(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_fd >= 0 && grantpt(m_fd) == 0 && unlockpt(m_fd) == 0)
            m_path = QString::fromLocal8Bit(ptsname(m_fd));
    }
    // Closes only a descriptor that was opened, so a failed posix_openpt is not closed.
    ~Pty()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

private:
    // The master side, held open for the object's lifetime so that the slave path names an
    // existing device file; negative when opening failed.
    int m_fd;
    // The slave device path, empty when any step of the setup failed.
    QString m_path;
};

} // namespace

// Captures the files the help command hands to the desktop.
class Escritorio : public QObject {
    Q_OBJECT
public:
    // Each URL handed over, in the order received; the help test expects this to stay empty.
    QList<QUrl> urls;
public Q_SLOTS:
    // Named "open" because QDesktopServices::setUrlHandler is given this slot's name and calls it
    // by that name.
    void open(const QUrl &url) { urls << url; }
};

// Each private slot below is a test run with real widgets; form, home, abre and cierra come from
// MainWindowFixture.
class TestMainWindow : public slxtest::MainWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test, so FormRegistry can load and design the windows by name
    // ("Form2", "Form5", ...).
    void initTestCase() { registraVentanas(); }

    void init()
    {
        // Writes kIni as the settings file and opens the main window into form; a failure there
        // has already failed the test.
        abre(kIni);
        if (QTest::currentTestFailed())
            return;
    }

    void cleanup()
    {
        // Runs after every test, passed or failed, so the next test's abre starts from a closed
        // window.
        cierra();
    }

    void commandsRefuseDuringAnExchange_data()
    {
        // The object name of a main-window button that must be enabled before the exchange starts.
        QTest::addColumn<QString>("button");
        QTest::newRow("exit") << "SSCommandExit";
        QTest::newRow("language") << "SSCommandIdioma";
        QTest::newRow("link settings") << "SSCommandPort";
        QTest::newRow("import") << "SSCommand1";
        QTest::newRow("text export") << "CommandExportar";
    }

    void commandsRefuseDuringAnExchange()
    {
        QFETCH(QString, button);
        // Buttons are looked up by object name, so renaming one in the window breaks its row here.
        auto *b = form->findChild<QPushButton *>(button);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        slxtest::Answers answers;
        {
            // A device window's exchange, waiting with window events running.
            DeviceSession exchange;
            // While this DeviceSession exists the exchange counts as running; it ends when the
            // object leaves the inner block.
            QVERIFY(DeviceSession::running());
            QTest::mouseClick(b, Qt::LeftButton);
            // The click shows only the busy text, one box and nothing else: no dialog opens, the
            // window stays and the database stays open.
            QCOMPARE(answers.texts(), QStringList{DeviceSession::busyText()});
            QVERIFY(form->isVisible());
            QVERIFY(!QApplication::activeModalWidget());
            QVERIFY(modulo1().ConexionBD.isOpen());
            // Its frame too.
            QVERIFY(!form->close());
            QCOMPARE(answers.texts().size(), 2);
        }
        QVERIFY(!DeviceSession::running());
        // The main window was neither replaced nor unregistered by the refused commands.
        QCOMPARE(FormRegistry::instance("Form1"), form.get());
    }

    // The text export ends the program: a sheet with unsaved changes is offered for saving
    // first, and Cancel there cancels the export.
    void exportOffersToSaveFirst_data()
    {
        // The reply given to the save offer, either vbOK or vbCancel.
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(ui::vbOK);
        QTest::newRow("Cancel") << int(ui::vbCancel);
    }
    void exportOffersToSaveFirst()
    {
        QFETCH(int, answer);
        FitxaProgramacio f;
        // A new sheet starts out marked as modified; serial 100123 and local "Sala" are then
        // stored so the sheet can be reloaded by its number.
        QVERIFY(CreaProgramacio(f).modificada);
        f.MaskNumeroSerie = "100123";
        f.MaskLocal = "Sala";
        QVERIFY(GrabaProgramacio(modulo1().ConexionBD, f));
        // Opens the programming sheet, whose single instance is then taken from the registry; the
        // QPointer turns null once it is deleted.
        QTest::mouseClick(form->SSCommandProgramacion, Qt::LeftButton);
        QPointer<Form2> sheet = qobject_cast<Form2 *>(FormRegistry::instance("Form2"));
        QVERIFY(sheet && sheet->isVisible());
        auto *local = qobject_cast<QLineEdit *>(sheet->campo("MaskLocal"));
        local->setFocus(Qt::MouseFocusReason);
        // Moves the cursor to the end without selecting, so the typed "Z" turns "Sala" into the
        // unsaved "SalaZ".
        local->end(false);
        QTest::keyClicks(local, "Z");
        // Language.db is read before the export and again after it, to tell whether the export
        // wrote into it.
        QFile db(home->file("Language.db"));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray before = db.readAll();
        db.close();

        slxtest::Answers answers;
        answers.then(answer);
        QTest::mouseClick(form->CommandExportar, Qt::LeftButton);
        // The first box shown by the export is the save offer, text 23 of the language table.
        QCOMPARE(answers.texts().value(0), oLocGuru().GetS(23));
        FitxaProgramacio saved;
        // Reloads the stored sheet by its serial to see whether "SalaZ" reached the database.
        QVERIFY(CarregaProgramacio(modulo1().ConexionBD, saved, 100123));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const bool exported = db.readAll() != before;
        db.close();
        if (answer == ui::vbOK) {
            QCOMPARE(saved.MaskLocal, QString("SalaZ"));
            QVERIFY(exported);
            // The export ended the program (every later event loop would return at once):
            // one run of the application's loop takes that back for the tests that follow.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        } else {
            // Cancel stores nothing and exports nothing; the sheet stays shown with the typed
            // "SalaZ" still in the field.
            QCOMPARE(saved.MaskLocal, QString("Sala"));
            QVERIFY(!exported);
            QCOMPARE(answers.shown().size(), 1);
            QVERIFY(sheet && sheet->isVisible());
            QCOMPARE(local->text(), QString("SalaZ"));
        }
        // The windows the export loaded and left shown go, with the sheet.
        modulo1().FitxaModificada = false;
        // Form1 is skipped because the fixture owns it and closes it in cleanup.
        for (const QString &name : LocGuruP_BAS::ExportedForms()) {
            if (name != "Form1")
                delete FormRegistry::instance(name);
        }
        // The sheet was one of the deleted windows, so its guard is now null.
        QVERIFY(!sheet);
    }

    void footerTakesAtMostFiftyCharacters()
    {
        slxtest::Answers answers;
        // Sixty characters: "0123456789" six times over, to exceed the limit of fifty.
        const QString sixty = QString("0123456789").repeated(6);
        answers.then(sixty);
        QTest::mouseClick(form->SSCommandUsuario, Qt::LeftButton);
        QCOMPARE(answers.shown().size(), 1);
        // The single request is an input box titled with text 21, prompted with text 22 and
        // offering the current footer "Pie anterior" from kIni.
        const ui::Request asked = answers.shown().first();
        QCOMPARE(asked.kind, ui::Kind::Input);
        QCOMPARE(asked.text, oLocGuru().GetS(22));
        QCOMPARE(asked.title, oLocGuru().GetS(21));
        QCOMPARE(asked.defecto, QString("Pie anterior"));
        // Only the first 50 characters are kept, and the same 50 go to the module, to the User key
        // and to the Configuracion row.
        QCOMPARE(modulo1().PiePagina, sixty.left(50));
        QCOMPARE(ini("User"), sixty.left(50));
        QCOMPARE(usuarioGuardado(), sixty.left(50));
    }

    void footerCancelChangesNothing()
    {
        slxtest::Answers answers;
        // An invalid QVariant is the Cancel answer, unlike the empty string in the next test.
        answers.then(QVariant()); // Cancel
        QTest::mouseClick(form->SSCommandUsuario, Qt::LeftButton);
        QCOMPARE(modulo1().PiePagina, QString("Pie anterior"));
        QCOMPARE(ini("User"), QString("Pie anterior"));
        // Cancel writes nothing, so the row still holds no user.
        QCOMPARE(usuarioGuardado(), QString());
    }

    void footerEmptyAnswerIsStored()
    {
        slxtest::Answers answers;
        // An empty answer is an accepted value and is not treated as Cancel.
        answers.then(QString(""));
        QTest::mouseClick(form->SSCommandUsuario, Qt::LeftButton);
        QCOMPARE(modulo1().PiePagina, QString());
        QCOMPARE(ini("User"), QString());
        // The next start-up reads it back.
        form->Form_Unload();
        form->Form_Load();
        QCOMPARE(modulo1().PiePagina, QString());
    }

    // A database picked with the import command: the merge's summary, with the warning icon when
    // the merge found something (rows refused, keys the file holds twice); the critical icon
    // only for a file that could not be merged at all.
    void importCommand_data()
    {
        // The file name in the data folder that the dialog answers; an empty name means the dialog
        // is cancelled.
        QTest::addColumn<QString>("choice"); // file name in the data folder, "" = cancel
        // The count of Intervalos rows expected after the import.
        QTest::addColumn<int>("intervalos");
        QTest::addColumn<QString>("box"); // text the message starts with, "" = none
        QTest::addColumn<ui::Icon>("icon");
        QTest::newRow("cancelled") << "" << 0 << "" << ui::Icon::None;
        // Copies of one Access fixture give 200 intervals and the summary (text 144) with the
        // information icon, whether named .MDB or .db.
        QTest::newRow("Access database") << "other.MDB" << 200 << oLocGuru().GetS(144) << ui::Icon::Information;
        QTest::newRow("Access database named .db") << "other.db" << 200 << oLocGuru().GetS(144)
                                                   << ui::Icon::Information;
        // Two rows in a SQLite Programacion table, one with ByTLeq 999, which the merge refuses:
        // no interval is added and the summary carries the warning icon.
        QTest::newRow("a refused row") << "refused.db" << 0 << oLocGuru().GetS(144) << ui::Icon::Exclamation;
        QTest::newRow("keys held twice") << "twice.mdb" << 177 << oLocGuru().GetS(144) << ui::Icon::Exclamation;
        // A non-database file named .txt gets text 143 with the critical icon; the same content
        // named .mdb gets the merge's own message below.
        QTest::newRow("text file") << "notes.txt" << 0 << oLocGuru().GetS(143) << ui::Icon::Critical;
        // The merge's own message (its key), shown in the window's language with the file for "%1".
        QTest::newRow("damaged database")
            << "damaged.mdb" << 0
            << "The file %1 is not a database of this program nor of the original program, or it is empty or damaged."
            << ui::Icon::Critical;
        // Opened without waiting for a writer: refused at once.
        QTest::newRow("pipe named .db")
            << "pipe.db" << 0
            << "The file %1 is not a regular file (it is a folder, a device or a pipe): it cannot be imported."
            << ui::Icon::Critical;
    }
    void importCommand()
    {
        QFETCH(QString, choice);
        QFETCH(int, intervalos);
        QFETCH(QString, box);
        QFETCH(ui::Icon, icon);
        // No file is made for the cancelled row; each other row builds its file according to the
        // prefix of its name.
        const QString path = choice.isEmpty() ? QString() : home->file(choice);
        if (choice.startsWith("other"))
            QVERIFY(QFile::copy(slxtest::fixture("access/legacy-a.mdb"), path));
        else if (choice.startsWith("refused"))
            QVERIFY(slxtest::creaBaseSQLite(path, {"CREATE TABLE Programacion (LNumeroSerie, ByTLeq)",
                                                   "INSERT INTO Programacion VALUES (1, 15)",
                                                   "INSERT INTO Programacion VALUES (2, 999)"}));
        else if (choice.startsWith("twice"))
            escribeIni(path, slxtest::accessConPaginaRepetida());
        else if (choice.startsWith("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (!choice.isEmpty())
            escribeIni(path, "Standard Jet DB is not at the start of this file");
        slxtest::Answers answers;
        // The open-file dialog answers the path, or Cancel when no file was chosen.
        answers.then(choice.isEmpty() ? QVariant() : QVariant(path));
        QTest::mouseClick(form->SSCommand1, Qt::LeftButton);
        QCOMPARE(answers.shown().first().kind, ui::Kind::OpenFile);
        // The dialog opens on the first filter: every kind the program imports; then one per
        // kind, in the user's language.
        QCOMPARE(answers.shown().first().defecto.split(";;"),
                 QStringList({"Archivos que el programa importa (*.mdb *.MDB *.db *.DB *.qv90 *.QV90)",
                              "Bases de datos de Microsoft Access (*.mdb *.MDB)",
                              TextoPropio("NUVEX TALOMI SLX90 File") + " (*.qv90 *.QV90)",
                              TextoPropio("SLX-90 databases") + " (*.db *.DB)", "Todos los archivos (*)"}));
        QCOMPARE(cuenta("Intervalos"), intervalos);
        // The file picked for import is cleared, and the panel is no longer visible, after every
        // outcome.
        QVERIFY(modulo1().FicheroImportar.isEmpty());
        QVERIFY(!form->SSPanel1->isVisible());
        if (box.isEmpty()) {
            // Only the file dialog was shown: a cancelled import says nothing.
            QCOMPARE(answers.shown().size(), 1);
        } else {
            QCOMPARE(answers.shown().size(), 2);
            const ui::Request shown = answers.shown().at(1);
            const QString expected =
                box.contains(QLatin1String("%1")) ? TextoPropio(box.toUtf8().constData()).arg(path) : box;
            // startsWith, because the summary may continue past its first words.
            QVERIFY2(shown.text.startsWith(expected), qPrintable(shown.text));
            QCOMPARE(shown.icon, icon);
        }
        // The window goes on working after any of these.
        QVERIFY(modulo1().ConexionBD.isOpen());
        QVERIFY(form->SSCommand1->isEnabled());
    }

    void importOfAnExchangeFileOpensTheImportWindow()
    {
        // One section marked //DiaBorrado//, a header line and one data row: one row to add.
        escribeIni(home->file("obra.qv90"), "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n1;2009-01-01;10:00\r\n");
        slxtest::Answers answers;
        answers.then(home->file("obra.qv90"));
        QTest::mouseClick(form->SSCommand1, Qt::LeftButton);
        // The import window imported the file and said so in its one box.
        QCOMPARE(answers.shown().size(), 2);
        // The summary counts 1 added, 0 overwritten, 0 unchanged and 0 refused for the deletion
        // dates section.
        QVERIFY2(
            answers.shown().at(1).text.contains(TextoPropio("%1: %2 added, %3 overwritten, %4 unchanged, %5 refused")
                                                    .arg("Fechas de borrado")
                                                    .arg(1)
                                                    .arg(0)
                                                    .arg(0)
                                                    .arg(0)),
            qPrintable(answers.shown().at(1).text));
        QCOMPARE(cuenta("DiaBorrado"), 1);
        // No import window is left registered afterwards, and the picked file name is cleared.
        QVERIFY(!FormRegistry::instance("Form16"));
        QVERIFY(modulo1().FicheroImportar.isEmpty());
    }

    // A pipe picked as an exchange file is refused at once: nothing waits for a writer.
    void importOfAPipeIsRefused()
    {
        const QString path = home->file("pipe.qv90");
        // A FIFO with no writer; the test returns only because the import refuses it instead of
        // waiting to read.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        slxtest::Answers answers;
        answers.then(path);
        QTest::mouseClick(form->SSCommand1, Qt::LeftButton);
        // Removed straight after the click so no FIFO stays in the data folder.
        QFile::remove(path);
        QCOMPARE(answers.shown().size(), 2);
        QCOMPARE(answers.shown().at(1).icon, ui::Icon::Critical);
        // The exact text, with the pipe's path filling "%1".
        QCOMPARE(answers.shown().at(1).text, TextoPropio("The file %1 is not a regular file (it is a folder, a device "
                                                         "or a pipe): it cannot be imported.")
                                                 .arg(path));
        QVERIFY(!FormRegistry::instance("Form16"));
        QVERIFY(modulo1().FicheroImportar.isEmpty());
    }

    void linkSettingsDialogShowsAndTakesTheSettings()
    {
        slxtest::Answers answers;
        Form4 dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("SLX-90"));
        // The settings from kIni: port 3, Modem=1 selects the modem option, TonePulse=0 selects
        // pulses, and the prefix is 9.
        QCOMPARE(dialog.ComboPort->currentText(), QString("3"));
        // The list offers the numbers 1 to 99, with 99 as the last of 99 items.
        QCOMPARE(dialog.ComboPort->count(), 99);
        QCOMPARE(dialog.ComboPort->itemText(98), QString("99"));
        QVERIFY(dialog.OptionModem->isChecked());
        QVERIFY(dialog.OptionPulsos->isChecked());
        QCOMPARE(dialog.MaskPrefijo->text(), QString("9"));

        dialog.ComboPort->setEditText("7");
        clickOption(dialog.OptionRs);
        clickOption(dialog.OptionTonos);
        dialog.MaskPrefijo->clear();
        // Typed "0,,99", of which the field keeps "0,,".
        QTest::keyClicks(dialog.MaskPrefijo, "0,,99");
        QCOMPARE(dialog.MaskPrefijo->text(), QString("0,,"));
        QTest::mouseClick(dialog.SSCommandAceptar, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(answers.shown().isEmpty());
        const Modulo1 &m = modulo1();
        // The RS option stores TipoConexion 0 (Modem=0 in the file) and tones store TonoPulso 1;
        // the modem speed, left untouched, stays 19200.
        QCOMPARE(int(m.PuertoSerie), 7);
        QCOMPARE(int(m.TipoConexion), 0);
        QCOMPARE(int(m.TonoPulso), 1);
        QCOMPARE(m.PrefijoMarcacion, QString("0,,"));
        QCOMPARE(int(m.VelocidadModem), 19200);
        // The serial control is moved to port 7 as soon as the dialog is accepted.
        QCOMPARE(MSComm1().CommPort(), 7);
        QCOMPARE(ini("SerialPort"), QString("7"));
        QCOMPARE(ini("Modem"), QString("0"));
        QCOMPARE(ini("TonePulse"), QString("1"));
        QCOMPARE(ini("DialCode"), QString("0,,"));
        QCOMPARE(ini("ModemSpeed"), QString("19200"));

        // The next start-up reads them back.
        form->Form_Unload();
        // Module state is reset between unload and load, so the values below come from the
        // settings file alone.
        resetModulo1();
        form->Form_Load();
        QCOMPARE(int(modulo1().PuertoSerie), 7);
        QCOMPARE(int(modulo1().TipoConexion), 0);
        QCOMPARE(int(modulo1().TonoPulso), 1);
        QCOMPARE(modulo1().PrefijoMarcacion, QString("0,,"));
    }

    // Each port number shows the device file it opens: its [Ports] entry, else
    // /dev/ttyS<N-1>; a device file that does not exist is marked.
    void linkSettingsShowTheDeviceOfEachPort_data()
    {
        QTest::addColumn<QString>("port");
        // "pty" stands for the path of the pseudo-terminal made in the test.
        QTest::addColumn<QString>("device"); // "pty" for the pseudo-terminal
        // Port 4 has no [Ports] entry, so it opens /dev/ttyS3, the number minus one.
        QTest::newRow("no entry") << "4" << "/dev/ttyS3";
        QTest::newRow("entry of an existing line") << "2" << "pty";
        QTest::newRow("entry of a missing adapter") << "5" << "/dev/ttyUSB97";
    }
    void linkSettingsShowTheDeviceOfEachPort()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        Pty pty;
        QVERIFY(pty.ok());
        if (device == "pty")
            device = pty.path();
        // COM2 maps to the pseudo-terminal that exists and COM5 to an adapter path; only [Ports]
        // is written, not the chosen port.
        QVERIFY(GrabaIni("Ports", "COM2", pty.path(), ficheroIni()));
        QVERIFY(GrabaIni("Ports", "COM5", "/dev/ttyUSB97", ficheroIni()));
        slxtest::Answers answers;
        Form4 dialog;
        dialog.show();
        dialog.ComboPort->setEditText(port);
        // Whether /dev/ttyS3 exists depends on the machine running the test, so the expected label
        // is decided at run time.
        const QString shown = QFileInfo::exists(device) ? device : TextoPropio("%1 (not found)").arg(device);
        QCOMPARE(dialog.LabelDispositivo->text(), shown);
        // The list of numbers shows every number with its device file.
        QCOMPARE(dialog.ComboPort->itemText(port.toInt() - 1), port);
        // Each entry of the list reads as the number, four spaces and the label text.
        QCOMPARE(dialog.textoPuerto(port.toInt()), port + "    " + shown);
        QVERIFY(answers.shown().isEmpty());
    }

    // A port chosen from the system's list: the number on show opens it from Accept on
    // ([Ports] of the settings file); a number that opens it already is selected instead;
    // Exit writes nothing.
    void choosingASystemPortWritesItsMapping_data()
    {
        // The row of the system list that gets clicked, counted from 0.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("number");  // the number selected afterwards
        QTest::addColumn<QString>("mapping"); // COM<number> afterwards ("pty" for the pseudo-terminal)
        QTest::newRow("an adapter") << 0 << true << "7"
                                    << "pty";
        QTest::newRow("a line a number opens") << 1 << true << "4"
                                               << "";
        QTest::newRow("a missing one, then Exit") << 2 << false << "7"
                                                  << "";
    }
    void choosingASystemPortWritesItsMapping()
    {
        QFETCH(int, row);
        QFETCH(bool, accept);
        QFETCH(QString, number);
        QFETCH(QString, mapping);
        Pty pty;
        QVERIFY(pty.ok());
        if (mapping == "pty")
            mapping = pty.path();
        slxtest::Answers answers;
        Form4 dialog;
        dialog.show();
        // Each pair holds a device path and a description; an empty description shows the path
        // alone, and a path that does not exist gets "(not found)".
        dialog.fijaPuertosSistema({{pty.path(), "USB serial adapter"}, {"/dev/ttyS3", ""}, {"/dev/ttyACM96", ""}});
        QCOMPARE(dialog.ListPuertos->count(), 3);
        QCOMPARE(dialog.ListPuertos->item(0)->text(), pty.path() + " - USB serial adapter");
        QCOMPARE(dialog.ListPuertos->item(2)->text(), TextoPropio("%1 (not found)").arg("/dev/ttyACM96"));
        // Port 7 is on show before the click, so a device no number opens yet is tied to 7.
        dialog.ComboPort->setEditText("7");
        QListWidgetItem *item = dialog.ListPuertos->item(row);
        QTest::mouseClick(dialog.ListPuertos->viewport(), Qt::LeftButton, {},
                          dialog.ListPuertos->visualItemRect(item).center());
        // Row 1 is /dev/ttyS3, which port 4 already opens by default, so the list selects 4 and
        // writes no mapping.
        QCOMPARE(dialog.ComboPort->currentText(), number);
        const QString chosen = row == 0 ? pty.path() : row == 1 ? "/dev/ttyS3" : "/dev/ttyACM96";
        QVERIFY(dialog.LabelDispositivo->text().startsWith(chosen));
        // The pending choice is reported for the number before Accept or Exit decides whether it
        // is kept.
        QCOMPARE(dialog.dispositivo(number.toInt()), chosen);
        clickOption(dialog.OptionRs);
        QTest::mouseClick(accept ? dialog.SSCommandAceptar : dialog.SSCommandExit, Qt::LeftButton);
        QVERIFY(answers.shown().isEmpty());
        // Only an accepted adapter choice writes COM<number> into [Ports]; Exit leaves both the
        // mapping and SerialPort (3) as they were.
        QCOMPARE(LeerIni("Ports", "COM" + number, "", ficheroIni()), mapping);
        QCOMPARE(ini("SerialPort"), accept ? number : QString("3"));
        if (accept)
            QCOMPARE(PortDevice(number.toInt()), chosen);
    }

    void linkSettingsRefusesABadPort_data()
    {
        QTest::addColumn<QString>("port");
        // Each row falls outside whole numbers 1 to 255: zero, 256, text, nothing, or a fraction.
        QTest::newRow("zero") << "0";
        QTest::newRow("above 255") << "256";
        QTest::newRow("letters") << "COM1";
        QTest::newRow("empty") << "";
        QTest::newRow("fraction") << "2.5";
    }
    void linkSettingsRefusesABadPort()
    {
        QFETCH(QString, port);
        slxtest::Answers answers;
        Form4 dialog;
        dialog.show();
        dialog.ComboPort->setEditText(port);
        clickOption(dialog.OptionRs);
        QTest::mouseClick(dialog.SSCommandAceptar, Qt::LeftButton);
        // A single critical box with text 106; the dialog stays open and the RS option clicked
        // above is not applied.
        QCOMPARE(answers.texts(), QStringList{oLocGuru().GetS(106)});
        QCOMPARE(answers.shown().first().icon, ui::Icon::Critical);
        QVERIFY(dialog.isVisible());
        QCOMPARE(int(modulo1().PuertoSerie), 3);
        QCOMPARE(int(modulo1().TipoConexion), 1);
        QCOMPARE(ini("SerialPort"), QString("3"));
        // Port 255 is still taken.
        dialog.ComboPort->setEditText("255");
        QVERIFY(dialog.SSCommandAceptar_Click());
        QCOMPARE(ini("SerialPort"), QString("255"));
    }

    void linkSettingsLeftUnchanged_data()
    {
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("exit") << false;
        QTest::newRow("settings file cannot be written") << true;
    }
    void linkSettingsLeftUnchanged()
    {
        QFETCH(bool, unwritable);
        slxtest::Answers answers;
        // The file's bytes before the dialog, for comparison after Exit.
        const QByteArray before = [] {
            QFile f(ficheroIni());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        if (unwritable) {
            // A folder stands in the settings file's place.
            QVERIFY(QFile::remove(ficheroIni()));
            QVERIFY(QDir().mkdir(ficheroIni()));
        }
        Form4 dialog;
        dialog.show();
        dialog.ComboPort->setEditText("9");
        clickOption(dialog.OptionRs);
        clickOption(dialog.OptionTonos);
        dialog.MaskPrefijo->setText("5");
        if (unwritable) {
            // Refused with a message; the dialog stays open and nothing has changed yet.
            QVERIFY(!dialog.SSCommandAceptar_Click());
            QCOMPARE(answers.shown().size(), 1);
            QCOMPARE(answers.shown().first().icon, ui::Icon::Critical);
            QVERIFY(answers.shown().first().text.contains(ficheroIni()));
            QVERIFY(dialog.isVisible());
        } else {
            QTest::mouseClick(dialog.SSCommandExit, Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        // Neither path changes the module, and the serial control stays on port 3.
        QCOMPARE(int(modulo1().PuertoSerie), 3);
        QCOMPARE(int(modulo1().TipoConexion), 1);
        QCOMPARE(int(modulo1().TonoPulso), 0);
        QCOMPARE(modulo1().PrefijoMarcacion, QString("9"));
        QCOMPARE(MSComm1().CommPort(), 3);
        if (unwritable) {
            // The folder is removed again so the next test's fixture can write the settings file.
            QVERIFY(QDir().rmdir(ficheroIni()));
        } else {
            QFile f(ficheroIni());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }

    void languageDialogStartsOnTheCurrentLanguage()
    {
        Form7 dialog;
        // Language 1034 from kIni shows as code 1000 with the Spanish option checked.
        QVERIFY(dialog.OptionEspañol->isChecked());
        QCOMPARE(int(dialog.IdiomaSeleccionado), 1000);
        // Each language has its own picture beside its option.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Listed in the same order as the labels Image1 to Image7, so picture i belongs to option
        // i.
        const QList<QRadioButton *> options = {dialog.OptionEspañol,  dialog.OptionCatalan, dialog.OptionIngles,
                                               dialog.OptionAleman,   dialog.OptionFrances, dialog.OptionItaliano,
                                               dialog.OptionPortugues};
        QList<QImage> pictures;
        for (int i = 0; i < 7; ++i) {
            auto *picture = dialog.findChild<QLabel *>(QString("Image%1").arg(i + 1));
            QVERIFY(picture);
            QVERIFY(!picture->pixmap().isNull());
            QVERIFY(picture->isVisible());
            // Each picture sits left of its option, its centre within half the option's height of
            // the option's centre.
            QVERIFY(picture->geometry().right() < options[i]->geometry().left());
            QVERIFY(qAbs(picture->geometry().center().y() - options[i]->geometry().center().y()) <
                    options[i]->height() / 2);
            const QImage image = picture->pixmap().toImage();
            // No two languages share a picture.
            QVERIFY(!pictures.contains(image));
            pictures << image;
        }
        dialog.hide();
        // With no language code set, the dialog checks no option and starts with selection 0.
        modulo1().CodigoIdioma = 0;
        Form7 none;
        QCOMPARE(int(none.IdiomaSeleccionado), 0);
        for (QRadioButton *o : none.findChildren<QRadioButton *>())
            QVERIFY(!o->isChecked());
    }

    void languageChangeRestartsTheMainWindow()
    {
        slxtest::Answers answers;
        // Another window is open; it is closed before the restart.
        QWidget *incidents = FormRegistry::load("Form5");
        QVERIFY(incidents);
        incidents->show();
        QPointer<QWidget> incidentsGuard(incidents);
        modulo1().ModemConectado = true;
        // Runs once the language dialog opens modally: it picks Portuguese and accepts.
        slxtest::alAbrirModal([](QWidget *w) {
            auto *d = static_cast<Form7 *>(w);
            clickOption(d->OptionPortugues);
            QTest::mouseClick(d->SSCommandAceptar, Qt::LeftButton);
        });
        Form1 *old = form.get();
        QTest::mouseClick(form->SSCommandIdioma, Qt::LeftButton);
        // Portuguese is 2070 in the settings file and 7000 as the module's code; the modem is
        // marked disconnected.
        QCOMPARE(ini("Language"), QString("2070"));
        QCOMPARE(int(modulo1().CodigoIdioma), 7000);
        QVERIFY(!modulo1().ModemConectado);
        // The incidents window is either deleted or hidden.
        QVERIFY(!incidentsGuard || !incidentsGuard->isVisible());
        // The restart registers a new main window and hides the old one.
        auto *nuevo = qobject_cast<Form1 *>(FormRegistry::instance("Form1"));
        QVERIFY(nuevo && nuevo != old);
        QVERIFY(nuevo->isVisible());
        QVERIFY(!old->isVisible());
        QVERIFY(modulo1().ConexionBD.isOpen());
        // The old window's shutdown wrote the new language into the settings row.
        QSqlQuery q(modulo1().ConexionBD);
        QVERIFY(q.exec("SELECT IIdioma FROM Configuracion") && q.next());
        QCOMPARE(q.value(0).toInt(), 7000);
        // The help file now follows the new code.
        QCOMPARE(ficheroAyuda(modulo1().CodigoIdioma), QString("SLX-90_PTR.html"));
        (void)form.release(); // deleted by the restart
        // The fixture takes ownership of the new window so that cleanup closes it.
        form.reset(nuevo);
        // Runs pending deferred deletions now, so objects the restart scheduled for deletion are
        // gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void languageAcceptOfTheSameLanguageStillRestarts()
    {
        slxtest::Answers answers;
        slxtest::alAbrirModal(
            [](QWidget *w) { QTest::mouseClick(static_cast<Form7 *>(w)->SSCommandAceptar, Qt::LeftButton); });
        Form1 *old = form.get();
        QTest::mouseClick(form->SSCommandIdioma, Qt::LeftButton);
        auto *nuevo = qobject_cast<Form1 *>(FormRegistry::instance("Form1"));
        // Even an unchanged language builds a new main window, while the code and the settings
        // file keep their values.
        QVERIFY(nuevo != old);
        QCOMPARE(int(modulo1().CodigoIdioma), 1000);
        QCOMPARE(ini("Language"), QString("1034"));
        (void)form.release();
        form.reset(nuevo);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void languageCancelKeepsEverything()
    {
        slxtest::Answers answers;
        int clicked = 0;
        slxtest::alAbrirModal([&clicked](QWidget *w) {
            auto *d = static_cast<Form7 *>(w);
            clickOption(d->OptionAleman);
            // German reads as selection 4000 while the dialog is open; Cancel then discards it.
            clicked = d->IdiomaSeleccionado;
            QTest::mouseClick(d->SSCommandCancelar, Qt::LeftButton);
        });
        Form1 *old = form.get();
        QTest::mouseClick(form->SSCommandIdioma, Qt::LeftButton);
        QCOMPARE(clicked, 4000);
        // Same main window, same code, same settings file.
        QCOMPARE(FormRegistry::instance("Form1"), static_cast<QWidget *>(old));
        QCOMPARE(int(modulo1().CodigoIdioma), 1000);
        QCOMPARE(ini("Language"), QString("1034"));
    }

    void languageChangeWaitsForAWindowThatStaysOpen()
    {
        // A window that refuses to close (a sheet whose user chose not to leave).
        class Stubborn : public QWidget {
        protected:
            void closeEvent(QCloseEvent *e) override { e->ignore(); }
        };
        Stubborn stubborn;
        stubborn.show();
        slxtest::Answers answers;
        Form7 dialog;
        dialog.show();
        clickOption(dialog.OptionFrances);
        // Accept returns false and the dialog stays open: no language is stored and no restart
        // takes place.
        QVERIFY(!dialog.SSCommandAceptar_Click());
        QVERIFY(dialog.isVisible());
        QCOMPARE(int(modulo1().CodigoIdioma), 1000);
        QCOMPARE(ini("Language"), QString("1034"));
        stubborn.hide();
    }

    void helpOpensTheFileOfTheLanguage_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("fichero");
        // The code is the language times 1000, from Español 1000 to Português 7000.
        QTest::newRow("Español") << 1000 << "SLX-90_ESP.html";
        QTest::newRow("Català") << 2000 << "SLX-90_CAT.html";
        QTest::newRow("English") << 3000 << "SLX-90_ENG.html";
        QTest::newRow("Deutsch") << 4000 << "SLX-90_DEU.html";
        QTest::newRow("Français") << 5000 << "SLX-90_FRA.html";
        QTest::newRow("Italiano") << 6000 << "SLX-90_ITA.html";
        QTest::newRow("Português") << 7000 << "SLX-90_PTR.html";
        // Code 0 falls back to the English page.
        QTest::newRow("no language") << 0 << "SLX-90_ENG.html";
    }
    void helpOpensTheFileOfTheLanguage()
    {
        QFETCH(int, codigo);
        QFETCH(QString, fichero);
        QCOMPARE(ficheroAyuda(qint16(codigo)), fichero);
        // Nothing goes to the desktop: the page opens inside the program.
        Escritorio desk;
        // File URLs handed to the desktop are caught by desk, to show the page never leaves the
        // program.
        QDesktopServices::setUrlHandler("file", &desk, "open");
        slxtest::Answers answers;
        modulo1().CodigoIdioma = qint16(codigo);
        // Every language's page is shipped into the data folder.
        QFile page(home->file(fichero));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        page.close();
        // The shipped page must be a real HTML page containing both of these words.
        QVERIFY(html.contains("<html") && html.contains("slx90-emulator") && html.contains("dialout"));
        QTest::mouseClick(form->SSCommandHelp, Qt::LeftButton);
        HelpWindow *help = HelpWindow::current();
        QVERIFY(help && help->isVisible());
        // The help window shows the local file of the current language, titled with the page's own
        // title.
        QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(home->file(fichero)));
        QVERIFY(help->browser()->toPlainText().contains("slx90-emulator"));
        QVERIFY(help->windowTitle().endsWith(help->browser()->documentTitle()));
        QVERIFY(!help->browser()->documentTitle().isEmpty());
        QVERIFY(answers.shown().isEmpty());
        // The same window again, in front; no second one.
        help->close();
        QTest::mouseClick(form->SSCommandHelp, Qt::LeftButton);
        QCOMPARE(HelpWindow::current(), help);
        QVERIFY(help->isVisible());
        int helpWindows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            helpWindows += qobject_cast<HelpWindow *>(w) ? 1 : 0;
        QCOMPARE(helpWindows, 1);
        QVERIFY(desk.urls.isEmpty());
        // A missing file is said.
        QVERIFY(QFile::remove(home->file(fichero)));
        QTest::mouseClick(form->SSCommandHelp, Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList{TextoPropio("The help file %1 is missing.").arg(home->file(fichero))});
        QCOMPARE(answers.shown().first().icon, ui::Icon::Critical);
        // Restores desktop handling of file URLs for the tests that follow.
        QDesktopServices::unsetUrlHandler("file");
        help->close();
    }

    // Every window's Help button opens the page of the language in use in the one help
    // window; over a modal window the help window stays usable, and stays open when the
    // modal window closes.
    void everyHelpButtonOpensTheHelpWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("fichero");
        // Whether the window is shown application-modal before its Help button is pressed.
        QTest::addColumn<bool>("modal");
        QTest::newRow("programming sheet") << "Form2" << 1000 << "SLX-90_ESP.html" << false;
        QTest::newRow("real-time monitor") << "Form3" << 2000 << "SLX-90_CAT.html" << true;
        QTest::newRow("incidents") << "Form5" << 4000 << "SLX-90_DEU.html" << false;
        QTest::newRow("reports") << "Form6" << 5000 << "SLX-90_FRA.html" << true;
        QTest::newRow("charts") << "Form9" << 6000 << "SLX-90_ITA.html" << true;
        QTest::newRow("print preview") << "Form15" << 7000 << "SLX-90_PTR.html" << true;
    }
    void everyHelpButtonOpensTheHelpWindow()
    {
        QFETCH(QString, window);
        QFETCH(int, codigo);
        QFETCH(QString, fichero);
        QFETCH(bool, modal);
        slxtest::Answers answers;
        modulo1().CodigoIdioma = qint16(codigo);
        // Form9 is constructed directly; the others are built from their designs through the
        // registry.
        std::unique_ptr<QWidget> w(window == "Form9" ? new Form9 : FormRegistry::design(window));
        QVERIFY(w);
        if (modal)
            w->setWindowModality(Qt::ApplicationModal);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *button = w->findChild<QAbstractButton *>("SSCommandHelp");
        QVERIFY(button);
        // Enabled by hand, since a designed window may start with the button disabled.
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        HelpWindow *help = HelpWindow::current();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(home->file(fichero)));
        QVERIFY(answers.shown().isEmpty());
        if (modal) {
            // Not blocked: it stands on the modal window.
            QVERIFY(w->windowHandle()->isAncestorOf(help->windowHandle(), QWindow::IncludeTransients));
            w->hide();
            QVERIFY(help->isVisible());
            // Hiding the modal window leaves the help window shown, with no parent widget.
            QVERIFY(!help->parentWidget());
        }
        w->hide();
        // Destroying the window leaves the help window in place, so it is not owned by it.
        w.reset();
        QVERIFY(HelpWindow::current() == help && help->isVisible());
        help->close();
    }

    void windowsNotBuiltYetSaySo()
    {
        slxtest::Answers answers;
        // Registers Form2 with no builder, which turns the programming command into a "not built"
        // message.
        FormRegistry::add("Form2", nullptr);
        QTest::mouseClick(form->SSCommandProgramacion, Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList{textoNoConstruida()});
        // The incidents command still opens its window, and not as a modal one.
        QTest::mouseClick(form->SSCommandIncidencias, Qt::LeftButton);
        QWidget *incidents = FormRegistry::instance("Form5");
        QVERIFY(incidents && incidents->isVisible());
        QVERIFY(!incidents->isModal());
        incidents->close();
    }

    void everyDesignTextHasItsTranslations()
    {
        // The design-time captions and tool tips, as the translation walk reads them.
        Form1 form1;
        Form4 form4;
        Form7 form7;
        // Walks the captions and tool tips of the three designed windows and lists every one that
        // Language.db lacks, joined by " | " on failure.
        const QStringList missing = slxtest::missingTranslations({&form1, &form4, &form7}, home->file("Language.db"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(" | ")));
    }

    void exitRunsTheShutdown()
    {
        slxtest::Answers answers;
        // A code set just before Exit must show up in the database after the shutdown.
        modulo1().CodigoIdioma = 5000;
        QTest::mouseClick(form->SSCommandExit, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(!modulo1().ConexionBD.isOpen());
        // The shutdown closed the connection after writing the language code into the
        // Configuracion row of slx90.db.
        QCOMPARE(slxtest::filaConfiguracion(home->file("slx90.db"), "IIdioma").toInt(), 5000);
    }
};

// Builds the application object and runs every private slot above, each with init before it and
// cleanup after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
