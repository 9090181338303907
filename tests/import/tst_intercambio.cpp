// The exchange-file import: the file's layout, each table's key and overwrite rules, the
// conversions, bad files, cancel, and the import window.

#include "OrdinaryUser.h"
#include "TestSupport.h"
#include "base/ColumnasRegistro.h"
#include "base/Cp1252.h"
#include "base/FormRegistry.h"
#include "base/Modulo1.h"
#include "base/TextoPropio.h"
#include "base/Ventanas.h"
#include "import/CarregaCsv.h"
#include "import/FicheroIntercambio.h"
#include "import/FormaGuardada.h"
#include "import/Form16.h"
#include "import/NombresDatos.h"
#include "import/TablasIntercambio.h"
#include "localization/LocGuru.h"
#include "main/RegistroVentanas.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace slx;
using slxtest::bytesLeidos;

namespace {

// The columns of each CSV table, as the exchange file carries them.
const QString kEvento = "LNumeroSerie;DFecha;THora";
const QString kInhabil = "LNumeroSerie;ByIntervalo;TDiaEmpiezaInt;THoraEmpiezaInt;TDiaTerminaInt;THoraTerminaInt";
// The file carries each start and end as one date and time, such as "2009-03-13 12:00:30". The
// import stores them as DFechaInicio/THoraInicio and DFechaFinal/THoraFinal, without seconds, as
// the checks of THoraInicio and THoraFinal show. The header names 33 columns.
const QString kIntervalos =
    "LNumeroSerie;DFechaInicio;DFechaFinal;ByTLeq;SLeqLocal;SLeqVecino;TTipoActuacionLocal;TTipoActuacionVecino;"
    "ByNivelLeqLocal;ByNivelLeqVecino;SMaxLeq1min;TFechaMaxLeq1min;THoraMaxLeq1min;SMinLeq1min;TFechaMinLeq1min;"
    "THoraMinLeq1min;SMaxFast;ByNivelMFast;IPasMaxFast;SL1;SL5;SL10;SL50;SL90;BoRS232;BoProgramacion;IDesco;"
    "IPasadasLocal;IPasadasVecino;IE3;ByDNA;ByENA;ByLineaInsuficiente";
// Fifty-six names. "SOctava31,5Hz" holds a comma, which is harmless because headers and rows are
// split only on ';'.
const QString kProgramacion =
    "LNumeroSerie;DFecha;TContacto;TLocal;TDireccion;TPoblacion;TTelefono;TNota;TVersion;TModelo;BoCambioHora;"
    "TIdioma;ByTLeq;ByMFast;BoImpresion;TLunesInicio;TLunesFin;TMartesInicio;TMartesFin;TMiercolesInicio;"
    "TMiercolesFin;TJuevesInicio;TJuevesFin;TViernesInicio;TViernesFin;TSabadoInicio;TSabadoFin;TDomingoInicio;"
    "TDomingoFin;ByNivelDiaLocal;ByNivelDiaVecino;THoraEmpiezaNoche;THoraTerminaNoche;ByNivelNocheLocal;"
    "ByNivelNocheVecino;ITiempoAtenuacion;TTipoActuacionLocal;TTipoActuacionVecino;SOctava31,5Hz;SOctava63Hz;"
    "SOctava125Hz;SOctava250Hz;SOctava500Hz;SOctava1kHz;SOctava2kHz;SOctava4kHz;SOctava8kHz;ByRings;DFechaTotales;"
    "THoraTotales;LPasadasLocal;LPasadasVecino;LE3;LCB;ByVelocidad;CMI";
// Twenty-nine names; like the intervals, start and end come as date and time and are stored split.
const QString kSesiones =
    "LNumeroSerie;DFechaInicio;DFechaFinal;SLeq;ByNivelDiaLocal;ByNivelDiaVecino;THoraInicioNoche;THoraFinalNoche;"
    "ByNivelNocheLocal;ByNivelNocheVecino;ITiempoAtenuacion;LDesco;LPasadasLocal;LPasadasVecino;LE3;SMaxFast;"
    "ByNivelMFast;LPasMaxFast;SMaxLeq1min;TFechaMaxLeq1min;THoraMaxLeq1min;SMinLeq1min;TFechaMinLeq1min;"
    "THoraMinLeq1min;SL1;SL5;SL10;SL50;SL90";

// A CSV row over a header: the named fields set, every other one empty.
QString fila(const QString &cabecera, const QMap<QString, QString> &campos)
{
    // Builds the row in the header's order, so a test only names the fields it cares about. For
    // example, fila(kEvento, {{"THora", "10:00"}}) gives ";;10:00".
    QStringList out;
    const QStringList nombres = cabecera.split(';');
    for (int i = 0; i < nombres.size(); ++i) {
        // The octave band's name holds a comma, never a semicolon.
        out << campos.value(nombres.at(i));
    }
    // A key that names no header column aborts the whole run. Otherwise a misspelt column would
    // silently leave its field empty and the test would check the wrong thing.
    for (auto it = campos.begin(); it != campos.end(); ++it)
        if (!nombres.contains(it.key()))
            qFatal("no column %s", qPrintable(it.key()));
    return out.join(';');
}

QString seccion(const QString &nombre, const QString &cabecera, const QStringList &filas)
{
    // Each line ends in CR LF, the line end the hand-made files use. For example, seccion("Extra",
    // "a;b", {"1;2"}) gives "//Extra//\r\na;b\r\n1;2\r\n". With no rows the section is just its
    // marker and header.
    return "//" + nombre + "//\r\n" + cabecera + "\r\n" + (filas.isEmpty() ? QString() : filas.join("\r\n") + "\r\n");
}

// Returns the first column of the first row. When the query fails or finds no row, it returns a
// text carrying the SQL error rather than a null QVariant. That way an isNull() check fails
// instead of passing, and a string comparison prints why.
QVariant valor(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(modulo1().ConexionBD);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return QVariant(QStringLiteral("<no row: %1>").arg(q.lastError().text()));
    return q.value(0);
}

// The table name is put in double quotes so it is taken as an identifier.
int cuenta(const QString &tabla)
{
    return valor(QString("SELECT COUNT(*) FROM \"%1\"").arg(tabla)).toInt();
}

// On failure it logs the statement with the driver's error and returns false, so a QVERIFY around
// it fails with the cause already in the log.
bool ejecuta(const QString &sql)
{
    QSqlQuery q(modulo1().ConexionBD);
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Writes the bytes as given, with no line-end translation, into the test's data folder. The QFile
// closes when the function returns, so the content is on disk before the caller imports it.
QString escribe(const slxtest::DataHome &home, const QString &nombre, const QByteArray &contenido)
{
    const QString path = home.file(nombre);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(contenido);
    return path;
}

// A linear search by exact table name. The pointer points into r.tablas and is valid only while r
// lives.
const RecuentoTabla *recuento(const ResumenIntercambio &r, const QString &tabla)
{
    for (const RecuentoTabla &t : r.tablas)
        if (t.tabla == tabla)
            return &t;
    return nullptr;
}

// added, overwritten, unchanged, refused
QList<qint64> cifras(const ResumenIntercambio &r, const QString &tabla)
{
    // A table that is missing from the summary yields an empty list, so a comparison with four
    // expected numbers fails instead of crashing.
    const RecuentoTabla *t = recuento(r, tabla);
    if (!t)
        return {};
    return {t->anadidas, t->sobrescritas, t->iguales, t->rechazadas};
}

const QList<qint64> kNinguna = {};

// Stands by while the program reads a pipe: when the reading has not ended within a few
// seconds, the pipe is opened for writing and closed again, which ends a wait for a writer
// (or for data), so that the test fails on its assertion instead of hanging.
class VigiaTuberia {
public:
    // The thread starts in the initialiser list. m_hilo is declared after every member that
    // vigila() uses, and members are built in declaration order, so the path, mutex, condition and
    // flags already exist when the thread runs.
    explicit VigiaTuberia(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_hilo([this] { vigila(); })
    {
    }
    // Joining in the destructor keeps the thread from outliving the object when a failed QVERIFY
    // returns early from the test.
    ~VigiaTuberia() { termina(); }
    VigiaTuberia(const VigiaTuberia &) = delete;
    VigiaTuberia &operator=(const VigiaTuberia &) = delete;

    // The reading has ended: whether it had to be released.
    bool termina()
    {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_fin = true;
        }
        m_cv.notify_all();
        if (m_hilo.joinable())
            m_hilo.join();
        return m_liberada;
    }

private:
    // Waits up to five seconds for termina(); if it is called in time, the pipe is never touched.
    // After that it tries every 100 ms until told to stop, so a reading that blocks again is
    // released again.
    void vigila()
    {
        using namespace std::chrono_literals;
        // The lock is held except inside the waits, so m_fin and m_liberada are only read and
        // written under it.
        std::unique_lock<std::mutex> l(m_m);
        if (m_cv.wait_for(l, 5s, [this] { return m_fin; }))
            return;
        while (!m_fin) {
            // Opens only while someone has the pipe open for reading (or waits to).
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_liberada = true;
            }
            m_cv.wait_for(l, 100ms, [this] { return m_fin; });
        }
    }

    const QByteArray m_path;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_fin = false;
    bool m_liberada = false;
    std::thread m_hilo;
};

// A file that is changed between the two readings of the import.
void cambia(const QString &path, const QString &como, qint64 corte)
{
    const QByteArray nativo = QFile::encodeName(path);
    if (como.startsWith("cut")) {
        // Truncates at corte, so the file keeps only the bytes before that offset.
        QCOMPARE(::truncate(nativo.constData(), corte), 0);
    } else if (como == "grown") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        // Appends one complete event row, so the file grows but stays well formed.
        f.write("7;2010-01-01;10:00\r\n");
    } else if (como.startsWith("rewritten")) {
        // The same size, another row, and the time of the change set apart from the first
        // reading's whatever the clock's grain, or put back as it was.
        struct stat st {};
        QCOMPARE(::stat(nativo.constData(), &st), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Overwrites one byte in place, so the size is unchanged and only the content and the
        // times can betray the change.
        QVERIFY(f.seek(corte));
        f.write("9");
        f.close();
        const timespec modificado =
            como == "rewritten" ? timespec{st.st_mtim.tv_sec - 3600, st.st_mtim.tv_nsec} : st.st_mtim;
        const timespec veces[2] = {st.st_atim, modificado};
        QCOMPARE(::utimensat(AT_FDCWD, nativo.constData(), veces, 0), 0);
        QCOMPARE(::stat(nativo.constData(), &st), 0);
        // Checks that the nanoseconds took, since a file system that dropped them would leave a
        // time different from the one the first reading saw.
        QCOMPARE(st.st_mtim.tv_nsec, modificado.tv_nsec);
    } else if (como == "replaced") {
        // Another file of the same size and times written beside it and renamed over it, as
        // an editor saves.
        struct stat st {};
        QCOMPARE(::stat(nativo.constData(), &st), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray otro = f.readAll();
        f.close();
        // The copy differs from the original in one byte only, at offset corte.
        otro[corte] = '9';
        const QString nuevo = path + ".new";
        QFile n(nuevo);
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.write(otro);
        n.close();
        // The new file gets the original's access and modification times, and the rename puts it
        // under the same name. Path, size and times match; only the file behind the name is new.
        const timespec veces[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(nuevo).constData(), veces, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(nuevo).constData(), nativo.constData()), 0);
    }
}

} // namespace

