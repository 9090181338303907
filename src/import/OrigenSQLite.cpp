/*
 * Reads the tables of a SQLite file for a merge, without writing to it. The default constructor
 * names a connection of its own, which abre opens read-only; the protected constructor reads
 * through a connection it is given, under a schema prefix, and leaves that connection alone on
 * destruction. tablas lists the tables and then runs compruebaFichero, whose findings become
 * danos() and make claveUnica refuse every key. abreTabla checks a table's columns with
 * columnasLeibles and starts a query that siguienteFila reads row by row until it is used up or
 * cierraTabla drops it. The free functions classify file faults and build the path and URI that
 * abre opens.
 */
#include "import/OrigenSQLite.h"

#include "base/Database.h"
#include "base/TextoPropio.h"
#include "import/ConexionSQLite.h"
#include "import/DiarioWal.h"
#include "import/NombresDatos.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <sqlite3.h>

namespace slx::fusion {

OrigenSQLite::OrigenSQLite()
{
    // Shared by every instance and raised atomically, so each default-built source gets its own
    // connection name: the first "slx90-merge-source-0", the next "-1".
    static QAtomicInt counter;
    m_propia = QStringLiteral("slx90-merge-source-%1").arg(counter.fetchAndAddRelaxed(1));
}

OrigenSQLite::OrigenSQLite(QSqlDatabase db, const QString &esquema)
    : m_db(db)
    , m_esquema(esquema)
{
}

OrigenSQLite::~OrigenSQLite()
{
    // The query is dropped first because it still uses the connection that is closed next.
    cierraTabla();
    // An empty m_propia means the connection belongs to someone else and is left open.
    if (!m_propia.isEmpty() && QSqlDatabase::contains(m_propia)) {
        // This object's handle is let go before removeDatabase, which Qt reports as a connection
        // still in use while any handle to it remains.
        m_db = QSqlDatabase();
        QSqlDatabase::database(m_propia, false).close();
        QSqlDatabase::removeDatabase(m_propia);
    }
}

Resultado<> OrigenSQLite::abre(const QString &fichero)
{
    if (!QFile::exists(fichero))
        return fallo(TextoPropio("The file %1 does not exist.").arg(fichero));
    m_fichero = fichero;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_propia);
    m_db.setDatabaseName(uriOrigenSQLite(fichero));
    // QSQLITE_OPEN_URI makes SQLite honour the mode and immutable parameters of the URI; the busy
    // timeout waits up to 5000 ms on a lock rather than failing at once.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open())
        return fallo(TextoPropio("The database %1 cannot be opened: %2").arg(fichero, m_db.lastError().text()));
    // The file is data: nothing its schema names runs (SQLite's defences for files
    // from elsewhere).
    if (sqlite3 *db = conexionSQLite(m_db))
        defiendeConexion(db);
    return {};
}

QString OrigenSQLite::nombre(const QString &tabla) const
{
    // m_esquema is empty or ends in a point, so the result is either the bare quoted name or the
    // schema, a point and the quoted name.
    return m_esquema + Database::quoteIdentifier(tabla);
}

