#pragma once
// Sources of the database merge: a reader of the user tables of another database,
// one table at a time and one row at a time, so that memory does not grow with the
// number of rows. Three of them: an Access file of the original program, a database
// of this program on a connection of its own, and one attached to the destination's
// connection, which copies the rows already in their stored forms by itself.

#include "base/Resultado.h"
#include "import/FormaGuardada.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace slx::fusion {

// A key the source holds twice, seen whatever the destination holds. A source row whose key
// the destination held before the merge meets that row (its row number): the first source
// row that meets it is "already in the database", a later one repeats a key of the file
// itself. Only the rows met are kept, and none when the file's own unique index over the
// key vouches that it holds each key once (vigila false).
class ClavesVistas {
public:
    explicit ClavesVistas(bool vigila)
        : m_vigila(vigila)
    {
    }
    // A source row met the destination's row fila, stored before the merge: true when an
    // earlier row of the source met it.
    bool repetida(qint64 fila)
    {
        if (!m_vigila)
            return false;
        if (!m_filas.insert(fila).second)
            return true;
        m_nuevas.push_back(fila);
        return false;
    }
    // The rows met from here on can be forgotten (a statement that is undone as a whole).
    void marca() { m_nuevas.clear(); }
    void deshaz()
    {
        for (qint64 f : m_nuevas)
            m_filas.erase(f);
        m_nuevas.clear();
    }

private:
    bool m_vigila;
    std::unordered_set<qint64> m_filas;
    std::vector<qint64> m_nuevas;
};

// The copy of one source table into a destination table, for a source that writes
// the rows itself: the destination columns filled, the source column of each, their
// stored forms and which of them are key parts.
struct CopiaTabla {
    QString destino;
    QStringList columnasDestino;
    QStringList columnasOrigen;
    QVector<Forma> formas;
    QVector<bool> clave;
    // The destination's last row number before the copy: a row whose key lies at or
    // below it was already in the destination, a later one came from this source.
    qint64 ultimaFila = 0;
    // The destination rows that source rows of this table met, shared with the row-by-row copy.
    ClavesVistas *vistas = nullptr;
};

// What a source's own copy did with one block of rows.
struct Bloque {
    qint64 filas = 0;      // rows of the source in the block
    qint64 anadidas = 0;   // stored
    qint64 duplicadas = 0; // already in the destination before the merge
    qint64 repetidas = 0;  // a key an earlier row of the source already stored
};

// Values come as: null QVariant, qlonglong, double, bool, QString or, for a date/time
// of an Access file, QDateTime.
class Origen {
public:
    virtual ~Origen() = default;
    // Opens the file; a description when it cannot.
    virtual Resultado<> abre(const QString &fichero) = 0;
    // The user tables, in the order the file lists them; a description when they cannot
    // be read.
    virtual Resultado<QStringList> tablas() = 0;
    // Tables the file holds but cannot read, system tables included ("table: reason"),
    // known once tablas() has answered; their rows are not merged.
    virtual QStringList tablasDanadas() const { return {}; }
    // The damage found in the file as a whole (its own check, its list of tables), known
    // once tablas() has answered; empty for a sound file. What can be read is merged.
    virtual QStringList danos() const { return {}; }
    // Starts reading a table; its column names.
    virtual Resultado<QStringList> abreTabla(const QString &tabla) = 0;
    // The next row into *fila (one value per column): true, or false at the end; a
    // description on a read failure, which ends the rows too.
    virtual Resultado<bool> siguienteFila(QVector<QVariant> *fila) = 0;
    // The columns of the row siguienteFila gave last whose values the file holds damaged (a
    // long text that does not read whole): the row is not taken whole. Empty for a sound row.
    virtual QStringList columnasDanadas() const { return {}; }
    virtual void cierraTabla() = 0;

    // Whether the file itself holds each key of the table once: its own unique index over
    // exactly the key columns (claves, as the source names them), checked whole. False
    // when the source cannot tell; its keys are then looked at as they are copied.
    virtual bool claveUnica(const QString &tabla, const QStringList &claves) const
    {
        Q_UNUSED(tabla);
        Q_UNUSED(claves);
        return false;
    }
    // Whether a column of the table holds a value (not NULL) in any row; none when the
    // source cannot tell without reading its rows (they then come whole through siguienteFila).
    virtual std::optional<bool> columnaConValores(const QString &tabla, const QString &columna)
    {
        Q_UNUSED(tabla);
        Q_UNUSED(columna);
        return std::nullopt;
    }

    // A source that writes into the destination itself: after abreTabla, true when it
    // takes the copy c; the rows then come by blocks, and siguienteFila gives, after
    // each block, only the rows of it that still need the conversion (one value per
    // column of c, in its order). False: every row comes through siguienteFila.
    virtual bool copiaDirecta(const CopiaTabla &c)
    {
        Q_UNUSED(c);
        return false;
    }
    // Copies the next block: true, or false after the last one; a description on a
    // failure of the file, which ends the blocks too.
    virtual Resultado<bool> siguienteBloque(Bloque *b)
    {
        Q_UNUSED(b);
        return false;
    }
};

std::unique_ptr<Origen> creaOrigenSQLite();
std::unique_ptr<Origen> creaOrigenAccess();
// A database of this program attached to the destination's connection (which must
// take file URIs); opening fails when it cannot be attached.
std::unique_ptr<Origen> creaOrigenAdjunto(QSqlDatabase destino);

// A failure of an SQLite file rather than of one row (damaged, unreadable, full): the
// table cannot be read or written further.
bool esFalloDeFichero(const QSqlError &e);

// The file SQLite opens for a source database: the one a symbolic link leads to, whose
// logs lie beside it, not beside the link.
QString rutaOrigenSQLite(const QString &fichero);
// The SQLite URI of a source database, opened read-only. Immutable only when no
// write-ahead log or rollback journal lies beside it, so that nothing is written there
// (no -wal or -shm) and a database on read-only media is read; with a log beside it,
// the log is read too.
QString uriOrigenSQLite(const QString &fichero);

// The reader of Access files beside the program's executable (or where SLX90_LECTOR_MDB
// names it, for programs run from elsewhere in the build tree); empty when missing.
QString lectorAccess();

} // namespace slx::fusion