// Each test slot runs against a fresh data folder and database that init() creates and cleanup()
// drops, so every count below starts from empty tables.
class TestIntercambio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test, ahead of the tests that open the window "Form16" by name
    // through abreVentana.
    void initTestCase() { registraVentanas(); }
    void init()
    {
        // A new DataHome per test. The tests write their files into it and expect the database
        // tables to hold only what they insert.
        m_home = std::make_unique<slxtest::DataHome>();
        QVERIFY(m_home->openDatabase());
    }
    void cleanup() { m_home.reset(); }

    // The seven tables of a hand-made file, against stored rows: each key rule, the
    // overwrites, the conversions, "0000-00-00" and empty fields.
    void everyTableWithItsRules()
    {
        // Already stored: an event, a disabled interval, a sheet, two intervals and a session.
        QVERIFY(ejecuta("INSERT INTO DiaBorrado VALUES (100123, '2008-10-20', '12:40')"));
        // Stored in the import's own form for this table, days as "dd/mm/yy" and times with
        // seconds. Interval 1 will be overwritten and interval 2 met again unchanged.
        QVERIFY(ejecuta("INSERT INTO IntervaloInhabil VALUES (100123, 1, '01/01/01', '01:00:00', '02/01/01', "
                        "'02:00:00')"));
        QVERIFY(ejecuta("INSERT INTO IntervaloInhabil VALUES (100123, 2, '31/12/08', '20:00:00', '01/01/09', "
                        "'09:00:00')"));
        // The sheet of serial 204567 has values that the file's sheet will replace, including CMI,
        // LPasadasLocal and a note.
        QVERIFY(ejecuta("INSERT INTO Programacion (LNumeroSerie, TLocal, LPasadasLocal, ByVelocidad, CMI, TNota) "
                        "VALUES (204567, 'Old venue', 999, 3, -1, 'old note')"));
        // Stored 12:00–12:15 with SL90 5. The file's row with the same start and end overwrites it
        // and leaves SL90 NULL.
        QVERIFY(ejecuta("INSERT INTO Intervalos (LNumeroSerie, DFechaInicio, THoraInicio, DFechaFinal, THoraFinal, "
                        "SLeqLocal, SL90) VALUES (100123, '2009-03-13', '12:00', '2009-03-13', '12:15', 1, 5)"));
        // Stored 12:30–12:40. A file row with this start but end 12:45 is refused and leaves it as
        // it is.
        QVERIFY(ejecuta("INSERT INTO Intervalos (LNumeroSerie, DFechaInicio, THoraInicio, DFechaFinal, THoraFinal, "
                        "SLeqLocal) VALUES (100123, '2009-03-13', '12:30', '2009-03-13', '12:40', 2)"));
        QVERIFY(ejecuta("INSERT INTO Sesiones (LNumeroSerie, DFechaInicio, THoraInicio, DFechaFinal, THoraFinal, "
                        "SLeq) VALUES (100123, '2009-02-27', '18:00', '2009-02-28', '02:00', 94.5)"));

        QString file;
        // Sections in another order than the import's; the event section comes twice.
        file += seccion("Sesiones", kSesiones,
                        {fila(kSesiones, {{"LNumeroSerie", "100123"},
                                          {"DFechaInicio", "2009-02-27 18:00:00"},
                                          {"DFechaFinal", "2009-02-28 02:00:00"},
                                          {"SLeq", "94,5"}}),
                         fila(kSesiones, {{"LNumeroSerie", "100123"},
                                          {"DFechaInicio", "2009-02-28 17:30:00"},
                                          {"DFechaFinal", "2009-03-01 05:00:00"},
                                          {"SLeq", "95.25"},
                                          {"THoraInicioNoche", "22:00"},
                                          {"LPasMaxFast", "70000"},
                                          {"TFechaMaxLeq1min", "28/02/09"},
                                          {"THoraMaxLeq1min", "3:01"},
                                          {"SL90", "59"}})});
        // The section name is in lower case and still read as DiaBorrado. Its first row equals the
        // stored event, and "9:05" is stored as "09:05".
        file += seccion("diaborrado", kEvento,
                        {"100123;2008-10-20;12:40", "100123;2009-01-10;9:05", "204567;2008-06-02;00:00"});
        file += seccion("IntervaloInhabil", kInhabil,
                        {"100123;1;2008-12-24;22:00:00;2008-12-25;08:00:00",
                         "100123;2;2008-12-31;20:00:00;2009-01-01;09:00:00",
                         "100123;3;0000-00-00;00:00:00;0000-00-00;00:00:00",
                         "100123;30;2009-03-07;1899-12-30 07:30:00;2009-03-08;7:45"});
        file += seccion("Intervalos", kIntervalos,
                        {// Same start and end as a stored row, seconds in the times: overwrites it.
                         fila(kIntervalos, {{"LNumeroSerie", "100123"},
                                            {"DFechaInicio", "2009-03-13 12:00:30"},
                                            {"DFechaFinal", "2009-03-13 12:15:00"},
                                            {"SLeqLocal", "62,7"},
                                            {"TFechaMaxLeq1min", "2009-03-13"},
                                            {"THoraMaxLeq1min", "12:07"},
                                            {"BoRS232", "1"},
                                            {"BoProgramacion", "False"},
                                            {"ByDNA", "255"}}),
                         // New, across midnight.
                         fila(kIntervalos, {{"LNumeroSerie", "1234"},
                                            {"DFechaInicio", "2009-12-31 23:45:00"},
                                            {"DFechaFinal", "2010-01-01 00:00:00"},
                                            {"SLeqLocal", "121"},
                                            {"TTipoActuacionLocal", "Leq5s"},
                                            {"TFechaMinLeq1min", "31/12/2009"},
                                            {"IPasMaxFast", "-5"},
                                            {"BoRS232", "-1"}}),
                         // Start stored with another end: refused, the import goes on.
                         fila(kIntervalos, {{"LNumeroSerie", "100123"},
                                            {"DFechaInicio", "2009-03-13 12:30:00"},
                                            {"DFechaFinal", "2009-03-13 12:45:00"},
                                            {"SLeqLocal", "80"}})});
        file += seccion("Programacion", kProgramacion,
                        {fila(kProgramacion, {{"LNumeroSerie", "204567"},
                                              {"DFecha", "2007-05-03"},
                                              {"TLocal", "\"Pub El Racó\""},
                                              {"TNota", "\"Line one; \"\"quoted\"\"\r\nline two\""},
                                              {"TIdioma", "Español"},
                                              {"BoCambioHora", "0"},
                                              {"SOctava31,5Hz", "1,5"},
                                              {"DFechaTotales", "0000-00-00"},
                                              {"THoraTotales", "14:32:10"},
                                              {"LPasadasLocal", "15873"},
                                              {"ByVelocidad", "2"},
                                              {"CMI", "0"},
                                              {"TLunesInicio", "--:--"}}),
                         fila(kProgramacion, {{"LNumeroSerie", "100123"},
                                              {"DFecha", "2008-10-20"},
                                              {"TLocal", "Discoteca Nova"},
                                              {"TContacto", "\"\""},
                                              {"TIdioma", "Català"},
                                              {"CMI", "-1"}})});
        // A second section of the same table. 12:41 is not the stored 12:40, so this row is added.
        file += seccion("DiaBorrado", kEvento, {"100123;2008-10-20;12:41"});
        file += seccion("DiaFinalBateria", kEvento, {"100123;2008-11-03;09:40"});
        // With and without seconds, the same event: one is added and the other counted as
        // unchanged.
        file += seccion("DiaReprogramado", kEvento, {"100123;2009-03-14;16:20:00", "100123;2009-03-14;16:20"});
        // A section that is not one of the program's tables. It is listed, in quotes, among the
        // ignored sections rather than failing the file.
        file += seccion("Extra", "a;b", {"1;2"});
        // The whole file is encoded as Windows-1252, the encoding used when no BOM is present, so
        // "Racó" and "Español" go through that code page.
        const QString path = escribe(*m_home, "obra.qv90", toCp1252(file));

        QStringList tablasVistas;
        const ResumenIntercambio r =
            importaIntercambio(path, modulo1().ConexionBD, [&](const ProgresoIntercambio &p) {
                // Records each table name once as the writing pass reaches it. Progress calls made
                // while counting are skipped, and the callback returns true so the import is never
                // cancelled.
                if (!p.contando && (tablasVistas.isEmpty() || tablasVistas.last() != p.tabla))
                    tablasVistas << p.tabla;
                return true;
            });
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QVERIFY(r.empezada);
        // The import's order of tables, whatever the file's.
        QCOMPARE(tablasVistas, QStringList({"DiaBorrado", "DiaFinalBateria", "DiaReprogramado", "IntervaloInhabil",
                                            "Intervalos", "Programacion", "Sesiones"}));
        // DiaBorrado counts: 2009-01-10, 2008-06-02 and the later 12:41 are added (3), and the
        // repeat of 2008-10-20 12:40 is unchanged (1).
        QCOMPARE(cifras(r, "DiaBorrado"), QList<qint64>({3, 0, 1, 0}));
        QCOMPARE(cifras(r, "DiaFinalBateria"), QList<qint64>({1, 0, 0, 0}));
        QCOMPARE(cifras(r, "DiaReprogramado"), QList<qint64>({1, 0, 1, 0}));
        // IntervaloInhabil counts: 3 and 30 are added, 1 is overwritten, 2 is unchanged.
        QCOMPARE(cifras(r, "IntervaloInhabil"), QList<qint64>({2, 1, 1, 0}));
        // Intervalos counts: the 1234 row is added, 12:00 is overwritten, and the 12:30 row whose
        // end differs is refused.
        QCOMPARE(cifras(r, "Intervalos"), QList<qint64>({1, 1, 0, 1}));
        QCOMPARE(cifras(r, "Programacion"), QList<qint64>({1, 1, 0, 0}));
        // Sesiones counts: the 2009-02-28 session is added and the repeat of 2009-02-27 is
        // unchanged.
        QCOMPARE(cifras(r, "Sesiones"), QList<qint64>({1, 0, 1, 0}));
        QCOMPARE(r.seccionesIgnoradas, QStringList{"\"Extra\""});
        QCOMPARE(r.motivos.size(), 1);
        QVERIFY2(
            r.motivos.first().startsWith(TextoPropio("%1, line %2: %3").arg(nombreTabla("Intervalos")).arg(20).arg("")),
            qPrintable(r.motivos.first()));
        // The reason quotes the end already stored, 12:40, rather than the file's 12:45.
        QVERIFY(r.motivos.first().contains("12:40"));

        // Events: one time form, so that "9:05" is the same event as "09:05".
        QCOMPARE(valor("SELECT group_concat(DFecha || ' ' || THora, ',') FROM (SELECT * FROM DiaBorrado ORDER BY "
                       "DFecha, THora)")
                     .toString(),
                 QString("2008-06-02 00:00,2008-10-20 12:40,2008-10-20 12:41,2009-01-10 09:05"));
        // Two file rows, one stored event, in "hh:mm" form.
        QCOMPARE(valor("SELECT group_concat(DFecha || ' ' || THora) FROM DiaReprogramado").toString(),
                 QString("2009-03-14 16:20"));

        // Disabled intervals: "dd/mm/yy" and "hh:mm:ss"; the empty slot of "0000-00-00".
        const QString inhabil = "SELECT TDiaEmpiezaInt || '|' || THoraEmpiezaInt || '|' || TDiaTerminaInt || '|' || "
                                "THoraTerminaInt FROM IntervaloInhabil WHERE LNumeroSerie = 100123 AND ByIntervalo = ?";
        // The file's "2008-12-24 … 2008-12-25" becomes day-first with a two-digit year.
        QCOMPARE(valor(inhabil, {1}).toString(), QString("24/12/08|22:00:00|25/12/08|08:00:00"));
        QCOMPARE(valor(inhabil, {2}).toString(), QString("31/12/08|20:00:00|01/01/09|09:00:00"));
        // The file's "0000-00-00" dates keep a slot of zeros in the stored form instead of being
        // refused or made NULL.
        QCOMPARE(valor(inhabil, {3}).toString(), QString("00/00/00|00:00:00|00/00/00|00:00:00"));
        // "1899-12-30 07:30:00" keeps only its time, and "7:45" gains its leading zero and
        // seconds.
        QCOMPARE(valor(inhabil, {30}).toString(), QString("07/03/09|07:30:00|08/03/09|07:45:00"));
        QCOMPARE(cuenta("IntervaloInhabil"), 4);

        // Intervals: the overwritten row takes every column of the file, empty ones as NULL.
        const QString stored = "SELECT %1 FROM Intervalos WHERE LNumeroSerie = 100123 AND DFechaInicio = "
                               "'2009-03-13' AND THoraInicio = '12:00'";
        // "62,7" with a decimal comma is stored as the number 62.7.
        QCOMPARE(valor(stored.arg("SLeqLocal")).toDouble(), 62.7);
        // SL90 was 5 and the file's field is empty, so the overwrite writes NULL rather than
        // keeping the old value.
        QVERIFY(valor(stored.arg("SL90")).isNull());
        // The file's year-first "2009-03-13" is stored as "13/03/2009".
        QCOMPARE(valor(stored.arg("TFechaMaxLeq1min")).toString(), QString("13/03/2009"));
        QCOMPARE(valor(stored.arg("THoraMaxLeq1min")).toString(), QString("12:07"));
        // Concatenated: BoRS232 "1" is stored as -1, BoProgramacion "False" as 0, and ByDNA as
        // 255, giving "-1", "0", "255".
        QCOMPARE(valor(stored.arg("BoRS232 || BoProgramacion || ByDNA")).toString(), QString("-10255"));
        QCOMPARE(valor(stored.arg("THoraFinal")).toString(), QString("12:15"));
        const QString nuevo = "SELECT %1 FROM Intervalos WHERE LNumeroSerie = 1234";
        // The start "2009-12-31 23:45:00" and end "2010-01-01 00:00:00" are split into dates and
        // times across midnight, without seconds.
        QCOMPARE(valor(nuevo.arg("DFechaInicio || ' ' || THoraInicio || ' ' || DFechaFinal || ' ' || THoraFinal"))
                     .toString(),
                 QString("2009-12-31 23:45 2010-01-01 00:00"));
        // Concatenated: "31/12/2009", then IPasMaxFast -5, then BoRS232 -1 kept as -1, then
        // "Leq5s".
        QCOMPARE(valor(nuevo.arg("TFechaMinLeq1min || IPasMaxFast || BoRS232 || TTipoActuacionLocal")).toString(),
                 QString("31/12/2009-5-1Leq5s"));
        // "121" is stored as a real, not a text or integer, and the empty SMaxFast as NULL.
        QCOMPARE(valor(nuevo.arg("typeof(SLeqLocal) || typeof(SMaxFast)")).toString(), QString("realnull"));
        // The refused row left the stored one as it was.
        QCOMPARE(valor("SELECT SLeqLocal || THoraFinal FROM Intervalos WHERE THoraInicio = '12:30'").toString(),
                 QString("2.012:40"));

        // Sheets: every column of a stored sheet is overwritten, totals and CMI included.
        const QString prog = "SELECT %1 FROM Programacion WHERE LNumeroSerie = 204567";
        // The quoted venue loses its quotes and keeps "ó" read from Windows-1252.
        QCOMPARE(valor(prog.arg("TLocal")).toString(), QString::fromUtf8("Pub El Racó"));
        // The note's doubled quotes become single ones, and the quoted CR LF stays in the text.
        QCOMPARE(valor(prog.arg("TNota")).toString(), QString("Line one; \"quoted\"\r\nline two"));
        QCOMPARE(valor(prog.arg("TIdioma")).toString(), QString::fromUtf8("Español"));
        // The column name holds a comma, so SQL quotes it. The file's "1,5" is stored as 1.5.
        QCOMPARE(valor(prog.arg("\"SOctava31,5Hz\"")).toDouble(), 1.5);
        QCOMPARE(valor(prog.arg("LPasadasLocal || '|' || ByVelocidad || '|' || CMI || '|' || BoCambioHora")).toString(),
                 QString("15873|2|0|0"));
        QCOMPARE(valor(prog.arg("DFecha || '|' || THoraTotales || '|' || TLunesInicio")).toString(),
                 QString("2007-05-03|14:32:10|--:--"));
        // "0000-00-00" in DFechaTotales is stored as NULL, unlike the zero slots of the disabled
        // intervals.
        QVERIFY(valor(prog.arg("DFechaTotales")).isNull());
        // TContacto is absent from the file's row, so overwriting every column leaves it NULL.
        QVERIFY(valor(prog.arg("TContacto")).isNull());
        // A quoted empty field ("") is stored as an empty text, while an unquoted empty field, as
        // TDireccion on the next line, is stored as NULL.
        QCOMPARE(valor("SELECT TContacto FROM Programacion WHERE LNumeroSerie = 100123").toString(), QString(""));
        QVERIFY(valor("SELECT TDireccion FROM Programacion WHERE LNumeroSerie = 100123").isNull());
        QCOMPARE(valor("SELECT TIdioma FROM Programacion WHERE LNumeroSerie = 100123").toString(),
                 QString::fromUtf8("Català"));

        // Sessions.
        const QString sesion = "SELECT %1 FROM Sesiones WHERE DFechaInicio = '2009-02-28'";
        // "2009-02-28 17:30:00" to "2009-03-01 05:00:00" are split into dates and times.
        QCOMPARE(valor(sesion.arg("THoraInicio || ' ' || DFechaFinal || ' ' || THoraFinal")).toString(),
                 QString("17:30 2009-03-01 05:00"));
        // "28/02/09" widens to a four-digit year, and "3:01" gains its leading zero.
        QCOMPARE(valor(sesion.arg("SLeq || '|' || LPasMaxFast || '|' || TFechaMaxLeq1min || '|' || THoraMaxLeq1min"))
                     .toString(),
                 QString("95.25|70000|28/02/2009|03:01"));
        QCOMPARE(cuenta("Sesiones"), 2);

        // The same file again: nothing added and nothing overwritten.
        const ResumenIntercambio otra = importaIntercambio(path, modulo1().ConexionBD);
        // Importing the same file again adds and overwrites nothing, since every row now matches
        // its stored one. The 12:30 row with another end is refused again.
        QCOMPARE(otra.guardadas(), qint64(0));
        QCOMPARE(otra.rechazadas(), qint64(1));
        QVERIFY(!otra.resumen().isEmpty());
    }

    // Rows that do not read for their columns are refused with their line; the others go in.
    void rowsRefusedWithTheirLine_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bad date") << "1;2009-02-30;10:00"
                                  << TextoPropio("%1: \"%2\" is not a date").arg(nombreColumna("DFecha"), "2009-02-30");
        QTest::newRow("apostrophe in a time")
            << "1;2009-02-03;12'00" << TextoPropio("%1: \"%2\" is not a time").arg(nombreColumna("THora"), "12'00");
        QTest::newRow("quoted semicolon in a time")
            << "1;2009-02-03;\"12;00\"" << TextoPropio("%1: \"%2\" is not a time").arg(nombreColumna("THora"), "12;00");
        QTest::newRow("empty key part") << "1;2009-02-03;"
                                        << TextoPropio("the key column %1 is empty").arg(nombreColumna("THora"));
        QTest::newRow("empty serial") << ";2009-02-03;10:00"
                                      << TextoPropio("the key column %1 is empty").arg(nombreColumna("LNumeroSerie"));
        // 2147483648 is one past the largest 32-bit signed integer, so the serial falls outside
        // the range named in the message.
        QTest::newRow("serial out of range") << "2147483648;2009-02-03;10:00"
                                             << TextoPropio("%1: \"%2\" is not a whole number from %3 to %4")
                                                    .arg(nombreColumna("LNumeroSerie"), "2147483648")
                                                    .arg(-2147483648LL)
                                                    .arg(2147483647);
        // Four fields where the header names three, so the row is refused even though its first
        // three would match the stored event.
        QTest::newRow("too many fields") << "1;2009-02-03;10:00;x"
                                         << TextoPropio("%1 fields where the header names %2").arg(4).arg(3);
        // "1;2009-0" splits into 2 fields, fewer than the header's 3.
        QTest::newRow("cut short") << "1;2009-0" << TextoPropio("%1 fields where the header names %2").arg(2).arg(3);
        QTest::newRow("quote not closed") << "1;2009-02-03;\"10:00" << TextoPropio("a quoted field is not closed");
        QTest::newRow("text after a quote")
            << "1;\"2009-02-03\"x;10:00" << TextoPropio("text follows the closing quote of field %1").arg(2);
    }
    void rowsRefusedWithTheirLine()
    {
        QFETCH(QString, row);
        QFETCH(QString, reason);
        const QByteArray file = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n1;2009-01-01;10:00\r\n" +
                                row.toLatin1() + "\r\n1;2009-01-01;11:00\r\n";
        // A stored event on 2009-02-03 at 10:00. Several bad rows share its serial and date, so a
        // refused row that got through would change it or add beside it.
        QVERIFY(ejecuta("INSERT INTO DiaBorrado VALUES (1, '2009-02-03', '10:00')"));
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "f.qv90", file), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(cifras(r, "DiaBorrado"), QList<qint64>({2, 0, 0, 1}));
        QCOMPARE(r.motivos,
                 QStringList{TextoPropio("%1, line %2: %3").arg(nombreTabla("DiaBorrado")).arg(4).arg(reason)});
        // Total rows: the one stored event and the two added rows.
        QCOMPARE(cuenta("DiaBorrado"), 3);
        // A refused row never writes over a stored one.
        QCOMPARE(valor("SELECT THora FROM DiaBorrado WHERE DFecha = '2009-02-03'").toString(), QString("10:00"));
    }

    // An event's time as a device's clock gave it, "hh:mm" of two digits each that is no
    // time of day, is the form the download stores: it is taken as it is. Any other text
    // that is no time is refused.
    void eventTimesAsTheDeviceGaveThem_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("stored"); // empty: refused
        // A time of day without a leading zero is normalised to "hh:mm".
        QTest::newRow("a time of day") << "9:05"
                                       << "09:05";
        // Two digits, a colon and two digits is taken as written, even though it is no time of
        // day.
        QTest::newRow("hour 25") << "25:00"
                                 << "25:00";
        QTest::newRow("minute 61") << "08:61"
                                   << "08:61";
        QTest::newRow("99:99") << "99:99"
                               << "99:99";
        // Neither the two-digit clock form nor a time of day, so it is refused.
        QTest::newRow("one digit short") << "25:0"
                                         << "";
        QTest::newRow("three digits") << "100:00"
                                      << "";
        // With seconds, 25:00:00 is no time of day, and it is not the two-digit "hh:mm" clock
        // form, so it is refused.
        QTest::newRow("seconds") << "25:00:00"
                                 << "";
    }
    void eventTimesAsTheDeviceGaveThem()
    {
        QFETCH(QString, time);
        QFETCH(QString, stored);
        const QByteArray file = "//DiaReprogramado//\r\nLNumeroSerie;DFecha;THora\r\n1;2026-02-02;" + time.toLatin1() +
                                "\r\n1;2026-02-02;" + time.toLatin1() + "\r\n";
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "f.qv90", file), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        if (stored.isEmpty()) {
            QCOMPARE(cifras(r, "DiaReprogramado"), QList<qint64>({0, 0, 0, 2}));
            QCOMPARE(r.motivos.first(),
                     TextoPropio("%1, line %2: %3")
                         .arg(nombreTabla("DiaReprogramado"))
                         .arg(3)
                         .arg(TextoPropio("%1: \"%2\" is not a time").arg(nombreColumna("THora"), time)));
            QCOMPARE(cuenta("DiaReprogramado"), 0);
        } else {
            QCOMPARE(cifras(r, "DiaReprogramado"), QList<qint64>({1, 0, 1, 0})); // the second is the same event
            QCOMPARE(valor("SELECT group_concat(THora) FROM DiaReprogramado").toString(), stored);
        }
    }

    // Rows repeated in the file count the same whether their table held rows when the
    // import began or not: the first is added, a copy is unchanged, other values overwrite,
    // another end is refused. Texts beyond plain ASCII keep their width in characters.
    void rowsRepeatedInTheFile_data()
    {
        QTest::addColumn<bool>("otherRowsStored");
        QTest::newRow("tables empty") << false;
        QTest::newRow("tables holding other rows") << true;
    }
    void rowsRepeatedInTheFile()
    {
        QFETCH(bool, otherRowsStored);
        if (otherRowsStored) {
            // A row of another serial in each table, so both the empty-table case and the case
            // with stored rows are run.
            QVERIFY(ejecuta("INSERT INTO Intervalos (LNumeroSerie, DFechaInicio, THoraInicio) VALUES (9, "
                            "'2001-01-01', '00:00')"));
            QVERIFY(ejecuta("INSERT INTO IntervaloInhabil (LNumeroSerie, ByIntervalo) VALUES (9, 1)"));
        }
        // Every row starts at 2009-01-01 10:00 for serial 1 and varies only its end, Leq and
        // action text.
        const auto intervalo = [](const QString &fin, const QString &leq, const QString &actuacion = "Leq5s") {
            return fila(kIntervalos, {{"LNumeroSerie", "1"},
                                      {"DFechaInicio", "2009-01-01 10:00:00"},
                                      {"DFechaFinal", fin},
                                      {"SLeqLocal", leq},
                                      {"TTipoActuacionLocal", actuacion}});
        };
        QString file;
        file += seccion("Intervalos", kIntervalos,
                        {intervalo("2009-01-01 10:15:00", "60"),                   // line 3: added
                         intervalo("2009-01-01 10:15", "60,0"),                    // 4: the same values
                         intervalo("2009-01-01 10:15:00", "61"),                   // 5: overwrites
                         intervalo("2009-01-01 10:30:00", "62"),                   // 6: another end
                         intervalo("2009-01-01 10:15:00", "61", "\"Ñàé\"\"íóç\""), // 7: 8 characters
                         intervalo("2009-01-01 10:15:00", "63", "Ñàéíóúüçø"),      // 8: 9 characters
                         fila(kIntervalos, {{"LNumeroSerie", "1"},
                                            {"DFechaInicio", "2009-01-01 10:15:00"},
                                            {"DFechaFinal", "2009-01-01 10:30:00"}})}); // 9: added
        // One interval key three times: added, then the same with "01:00" as "01:00:00"
        // (unchanged), then another end time (overwritten).
        file += seccion("IntervaloInhabil", kInhabil,
                        {"1;5;2009-01-01;01:00:00;2009-01-02;02:00:00", "1;5;2009-01-01;01:00;2009-01-02;02:00:00",
                         "1;5;2009-01-01;01:00:00;2009-01-02;03:00:00"});
        const ResumenIntercambio r =
            importaIntercambio(escribe(*m_home, "r.qv90", toCp1252(file)), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(cifras(r, "Intervalos"), QList<qint64>({2, 2, 1, 2}));
        QCOMPARE(cifras(r, "IntervaloInhabil"), QList<qint64>({1, 1, 1, 0}));
        QCOMPARE(r.motivos,
                 QStringList({TextoPropio("%1, line %2: %3")
                                  .arg(nombreTabla("Intervalos"))
                                  .arg(6)
                                  .arg(TextoPropio("the row that starts at %1 is stored with another end (%2)")
                                           .arg("2009-01-01 10:00", "2009-01-01 10:15")),
                              TextoPropio("%1, line %2: %3")
                                  .arg(nombreTabla("Intervalos"))
                                  .arg(8)
                                  .arg(TextoPropio("%1: \"%2\" is longer than %3 characters")
                                           .arg(nombreColumna("TTipoActuacionLocal"), QString::fromUtf8("Ñàéíóúüçø"))
                                           .arg(8))}));
        const QString stored = "SELECT %1 FROM Intervalos WHERE LNumeroSerie = 1 AND THoraInicio = '10:00'";
        QCOMPARE(valor(stored.arg("SLeqLocal || '|' || THoraFinal")).toString(), QString("61.0|10:15"));
        QCOMPARE(valor(stored.arg("TTipoActuacionLocal")).toString(), QString::fromUtf8("Ñàé\"íóç"));
        // Rows 10:00 and 10:15 of serial 1, plus the serial 9 row when it was stored first.
        QCOMPARE(cuenta("Intervalos"), otherRowsStored ? 3 : 2);
        // The third interval row overwrote the end time with 03:00:00.
        QCOMPARE(valor("SELECT THoraTerminaInt FROM IntervaloInhabil WHERE LNumeroSerie = 1").toString(),
                 QString("03:00:00"));
    }

    // Files that are no exchange file, or whose layout is broken, fail before anything is
    // written, with their message.
    void badFilesWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // A well-formed event section used as the start or end of a broken file, to show that even
        // its good rows are not written.
        const QByteArray eventos = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n1;2009-01-01;10:00\r\n";
        QTest::newRow("empty") << QByteArray() << TextoPropio("The file %1 is empty: it holds no data to import.");
        // A BOM followed by blank lines counts as empty, not as a file without a marker.
        QTest::newRow("only a BOM and blank lines")
            << QByteArray("\xEF\xBB\xBF\r\n\r\n") << TextoPropio("The file %1 is empty: it holds no data to import.");
        QTest::newRow("no first marker")
            << "LNumeroSerie;DFecha;THora\r\n" + eventos
            << TextoPropio("The file %1 does not begin with a section marker (a line such as \"//Programacion//\"): "
                           "it is not an exchange file.");
        // "//x" is three characters, too short to be "//", a name and "//". The four-character
        // "////" is accepted elsewhere as an empty name.
        QTest::newRow("marker of three characters")
            << eventos + "//x\r\n1;2\r\n"
            << TextoPropio("Line %1 of the file %2: the section marker \"%3\" is too short; a marker is \"//\", the "
                           "table's name and \"//\".");
        // Two sections that are not tables (one named "", from "////") and no known table, so the
        // file fails as a whole.
        QTest::newRow("unknown sections only")
            << QByteArray("//Extra//\r\na;b\r\n1;2\r\n////\r\nx\r\n")
            << TextoPropio("The file %1 holds none of the program's tables (its sections: %2).");
        // The second section's header has "Fecha" instead of "DFecha". The first section's good
        // rows are still not stored, since the check comes before any writing.
        QTest::newRow("wrong header") << eventos +
                                             "//DiaFinalBateria//\r\nLNumeroSerie;Fecha;THora\r\n1;2009-01-01;10:00\r\n"
                                      << TextoPropio("The file %1: %2");
        QTest::newRow("header missing a column")
            << QByteArray("//Sesiones//\r\nLNumeroSerie;DFechaInicio\r\n1;2009-01-01 10:00:00\r\n")
            << TextoPropio("The file %1: %2");
        QTest::newRow("rows without a header")
            << QByteArray("//DiaBorrado//\r\n\r\n1;2009-01-01;10:00\r\n") << TextoPropio("The file %1: %2");
    }
    void badFilesWriteNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = escribe(*m_home, "bad.qv90", content);
        const ResumenIntercambio r = importaIntercambio(path, modulo1().ConexionBD);
        QVERIFY(!r.empezada);
        // The message's arguments are unknown here, so only the fixed text before its first "%" is
        // compared.
        const QString prefix = message.section(QLatin1Char('%'), 0, 0);
        QVERIFY2(r.error.startsWith(prefix), qPrintable(r.error));
        QVERIFY2(r.error.contains("bad.qv90"), qPrintable(r.error));
        // For a failure the summary is exactly the error text.
        QCOMPARE(r.resumen(), r.error);
        for (const char *t : {"DiaBorrado", "DiaFinalBateria", "Sesiones"})
            QCOMPARE(cuenta(t), 0);
    }

    void fileThatCannotBeOpened()
    {
        // The path is in the data folder but was never written.
        const ResumenIntercambio r = importaIntercambio(m_home->file("missing.qv90"), modulo1().ConexionBD);
        QVERIFY(!r.empezada);
        QVERIFY(r.error.contains("missing.qv90"));
    }

    // UTF-8 with its BOM, LF line ends, a four-character marker (an empty name) and a
    // section name in another letter case.
    void utf8AndLineFeeds()
    {
        // The BOM makes the file read as UTF-8. The upper-case marker still names Programacion.
        // "////" gives an ignored section with an empty name, and "//Notes·//" one with a
        // non-ASCII name.
        const QByteArray file = "\xEF\xBB\xBF//PROGRAMACION//\n" + kProgramacion.toUtf8() + "\n" +
                                fila(kProgramacion, {{"LNumeroSerie", "7"}, {"TLocal", "Racó l·l"}}).toUtf8() +
                                "\n////\nx;y\n//Notes·//\n1\n";
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "u.qv90", file), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(cifras(r, "Programacion"), QList<qint64>({1, 0, 0, 0}));
        QCOMPARE(valor("SELECT TLocal FROM Programacion").toString(), QString::fromUtf8("Racó l·l"));
        // The ignored sections are quoted in the order they appear.
        QCOMPARE(r.seccionesIgnoradas, QStringList({"\"\"", QString::fromUtf8("\"Notes·\"")}));
    }

    // A text that holds a NUL, or bytes that are not UTF-8 in a file read as UTF-8, is no
    // stored text: its row is refused with its line and the reason, the rows around it are
    // stored, and nothing stands in for the bytes.
    void textsThatAreNoTextRefused_data()
    {
        QTest::addColumn<QByteArray>("inicio"); // the file's first bytes (a BOM or none)
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QByteArray>("campo");
        QTest::addColumn<QString>("otra"); // a text of the same file that is stored, as read
        const QByteArray bom = "\xEF\xBB\xBF";
        // Seven bytes with a NUL inside and no BOM, so the file is read as Windows-1252.
        QTest::newRow("NUL, Windows-1252") << QByteArray() << "TLocal" << QByteArray("Bar\0Nou", 7)
                                           << QString::fromUtf8("Racó");
        // The NUL sits inside a quoted field that also holds doubled quotes, so unquoting does not
        // hide it.
        QTest::newRow("NUL, quoted") << QByteArray() << "TLocal" << QByteArray("\"Bar\0\"\"Nou\"\"\"", 13)
                                     << QString::fromUtf8("Racó");
        QTest::newRow("NUL in a note") << QByteArray() << "TNota" << QByteArray("a\0b", 3) << QString::fromUtf8("Racó");
        QTest::newRow("NUL, UTF-8") << bom << "TLocal" << QByteArray("Bar\0Nou", 7) << QString::fromUtf8("Racó");
        // E9 is a Windows-1252 byte that is not valid UTF-8, in a file the BOM marks as UTF-8.
        QTest::newRow("not UTF-8, with BOM") << bom << "TLocal" << QByteArray("Caf\xE9") << QString::fromUtf8("Racó");
        // A UTF-8 lead byte with no continuation byte at the field's end.
        QTest::newRow("cut UTF-8, with BOM") << bom << "TDireccion" << QByteArray("Pla\xC3") << QString::fromUtf8("Racó");
        QTest::newRow("not UTF-8, quoted") << bom << "TNota" << QByteArray("\"x\"\"\xFF\"") << QString::fromUtf8("Racó");
        // A replacement character the file holds is a character like any other.
        QTest::newRow("U+FFFD itself") << bom << "TLocal" << QByteArray("Bar\0Nou", 7)
                                       << QString::fromUtf8("R\xEF\xBF\xBD");
    }
    void textsThatAreNoTextRefused()
    {
        QFETCH(QByteArray, inicio);
        QFETCH(QString, columna);
        QFETCH(QByteArray, campo);
        QFETCH(QString, otra);
        const bool utf8 = !inicio.isEmpty();
        // The neighbour's text is encoded as the file is read: UTF-8 after a BOM, Windows-1252
        // without.
        const auto enFichero = [&](const QString &t) { return utf8 ? t.toUtf8() : toCp1252(t); };
        const QStringList nombres = kProgramacion.split(';');
        // A Programacion row with only its serial and one column set. The fields are joined as raw
        // bytes so the bytes under test reach the file unchanged.
        const auto filaCon = [&](int serie, const QString &col, const QByteArray &valor) {
            QList<QByteArray> campos(nombres.size());
            campos[0] = QByteArray::number(serie);
            campos[nombres.indexOf(col)] = valor;
            return campos.join(';');
        };
        const QByteArray file = inicio + "//Programacion//\r\n" + kProgramacion.toLatin1() + "\r\n" +
                                filaCon(1, "TLocal", enFichero(otra)) + "\r\n" + filaCon(2, columna, campo) +
                                "\r\n" + filaCon(3, "TContacto", "Anna") + "\r\n";
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "t.qv90", file), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Rows 1 and 3 are added and row 2 is refused.
        QCOMPARE(cifras(r, "Programacion"), QList<qint64>({2, 0, 0, 1}));
        QCOMPARE(r.motivos,
                 QStringList{TextoPropio("%1, line %2: %3")
                                 .arg(nombreTabla("Programacion"))
                                 .arg(4)
                                 .arg(nombreColumna(columna) + ": " +
                                      TextoPropio("the value is not a valid text (it holds a NUL or bytes that are "
                                                  "not UTF-8)"))});
        QVERIFY(r.conAvisos());
        // Only serials 1 and 3 are stored, in that order.
        QCOMPARE(valor("SELECT group_concat(LNumeroSerie) FROM Programacion").toString(), QString("1,3"));
        QCOMPARE(valor("SELECT TLocal FROM Programacion WHERE LNumeroSerie = 1").toString(), otra);
        QCOMPARE(valor("SELECT TContacto FROM Programacion WHERE LNumeroSerie = 3").toString(), QString("Anna"));
        // No text of the database holds a NUL.
        QCOMPARE(valor("SELECT COUNT(*) FROM Programacion WHERE instr(CAST(TLocal AS BLOB), X'00') OR "
                       "instr(CAST(TNota AS BLOB), X'00') OR instr(CAST(TDireccion AS BLOB), X'00')")
                     .toInt(),
                 0);
    }

    // Every column of the catalogue of stored forms, on one set of values: the catalogue's
    // own verdict, the merge's check of a block (on SQLite's values) and its conversion of
    // a row give one verdict: a value in its stored form goes through as it stands, one out
    // of it never does, and what the conversion gives holds the form. The exchange file
    // stores a text in the form as it stands (but the dates of the disabled intervals, which
    // the file carries year first), never stores one out of it as it stands, and every value
    // it stores holds its column's form.
    void everyColumnOneVerdictOnEveryRoad()
    {
        // Texts and numbers shared by all columns: blanks, truth words, edges of the byte and
        // 32-bit ranges, valid and impossible dates in each layout, times with and without
        // seconds, long texts, and a NUL. Each is put through every column.
        const QVariantList valores = {
            "", " ", "True", "256", "-1", "0", "1", "30", "2013-01-01", "2009-02-30", "2013-01-01 00:00:00",
            "01/01/2013", "31/02/2013", "00/00/0000", "07/03/09", "45/13/09", "00/00/00", "23:45", "9:05",
            "23:45:00", "25:00", "24:00:00", "Leq5s", QString::fromUtf8("Racó"), QString::fromUtf8("Bar\0Nou", 7),
            QString(31, 'x'), QString(9, QChar(0xE9)), "1e39", "62.7", qlonglong(0), qlonglong(-1), qlonglong(1),
            qlonglong(30), qlonglong(31), qlonglong(255), qlonglong(256), qlonglong(32768), qlonglong(2147483648LL),
            62.7, 1e39, -0.5};
        // Two values count as the same only if both are NULL, or both are texts with equal
        // content, or both are numbers with equal value. A text "1" and the number 1 differ.
        const auto esTexto = [](const QVariant &v) { return v.typeId() == QMetaType::QString; };
        const auto mismo = [&](const QVariant &a, const QVariant &b) {
            if (a.isNull() || b.isNull())
                return a.isNull() && b.isNull();
            if (esTexto(a) || esTexto(b))
                return esTexto(a) && esTexto(b) && a.toString() == b.toString();
            return a.toDouble() == b.toDouble();
        };
        // A private in-memory SQLite whose "SELECT ?1" hands back each value as SQLite holds it.
        // The block check then sees an sqlite3_value like the merge does, not a QVariant.
        sqlite3 *mem = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &mem), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(mem, "SELECT ?1", -1, &st, nullptr), SQLITE_OK);
        int columnas = 0;
        for (const registro::TablaGuardada &t : registro::tablasGuardadas()) {
            for (const registro::ColumnaGuardada &c : t.columnas) {
                ++columnas;
                const QString columna = QLatin1String(c.nombre);
                // The merge's idea of the column's type must match the catalogue's.
                QCOMPARE(fusion::formaDe(QLatin1String(t.nombre), columna).tipo, c.forma.tipo);
                for (const QVariant &v : valores) {
                    const QString que = QString("%1.%2 <- %3 (%4)").arg(t.nombre, columna, v.toString(), v.typeName());
                    // The catalogue's verdict, which the two checks below must agree with.
                    const bool enForma = registro::valorEnForma(c.forma, v);
                    // The block's check, on the value as SQLite holds it.
                    const QByteArray b = v.toString().toUtf8();
                    // A text is bound as UTF-8 text with its length, so an embedded NUL is kept.
                    // SQLITE_TRANSIENT makes SQLite copy the bytes before b goes out of scope.
                    if (esTexto(v))
                        sqlite3_bind_text64(st, 1, b.constData(), b.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                    else if (v.typeId() == QMetaType::Double)
                        sqlite3_bind_double(st, 1, v.toDouble());
                    else
                        sqlite3_bind_int64(st, 1, v.toLongLong());
                    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
                    const bool bloque = fusion::enFormaGuardada(sqlite3_column_value(st, 0), c.forma, false);
                    // The reset lets the same statement be stepped again with the next value.
                    sqlite3_reset(st);
                    QVERIFY2(bloque == enForma, qPrintable(que));
                    // The row's conversion.
                    const Resultado<QVariant> fila = fusion::convierte(v, c.forma, columna);
                    // Conversion succeeds and leaves the value the same exactly when the value was
                    // already in form. Anything in form passes unchanged, and anything out of form
                    // is either refused or changed.
                    QVERIFY2((fila && mismo(*fila, v)) == enForma, qPrintable(que));
                    // A converted value must itself be in the stored form. A refusal's reason must
                    // start with the column's shown name.
                    if (fila)
                        QVERIFY2(registro::valorEnForma(c.forma, *fila), qPrintable(que));
                    else
                        QVERIFY2(fila.error().text.startsWith(nombreColumna(columna) + ": "), qPrintable(que));
                }
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(mem);
        // Fifty-six is kProgramacion's header and 6 kInhabil's. 35 and 31 are kIntervalos's 33 and
        // kSesiones's 29 plus the separate THoraInicio and THoraFinal the stored tables keep. 3 *
        // 3 is three event tables of kEvento's three columns.
        QCOMPARE(columnas, 56 + 6 + 35 + 31 + 3 * 3);

        // The exchange file: one row per column and text, a serial number of its own each.
        struct Caso {
            const intercambio::Tabla *tabla;
            QString columna;
            QString texto;
        };
        QMap<int, Caso> casos;
        // A BOM, so the file is read as UTF-8 and non-ASCII texts reach the import as written.
        QByteArray file = "\xEF\xBB\xBF";
        // Every row gets the next serial from 1001 up, so each case is found again by its serial
        // alone.
        int serie = 1000;
        for (const intercambio::Tabla &t : intercambio::tablas()) {
            QStringList cabecera;
            for (const intercambio::Columna &c : t.columnas)
                cabecera << QLatin1String(c.nombre);
            file += "//" + QByteArray(t.nombre) + "//\r\n" + cabecera.join(';').toUtf8() + "\r\n";
            // For each column but the serial, one row per text value. The value is quoted, with
            // its quotes doubled, and the key columns get valid defaults, so only the probed
            // column decides the row's fate.
            for (const intercambio::Columna &probada : t.columnas) {
                if (QByteArray(probada.nombre) == "LNumeroSerie")
                    continue;
                for (const QVariant &v : valores) {
                    if (!esTexto(v))
                        continue;
                    QList<QByteArray> campos;
                    for (const intercambio::Columna &c : t.columnas) {
                        const QByteArray n = c.nombre;
                        QByteArray campo;
                        if (n == "LNumeroSerie")
                            campo = QByteArray::number(++serie);
                        else if (&c == &probada)
                            campo = '"' + v.toString().toUtf8().replace('"', "\"\"") + '"';
                        else if (n == "DFecha")
                            campo = "2009-01-01";
                        else if (n == "THora")
                            campo = "10:00";
                        else if (n == "ByIntervalo")
                            campo = "1";
                        else if (n == "DFechaInicio")
                            campo = "2009-01-01 10:00:00";
                        else if (n == "DFechaFinal")
                            campo = "2009-01-01 10:15:00";
                        campos << campo;
                    }
                    casos.insert(serie, {&t, QLatin1String(probada.nombre), v.toString()});
                    file += campos.join(';') + "\r\n";
                }
            }
        }
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "forms.qv90", file), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        for (auto it = casos.cbegin(); it != casos.cend(); ++it) {
            const Caso &k = it.value();
            const registro::Forma forma = registro::formaGuardada(QLatin1String(k.tabla->nombre), k.columna);
            const QString que = QString("%1.%2 <- \"%3\"").arg(k.tabla->nombre, k.columna, k.texto);
            QSqlQuery q(modulo1().ConexionBD);
            QVERIFY(q.exec(QString("SELECT \"%1\" FROM \"%2\" WHERE LNumeroSerie = %3")
                               .arg(k.columna, k.tabla->nombre)
                               .arg(it.key())));
            // No row under this serial means the whole row was refused.
            const bool guardada = q.next();
            const QVariant v = guardada ? q.value(0) : QVariant();
            if (guardada)
                QVERIFY2(registro::valorEnForma(forma, v), qPrintable(que + " stored " + v.toString()));
            // Numbers and truth values are always converted from text, so only text-stored forms
            // are checked for being taken as written.
            const bool textual = forma.tipo != registro::Guardado::Entero && forma.tipo != registro::Guardado::Real &&
                                 forma.tipo != registro::Guardado::Booleano;
            if (!textual)
                continue;
            const bool enForma = registro::valorEnForma(forma, k.texto);
            const bool tal = guardada && !v.isNull() && esTexto(v) && v.toString() == k.texto;
            // Outside FechaCorta, a text is stored as it stands exactly when it is in form.
            // FechaCorta columns take the file's year-first dates and convert them, so for them
            // only the direction "stored as is ⇒ in form" is required.
            if (forma.tipo != registro::Guardado::FechaCorta)
                QVERIFY2(tal == enForma, qPrintable(que));
            else
                QVERIFY2(!tal || enForma, qPrintable(que));
            // Texts that are no date nor time of day are never taken for one.
            if (forma.tipo != registro::Guardado::Texto && (k.texto == "True" || k.texto == "256"))
                QVERIFY2(!guardada, qPrintable(que));
        }
    }

    // Cancel halfway: the rows before it stay, and are what the result counts.
    void cancelHalfway()
    {
        QByteArray file = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n";
        // Large enough that the writing pass sends progress several times before it ends.
        const int total = 150000;
        for (int i = 0; i < total; ++i)
            file += QByteArray::number(i) + ";2009-01-01;10:00\r\n";
        int avisos = 0;
        const ResumenIntercambio r =
            importaIntercambio(escribe(*m_home, "big.qv90", file), modulo1().ConexionBD,
                               [&](const ProgresoIntercambio &p) { return p.contando || ++avisos < 3 || p.hechas == 0; });
        QVERIFY(r.cancelada);
        QVERIFY(r.error.isEmpty());
        const qint64 guardadas = r.guardadas();
        QVERIFY(guardadas > 0);
        QVERIFY(guardadas < total);
        // The rows counted as stored are exactly the rows the table holds, so nothing written
        // after the cancel was kept.
        QCOMPARE(cuenta("DiaBorrado"), int(guardadas));
        QVERIFY(r.resumen().startsWith(
            TextoPropio("The import was cancelled: %1 rows were stored before it.").arg(guardadas)));
    }

    // A row of many MB is read block by block with the progress heard after each, so Cancel
    // acts inside it: nothing of it or after it is stored.
    void cancelInsideALongRow()
    {
        // An 8 MiB time field, so one row spans many read blocks, followed by a short good row.
        const QByteArray file = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n1;2009-01-01;" +
                                QByteArray(8 << 20, 'x') + "\r\n2;2009-01-01;10:00\r\n";
        int enLaPrimera = 0; // calls of the writing pass before its first row is done
        const ResumenIntercambio r =
            importaIntercambio(escribe(*m_home, "long.qv90", file), modulo1().ConexionBD,
                               [&](const ProgresoIntercambio &p) {
                                   // Counts progress calls that have a total and no finished row
                                   // yet, and refuses on the third. The cancel thus comes while
                                   // the long first row is still being read.
                                   if (p.total > 0 && p.hechas == 0)
                                       ++enLaPrimera;
                                   return enLaPrimera < 3;
                               });
        QCOMPARE(enLaPrimera, 3);
        QVERIFY(r.cancelada);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Neither the long row nor the one after it is stored or counted.
        QCOMPARE(cifras(r, "DiaBorrado"), QList<qint64>({0, 0, 0, 0}));
        QCOMPARE(cuenta("DiaBorrado"), 0);
    }

    // The window: the file's name, the progress text, one summary box, nothing written to
    // the data folder (files of the old temporary names stay as they are).
    void windowImportsOnceAndLeavesTheDataFolderAlone()
    {
        const QByteArray mine = "my own notes\r\n";
        // Files under names the data folder may already hold. They must keep these bytes after the
        // import.
        escribe(*m_home, "Intervalos.csv", mine);
        escribe(*m_home, "schema.ini", mine);
        const QString path = escribe(*m_home, "obra.qv90",
                                     "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n1;2009-01-01;10:00\r\n"
                                     "2;2009-01-01;10:00\r\n3;2009-01-01;10:00\r\n");
        // The database's own files aside, the folder keeps the files it had.
        const auto ficheros = [&] {
            // Lists the folder's files without those whose name starts with "slx90.db".
            QStringList l = QDir(m_home->path()).entryList(QDir::Files);
            l.removeIf([](const QString &n) { return n.startsWith("slx90.db"); });
            return l;
        };
        const QStringList antes = ficheros();
        modulo1().FicheroImportar = path;
        slxtest::Answers answers;
        QString fitxer, texto;
        // Whenever the window asks for a box, the labels are copied while the window still exists,
        // and the box is answered OK.
        ui::setResponder([&](const ui::Request &) {
            auto *f = qobject_cast<Form16 *>(FormRegistry::instance("Form16"));
            if (f) {
                fitxer = f->lblFitxer->text();
                texto = f->lblText->text();
            }
            return QVariant(int(ui::vbOK));
        });
        abreVentana("Form16", true);
        // The responder is cleared, so later tests do not reuse a closure over this test's locals.
        ui::setResponder(nullptr);
        QCOMPARE(fitxer, QString("obra.qv90"));
        // The rows' progress, "written / total", after all 3 rows.
        QCOMPARE(texto, QString("Importando datos   3 / 3"));
        QCOMPARE(cuenta("DiaBorrado"), 3);
        QCOMPARE(ficheros(), antes);
        for (const char *n : {"Intervalos.csv", "schema.ini"}) {
            QFile f(m_home->file(n));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), mine);
        }
        // The window has closed and removed itself from the registry after its single summary box.
        QVERIFY(!FormRegistry::instance("Form16"));
    }

    void windowCancel()
    {
        QByteArray file = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n";
        const int total = 300000;
        for (int i = 0; i < total; ++i)
            file += QByteArray::number(i) + ";2009-01-01;10:00\r\n";
        modulo1().FicheroImportar = escribe(*m_home, "big.qv90", file);
        slxtest::Answers answers;
        // The zero-delay timer fires inside the window's own loop, once abreVentana runs. It polls
        // every 5 ms and clicks Cancel only when the label shows " / ", that is, once rows are
        // being written.
        QTimer::singleShot(0, [] {
            // Pressed once the import runs (the first progress has been shown).
            auto *timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, [timer] {
                auto *f = qobject_cast<Form16 *>(FormRegistry::instance("Form16"));
                if (f && f->lblText->text().contains(" / ")) {
                    timer->stop();
                    timer->deleteLater();
                    QTest::mouseClick(f->sscmdCancel, Qt::LeftButton);
                }
            });
            timer->start(5);
        });
        abreVentana("Form16", true);
        // The window clears the file to import when it is done.
        QVERIFY(modulo1().FicheroImportar.isEmpty());
        QCOMPARE(answers.shown().size(), 1);
        const int stored = cuenta("DiaBorrado");
        QVERIFY(stored < total);
        QVERIFY2(answers.shown().first().text.startsWith(
                     TextoPropio("The import was cancelled: %1 rows were stored before it.").arg(stored)),
                 qPrintable(answers.shown().first().text));
        // A cancelled import is reported with the exclamation icon, not as a failure.
        QCOMPARE(answers.shown().first().icon, ui::Icon::Exclamation);
    }

    // The commit of the last rows written fails: another program reads the database, whose
    // rollback journal (SQLite's own where its write-ahead log cannot be used) then keeps the
    // commit from ending. The box tells the failure, after a Cancel too, and counts only the
    // rows committed before it, the rows the table holds afterwards.
    void windowTellsAFailedLastCommit_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("after Cancel") << true;
        QTest::newRow("without Cancel") << false;
    }
    void windowTellsAFailedLastCommit()
    {
        QFETCH(bool, cancel);
        QCOMPARE(valor("PRAGMA journal_mode=DELETE").toString(), QString("delete"));
        // A 50 ms wait on the import's connection, so a commit blocked by the reader fails quickly
        // rather than hanging the window.
        QVERIFY(ejecuta("PRAGMA busy_timeout = 50"));
        QByteArray file = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n";
        const int total = 300000;
        for (int i = 0; i < total; ++i)
            file += QByteArray::number(i) + ";2009-01-01;10:00\r\n";
        modulo1().FicheroImportar = escribe(*m_home, "big.qv90", file);
        // A second connection to the same database file plays the other program. With no busy
        // timeout, it fails at once whenever the import holds its write lock, and the timer simply
        // tries again.
        QSqlDatabase otro = QSqlDatabase::addDatabase("QSQLITE", "another-program");
        otro.setDatabaseName(modulo1().ConexionBD.databaseName());
        otro.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(otro.open());
        slxtest::Answers answers;
        qint64 hechas = -1, vistas = -1; // rows written and rows committed when it starts to read
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto *f = qobject_cast<Form16 *>(FormRegistry::instance("Form16"));
            if (vistas >= 0 || !f || !f->lblText->text().contains(" / "))
                return;
            // Takes the number before " / " in "Importando datos   N / M", the rows written so
            // far.
            const qint64 escritas = f->lblText->text().section(" / ", 0, 0).section(' ', -1).toLongLong();
            // Only while rows written since the last commit wait for the next one (the count
            // the window shows at a commit takes in the row that comes after it).
            QSqlQuery q(otro);
            if (!q.exec("BEGIN") || !q.exec("SELECT COUNT(*) FROM DiaBorrado") || !q.next() ||
                q.value(0).toLongLong() >= escritas - 1) {
                q.finish();
                QSqlQuery(otro).exec("ROLLBACK");
                return;
            }
            // The reader now holds its lock while rows wait, so the next commit of the import
            // fails. vistas is what was committed before that commit.
            hechas = escritas;
            vistas = q.value(0).toLongLong();
            if (cancel)
                QTest::mouseClick(f->sscmdCancel, Qt::LeftButton);
        });
        vigia.start(0);
        abreVentana("Form16", true);
        vigia.stop();
        // Ends the reader's transaction and releases its lock.
        QSqlQuery(otro).exec("ROLLBACK");
        otro.close();
        // The handle is dropped before removeDatabase, since Qt warns when a connection is removed
        // while a QSqlDatabase still refers to it.
        otro = QSqlDatabase();
        QSqlDatabase::removeDatabase("another-program");
        QVERIFY2(vistas >= 0, "the other program never read while rows waited for their commit");
        QVERIFY(vistas < hechas);
        const int guardadas = cuenta("DiaBorrado");
        // What was stored equals what the reader saw committed, so the failed commit kept none of
        // its rows.
        QCOMPARE(guardadas, int(vistas));
        QCOMPARE(answers.shown().size(), 1);
        const ui::Request caja = answers.shown().first();
        QCOMPARE(caja.icon, ui::Icon::Critical);
        // Only the fixed start of the message is compared, as the driver's error text follows it.
        QVERIFY2(caja.text.startsWith(TextoPropio("The program's database cannot be written: %1").section("%1", 0, 0)),
                 qPrintable(caja.text));
        const QString antes =
            cancel ? TextoPropio("The import was cancelled: %1 rows were stored before it.").arg(guardadas)
                   : TextoPropio("%1 rows were stored before it.").arg(guardadas);
        // Whether cancelled or not, the box states on its own line the rows stored before the
        // failure.
        QVERIFY2(caja.text.contains("\n" + antes + "\n"), qPrintable(caja.text));
        // The table's line counts as added only the committed rows, with nothing overwritten,
        // unchanged or refused.
        QVERIFY2(caja.text.contains(TextoPropio("%1: %2 added, %3 overwritten, %4 unchanged, %5 refused")
                                        .arg(nombreTabla("DiaBorrado"))
                                        .arg(guardadas)
                                        .arg(0)
                                        .arg(0)
                                        .arg(0)),
                 qPrintable(caja.text));
    }

    void windowShowsAFailure()
    {
        modulo1().FicheroImportar = escribe(*m_home, "empty.qv90", QByteArray());
        slxtest::Answers answers;
        abreVentana("Form16", true);
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().icon, ui::Icon::Critical);
        QCOMPARE(answers.shown().first().text,
                 TextoPropio("The file %1 is empty: it holds no data to import.").arg("empty.qv90"));
    }

    // A file that may have been cut is no plain success: the box warns, with its icon.
    void windowWarnsOfACutFile()
    {
        modulo1().FicheroImportar =
            escribe(*m_home, "cut.qv90", "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n1;2009-01-01;10:0");
        slxtest::Answers answers;
        abreVentana("Form16", true);
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().icon, ui::Icon::Exclamation);
        QVERIFY2(answers.shown().first().text.endsWith(
                     TextoPropio("The file may be incomplete: its last line (line %1) has no line end, so its last "
                                 "value may have been cut short.")
                         .arg(3)),
                 qPrintable(answers.shown().first().text));
    }

    void windowTranslated()
    {
        Form16 w;
        // Lists the window's texts that lack a translation in the test's language database.
        const QStringList missing = slxtest::missingTranslations({&w}, m_home->file("Language.db"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(" | ")));
    }

    // Small files, each showing one way a file is read: its encoding, a cut last line, a
    // header that ends with ";", the edges of a time.
    void smallFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("query"); // what the file stored
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("refused"); // reasons, with their lines
        QTest::addColumn<qint64>("cutLine");      // the line the summary warns of, 0 = none
        const QByteArray eventos = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n";
        const QString horas = "SELECT group_concat(THora, ' ') FROM (SELECT THora FROM DiaBorrado ORDER BY 1)";
        // Builds the reason of an event on the given file line whose time is refused.
        const auto noEsHora = [](int linea, const char *t) {
            return TextoPropio("%1, line %2: %3")
                .arg(nombreTabla("DiaBorrado"))
                .arg(linea)
                .arg(TextoPropio("%1: \"%2\" is not a time").arg(nombreColumna("THora"), t));
        };
        // One interval row with ByLineaInsuficiente set, raw in Latin-1.
        const auto intervalo = [](const QString &linea) {
            return fila(kIntervalos, {{"LNumeroSerie", "1"},
                                      {"DFechaInicio", "2009-01-01 10:00:00"},
                                      {"DFechaFinal", "2009-01-01 10:15:00"},
                                      {"ByLineaInsuficiente", linea}})
                .toLatin1();
        };
        const QByteArray intervalos = "//Intervalos//\r\n" + kIntervalos.toLatin1() + "\r\n";
        const QString linea = "SELECT ByLineaInsuficiente FROM Intervalos";
        QTest::newRow("cut inside its last field")
            << intervalos + intervalo("25") << linea << "25" << QStringList() << qint64(3);
        // A CR alone does not end the line, so the warning stays.
        QTest::newRow("cut after its CR")
            << intervalos + intervalo("255") + "\r" << linea << "255" << QStringList() << qint64(3);
        QTest::newRow("whole") << intervalos + intervalo("255") + "\r\n"
                               << linea << "255" << QStringList() << qint64(0);
        // LF alone ends the line.
        QTest::newRow("whole with LF") << intervalos + intervalo("255") + "\n"
                                       << linea << "255" << QStringList() << qint64(0);

        const QString local = "SELECT TLocal FROM Programacion";
        // "€" is in Windows-1252 but not in Latin-1, so each encoding keeps it only if the file is
        // read as that encoding.
        const QString catala = QString::fromUtf8("Català 1€");
        const QByteArray programacion = "//Programacion//\r\n" + kProgramacion.toLatin1() + "\r\n";
        const QString sheet = fila(kProgramacion, {{"LNumeroSerie", "7"}, {"TLocal", catala}}) + "\r\n";
        QTest::newRow("UTF-8 without a BOM")
            << programacion + sheet.toUtf8() << local << catala << QStringList() << qint64(0);
        QTest::newRow("UTF-8 with a BOM")
            << "\xEF\xBB\xBF" + programacion + sheet.toUtf8() << local << catala << QStringList() << qint64(0);
        QTest::newRow("Windows-1252") << programacion + toCp1252(sheet) << local << catala << QStringList()
                                      << qint64(0);
        // Valid UTF-8 up to a byte that is not: the whole file is Windows-1252.
        QTest::newRow("Windows-1252 beginning like UTF-8")
            << programacion + toCp1252(fila(kProgramacion, {{"LNumeroSerie", "7"}, {"TLocal", "Ã©"}}) + "\r\n") +
                   toCp1252(fila(kProgramacion, {{"LNumeroSerie", "8"}, {"TLocal", "é"}}) + "\r\n")
            << local + " WHERE LNumeroSerie = 7" << QString::fromUtf8("Ã©") << QStringList() << qint64(0);

        QTest::newRow("header ending with a semicolon")
            << QByteArray("//DiaBorrado//\r\nLNumeroSerie;DFecha;THora;\r\n1;2009-01-01;10:00;\r\n"
                          "1;2009-01-01;11:00\r\n1;2009-01-01;12:00;;\r\n")
            << horas << "10:00 11:00"
            << QStringList{TextoPropio("%1, line %2: %3")
                               .arg(nombreTabla("DiaBorrado"))
                               .arg(5)
                               .arg(TextoPropio("%1 fields where the header names %2").arg(5).arg(4))}
            << qint64(0);
        QTest::newRow("times at their edges")
            << eventos + "1;2009-01-01;23:59\r\n1;2009-01-01;24:00\r\n1;2009-01-01;00:00\r\n1;2009-01-01;10:60\r\n"
                         "1;2009-01-01;9:05\r\n1;2009-01-01;1000\r\n"
            << horas << "00:00 09:05 10:60 23:59 24:00" // a device clock's 24:00 and 10:60 are kept as read
            << QStringList{noEsHora(8, "1000")} << qint64(0);
    }
    void smallFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, query);
        QFETCH(QString, stored);
        QFETCH(QStringList, refused);
        QFETCH(qint64, cutLine);
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "s.qv90", content), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(valor(query).toString(), stored);
        QCOMPARE(r.motivos, refused);
        QCOMPARE(r.lineaSinFin, cutLine);
        const QString aviso = TextoPropio("The file may be incomplete: its last line (line %1) has no line end, so "
                                          "its last value may have been cut short.")
                                  .arg(cutLine);
        // The cut-line warning is in the summary exactly when a cut line was reported.
        QCOMPARE(r.resumen().contains(aviso), cutLine > 0);
        // The summary has warnings when there is a cut line or a refused row.
        QCOMPARE(r.conAvisos(), cutLine > 0 || !refused.isEmpty());
    }

    // Values longer than the database stores refuse their row, with its line; the row after
    // them goes in. A long row that fits is read whole across the blocks the file is read in.
    void longValues_data()
    {
        QTest::addColumn<int>("limit");      // the database's length limit, 0 = as it is
        QTest::addColumn<int>("length");     // of the note in the file
        QTest::addColumn<QString>("reason"); // "" = stored, "value" or "row" = refused for it
        // A 3 MiB note under the default length limit must be stored whole, across the blocks the
        // file is read in.
        QTest::newRow("long note stored") << 0 << 3 * 1024 * 1024 << "";
        // A 1000-byte limit with a 2000-byte note refuses the row for that value.
        QTest::newRow("note over the limit") << 1000 << 2000 << "value";
        // With the same limit, the 3 MiB row itself is over what can be stored, so the reason is
        // about the row.
        QTest::newRow("row over what can be stored") << 1000 << 3 * 1024 * 1024 << "row";
    }
    void longValues()
    {
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(QString, reason);
        QVERIFY(ejecuta("INSERT INTO Programacion (LNumeroSerie, TNota) VALUES (5, 'old note')"));
        if (limit) {
            // Reaches the raw sqlite3 handle under the Qt connection to lower SQLITE_LIMIT_LENGTH
            // for this connection only.
            const QVariant h = modulo1().ConexionBD.driver()->handle();
            QVERIFY(h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0);
            sqlite3_limit(*static_cast<sqlite3 *const *>(h.constData()), SQLITE_LIMIT_LENGTH, limit);
        }
        // A quoted note whose lines and doubled quotes run across the blocks of the reading.
        QByteArray nota = "\"";
        // Each 9-byte piece "ab""c CR LF d;" puts a doubled quote, a line end and a semicolon
        // inside the quoted note, so all three cross block edges.
        while (nota.size() < length - 8)
            nota += "ab\"\"c\r\nd;";
        nota += "\"";
        // The note as it should be stored: outer quotes removed and doubled quotes made single.
        QByteArray texto = nota.mid(1, nota.size() - 2);
        texto.replace("\"\"", "\"");
        // "@" is replaced after fila() builds the row, so the raw quoted note goes in unchanged.
        const QByteArray filaLarga =
            fila(kProgramacion, {{"LNumeroSerie", "5"}, {"TNota", "@"}}).toLatin1().replace("@", nota);
        const QByteArray file = "//Programacion//\r\n" + kProgramacion.toLatin1() + "\r\n" + filaLarga + "\r\n" +
                                fila(kProgramacion, {{"LNumeroSerie", "6"}, {"TNota", "next"}}).toLatin1() + "\r\n" +
                                fila(kProgramacion, {{"LNumeroSerie", "x7"}, {"TNota", "bad"}}).toLatin1() + "\r\n";
        // The line of the bad row after them: the long row's own lines counted.
        const int lineaMala = 3 + int(filaLarga.count('\n')) + 2;
        const QString enLineaMala = TextoPropio("%1, line %2: %3").arg(nombreTabla("Programacion")).arg(lineaMala);
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "l.qv90", file), modulo1().ConexionBD);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // The row after the long one, on its own line.
        QCOMPARE(valor("SELECT TNota FROM Programacion WHERE LNumeroSerie = 6").toString(), QString("next"));
        const QString nota5 = "SELECT TNota FROM Programacion WHERE LNumeroSerie = 5";
        QVERIFY(!r.motivos.isEmpty());
        // "x7" is no serial number, so the last reason is always the bad row's, at its computed
        // line.
        QVERIFY2(r.motivos.last().startsWith(enLineaMala.section("%3", 0, 0)), qPrintable(r.motivos.last()));
        if (reason.isEmpty()) {
            QCOMPARE(r.motivos.size(), 1);
            QCOMPARE(valor(nota5).toByteArray(), texto);
            // Row 6 is added, row 5 overwrites its stored sheet, and x7 is refused.
            QCOMPARE(cifras(r, "Programacion"), QList<qint64>({1, 1, 0, 1}));
            return;
        }
        const QString motivo =
            reason == "value"
                ? TextoPropio("%1: the value is longer than the database can store (%2 bytes)")
                      .arg(nombreColumna("TNota"))
                      .arg(texto.size())
                : TextoPropio("the row is longer than the database can store (%1 bytes)").arg(filaLarga.size());
        QCOMPARE(r.motivos.size(), 2);
        QCOMPARE(r.motivos.first(), TextoPropio("%1, line %2: %3").arg(nombreTabla("Programacion")).arg(3).arg(motivo));
        // The stored note stays as it was.
        QCOMPARE(valor(nota5).toString(), QString("old note"));
        // Row 6 is added, and rows 5 and x7 are refused.
        QCOMPARE(cifras(r, "Programacion"), QList<qint64>({1, 0, 0, 2}));
        QVERIFY(r.conAvisos());
    }

    // A value or a list the box quotes from the file is cut short, with its size, however
    // long it is: the box is a few lines (and comes at once).
    void longValuesQuotedShort_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("quoted"); // what the box holds of it
        // 1 MiB of "x" in the venue: the box quotes its start and its size in characters, with
        // grouping for the language.
        QTest::newRow("1 MB venue name") << "" << "venue" << qint64(1) << "xxxxxxxxxxxx... (1,048,576 characters)";
        QTest::newRow("100 MB venue name")
            << "" << "venue" << qint64(100) << "xxxxxxxxxxxx... (104,857,600 characters)";
        QTest::newRow("1 MB venue name, in German")
            << "Deutsch" << "venue" << qint64(1) << "xxxxxxxxxxxx... (1.048.576 Zeichen)";
        QTest::newRow("1 MB venue name in UTF-8")
            << "" << "venue utf-8" << qint64(1)
            << QString::fromUtf8("ééééééééééé... (524,288 characters)");
        QTest::newRow("1 MB venue name with doubled quotes")
            << "" << "venue quotes" << qint64(1) << "x\"x\"x\"x\"x\"x\"... (699,050 characters)";
        QTest::newRow("1 MB serial number") << "" << "serial" << qint64(1) << "1111111111... (1,048,576 characters)";
        // A marker with 1 MiB of "S" for its name, quoted and cut short.
        QTest::newRow("1 MB section name") << "" << "section" << qint64(1) << "SSSSSSSS... (1,048,576 characters)\"";
        // Twenty thousand unknown sections: ten names are quoted, ending with "Extra9", and the
        // rest are counted.
        QTest::newRow("20,000 section names") << "" << "sections" << qint64(20000) << "\"Extra9\" and 19,990 more";
        QTest::newRow("20,000 section names, in French")
            << "Français" << "sections" << qint64(20000) << QString::fromUtf8("\"Extra9\" et 19\u202f990 de plus");
        QTest::newRow("20,000 sections, none a table")
            << "" << "no table" << qint64(20000) << "\"Extra9\" and 19,990 more";
        // The header has 5,000 extra columns C0 to C4999: ten are named and 4,990 counted.
        QTest::newRow("5,000 unknown columns") << "" << "columns" << qint64(5000) << "\"C9\" and 4,990 more";
    }
    void longValuesQuotedShort()
    {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, quoted);
        // The size in MiB for the kinds that build one long value. The section-count kinds use
        // size as a count and do not use this.
        const qint64 mb = size << 20;
        const QByteArray cabecera = "//DiaBorrado//\r\n" + kEvento.toLatin1() + "\r\n";
        QByteArray file;
        if (kind.startsWith("venue") || kind == "serial") {
            QByteArray campo;
            if (kind == "venue")
                campo = QByteArray(mb, 'x');
            else if (kind == "venue utf-8")
                campo = QString(mb / 2, QChar(0xE9)).toUtf8();
            else if (kind == "venue quotes") {
                // 1 MB of x"" inside quotes: a third of its characters are doubled quotes.
                campo.reserve(mb + 2);
                campo += '"';
                while (campo.size() < mb)
                    campo += "x\"\"";
                campo += '"';
            } else {
                campo = QByteArray(mb, '1');
            }
            const QByteArray f =
                kind == "serial"
                    ? fila(kProgramacion, {{"LNumeroSerie", "@"}}).toLatin1()
                    : fila(kProgramacion, {{"LNumeroSerie", "5"}, {"TLocal", "@"}}).toLatin1();
            const qsizetype at = f.indexOf('@');
            // The row is split at "@" and the long field put in its place, so the field is never
            // passed through fila().
            file = "//Programacion//\r\n" + kProgramacion.toLatin1() + "\r\n" + f.left(at) + campo + f.mid(at + 1) +
                   "\r\n";
        } else if (kind == "section") {
            file = cabecera + "//" + QByteArray(mb, 'S') + "//\r\n";
        } else if (kind == "sections" || kind == "no table") {
            if (kind == "sections")
                file = cabecera;
            // The "sections" kind follows a valid event header, so the file has a table. "no
            // table" holds only the unknown sections.
            for (qint64 i = 0; i < size; ++i)
                file += "//Extra" + QByteArray::number(i) + "//\r\n";
        } else if (kind == "columns") {
            // The extra column names follow the three event columns in the header.
            file = "//DiaBorrado//\r\n" + kEvento.toLatin1();
            for (qint64 i = 0; i < size; ++i)
                file += ";C" + QByteArray::number(i);
            file += "\r\n";
        }
        if (!language.isEmpty())
            QVERIFY(LocGuruP_BAS::SetupLanguage(m_home->file("Language.db"), language));
        modulo1().FicheroImportar = escribe(*m_home, "long.qv90", file);
        // Frees the large buffer before the import reads the file.
        file.clear();
        slxtest::Answers answers;
        abreVentana("Form16", true);
        // Closed after the box is shown, so the box's text was built in the chosen language.
        if (!language.isEmpty())
            oLocGuru().CloseLanguageDatabase();
        QCOMPARE(answers.shown().size(), 1);
        const QString text = answers.shown().first().text;
        // A few short lines, the value's start and its size among them.
        QVERIFY2(text.size() < 1500, qPrintable(QString::number(text.size()) + ": " + text.left(1500)));
        QVERIFY2(text.contains(quoted), qPrintable(text));
    }

    // A file that another program cuts or writes to between the two readings of the import is
    // no import of that file: a failure, whatever was stored before the change was seen.
    void fileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("stored"); // erasure dates stored before it was seen
        // The truncation is at the start of the 400th row, so the 399 rows before it are stored
        // before the change is seen.
        QTest::newRow("cut at a line end") << "cut" << 399;
        QTest::newRow("cut between two sections") << "cut before a section" << 1000;
        QTest::newRow("grown") << "grown" << 1000;
        QTest::newRow("rewritten in place") << "rewritten" << 1000;
        QTest::newRow("rewritten in place, its time put back") << "rewritten, its time put back" << 1000;
        QTest::newRow("replaced under its name, its time kept") << "replaced" << 1000;
    }
    void fileChangedWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(int, stored);
        QByteArray file = "//DiaBorrado//\r\n" + kEvento.toLatin1() + "\r\n";
        qint64 linea400 = 0;
        for (int i = 0; i < 1000; ++i) {
            if (i == 399)
                linea400 = file.size();
            // Times run from 00:00 by minute, so each of the 1,000 rows is a different event.
            file += QString("1;2009-01-01;%1:%2\r\n").arg(i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')).toLatin1();
        }
        // The offset where the second section begins.
        const qint64 segunda = file.size();
        file += "//DiaFinalBateria//\r\n" + kEvento.toLatin1() + "\r\n";
        for (int i = 0; i < 10; ++i)
            file += "2;2009-01-0" + QByteArray::number(i) + ";10:00\r\n";
        const QString path = escribe(*m_home, "changed.qv90", file);
        intercambio::FicheroIntercambio f;
        // The first reading happens here. The file is then changed before CarregaCsv writes rows
        // from it.
        const Resultado<> abierto = f.abre(path);
        QVERIFY2(abierto, qPrintable(abierto ? QString() : abierto.error().text));
        cambia(path, change,
               change == "cut"                                       ? linea400
               : change.startsWith("rewritten") || change == "replaced" ? segunda - 20
                                                                       : segunda);
        // A failed check inside cambia() only left that helper, so the test stops here.
        if (QTest::currentTestFailed())
            return;
        const ResumenIntercambio r = CarregaCsv(f, modulo1().ConexionBD);
        const QString cambiado = TextoPropio("The file %1 changed while it was being read (another program cut it "
                                             "short or wrote to it), so what was read is not the whole file. Import "
                                             "it again once it is complete.")
                                     .arg("changed.qv90");
        QVERIFY(r.empezada);
        QCOMPARE(r.error, cambiado);
        // As many rows as were written before the change was seen, and the import is still a
        // failure.
        QCOMPARE(cuenta("DiaBorrado"), stored);
        QVERIFY2(r.resumen().startsWith(cambiado + "\n" + TextoPropio("%1 rows were stored before it.").arg(r.guardadas())),
                 qPrintable(r.resumen()));
    }

    // The same in the window, the file changed while its rows are written: the box is a
    // failure's, with its icon. A rewrite that puts the file's time back is seen too.
    void windowReportsAFileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("row"); // where the change is made
        QTest::addColumn<int>("stored");
        // Cut at row 400 once writing has begun: the 400 rows before it are stored.
        QTest::newRow("cut") << "cut" << 400 << 400;
        // The rewrite at row 900, with the time put back, still fails the import after all 1,000
        // rows are written.
        QTest::newRow("rewritten in place, its time put back") << "rewritten, its time put back" << 900 << 1000;
    }
    void windowReportsAFileChangedWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(int, row);
        QFETCH(int, stored);
        QByteArray file = "//DiaBorrado//\r\n" + kEvento.toLatin1() + "\r\n";
        qint64 corte = 0;
        for (int i = 0; i < 1000; ++i) {
            if (i == row)
                corte = file.size();
            file += QByteArray::number(i) + ";2009-01-01;10:00\r\n";
        }
        // A rewrite changes the row's hour: "19:00", still a row of its own.
        if (change != "cut")
            corte += QByteArray::number(row).size() + qsizetype(strlen(";2009-01-01;1"));
        const QString path = escribe(*m_home, "cut.qv90", file);
        modulo1().FicheroImportar = path;
        slxtest::Answers answers;
        // Changed once the first reading is over: the first progress of the rows is shown.
        QTimer corta;
        // Polls from inside the window's loop and changes the file once, at the first rows'
        // progress, so the first reading is already over.
        connect(&corta, &QTimer::timeout, [&] {
            auto *f = qobject_cast<Form16 *>(FormRegistry::instance("Form16"));
            if (f && f->lblText->text().contains(" / ")) {
                corta.stop();
                cambia(path, change, corte);
            }
        });
        corta.start(0);
        abreVentana("Form16", true);
        // The timer must have fired and stopped, so the change was really made.
        QVERIFY(!corta.isActive());
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().icon, ui::Icon::Critical);
        QVERIFY2(answers.shown().first().text.startsWith(
                     TextoPropio("The file %1 changed while it was being read (another program cut it short or wrote "
                                 "to it), so what was read is not the whole file. Import it again once it is complete.")
                         .arg("cut.qv90")),
                 qPrintable(answers.shown().first().text));
        QCOMPARE(cuenta("DiaBorrado"), stored);
    }

    // A file that is no exchange file is refused from its first bytes, however big: a 4 GiB
    // file (sparse: it costs no disk) is not read to its end to find its first line.
    void windowRefusesAFileThatIsNoExchangeFileFromItsStart_data()
    {
        QTest::addColumn<QByteArray>("start"); // the rest is zeros
        QTest::newRow("zeros") << QByteArray();
        QTest::newRow("a renamed video") << QByteArray("\0\0\0\x20" "ftypisom\0\0\x02\0isomiso2avc1mp41", 32);
        QTest::newRow("a marker that does not end") << QByteArray("\xEF\xBB\xBF//Programacion");
        QTest::newRow("blank lines, then zeros") << QByteArray(8192, '\n');
    }
    void windowRefusesAFileThatIsNoExchangeFileFromItsStart()
    {
        QFETCH(QByteArray, start);
        const QString path = escribe(*m_home, "video.qv90", start);
        // Extends the file to 4 GiB. The tail is a hole of zeros that takes no disk.
        QCOMPARE(::truncate(QFile::encodeName(path).constData(), qint64(4) << 30), 0);
        modulo1().FicheroImportar = path;
        slxtest::Answers answers;
        // bytesLeidos() is read before and after the window. The difference is what the window
        // read, which must stay under 16 MiB.
        const qint64 antes = bytesLeidos();
        QVERIFY(antes >= 0);
        abreVentana("Form16", true);
        const qint64 leidos = bytesLeidos() - antes;
        QVERIFY2(leidos < (qint64(16) << 20), qPrintable(QString::number(leidos)));
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().icon, ui::Icon::Critical);
        QCOMPARE(answers.shown().first().text,
                 TextoPropio("The file %1 does not begin with a section marker (a line such as \"//Programacion//\"): "
                             "it is not an exchange file.")
                     .arg("video.qv90"));
        QVERIFY(!FormRegistry::instance("Form16"));
    }

    // The first pass over a long file (finding its sections and counting their rows) shows
    // its count as it goes and hears Cancel: nothing is stored.
    void windowCancelWhileCounting()
    {
        QByteArray file = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n";
        // About 6 MB, so counting lasts several progress reports.
        const int total = 300000; // 6 MB
        for (int i = 0; i < total; ++i)
            file += QByteArray::number(i) + ";2009-01-01;10:00\r\n";
        modulo1().FicheroImportar = escribe(*m_home, "big.qv90", file);
        file.clear();
        slxtest::Answers answers;
        // The counts shown while counting; Cancel is pressed once the count has moved twice.
        QList<qint64> contadas;
        bool escritas = false; // the rows' progress was shown
        QTimer mira;
        connect(&mira, &QTimer::timeout, [&] {
            auto *f = qobject_cast<Form16 *>(FormRegistry::instance("Form16"));
            if (!f)
                return;
            const QString t = f->lblText->text();
            escritas = escritas || t.contains(" / ");
            // Matches only the counting text, with no " / ". Once the rows' progress has appeared,
            // no further count is taken.
            const QRegularExpressionMatch m = QRegularExpression("^Importando datos   (\\d+)$").match(t);
            if (!m.hasMatch() || escritas)
                return;
            const qint64 n = m.captured(1).toLongLong();
            // Keeps each new nonzero count. Cancel is clicked when two different counts have been
            // seen.
            if (n > 0 && (contadas.isEmpty() || contadas.last() != n))
                contadas << n;
            if (contadas.size() == 2) {
                mira.stop();
                QTest::mouseClick(f->sscmdCancel, Qt::LeftButton);
            }
        });
        mira.start(0);
        abreVentana("Form16", true);
        QCOMPARE(contadas.size(), 2);
        QVERIFY(contadas.first() < contadas.last());
        // Cancel came before any rows were written, so no rows' progress was shown and nothing was
        // stored.
        QVERIFY(!escritas);
        QCOMPARE(cuenta("DiaBorrado"), 0);
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().text,
                 TextoPropio("The import was cancelled: %1 rows were stored before it.").arg(0));
        QCOMPARE(answers.shown().first().icon, ui::Icon::Exclamation);
    }

    // Only a regular file is read: a pipe, a folder or a device is refused at once with a
    // message (a pipe with no writer would otherwise block the program), as is a file the
    // user may not read.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString irregular = TextoPropio("The file %1 is not a regular file (it is a folder, a device or a "
                                              "pipe): it cannot be imported.");
        QTest::newRow("pipe") << "fifo" << irregular;
        QTest::newRow("folder") << "folder" << irregular;
        // A link to /dev/zero would give endless bytes if read.
        QTest::newRow("link to an endless device") << "zero" << irregular;
        QTest::newRow("no permission") << "locked"
                                       << TextoPropio(
                                              "The file %1 cannot be opened: you have no permission to read it.");
        QTest::newRow("missing") << "missing" << TextoPropio("The file %1 does not exist.");
    }
    void notARegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString path = m_home->file(kind + ".qv90");
        const QByteArray nativo = QFile::encodeName(path);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(nativo.constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "locked") {
            escribe(*m_home, "locked.qv90", "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n");
            // Only the owner's write bit, so the owner cannot read it.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        // Runs the import as an ordinary user whose holds() must be true, so the permission
        // refusal is not bypassed.
        slxtest::OrdinaryUser comoUsuario;
        QVERIFY(comoUsuario.holds());
        std::optional<VigiaTuberia> vigia;
        if (kind == "fifo")
            vigia.emplace(path);
        const ResumenIntercambio r = importaIntercambio(path, modulo1().ConexionBD);
        // termina() returns true only if the watcher had to release the pipe, which means the
        // import waited on it.
        QVERIFY2(!vigia || !vigia->termina(), "the import waited on the pipe");
        QVERIFY(!r.empezada);
        // The message carries the full path as given.
        QCOMPARE(r.error, message.arg(path));
    }

    // The summary names tables and columns as the windows do, in the user's language.
    void namesAsTheWindows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en table") << "English" << true << "DiaBorrado"
                                  << "Erasure dates";
        QTest::newRow("en window caption") << "English" << true << "IntervaloInhabil"
                                           << "Disabled intervals";
        QTest::newRow("en label") << "English" << false << "LNumeroSerie"
                                  << "Serial no.";
        QTest::newRow("en time") << "English" << false << "THora"
                                 << "Time";
        QTest::newRow("en start") << "English" << false << "THoraInicio"
                                  << "Time (Start)";
        QTest::newRow("en heading") << "English" << false << "TFechaMaxLeq1min"
                                    << "Leq1'max (Date)";
        QTest::newRow("en heading without unit") << "English" << false << "ByNivelLeqLocal"
                                                 << "LeqT limit (emission)";
        QTest::newRow("en two-line heading") << "English" << false << "BoRS232"
                                             << "RS-232 connection";
        QTest::newRow("en session day") << "English" << false << "TLunesFin"
                                        << "Monday session (End)";
        QTest::newRow("es table") << "Español" << true << "Intervalos"
                                  << "Intervalos Leq";
        QTest::newRow("es label") << "Español" << false << "TContacto"
                                  << "Contacto";
        QTest::newRow("de table") << "Deutsch" << true << "Sesiones"
                                  << "Sitzungen";
        QTest::newRow("de label") << "Deutsch" << false << "LNumeroSerie"
                                  << "Seriennr.";
        // A column name in lower case still finds its translation.
        QTest::newRow("fr column in another case")
            << "Français" << false << "lnumeroserie" << QString::fromUtf8("N° de série");
        // A name that is not one of the program's tables or columns is shown as it stands.
        QTest::newRow("not a table of the program") << "English" << true << "Extra"
                                                    << "Extra";
        QTest::newRow("not a column of the program") << "English" << false << "Extra"
                                                     << "Extra";
    }
    void namesAsTheWindows()
    {
        QFETCH(QString, language);
        QFETCH(bool, table);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QVERIFY(LocGuruP_BAS::SetupLanguage(m_home->file("Language.db"), language));
        // The name is read before the language database is closed.
        const QString got = table ? nombreTabla(name) : nombreColumna(name);
        oLocGuru().CloseLanguageDatabase();
        QCOMPARE(got, shown);
    }

    // Every table and column a summary can name has a name of its own in every language,
    // and a refused row's reason reads in the user's language.
    void everyNameTranslated()
    {
        for (const QString &language : slxtest::languageColumns()) {
            QVERIFY(LocGuruP_BAS::SetupLanguage(m_home->file("Language.db"), language));
            for (const intercambio::Tabla &t : intercambio::tablas()) {
                const QString tabla = QLatin1String(t.nombre);
                // The English names all differ from the database's (Spanish ones may be the same).
                const bool propio = language != "English" || nombreTabla(tabla) != tabla;
                QVERIFY2(propio && !nombreTabla(tabla).isEmpty(), qPrintable(language + ": " + tabla));
                for (const intercambio::Columna &c : t.columnas)
                    for (const char *n : {c.nombre, c.segunda}) {
                        if (!n)
                            continue;
                        const QString nombre = nombreColumna(QLatin1String(n));
                        // A name must not be empty, hold a CR, or end with a colon, since the
                        // summary writes "name: reason".
                        QVERIFY2((language != "English" || nombre != QLatin1String(n)) && !nombre.isEmpty() &&
                                     !nombre.contains('\r') && !nombre.endsWith(':'),
                                 qPrintable(language + ": " + n + " -> " + nombre));
                    }
            }
        }
        QVERIFY(LocGuruP_BAS::SetupLanguage(m_home->file("Language.db"), "Deutsch"));
        const QByteArray file = "//DiaBorrado//\r\nLNumeroSerie;DFecha;THora\r\n1;2009-01-01;10:6\r\n";
        const ResumenIntercambio r = importaIntercambio(escribe(*m_home, "de.qv90", file), modulo1().ConexionBD);
        const QString text = r.resumen();
        oLocGuru().CloseLanguageDatabase();
        QVERIFY2(text.contains(QString::fromUtf8("Löschdaten, Zeile 3: Uhrzeit: \"10:6\" ist keine Uhrzeit")),
                 qPrintable(text));
        // The database's own table and column names never appear in the summary.
        QVERIFY2(!text.contains("DiaBorrado") && !text.contains("THora"), qPrintable(text));
    }

private:
    // Recreated in init() and dropped in cleanup(), so every test has its own folder and database.
    std::unique_ptr<slxtest::DataHome> m_home;
};

QTEST_MAIN(TestIntercambio)
#include "tst_intercambio.moc"
