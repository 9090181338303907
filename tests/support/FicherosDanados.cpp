/*
 * Test helpers that build and damage database files on disk. They read and write whole files,
 * build a SQLite database whose latest transactions sit only in its write-ahead log, and find WAL
 * frames and table pages. They also flip single bits, copy pages, and build two Jet 4 Access files
 * from the legacy-a.mdb fixture: one with a data page repeated, and one with a long note spread
 * over new long-value pages, optionally damaged. Each helper reads the whole file, edits the bytes
 * in memory and writes them back. Failure is reported as false, 0, an empty list or an empty
 * result.
 */
#include "FicherosDanados.h"

#include "TestSupport.h"
#include "base/Database.h"

#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace slxtest {

QByteArray leeFichero(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, and callers' size checks then turn that into their
    // failure value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escribeFichero(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only if every byte was written. Truncate drops any longer old content.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

namespace {

// Reads n bytes big-endian from o, so the bytes 10 00 give 4096. n is at most 4, and callers check
// first that o + n lies inside d.
quint32 be(const QByteArray &d, qsizetype o, int n)
{
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | quint8(d[o + i]);
    return v;
}

// Reads the same bytes in little-endian order, so 00 10 give 4096.
quint32 le(const QByteArray &d, qsizetype o, int n)
{
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(d[o + i]);
    return v;
}

// Writes v little-endian in four bytes: 0x12345678 becomes 78 56 34 12.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

constexpr int kPaginaAccess = 4096;
// Bytes of text in one row of a long-value page: the page less its header (14 bytes), the
// row's place in the table of rows (2), the pointer to the next row (4) and 4 left free.
constexpr int kTrozo = 4072;

// A long-value page of Jet 4 holding one row at its end.
QByteArray paginaLarga(const QByteArray &fila)
{
    QByteArray p(kPaginaAccess, '\0');
    // The row sits flush against the page end, and inicio is its offset.
    const int inicio = kPaginaAccess - int(fila.size());
    p[0] = 0x01;
    p[1] = 0x01;
    p.replace(2, 2, le32(quint32(inicio - 16)).left(2));
    p.replace(4, 4, "LVAL");
    p[12] = 1;
    // The single entry of the row table comes right after the 14-byte header and points at the
    // row.
    p.replace(14, 2, le32(quint32(inicio)).left(2));
    p.replace(inicio, fila.size(), fila);
    return p;
}

// n erasure dates of device 5 on 1 January 2009, one a minute from minute `desde`. Joined,
// not formatted: printf's "%02d" would be taken for a place of QString::arg.
QString eventos(int desde, int n)
{
    // The recursive CTE counts i from desde to desde + n - 1 and writes minute i as hh:mm, so i =
    // 600 gives "10:00". With n = 0 it still yields one row at desde, which is why callers skip
    // the call when their count is 0.
    return "WITH RECURSIVE n(i) AS (SELECT " + QString::number(desde) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
           QString::number(desde + n - 1) +
           ") INSERT INTO DiaBorrado (LNumeroSerie, DFecha, THora) SELECT 5, '2009-01-01', "
           "printf('%02d:%02d', i / 60, i % 60) FROM n";
}

} // namespace

// Builds at path a database with enFichero dates checkpointed into the main file, enDiario dates
// committed only to its WAL, and despues more dates in a second WAL transaction. It works on a
// ".live" copy and copies both files while the connection is still open, because closing the last
// connection would checkpoint the log into the file. wal_autocheckpoint=0 keeps the commits from
// being moved into the file in the meantime.
bool creaBaseConDiario(const QString &path, int enFichero, int enDiario, int despues)
{
    const QString vivo = path + ".live";
    QFile::remove(vivo);
    if (!slx::Database::create(vivo))
        return false;
    bool ok = true;
    {
        // The connection is named so that it leaves the default one alone. The inner scope
        // destroys db and q before removeDatabase runs, so the connection is no longer in use when
        // it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "live-with-log");
        db.setDatabaseName(vivo);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec("PRAGMA journal_mode=WAL") && q.exec("PRAGMA wal_autocheckpoint=0");
        ok = ok && (enFichero == 0 || q.exec(eventos(0, enFichero)));
        // Those in the file itself, the others in the log only.
        ok = ok && q.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        // The log-only dates start at minute 600 and are committed in one transaction, which gives
        // one commit frame.
        ok = ok && q.exec("BEGIN") && q.exec(eventos(600, enDiario)) && q.exec("COMMIT");
        // The later dates form a second commit, and that is the one tramasUltimaTransaccion finds
        // as the last.
        ok = ok && (despues == 0 || (q.exec("BEGIN") && q.exec(eventos(600 + enDiario, despues)) && q.exec("COMMIT")));
        ok = ok && QFile::exists(vivo + "-wal") && QFile::copy(vivo, path) && QFile::copy(vivo + "-wal", path + "-wal");
        if (!ok)
            qWarning("%s", qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("live-with-log");
    // The live copy and its -wal and -shm companions are removed; only the copies at path stay.
    QFile::remove(vivo);
    QFile::remove(vivo + "-wal");
    QFile::remove(vivo + "-shm");
    return ok;
}

// Returns the file offsets of the frames that make up the last transaction in a WAL. The header is
// 32 bytes, the page size is read big-endian at offset 8, and each frame is a 24-byte header plus
// one page. A non-zero value at frame offset 4 marks a commit. With 4096-byte pages frames are
// 4120 bytes, starting at 32, 4152 and so on. The last transaction runs from the end of the
// next-to-last commit to the end of the last, so fewer than two commits give an empty list.
QList<qint64> tramasUltimaTransaccion(const QString &wal)
{
    const QByteArray d = leeFichero(wal);
    if (d.size() < 32)
        return {};
    const qint64 trama = 24 + qint64(be(d, 8, 4));
    QList<qint64> commits; // where each commit frame ends
    for (qint64 o = 32; o + trama <= d.size(); o += trama)
        if (be(d, o + 4, 4) != 0)
            commits << o + trama;
    if (commits.size() < 2)
        return {};
    QList<qint64> out;
    for (qint64 o = commits.at(commits.size() - 2); o < commits.last(); o += trama)
        out << o;
    return out;
}

bool cambiaBit(const QString &path, qint64 offset, int bit)
{
    QByteArray d = leeFichero(path);
    // A negative offset counts from the end, so -1 is the last byte. bit is taken from 0 to 7.
    const qint64 o = offset < 0 ? d.size() + offset : offset;
    if (o < 0 || o >= d.size())
        return false;
    d[o] = char(quint8(d[o]) ^ (1u << bit));
    return escribeFichero(path, d);
}

int tamanoPagina(const QString &path)
{
    const QByteArray d = leeFichero(path);
    if (d.size() < 100)
        return 0;
    const int n = int(be(d, 16, 2));
    // The SQLite header stores the page size big-endian at offset 16, and the value 1 stands for
    // 65536. A file shorter than the 100-byte header gives 0.
    return n == 1 ? 65536 : n;
}

int paginaHoja(const QString &path, const QString &tabla)
{
    QVariant raiz;
    // immutable=1 with read-only opening reads the main file as it is, without locks and without
    // the WAL.
    const QString uri = QUrl::fromLocalFile(path).toString() + "?immutable=1";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "leaf-page");
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        db.setDatabaseName(uri);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?");
            q.addBindValue(tabla);
            if (q.exec() && q.next())
                raiz = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("leaf-page");
    const int pagina = tamanoPagina(path);
    const QByteArray d = leeFichero(path);
    const int r = raiz.toInt();
    // Page 1 holds the schema and cannot be a user table's root, so a root below 2 is rejected.
    // Page r starts at (r - 1) × page size.
    if (r < 2 || pagina == 0 || qsizetype(r) * pagina > d.size())
        return 0;
    const qsizetype p = qsizetype(r - 1) * pagina;
    // If the root is itself a table leaf, it is returned. If it is an interior page, the helper
    // goes one level down; any other page type gives 0.
    if (quint8(d[p]) == 0x0D)
        return r;
    if (quint8(d[p]) != 0x05)
        return 0;
    // The first cell of an interior page begins with its left child's number.
    return int(be(d, p + be(d, p + 12, 2), 4));
}

bool copiaPagina(const QString &path, int desde, int hasta)
{
    const int pagina = tamanoPagina(path);
    QByteArray d = leeFichero(path);
    if (pagina == 0 || desde < 1 || hasta < 1 || qsizetype(qMax(desde, hasta)) * pagina > d.size())
        return false;
    // Pages are numbered from 1. Page desde's bytes replace page hasta's, and the file keeps its
    // size.
    d.replace(qsizetype(hasta - 1) * pagina, pagina, d.mid(qsizetype(desde - 1) * pagina, pagina));
    return escribeFichero(path, d);
}

bool cambiaBitEnPagina(const QString &path, int pagina, const QByteArray &texto, int indice, int bit)
{
    const int tamano = tamanoPagina(path);
    const QByteArray d = leeFichero(path);
    if (tamano == 0 || pagina < 1 || qsizetype(pagina) * tamano > d.size())
        return false;
    const qsizetype inicio = qsizetype(pagina - 1) * tamano;
    const qsizetype i = d.mid(inicio, tamano).indexOf(texto);
    if (i < 0)
        return false;
    // Only the first occurrence of texto in the page counts. The flipped byte lies indice bytes
    // after its start, so indice may be negative or lie past the text.
    return cambiaBit(path, inicio + i + indice, bit);
}

// Looks for a table whose data pages hold 200 rows in all and whose first two pages hold 23 rows
// each. The first page is copied over the second, so 23 rows appear twice and the second page's
// rows are gone. The row count is read at page offset 12 and the owning table at offset 4. If no
// table fits, the result is empty.
QByteArray accessConPaginaRepetida()
{
    QByteArray d = leeFichero(fixture("access/legacy-a.mdb"));
    constexpr int kPagina = 4096;
    // Data pages (type 1) by the table that owns them (its definition page), in file order.
    QMap<quint32, QList<qsizetype>> paginas;
    QMap<quint32, int> filas;
    for (qsizetype p = 0; p + kPagina <= d.size(); p += kPagina) {
        if (quint8(d[p]) != 0x01 || quint8(d[p + 1]) != 0x01)
            continue;
        const quint32 tabla = le(d, p + 4, 4);
        paginas[tabla] << p;
        filas[tabla] += int(le(d, p + 12, 2));
    }
    for (auto it = filas.cbegin(); it != filas.cend(); ++it) {
        const QList<qsizetype> &de = paginas.value(it.key());
        if (it.value() != 200 || de.size() < 2 || le(d, de[0] + 12, 2) != 23 || le(d, de[1] + 12, 2) != 23)
            continue;
        d.replace(de[1], kPagina, d.mid(de[0], kPagina));
        return d;
    }
    return {};
}

AccessConNota accessConNotaLarga(int caracteres, DanoNota dano)
{
    AccessConNota out;
    QByteArray d = leeFichero(fixture("access/legacy-a.mdb"));
    // The sheet's note, 76 characters, lies in row 0 of long-value page 47 (compressed:
    // 0xFF 0xFE and a byte a character); its field holds its length with the one-row flag
    // and that page and row.
    const qsizetype texto = d.indexOf(QByteArray("\xFF\xFEInstal\xB7lat al costat"));
    // The fixture's layout is checked before anything is changed: the whole file is in 4096-byte
    // pages, the note is on page 47, and the row table's first entry points at it.
    if (d.size() % kPaginaAccess != 0 || texto < 0 || texto / kPaginaAccess != 47 ||
        le(d, 47 * kPaginaAccess + 14, 2) != quint32(texto % kPaginaAccess))
        return out;
    // The field holds the length 78, which is the 2 marker bytes plus 76 characters, together with
    // the one-row flag and a reference of page 47 shifted left 8 with row 0. It must occur exactly
    // once, so the right place is rewritten.
    const QByteArray campo = le32(0x40000000u | 78) + le32(47u << 8);
    const qsizetype cabecera = d.indexOf(campo);
    if (cabecera < 0 || d.indexOf(campo, cabecera + 1) >= 0)
        return out;

    // Numbered lines such as "Línia 0000: …" are repeated until the note is long enough, then cut
    // to exactly caracteres characters.
    for (int i = 0; out.nota.size() < caracteres; ++i)
        out.nota +=
            QStringLiteral("L\u00EDnia %1: revisar el micr\u00F2fon de la sala. ").arg(i, 4, 10, QLatin1Char('0'));
    out.nota.truncate(caracteres);
    // The new note is stored uncompressed, two bytes a character, without the 0xFF 0xFE marker.
    const QByteArray bytes(reinterpret_cast<const char *>(out.nota.utf16()), out.nota.size() * 2);
    // The new pages are appended, so the first one's number is the current page count.
    const int primera = int(d.size() / kPaginaAccess);
    QList<int> paginas;
    if (bytes.size() <= kTrozo) {
        d += paginaLarga(bytes);
        paginas << primera;
        // A note that fits one row keeps the one-row flag and points at row 0 of the new page.
        d.replace(cabecera, 8, le32(0x40000000u | quint32(bytes.size())) + le32(quint32(primera) << 8));
    } else {
        // Longer notes are chunked: 5000 characters make 10000 bytes, which gives 3 pages of 4072,
        // 4072 and 1856 bytes. Each row begins with the reference to the next page's row 0, and
        // the last row begins with 0.
        const int n = int((bytes.size() + kTrozo - 1) / kTrozo);
        for (int k = 0; k < n; ++k) {
            const quint32 siguiente = k + 1 < n ? quint32(primera + k + 1) << 8 : 0;
            d += paginaLarga(le32(siguiente) + bytes.mid(qsizetype(k) * kTrozo, kTrozo));
            paginas << primera + k;
        }
        // Without the one-row flag, the field gives the plain length and the first page of the
        // chain.
        d.replace(cabecera, 8, le32(quint32(bytes.size())) + le32(quint32(primera) << 8));
    }

    const auto pagina = [](int p) { return qsizetype(p) * kPaginaAccess; };
    if (dano == DanoNota::PaginaACeros) {
        d.replace(pagina(paginas.first()), kPaginaAccess, QByteArray(kPaginaAccess, '\0'));
    } else if (dano == DanoNota::MarcaEnLaFila) {
        // Sets the top bit of the length word's high byte in the field.
        d[cabecera + 3] = char(quint8(d[cabecera + 3]) | 0x80);
    } else if (dano != DanoNota::Ninguno) {
        // The copy damages need at least three pages. With fewer, the result has the note but no
        // file.
        if (paginas.size() < 3)
            return out;
        // The second page is overwritten with a copy of the last page for CopiaDeLaUltima, and
        // with a copy of the first page otherwise.
        const int desde = dano == DanoNota::CopiaDeLaUltima ? paginas.last() : paginas.first();
        d.replace(pagina(paginas.at(1)), kPaginaAccess, d.mid(pagina(desde), kPaginaAccess));
    }
    out.fichero = d;
    return out;
}

} // namespace slxtest
