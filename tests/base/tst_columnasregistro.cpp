// The catalogue of the log tables' columns against the tables the program creates: every
// column of Intervalos and Sesiones is in it, under its stored name, in the table's order.

#include "VerificaResultado.h"
#include "base/ColumnasRegistro.h"
#include "base/Database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace slx;

namespace {

QStringList columnasDe(const QString &file, const QString &tabla)
{
    QStringList out;
    {
        // The inner scope destroys this handle before removeDatabase, so the named connection is
        // no longer in use when it is removed and the next call can add it again.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catalogo"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(tabla));
            while (q.next())
                out << q.value(1).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("catalogo"));
    return out;
}

} // namespace

class TestColumnasRegistro : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh database built by Database::create in a temporary folder is compared with the
    // catalogue, so both names and order must match.
    void tablasCreadas()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("slx90.db"));
        SLX_VERIFY_OK(Database::create(file));
        QCOMPARE(registro::nombresIntervalo(), columnasDe(file, QStringLiteral("Intervalos")));
        QCOMPARE(registro::nombresSesion(), columnasDe(file, QStringLiteral("Sesiones")));
        // The layout before 3.0 stops before the D.N.A. values.
        QCOMPARE(registro::nombresIntervalo(registro::kColumnasIntervaloAntiguo),
                 columnasDe(file, QStringLiteral("Intervalos")).mid(0, 32));
        // The stored spelling of one column is checked directly.
        QCOMPARE(registro::nombre(registro::Intervalo::byDNA), QStringLiteral("ByDNA"));
    }

    // The catalogue of stored forms holds every table the program imports, every column of
    // each in the table's order: all the tables of the schema but the settings row.
    void formasDeTodasLasTablas()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("slx90.db"));
        SLX_VERIFY_OK(Database::create(file));
        QStringList tablas;
        {
            // A connection name of its own keeps this listing apart from the one columnasDe adds
            // and removes.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tablas"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            tablas = db.tables();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tablas"));
        // The settings table is not in the catalogue, and the lookup at the end shows that its
        // columns have the Libre form.
        tablas.removeAll(QStringLiteral("Configuracion"));
        QStringList catalogo;
        for (const registro::TablaGuardada &t : registro::tablasGuardadas()) {
            catalogo << QLatin1String(t.nombre);
            QStringList nombres;
            for (const registro::ColumnaGuardada &c : t.columnas) {
                nombres << QLatin1String(c.nombre);
                // No catalogued column may carry the Libre form, which the last two checks show is
                // what unknown names get.
                QVERIFY2(c.forma.tipo != registro::Guardado::Libre, c.nombre);
                // Every column is found by its name, in any letter case.
                QCOMPARE(registro::formaGuardada(QString::fromLatin1(t.nombre).toUpper(),
                                                 QString::fromLatin1(c.nombre).toLower())
                             .tipo,
                         c.forma.tipo);
            }
            // Each catalogued table must match the created table column for column.
            QCOMPARE(nombres, columnasDe(file, QLatin1String(t.nombre)));
        }
        // Both lists are sorted, so the check compares which tables exist and not their order.
        tablas.sort();
        catalogo.sort();
        QCOMPARE(catalogo, tablas);
        QCOMPARE(registro::formaGuardada(QStringLiteral("Configuracion"), QStringLiteral("ByCom")).tipo, registro::Guardado::Libre);
        // A column missing from a known table also gives Libre.
        QCOMPARE(registro::formaGuardada(QStringLiteral("Intervalos"), QStringLiteral("Otra")).tipo, registro::Guardado::Libre);
    }

    // The forms as the program writes them: the texts of the sheet and of the download pass,
    // their near misses do not.
    void formasComoSeEscriben_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<bool>("enForma");
        // Each row is named "table.column value", with the value shown through toString().
        const auto caso = [](const char *tabla, const char *columna, const QVariant &v, bool si) {
            QTest::addRow("%s.%s %s", tabla, columna, qPrintable(v.toString())) << QString(tabla) << QString(columna)
                                                                              << v << si;
        };
        caso("IntervaloInhabil", "TDiaEmpiezaInt", "24/12/08", true);
        caso("IntervaloInhabil", "TDiaEmpiezaInt", "00/00/00", true);
        caso("IntervaloInhabil", "TDiaEmpiezaInt", "45/13/09", true); // a device's reading, kept
        // Neither a bare number nor a boolean text takes this column's date form.
        caso("IntervaloInhabil", "TDiaEmpiezaInt", "256", false);
        caso("IntervaloInhabil", "TDiaEmpiezaInt", "True", false);
        caso("IntervaloInhabil", "TDiaTerminaInt", "2013-01-01", false);
        // This column needs seconds, so "22:00" is rejected.
        caso("IntervaloInhabil", "THoraEmpiezaInt", "22:00:00", true);
        caso("IntervaloInhabil", "THoraEmpiezaInt", "22:00", false);
        caso("IntervaloInhabil", "ByIntervalo", 0, false);
        caso("IntervaloInhabil", "ByIntervalo", 30, true);
        caso("IntervaloInhabil", "ByIntervalo", 31, false);
        caso("Intervalos", "TFechaMaxLeq1min", "13/03/2009", true);
        caso("Intervalos", "TFechaMaxLeq1min", "00/00/0000", true);
        // 2009 is not a leap year, so 29 February is rejected, while the all-zero date is
        // accepted.
        caso("Intervalos", "TFechaMaxLeq1min", "29/02/2009", false);
        caso("Intervalos", "TFechaMaxLeq1min", "True", false);
        caso("Sesiones", "TFechaMinLeq1min", "2013-01-01", false);
        // Here 24:00 and the empty text are accepted, whereas THoraInicio below stops at 23:59.
        caso("Sesiones", "THoraInicioNoche", "24:00", true);
        caso("Sesiones", "THoraInicioNoche", "", true);
        caso("Sesiones", "THoraInicio", "23:59", true);
        caso("Sesiones", "THoraInicio", "24:00", false);
        caso("DiaBorrado", "THora", "25:00", true);
        caso("DiaBorrado", "THora", "2500", false);
        // Thirty characters beyond the 16-bit plane: sixty UTF-16 units, thirty characters for SQLite.
        caso("Programacion", "TLocal", QString::fromStdU32String(std::u32string(30, U'\U0001F600')), true);
        // The length of 7 keeps the embedded NUL in the string, and the value is rejected.
        caso("Programacion", "TLocal", QString::fromUtf8("Bar\0Nou", 7), false);
        // 31 characters are rejected, while the thirty characters above are accepted.
        caso("Programacion", "TLocal", QString(31, u'x'), false);
        caso("Programacion", "TNota", QString(100000, u'x'), true);
        caso("Programacion", "SOctava31,5Hz", 1.5, true);
        // 1.5 is accepted and 1e39 is rejected.
        caso("Programacion", "SOctava31,5Hz", 1e39, false);
        caso("Programacion", "CMI", -1, true);
        // Only -1 is accepted here, so the value 1 is rejected.
        caso("Programacion", "CMI", 1, false);
        // 32768 is one past the largest 16-bit signed value, and it is rejected.
        caso("Programacion", "ITiempoAtenuacion", 32768, false);
        caso("Programacion", "DFecha", "2009-02-29", false);
        // 2008 is a leap year and 2009 is not, so only the 2008 date is accepted.
        caso("Programacion", "DFecha", "2008-02-29", true);
    }
    // Each data row checks valorEnForma against the form looked up by table and column name.
    void formasComoSeEscriben()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, columna);
        QFETCH(QVariant, valor);
        QFETCH(bool, enForma);
        QCOMPARE(registro::valorEnForma(registro::formaGuardada(tabla, columna), valor), enForma);
    }

    void posicionEnUnaLista()
    {
        using enum registro::Sesion;
        constexpr std::array lista = {sLeq, tHoraInicioNoche, sL90};
        // posicion gives a zero-based index and can be evaluated at compile time, as the
        // static_assert shows.
        static_assert(registro::posicion(lista, tHoraInicioNoche) == 1);
        QCOMPARE(registro::posicion(lista, sL90), 2);
        // A value absent from the list gives -1.
        QCOMPARE(registro::posicion(lista, lE3), -1);
        // lista joins the stored names with ", " in list order.
        QCOMPARE(registro::lista(lista), QStringLiteral("SLeq, THoraInicioNoche, SL90"));
    }
};

// The tests run without a GUI application, since they need only the database.
QTEST_GUILESS_MAIN(TestColumnasRegistro)
#include "tst_columnasregistro.moc"