Resultado<QStringList> OrigenSQLite::tablas()
{
    QStringList nombres;
    QSqlQuery q(m_db);
    // A damaged or foreign file fails here, before anything is written.
    if (!q.exec(QStringLiteral("SELECT name FROM %1sqlite_master WHERE type = 'table' "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")
                    .arg(m_esquema)))
        return fallo(TextoPropio("The list of tables of the database cannot be read: %1").arg(q.lastError().text()));
    while (q.next())
        nombres.append(q.value(0).toString());
    // next() returns false both at the end and on an error; only lastError tells a read cut short
    // from a complete list.
    if (q.lastError().isValid())
        return fallo(TextoPropio("The list of tables of the database cannot be read: %1").arg(q.lastError().text()));
    // The statement is released before the check runs its own statements on the same connection.
    q.finish();
    compruebaFichero();
    return nombres;
}

void OrigenSQLite::compruebaFichero()
{
    // How many faults the check names at most.
    constexpr int kFallos = 5;
    // Findings of an earlier check are discarded, so danos() reflects only the latest one.
    m_danos.clear();
    QSqlQuery q(m_db);
    // A CHECK constraint of the file is an expression of its own: the check does not run it.
    bool ignoraba = false;
    // The current setting is read so that it can be put back afterwards; if it cannot be read it
    // is taken as off.
    if (q.exec(QStringLiteral("PRAGMA ignore_check_constraints")) && q.next())
        ignoraba = q.value(0).toInt() != 0;
    q.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    const QString esquema = m_esquema.isEmpty() ? QString() : m_esquema;
    // The whole check: a quick one does not compare an index with its table, and so misses
    // a page written over another table's page or a changed bit of a key.
    if (!q.exec(QStringLiteral("PRAGMA %1integrity_check(%2)").arg(esquema).arg(kFallos))) {
        m_danos << q.lastError().text();
    } else {
        while (q.next()) {
            const QString linea = q.value(0).toString();
            if (linea != QLatin1String("ok"))
                m_danos << linea;
        }
        if (q.lastError().isValid())
            m_danos << q.lastError().text();
    }
    q.finish();
    q.exec(ignoraba ? QStringLiteral("PRAGMA ignore_check_constraints = ON")
                    : QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    // Pages of the log that SQLite did not replay hold rows the merge never saw.
    if (!m_fichero.isEmpty()) {
        const QString base = rutaOrigenSQLite(m_fichero);
        const LecturaDiario diario = leeDiarioWalDe(base);
        if (!diario.entero())
            m_danos << diario.dano(QFileInfo(base).fileName() + QStringLiteral("-wal"));
    }
}

QString OrigenSQLite::esquemaPragma() const
{
    // Drops the trailing point of the prefix: "aux." gives "aux".
    return m_esquema.isEmpty() ? QStringLiteral("main") : m_esquema.chopped(1);
}

// True only when some unique, non-partial index has exactly the key's columns, all with BINARY
// collation. For claves {A, B}, an index on (b, a) gives n = 2 with nothing left over and vouches;
// one on (A, B, C) gives n = 3 and does not.
bool OrigenSQLite::claveUnica(const QString &tabla, const QStringList &claves) const
{
    // An index vouches only for a file whose indexes were found to match their tables.
    if (claves.isEmpty() || !m_danos.isEmpty())
        return false;
    QSqlQuery indices(m_db);
    indices.prepare(QStringLiteral("SELECT name FROM pragma_index_list(?, ?) WHERE \"unique\" AND NOT partial"));
    indices.addBindValue(tabla);
    indices.addBindValue(esquemaPragma());
    if (!indices.exec())
        return false;
    while (indices.next()) {
        // Exactly the key's columns, compared as the destination compares them.
        QSqlQuery columnas(m_db);
        // "WHERE key" keeps only the index's own columns, not the rowid that SQLite appends to
        // each index entry.
        columnas.prepare(QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?, ?) WHERE key"));
        columnas.addBindValue(indices.value(0));
        columnas.addBindValue(esquemaPragma());
        if (!columnas.exec())
            continue;
        QStringList resto = claves;
        bool vale = true;
        int n = 0;
        while (vale && columnas.next()) {
            ++n;
            vale = columnas.value(1).toString().compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0;
            for (qsizetype k = 0; vale && k < resto.size(); ++k) {
                // Names are compared ignoring case, as SQLite does for column names; each index
                // column removes at most one key name.
                if (resto.at(k).compare(columnas.value(0).toString(), Qt::CaseInsensitive) == 0) {
                    resto.removeAt(k);
                    break;
                }
            }
        }
        if (vale && resto.isEmpty() && n == claves.size())
            return true;
    }
    return false;
}

std::optional<bool> OrigenSQLite::columnaConValores(const QString &tabla, const QString &columna)
{
    QSqlQuery q(m_db);
    // A column that cannot be looked at is taken to hold values: nothing is called lost-free
    // that was not seen.
    if (!q.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL LIMIT 1")
                    .arg(nombre(tabla), Database::quoteIdentifier(columna))))
        return true;
    // An error while stepping also counts as holding values.
    return q.next() || q.lastError().isValid();
}

Resultado<QStringList> OrigenSQLite::columnasLeibles(const QString &tabla) const
{
    const QString esquema = esquemaPragma();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT sql FROM %1sqlite_master WHERE type = 'table' AND name = ?").arg(m_esquema));
    q.addBindValue(tabla);
    if (!q.exec())
        return fallo(q.lastError().text());
    // A table with no row in sqlite_master is not refused here; the column list decides.
    if (q.next() && q.value(0).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return fallo(TextoPropio("the file computes the table (a virtual table): it is not read"));
    q.finish();
    q.prepare(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?, ?)"));
    q.addBindValue(tabla);
    q.addBindValue(esquema);
    if (!q.exec())
        return fallo(q.lastError().text());
    QStringList nombres;
    while (q.next()) {
        // hidden: 1 a hidden column of a virtual table, 2 and 3 a generated column.
        const int oculta = q.value(1).toInt();
        if (oculta != 0) {
            return fallo(TextoPropio("the file computes the column %1: the table is not read")
                             .arg(nombreColumna(q.value(0).toString())));
        }
        nombres << q.value(0).toString();
    }
    if (q.lastError().isValid())
        return fallo(q.lastError().text());
    return nombres;
}

QString OrigenSQLite::enBytes(const QString &c)
{
    // Numbers, NULLs and blobs pass unchanged; only text is turned into its bytes.
    return QStringLiteral("CASE typeof(%1) WHEN 'text' THEN CAST(%1 AS BLOB) ELSE %1 END").arg(c);
}

Resultado<QStringList> OrigenSQLite::abreTabla(const QString &tabla)
{
    // Any table still open is dropped, so only one table is read at a time.
    cierraTabla();
    Resultado<QStringList> nombres = columnasLeibles(tabla);
    if (!nombres)
        return nombres;
    QStringList lista;
    for (const QString &c : *nombres)
        lista << enBytes(Database::quoteIdentifier(c));
    auto q = std::make_unique<QSqlQuery>(m_db);
    // Forward-only lets the driver step through rows without keeping those already read.
    q->setForwardOnly(true);
    if (!q->exec(QStringLiteral("SELECT %1 FROM %2").arg(lista.join(QLatin1Char(',')), nombre(tabla))))
        return fallo(q->lastError().text());
    leeDe(std::move(q));
    // The names are in the same order as the selected columns, so they label each row's values.
    return nombres;
}

void OrigenSQLite::leeDe(std::unique_ptr<QSqlQuery> q)
{
    m_query = std::move(q);
    // With no query the column count is 0 and siguienteFila returns false.
    m_columnas = m_query ? m_query->record().count() : 0;
}

Resultado<bool> OrigenSQLite::siguienteFila(QVector<QVariant> *fila)
{
    if (!m_query)
        return false;
    if (!m_query->next()) {
        const QSqlError e = m_query->lastError();
        // The query is dropped at the end, so every later call returns false, and an error at the
        // end is reported only once.
        m_query.reset();
        if (e.isValid())
            return fallo(e.text());
        return false;
    }
    fila->resize(m_columnas);
    for (int c = 0; c < m_columnas; ++c)
        (*fila)[c] = m_query->value(c);
    return true;
}

void OrigenSQLite::cierraTabla()
{
    m_query.reset();
}

bool esFalloDeFichero(const QSqlError &e)
{
    // The low byte of an extended result code is its primary code, so every IO error variant
    // counts as SQLITE_IOERR; the codes kept are faults of the file or the machine, not of a
    // statement.
    const int code = e.nativeErrorCode().toInt() & 0xFF;
    return code == SQLITE_IOERR || code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FULL ||
           code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_NOMEM;
}

QString rutaOrigenSQLite(const QString &fichero)
{
    const QFileInfo info(fichero);
    // Resolves symbolic links; it is empty when the file does not exist, and then the absolute
    // path is used.
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

QString uriOrigenSQLite(const QString &fichero)
{
    const QString absoluto = rutaOrigenSQLite(fichero);
    // A log that may belong to the file: its rows are read with it (an immutable open
    // would ignore it).
    const bool conLog = QFileInfo(absoluto + QStringLiteral("-wal")).size() > 0 ||
                        QFileInfo(absoluto + QStringLiteral("-journal")).size() > 0;
    // FullyEncoded escapes characters of the path that a URI would otherwise read as syntax;
    // immutable=1 is added only when neither log beside the file has any bytes.
    return QUrl::fromLocalFile(absoluto).toString(QUrl::FullyEncoded) +
           (conLog ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=ro&immutable=1"));
}

std::unique_ptr<Origen> creaOrigenSQLite()
{
    return std::make_unique<OrigenSQLite>();
}

} // namespace slx::fusion
