#pragma once
// The write-ahead log SQLite keeps beside a database file (its "-wal"), read as SQLite
// reads it when it opens the file, so that the merge knows whether every page of it is
// taken.
//
// The log is a header of 32 bytes (magic 0x377f0682 or 0x377f0683, format version, page
// size, checkpoint sequence, salt-1, salt-2, a checksum of the 24 bytes before it), then
// frames of one page each: 24 bytes (page number; on a commit frame the database's size
// in pages after the commit, else 0; the header's two salts; a checksum that runs on from
// the one before, over the frame's first 8 bytes and its page) and the page. SQLite
// replays the unbroken run of valid frames from the start (the header's salts, a page
// number, the running checksum) up to its last commit frame, and nothing after it.
//
// A frame past that point is of the log's current generation, a page SQLite does not read (a
// damaged frame, a copy cut short, a write left unfinished), when it carries a salt of the
// header or when its checksum runs on from the current generation's chain: the checksum does
// not cover the salts, so a frame whose salts alone are damaged still continues the chain,
// and a frame of an older generation never does (its checksums run on from its own header's).
// The chain is the running checksum through the last frame known to be of the current
// generation: it is carried through every frame so recognised, from the checksum the frame
// holds (its page may be what is damaged), and a frame that is neither ends it. A frame of an
// older generation is one a checkpoint already took into the file, and its loss is none.
//
// The reader holds one frame at a time, reads each frame once and stops at the log's end,
// whatever the bytes are.

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace slx::fusion {

struct LecturaDiario {
    enum class Estado {
        SinDiario, // no log, or an empty one: SQLite reads the file alone
        Entero,    // SQLite replays every frame of the log's current generation
        Ajeno,     // no write-ahead log SQLite reads (its header): none of it is replayed
        Danado,    // frames of the current generation that SQLite does not replay
    };
    Estado estado = Estado::SinDiario;
    quint32 tamanoPagina = 0;
    qint64 tramasLeidas = 0;   // frames SQLite replays, up to its last commit frame
    qint64 tramasPerdidas = 0; // frames of the current generation past them

    bool entero() const { return estado == Estado::SinDiario || estado == Estado::Entero; }
    // What the merge tells of a log that is not whole, naming it `nombre`; empty when whole.
    QString dano(const QString &nombre) const;
};

// Reads the log from the device, open for reading and seekable, from its start.
LecturaDiario leeDiarioWal(QIODevice &diario);
// Reads the log beside the database file `base` (base + "-wal"); none when it is missing.
LecturaDiario leeDiarioWalDe(const QString &base);

} // namespace slx::fusion
