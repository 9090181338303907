#pragma once
// Damaged sources built at run time from real files: a database of the program whose newest
// rows live only in its write-ahead log, pages of an SQLite file written over others, bits
// changed, the Access fixture with one page of a table written over another, and one whose
// long note lies in pages of its own, lost or written over.

#include <QByteArray>
#include <QList>
#include <QString>

namespace slxtest {

// The whole content of a file; empty when it cannot be read.
QByteArray leeFichero(const QString &path);
// Writes bytes as the whole content of a file, in place of what it held.
bool escribeFichero(const QString &path, const QByteArray &bytes);

// A database of the program at path with its write-ahead log beside it (path + "-wal"), as a
// copy taken while its program was at work: enFichero erasure dates of device 5 in the file
// itself, then one transaction of enDiario more, from 10:00 on, that lives only in the log,
// and when `despues` is above 0 a second one of `despues` more, the minutes after those.
bool creaBaseConDiario(const QString &path, int enFichero, int enDiario, int despues = 0);
// Where the frames of the last transaction of a write-ahead log begin: those after its last
// commit frame but one, up to its last. Empty when it holds fewer than two commit frames.
QList<qint64> tramasUltimaTransaccion(const QString &wal);

// Flips bit `bit` of the byte at offset of the file (an offset below zero counts from its end).
bool cambiaBit(const QString &path, qint64 offset, int bit = 0);

// The page size of an SQLite file, from its header; 0 when it cannot be read.
int tamanoPagina(const QString &path);
// A leaf page (numbered from 1) of a table of an SQLite file: its root when it is one, else
// the first child of its root; 0 when it cannot be found.
int paginaHoja(const QString &path, const QString &tabla);
// Writes page `desde` of an SQLite file over its page `hasta`.
bool copiaPagina(const QString &path, int desde, int hasta);
// Changes one bit of the first occurrence of `texto` inside page `pagina` of an SQLite file,
// in its byte `indice`; false when the page does not hold it.
bool cambiaBitEnPagina(const QString &path, int pagina, const QByteArray &texto, int indice, int bit);

// The Access fixture legacy-a.mdb with the first data page of its Intervalos (200 rows, 23 a
// page) written over the second: 23 keys twice, 23 intervals gone. Empty when it cannot be made.
QByteArray accessConPaginaRepetida();

// What becomes of a long note's pages, or of the sheet's field that points at them.
enum class DanoNota {
    Ninguno,
    PaginaACeros,     // its first page zeroed
    CopiaDeLaUltima,  // the second page of its chain a copy of the last: the chain ends short
    CopiaDeLaPrimera, // the second page of its chain a copy of the first: the chain loops back
    MarcaEnLaFila,    // one bit of the sheet's field: it says the note lies in the field itself
};

// The Access fixture legacy-a.mdb with a note of `caracteres` characters (numbered lines with
// accents) on device 100123's sheet, kept as Access keeps a long text: in long-value pages
// appended to the file, one row of one page when it fits (2,036 characters), else a chain
// of rows over as many pages, each row starting with the page and row of the next; the
// sheet's field points at the first. Then spoilt as `dano` says.
struct AccessConNota {
    QByteArray fichero; // empty when it cannot be made
    QString nota;
};
AccessConNota accessConNotaLarga(int caracteres, DanoNota dano = DanoNota::Ninguno);

} // namespace slxtest
